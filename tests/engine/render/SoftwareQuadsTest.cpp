// The software renderer's quads: pieces made once (stretched, flipped and tinted as drawn) put
// the same pixels on the screen as SDL drawing them each time, follow their texture's pixels and
// filter, go with their texture, stay within their budget, and are not made for colours that
// change every frame. A quad that shows no texel draws nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/RenderBatch.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

// Draws quads of one texture in screen pixels (origin bottom-left).
class QuadProbe : public Renderer {
    ENGINE_TYPE(QuadProbe, Renderer)

public:
    QuadProbe() { SetScreenSpace(true); }
    struct Quad {
        Rect rect;
        Rect uv{0, 0, 1, 1};
        Color color = Color::white();
    };
    std::shared_ptr<Texture> texture;
    std::vector<Quad> quads;
    BlendMode blend = BlendMode::ALPHA;

protected:
    void Draw(RenderBatch& batch) override {
        for (const Quad& q : quads) {
            const Vector2 corners[4] = {{q.rect.xMin(), q.rect.yMin()},
                                        {q.rect.xMax(), q.rect.yMin()},
                                        {q.rect.xMax(), q.rect.yMax()},
                                        {q.rect.xMin(), q.rect.yMax()}};
            batch.AddQuad(texture.get(), corners, q.uv, q.color, blend);
        }
    }
};

// 16x16 with every channel changing, alpha included.
std::shared_ptr<Texture> Gradient(FilterMode filter = FilterMode::BILINEAR, int size = 16) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto* p = &px[static_cast<std::size_t>(y * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / (size - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (size - 1));
            p[2] = static_cast<std::uint8_t>(((x + y) % 4) * 60);
            p[3] = static_cast<std::uint8_t>(255 - (x * 7 + y * 3) % 160);
        }
    return Texture::Create(size, size, std::move(px), filter);
}

class SoftwareQuadsTest : public OffscreenTest {
protected:
    QuadProbe* Probe(std::shared_ptr<Texture> texture, std::vector<QuadProbe::Quad> quads,
                     BlendMode blend = BlendMode::ALPHA) {
        auto* p = GameObject::Create("probe")->AddComponent<QuadProbe>();
        p->texture = std::move(texture);
        p->quads = std::move(quads);
        p->blend = blend;
        return p;
    }
    int pieces() { return render().device().pieceCount(); }
};

// The largest difference of any channel between two frames inside a screen rectangle.
int LargestDifference(const PixelBuffer& a, const PixelBuffer& b, const Rect& screen) {
    int worst = 0;
    for (int y = static_cast<int>(screen.yMin()); y < static_cast<int>(screen.yMax()); ++y)
        for (int x = static_cast<int>(screen.xMin()); x < static_cast<int>(screen.xMax()); ++x) {
            const Color32 p = a.GetPixel(x, a.height - 1 - y), q = b.GetPixel(x, b.height - 1 - y);
            worst = std::max(
                {worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return worst;
}

struct PieceCase {
    const char* name;
    FilterMode filter;
    bool flat;  // a texture of one colour
    Rect rect;  // screen pixels
    Rect uv;
    Color color;
    BlendMode blend;
};

const PieceCase PIECE_CASES[] = {
    {"down-scaled and tinted",
     FilterMode::BILINEAR,
     false,
     {4, 4, 11, 9},
     {0, 0, 1, 1},
     {1, 0.5f, 0.25f, 1},
     BlendMode::ALPHA},
    {"up-scaled, nearest texels",
     FilterMode::POINT,
     false,
     {20, 4, 40, 37},
     {0, 0, 1, 1},
     Color::white(),
     BlendMode::ALPHA},
    {"up-scaled, smoothed, faded",
     FilterMode::BILINEAR,
     false,
     {64, 4, 45, 50},
     {0, 0, 1, 1},
     {1, 1, 1, 0.5f},
     BlendMode::ALPHA},
    {"mirrored across, one to one",
     FilterMode::BILINEAR,
     false,
     {112, 4, 16, 16},
     {1, 0, -1, 1},
     {0.3f, 0.9f, 0.6f, 0.8f},
     BlendMode::ALPHA},
    {"mirrored upside down, stretched",
     FilterMode::BILINEAR,
     false,
     {132, 4, 30, 20},
     {0, 1, 1, -1},
     Color::white(),
     BlendMode::ALPHA},
    {"one to one, tinted",
     FilterMode::BILINEAR,
     false,
     {168, 4, 16, 16},
     {0, 0, 1, 1},
     {0.2f, 0.4f, 1, 1},
     BlendMode::ALPHA},
    {"part of the texture",
     FilterMode::BILINEAR,
     false,
     {190, 4, 33, 29},
     {0.25f, 0.25f, 0.5f, 0.5f},
     Color::white(),
     BlendMode::ALPHA},
    {"one colour, stretched and see-through",
     FilterMode::BILINEAR,
     true,
     {230, 4, 50, 40},
     {0, 0, 1, 1},
     {0.5f, 1, 0.5f, 0.6f},
     BlendMode::ALPHA},
    {"one colour, opaque",
     FilterMode::BILINEAR,
     true,
     {284, 4, 30, 40},
     {0, 0, 1, 1},
     {1, 0.8f, 0.1f, 1},
     BlendMode::ALPHA},
    {"added, stretched and tinted",
     FilterMode::BILINEAR,
     false,
     {4, 60, 60, 44},
     {0, 0, 1, 1},
     {0.9f, 0.5f, 0.2f, 0.7f},
     BlendMode::ADDITIVE},
    {"added, one colour",
     FilterMode::BILINEAR,
     true,
     {70, 60, 40, 30},
     {0, 0, 1, 1},
     {0.2f, 0.2f, 0.9f, 0.5f},
     BlendMode::ADDITIVE},
};

}  // namespace

TEST_F(SoftwareQuadsTest, PiecesDrawWhatSdlDrawsEachTime) {
    // A background with some colour, for blending to show.
    MakeCamera({0, 0, -10}, 2.0f, Color(0.3f, 0.35f, 0.4f, 1.0f));
    for (const PieceCase& c : PIECE_CASES)
        Probe(
            c.flat ? Texture::CreateSolid(16, 16, Color32{200, 120, 60, 180}, c.filter) : Gradient(c.filter),
            {{c.rect, c.uv, c.color}}, c.blend);

    // Each quad is drawn once per frame: the first frame is SDL's own drawing, the next makes
    // the pieces and the one after uses them.
    const PixelBuffer bySdl = Capture();
    EXPECT_EQ(pieces(), 0);
    const PixelBuffer made = Capture();
    EXPECT_EQ(pieces(), static_cast<int>(std::size(PIECE_CASES)));
    const PixelBuffer reused = Capture();
    EXPECT_EQ(pieces(), static_cast<int>(std::size(PIECE_CASES)));
    const Color32 background = bySdl.GetPixel(319, 0);
    for (const PieceCase& c : PIECE_CASES) {
        const Rect around{c.rect.x - 2, c.rect.y - 2, c.rect.width + 4, c.rect.height + 4};
        // Pre-tinted pieces blend through SDL's plain blitter, which rounds a little differently.
        EXPECT_LE(LargestDifference(bySdl, made, around), 3) << c.name;
        EXPECT_LE(LargestDifference(bySdl, reused, around), 3) << c.name;
        // And something was drawn there at all.
        const Color32 centre = bySdl.GetPixel(static_cast<int>(c.rect.center().x),
                                              bySdl.height - 1 - static_cast<int>(c.rect.center().y));
        EXPECT_NE(centre, background) << c.name;
    }
}

TEST_F(SoftwareQuadsTest, AQuadThatShowsNoTexelDrawsNothing) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    struct Case {
        const char* name;
        Rect uv;
    };
    const Case cases[] = {{"no width of texture", {0.5f, 0, 0, 1}},
                          {"no height of texture", {0, 0.5f, 1, 0}},
                          {"less than a texel wide", {0.5f, 0, 0.01f, 1}}};
    std::vector<QuadProbe::Quad> quads;
    for (int i = 0; i < 3; ++i) quads.push_back({Rect{10.0f + 100.0f * i, 40, 80, 100}, cases[i].uv});
    Probe(Texture::CreateSolid(16, 16, WHITE), quads);
    for (int frame = 0; frame < 3; ++frame) {  // SDL's drawing, then pieces
        const PixelBuffer px = Capture();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(px.GetPixel(50 + 100 * i, 90), BLACK) << cases[i].name << ", frame " << frame;
    }
}

TEST_F(SoftwareQuadsTest, PiecesFollowTheirTexturesPixelsAndFilter) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    // Red on the left, blue on the right, stretched across 100 pixels.
    std::vector<std::uint8_t> halves = {255, 0, 0, 255, 0, 0, 255, 255};
    auto texture = Texture::Create(2, 1, halves, FilterMode::POINT);
    Probe(texture, {{Rect{100, 40, 100, 100}}});
    for (int i = 0; i < 2; ++i) Capture();
    ASSERT_GT(pieces(), 0);
    PixelBuffer px = Capture();
    EXPECT_EQ(px.GetPixel(110, 90), RED);
    EXPECT_EQ(px.GetPixel(145, 90), RED);  // nearest texels: a hard edge in the middle

    // New pixels: the pieces made from the old ones go.
    const std::uint8_t greens[8] = {0, 255, 0, 255, 0, 128, 0, 255};
    texture->SetPixels(RectInt{0, 0, 2, 1}, greens, 8);
    px = Capture();
    EXPECT_EQ(px.GetPixel(110, 90), GREEN);
    EXPECT_EQ(px.GetPixel(190, 90), (Color32{0, 128, 0, 255}));

    // Smoothed: the middle is a blend.
    texture->SetFilterMode(FilterMode::BILINEAR);
    for (int i = 0; i < 2; ++i) {
        px = Capture();
        const Color32 middle = px.GetPixel(150, 90);
        EXPECT_GT(middle.g, 150) << "frame " << i;
        EXPECT_LT(middle.g, 235) << "frame " << i;
    }
}

TEST_F(SoftwareQuadsTest, PiecesGoWithTheirTexture) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    QuadProbe* probe = Probe(Gradient(), {{Rect{10, 10, 40, 40}, {0, 0, 1, 1}, {1, 0, 0, 1}}});
    Capture();
    Capture();
    ASSERT_EQ(pieces(), 1);
    EXPECT_GT(render().device().pieceBytes(), 0u);
    probe->texture.reset();
    EXPECT_EQ(pieces(), 0);
    EXPECT_EQ(render().device().pieceBytes(), 0u);
    EXPECT_EQ(render().device().textureCount(), 0);
}

TEST_F(SoftwareQuadsTest, ColoursThatChangeEveryFrameMakeNoPieces) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    QuadProbe* probe = Probe(Gradient(), {{Rect{10, 10, 40, 40}}});
    for (int frame = 0; frame < 6; ++frame) {
        probe->quads[0].color = Color(1.0f, 1.0f, 1.0f, 0.3f + 0.1f * frame);  // a fade
        Capture();
    }
    EXPECT_EQ(pieces(), 0);
}

TEST_F(SoftwareQuadsTest, PiecesStayWithinTheirCount) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    // More distinct tints of a stretched texture than the cache keeps, each 2x2 pixels.
    const int n = RenderDevice::MAX_PIECES + 200;
    std::vector<QuadProbe::Quad> quads;
    for (int i = 0; i < n; ++i)
        quads.push_back(
            {Rect{2.0f * static_cast<float>(i % 160), 2.0f * static_cast<float>(i / 160), 2, 2},
             {0, 0, 1, 1},
             Color32{static_cast<std::uint8_t>(i & 255), static_cast<std::uint8_t>(i >> 8), 200, 255}
                 .ToColor()});
    Probe(Gradient(FilterMode::BILINEAR, 4), std::move(quads));
    Capture();
    Capture();
    EXPECT_EQ(pieces(), RenderDevice::MAX_PIECES);
    EXPECT_LE(render().device().pieceBytes(), RenderDevice::MAX_PIECE_MEMORY);
}

TEST_F(SoftwareQuadsTest, PiecesStayWithinTheirBytes) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    // Fourteen tints of a quad of a million pixels reaching into the view: 4 MB a piece.
    std::vector<QuadProbe::Quad> quads;
    for (int i = 0; i < 14; ++i)
        quads.push_back({Rect{-500, -500, 1000, 1000},
                         {0, 0, 1, 1},
                         Color(1.0f, 0.05f * static_cast<float>(i), 0.5f, 0.02f)});
    Probe(Gradient(), std::move(quads));
    Capture();
    Capture();
    const std::size_t bytes = render().device().pieceBytes();
    EXPECT_LE(bytes, RenderDevice::MAX_PIECE_MEMORY);
    EXPECT_GT(bytes, RenderDevice::MAX_PIECE_MEMORY / 2);
    EXPECT_LT(pieces(), 14);
}
