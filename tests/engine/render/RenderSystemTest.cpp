// What the render system asks of its device for a frame: headless runs draw only the frames
// they capture, and the output is cleared to black only where a camera will not cover it.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

// Counts the whole-output clears it is asked for and draws nothing.
class ClearCounter final : public RenderDevice {
public:
    ClearCounter(int w, int h) : width(w), height(h) {}
    int clears = 0;
    // A camera's solid-colour clear arrives as a FillRect of its view, so it is counted apart from
    // the clear of the whole output.
    int fills = 0;

    const char* kind() const override { return "counting"; }
    // Claims to draw so that it stands in for a real backend, although every drawing call is
    // dropped.
    bool drawsPixels() const override { return true; }
    int outputWidth() const override { return width; }
    int outputHeight() const override { return height; }
    void Clear(Color) override { ++clears; }
    void FillRect(const RectInt&, Color) override { ++fills; }
    // Handle 0 means no texture, which agrees with the texture count of zero below.
    TextureHandle CreateTexture(int, int, const std::uint8_t*, FilterMode) override { return 0; }
    bool UpdateTexture(TextureHandle, const RectInt&, const std::uint8_t*, int) override { return false; }
    void SetTextureFilter(TextureHandle, FilterMode) override {}
    void DestroyTexture(TextureHandle) override {}
    int textureCount() const override { return 0; }
    void DrawTriangles(TextureHandle, const RenderVertex*, int, const int*, int, BlendMode) override {}
    bool ReadPixels(PixelBuffer&, std::string*) override { return false; }

protected:
    void ApplyClip(const std::optional<RectInt>&) override {}

private:
    int width;
    int height;
};

class RenderSystemTest : public OffscreenTest {};

}  // namespace

TEST_F(RenderSystemTest, HeadlessFramesAreDrawnOnlyWhenCaptured) {
    MakeCamera({0, 0, -10}, 2.0f, Color::blue());
    MakeSprite("red", SolidSprite(RED), {0, 0, 0});
    Step(5);
    // Nothing drew, so nothing was uploaded.
    EXPECT_EQ(render().device().textureCount(), 0);
    // The same scene uploads its texture once captured, so the zero above came from skipped frames
    // and not from a sprite out of view.
    PixelBuffer px = Capture();
    EXPECT_EQ(render().device().textureCount(), 1);
    EXPECT_EQ(px.GetPixel(160, 90), RED);
    EXPECT_EQ(px.GetPixel(5, 5), BLUE);
}

TEST_F(RenderSystemTest, TheOutputIsClearedOnlyWhereNoCameraCoversIt) {
    struct Case {
        const char* name;
        int width, height;  // of the output
        bool camera;
        CameraClearFlags flags;
        int clears;
    };
    // The last column is the expected number of whole-output clears. The 320x180 view leaves bars
    // of (400 - 320) / 2 = 40 pixels on each side of the wide output, which the camera's own fill
    // does not reach.
    const Case cases[] = {
        {"a camera clearing the whole view", 320, 180, true, CameraClearFlags::SOLID_COLOR, 0},
        {"a camera that clears nothing", 320, 180, true, CameraClearFlags::NOTHING, 1},
        {"no camera", 320, 180, false, CameraClearFlags::SOLID_COLOR, 1},
        {"letterbox bars around the view", 400, 180, true, CameraClearFlags::SOLID_COLOR, 1},
    };
    for (const Case& c : cases) {
        Camera* cam = c.camera ? MakeCamera() : nullptr;
        if (cam) cam->clearFlags = c.flags;
        // Handed straight to RenderFrame and never installed with SetDevice, so it can live on the
        // stack for one case while the fixture keeps its own device.
        ClearCounter device(c.width, c.height);
        render().RenderFrame(device);
        EXPECT_EQ(device.clears, c.clears) << c.name;
        // The camera flag is tested too, because the row without a camera still carries
        // SOLID_COLOR.
        EXPECT_EQ(device.fills, c.camera && c.flags == CameraClearFlags::SOLID_COLOR ? 1 : 0) << c.name;
        // Destroyed at once, as no frame is stepped between cases and a leftover camera would
        // cover the output in the row that wants none.
        if (cam) Object::DestroyImmediate(cam->gameObject());
    }
}
