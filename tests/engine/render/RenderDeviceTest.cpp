// Which backend the engine options choose, and the device's own clip stack.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/RenderDevice.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

// Works on devices directly, with no scene or camera. The first test goes through the options:
// headless gives the null device, headless with the offscreen flag gives the software one, and a
// window that fails to open ends up offscreen too. It also follows a device's serial from creation
// to destruction. The others check how nested clips limit fills and how a device without pixels
// reports failure.
TEST(RenderDeviceTest, TheOptionsChooseTheBackend) {
    EngineOptions o;
    o.width = 64;
    o.height = 36;
    o.headless = true;
    auto null = CreateRenderDevice(o);
    EXPECT_STREQ(null->kind(), "null");
    EXPECT_FALSE(null->drawsPixels());
    EXPECT_EQ(null->outputWidth(), 64);

    o.offscreenRenderer = true;
    auto offscreen = CreateRenderDevice(o);
    EXPECT_STREQ(offscreen->kind(), "offscreen");
    EXPECT_TRUE(offscreen->drawsPixels());
    EXPECT_EQ(offscreen->outputHeight(), 36);
    EXPECT_NE(null->serial(), offscreen->serial());
    EXPECT_EQ(RenderDevice::FindBySerial(offscreen->serial()), offscreen.get());

    // A window that cannot be opened falls back to drawing offscreen, and says so. (A video
    // driver that does not exist stands for a machine without any.)
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned. Afterwards that pointer
    // only tells whether the variable was set at all.
    const std::string saved = before ? before : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    LogCapture log;
    // The offscreen flag is still on; with headless off, a window is tried all the same.
    o.headless = false;
    auto fallback = CreateRenderDevice(o);
    EXPECT_STREQ(fallback->kind(), "offscreen");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "can't open a window"));
    if (before) {
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        ::unsetenv("SDL_VIDEODRIVER");
    }

    // Read before the reset empties the pointer. A serial outlives its device, and looking it up
    // then gives null, not a dangling pointer.
    const std::uint64_t gone = offscreen->serial();
    offscreen.reset();
    EXPECT_EQ(RenderDevice::FindBySerial(gone), nullptr);
}

TEST(RenderDeviceTest, ClipRectanglesIntersectAsTheyNest) {
    auto d = CreateOffscreenRenderDevice(100, 100);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->clipRect().has_value());
    d->PushClipRect({10, 10, 50, 50});
    d->PushClipRect({40, 0, 100, 30});
    // The first spans x 10..60 and y 10..60, the second x 40..140 and y 0..30; they share x 40..60
    // and y 10..30.
    EXPECT_EQ(d->clipRect(), (RectInt{40, 10, 20, 20}));
    d->PushClipRect({90, 90, 5, 5});
    // An empty clip blocks all fills, unlike having no clip, which limits nothing.
    EXPECT_TRUE(d->clipRect()->empty());
    d->Clear(Color::black());
    d->FillRect({0, 0, 100, 100}, Color::red());  // clipped away entirely
    d->PopClipRect();
    d->FillRect({0, 0, 100, 100}, Color::green());
    d->PopClipRect();
    d->PopClipRect();
    d->PopClipRect();  // one too many: ignored
    EXPECT_EQ(d->clipDepth(), 0);
    PixelBuffer px;
    ASSERT_TRUE(d->ReadPixels(px, nullptr));
    EXPECT_EQ(px.GetPixel(45, 15), GREEN);
    EXPECT_EQ(px.GetPixel(35, 15), BLACK);
    EXPECT_EQ(px.GetPixel(45, 35), BLACK);
    // Inside the third rectangle alone, so red would show here if a nested clip replaced its
    // parents.
    EXPECT_EQ(px.GetPixel(92, 92), BLACK);
}

TEST(RenderDeviceTest, TheNullDeviceHasNoPixelsToSave) {
    auto d = CreateNullRenderDevice(10, 10);
    std::string error;
    EXPECT_FALSE(d->SavePNG("/tmp/never-written.png", &error));
    EXPECT_NE(error.find("/tmp/never-written.png"), std::string::npos);
    // 2 x 2 pixels of 4 bytes make the 16; handle 0 means no texture was made.
    EXPECT_EQ(d->CreateTexture(2, 2, std::vector<std::uint8_t>(16).data(), FilterMode::POINT), 0u);
}
