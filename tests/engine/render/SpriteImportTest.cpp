// Reading sprite sidecars: numbers that do not fit are reported with the sidecar's path and the
// defaults kept.

#include "engine/render/SpriteImport.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Sidecars are content: they are read through the content folder, here a folder of the test's own.
struct ScratchContent {
    // The old root is saved in the initialiser, before the body replaces it with the temporary
    // folder.
    ScratchContent() : previous(Resources::contentRoot()) { Resources::SetContentRoot(dir.path()); }
    // Runs before the members are destroyed, so the root no longer points at the temporary folder
    // when `dir` goes.
    ~ScratchContent() { Resources::SetContentRoot(previous); }
    std::filesystem::path path() const { return dir.path(); }
    testsupport::TempDir dir;
    std::filesystem::path previous;
};

}  // namespace

// 1e39 is valid JSON and fits a double, but the largest float is about 3.4e38.
TEST(SpriteImportTest, NumbersBeyondTheFloatRangeAreReportedAndTheDefaultsKept) {
    struct Case {
        const char* sidecar;
        const char* message;
    };
    const Case cases[] = {
        {R"({"pixelsPerUnit": 1e39})", "\"pixelsPerUnit\" must be a positive number"},
        {R"({"scale": 1e39})", "\"scale\" must be a number above 0 and at most 16"},
        {R"({"pivot": [0.5, 1e39]})", "\"pivot\" must be [x, y]"},
        {R"({"border": {"left": 1e39}})", "\"border\" must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sidecar);
        ScratchContent dir;
        const auto image = dir.path() / "Crate.png";
        // The temporary stream closes at the end of this statement, so the sidecar is complete
        // before it is read. The image itself is never written; only its path is needed.
        std::ofstream(detail::SpriteSidecarPath(image)) << c.sidecar;
        LogCapture log;
        const detail::SpriteImportSettings s = detail::ReadSpriteSidecar(image);
        // A sidecar with a rejected number still counts as found.
        EXPECT_TRUE(s.found);
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, detail::SpriteSidecarPath(image).string() + ": " + c.message));
        // All four settings are checked in every case, so a bad value must not disturb the others
        // either.
        EXPECT_EQ(s.pixelsPerUnit, 100.0f);
        EXPECT_EQ(s.scale, 1.0f);
        EXPECT_EQ(s.pivot, (Vector2{0.5f, 0.5f}));
        EXPECT_EQ(s.border.left, 0.0f);
    }
}

TEST(SpriteImportTest, ACutWhoseRectDoesNotFitIsLeftOut) {
    ScratchContent dir;
    const auto image = dir.path() / "Sheet.png";
    std::ofstream(detail::SpriteSidecarPath(image))
        << R"({"sprites": [{"name": "big", "rect": [0, 0, 1e39, 4]}, {"name": "ok", "rect": [0, 0, 4, 4]}]})";
    LogCapture log;
    const detail::SpriteImportSettings s = detail::ReadSpriteSidecar(image);
    // Only the bad cut is dropped: "ok" was second in the file and becomes the first result, while
    // the error names the bad one by its index in the file.
    ASSERT_EQ(s.sprites.size(), 1u);
    EXPECT_EQ(s.sprites[0].name, "ok");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sprites[0].rect"));
}
