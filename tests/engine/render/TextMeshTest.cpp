// World text: glyphs rasterised at the size they have on screen, anchored at the object, in
// English and Chinese.

#include <gtest/gtest.h>

#include "engine/render/TextMesh.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

class TextMeshTest : public OffscreenTest {
protected:
    TextMesh* Make(const std::string& text, Vector3 at = {0, 0, 0}) {
        auto* go = GameObject::Create("text");
        go->transform()->SetPosition(at);
        auto* t = go->AddComponent<TextMesh>();
        t->text = text;
        t->fontSize = 0.5f;
        t->color = Color::white();
        return t;
    }

    // Pixels brighter than the black background inside a device rectangle.
    static int InkIn(const PixelBuffer& px, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (px.GetPixel(x, y).r > 128) ++n;
        return n;
    }
};

}  // namespace

TEST_F(TextMeshTest, TextRendersAtItsOnScreenPixelSize) {
    Camera* cam = MakeCamera({0, 0, -10}, 2.0f, Color::black());  // 45 pixels per unit
    TextMesh* t = Make("Hello");
    t->fontSize = 0.6f;
    Step(1);
    PixelBuffer px = Capture();
    EXPECT_EQ(t->Layout(cam->pixelsPerUnit()).pixelSize(), 27);  // 0.6 * 45
    // Centred on the object: ink around the centre, none far off.
    EXPECT_GT(InkIn(px, 130, 75, 190, 105), 100);
    EXPECT_EQ(InkIn(px, 0, 0, 100, 180), 0);
    EXPECT_EQ(InkIn(px, 220, 0, 320, 180), 0);

    // Zooming in re-rasterises larger rather than scaling the pixels up.
    cam->orthographicSize = 1.0f;
    Step(1);
    Capture();
    EXPECT_EQ(t->Layout(cam->pixelsPerUnit()).pixelSize(), 54);
    const Bounds b = t->bounds();
    EXPECT_NEAR(b.center.x, 0.0f, 0.05f);
    EXPECT_NEAR(b.center.y, 0.0f, 0.05f);
}

TEST_F(TextMeshTest, ChineseTextDrawsFromTheFallbackFont) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    TextMesh* t = Make("你好，世界");
    t->anchor = TextAnchor::MIDDLE_LEFT;
    Step(1);
    PixelBuffer px = Capture();
    const TextLayout& layout = t->Layout(45.0f);
    EXPECT_EQ(layout.glyphs().size(), 5u);
    // Starts at the object (the centre column) and runs right.
    EXPECT_GT(InkIn(px, 160, 70, 270, 110), 200);
    EXPECT_EQ(InkIn(px, 0, 0, 155, 180), 0);
}

TEST_F(TextMeshTest, GlyphsLandOnWholePixels) {
    // Camera and text both sit between pixels; the text is snapped so that each texel of the
    // glyph becomes exactly one output pixel: the ink in the output is the glyph's bitmap.
    Camera* cam = MakeCamera({0.0137f, 0.0071f, -10}, 2.0f, Color::black());
    TextMesh* t = Make("g", {0.0031f, 0.0009f, 0});
    t->fontSize = 1.0f;
    Step(1);
    PixelBuffer px = Capture();
    const auto& layout = t->Layout(cam->pixelsPerUnit());
    ASSERT_EQ(layout.glyphs().size(), 1u);
    const GlyphQuad& q = layout.glyphs()[0];
    const int gw = Mathf::RoundToInt(q.uv.width * static_cast<float>(q.texture->width()));
    const int gh = Mathf::RoundToInt(q.uv.height * static_cast<float>(q.texture->height()));
    const int gx = Mathf::RoundToInt(q.uv.x * static_cast<float>(q.texture->width()));
    const int gy = Mathf::RoundToInt(q.uv.y * static_cast<float>(q.texture->height()));
    int x0 = px.width, y0 = px.height, x1 = -1, y1 = -1;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            if (px.GetPixel(x, y).r > 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, x0);
    EXPECT_EQ(x1 - x0 + 1, gw);
    EXPECT_EQ(y1 - y0 + 1, gh);
    int off = 0;
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x)
            if (std::abs(px.GetPixel(x0 + x, y0 + y).r - q.texture->GetPixel(gx + x, gy + y).a) > 2) ++off;
    EXPECT_EQ(off, 0);
}
