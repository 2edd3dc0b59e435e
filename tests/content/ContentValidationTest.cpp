// The game's own content folder loads without a single problem.

#include <gtest/gtest.h>

#include "engine/content/ContentValidator.hpp"
#include "engine/content/Resources.hpp"
#include "tests/support/TestSupport.hpp"

class ContentValidationTest : public testsupport::EngineTest {};

TEST_F(ContentValidationTest, EverySceneTemplateAndAssetLoadsCleanly) {
    engine::ContentReport report = engine::ValidateContent();
    EXPECT_GT(report.scenes, 0);
    EXPECT_GT(report.templates, 0);
    for (const auto& p : report.problems) ADD_FAILURE() << p;
}

TEST_F(ContentValidationTest, AProblemInContentIsFoundAndNamed) {
    // The checker must not pass a broken folder: point it at the engine's broken fixtures.
    engine::Resources::SetContentRoot(std::string(VORNHAL_SOURCE_DIR) + "/tests/engine/content/fixtures");
    engine::ContentReport report = engine::ValidateContent();
    EXPECT_FALSE(report.ok());
    bool named = false;
    for (const auto& p : report.problems) named |= p.find("Bad/Broken") != std::string::npos;
    EXPECT_TRUE(named) << "the report names the broken template";
}
