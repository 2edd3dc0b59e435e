// Screenshots: a PNG of the options' size, written with no display at all, from the null
// backend as well as the offscreen one; a path that cannot be written is reported.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/Texture.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

// No display: the software renderer must not need one.
void ForgetTheDisplay() {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
}

class NullScreenshotTest : public RenderTest {
protected:
    NullScreenshotTest() {
        ForgetTheDisplay();
        options.width = 256;
        options.height = 144;
    }
};

class OffscreenScreenshotTest : public OffscreenTest {
protected:
    OffscreenScreenshotTest() { ForgetTheDisplay(); }
};

}  // namespace

TEST_F(OffscreenScreenshotTest, WritesAPngOfTheOutputSize) {
    EXPECT_STREQ(render().device().kind(), "offscreen");
    MakeCamera({0, 0, -10}, 2.0f, Color::blue());
    MakeSprite("red", SolidSprite(RED), {0, 0, 0});
    Step(2);
    const auto file = dataDir->path() / "shot.png";
    ASSERT_TRUE(render().SaveScreenshot(file.string()));
    std::string error;
    auto image = Texture::LoadFile(file, 1.0f, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width(), 320);
    EXPECT_EQ(image->height(), 180);
    EXPECT_EQ(image->GetPixel(160, 90), RED);
    EXPECT_EQ(image->GetPixel(3, 3), BLUE);
}

TEST_F(NullScreenshotTest, TheNullBackendStillRendersTheFrameOffscreen) {
    EXPECT_STREQ(render().device().kind(), "null");
    MakeCamera({0, 0, -10}, 2.0f, Color::green());
    Step(1);
    const auto file = dataDir->path() / "null.png";
    ASSERT_TRUE(render().SaveScreenshot(file.string()));
    auto image = Texture::LoadFile(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 256);
    EXPECT_EQ(image->height(), 144);
    EXPECT_EQ(image->GetPixel(10, 10), GREEN);
    // The screen is the null device's again afterwards.
    EXPECT_STREQ(render().device().kind(), "null");
    EXPECT_EQ(Screen::width(), 256);
}

TEST_F(OffscreenScreenshotTest, APathThatCannotBeWrittenIsAnErrorNamingIt) {
    MakeCamera();
    const std::string bad = (dataDir->path() / "no" / "such" / "folder" / "shot.png").string();
    EXPECT_FALSE(render().SaveScreenshot(bad));
    EXPECT_TRUE(log->Contains(LogLevel::Error, bad));
    EXPECT_FALSE(std::filesystem::exists(bad));
    Step(1);  // and the game goes on
}
