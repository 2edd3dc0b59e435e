// What reaches the pixels with the offscreen software backend: placement, overlap, clipping,
// letterboxing, material colour and texture offset, flips and 9-slicing, and a frame with no
// camera.

#include <gtest/gtest.h>

#include "engine/content/Resources.hpp"
#include "engine/render/RenderBatch.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

class PixelTest : public OffscreenTest {};

// Left half red, right half blue.
std::shared_ptr<Sprite> HalvesSprite() {
    std::vector<std::uint8_t> px(100 * 100 * 4);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            auto* p = &px[static_cast<std::size_t>(y * 100 + x) * 4];
            p[0] = x < 50 ? 255 : 0;
            p[2] = x < 50 ? 0 : 255;
            p[3] = 255;
        }
    return Sprite::Create(Texture::Create(100, 100, std::move(px), FilterMode::POINT));
}

// Draws a screen-space rectangle inside nested clip rectangles (screen pixels).
class ClipProbe : public Renderer {
    ENGINE_TYPE(ClipProbe, Renderer)

public:
    ClipProbe() { SetScreenSpace(true); }
    std::vector<Rect> clips;
    Rect fill{0, 0, 320, 180};
    Color color = Color::green();

protected:
    void Draw(RenderBatch& batch) override {
        for (const Rect& c : clips) batch.PushClipRect(c);
        Vector2 corners[4] = {{fill.xMin(), fill.yMin()},
                              {fill.xMax(), fill.yMin()},
                              {fill.xMax(), fill.yMax()},
                              {fill.xMin(), fill.yMax()}};
        batch.AddQuad(nullptr, corners, Rect{0, 0, 1, 1}, color);
        for (std::size_t i = 0; i < clips.size(); ++i) batch.PopClipRect();
    }
};

}  // namespace

TEST_F(PixelTest, ARedSpriteOverABlueOneAtTheRightScreenPlace) {
    // 180 pixels tall, orthographic size 2: 45 pixels per unit.
    Camera* cam = MakeCamera({0, 0, -10}, 2.0f, Color::black());
    auto blue = Resources::Load<Sprite>("Sprites/Demo/Blue");
    auto red = Resources::Load<Sprite>("Sprites/Demo/Red");
    ASSERT_TRUE(blue && red);
    MakeSprite("blue", blue, {0, 0, 0}, "Default", 0);
    SpriteRenderer* r = MakeSprite("red", red, {0.5f, 0.25f, 5}, "Default", 1);

    PixelBuffer px = Capture();
    ASSERT_EQ(px.width, 320);
    ASSERT_EQ(px.height, 180);
    EXPECT_EQ(PixelAtWorld(px, *cam, {-0.3f, -0.3f}), BLUE);  // blue alone
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.2f, 0.1f}), RED);     // the overlap: red on top
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.9f, 0.6f}), RED);     // red alone
    EXPECT_EQ(PixelAtWorld(px, *cam, {1.5f, 1.5f}), BLACK);   // nothing
    // The red square spans world x -0 .. 1 and y -0.25 .. 0.75: device columns 160..205.
    EXPECT_EQ(px.GetPixel(161, 70), RED);
    EXPECT_EQ(px.GetPixel(158, 70), BLUE);
    EXPECT_EQ(px.GetPixel(207, 70), BLACK);

    r->sortingOrder = -1;  // now under the blue one
    px = Capture();
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.2f, 0.1f}), BLUE);
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.9f, 0.6f}), RED);
}

TEST_F(PixelTest, CamerasClearInDepthOrderAndASecondCameraDrawsOver) {
    Camera* back = MakeCamera({0, 0, -10}, 2.0f, Color::blue());
    back->depth = -1;
    MakeSprite("red", SolidSprite(RED), {0, 0, 0});
    PixelBuffer px = Capture();
    EXPECT_EQ(px.GetPixel(5, 5), BLUE);
    EXPECT_EQ(px.GetPixel(160, 90), RED);

    // A camera drawn later that clears nothing keeps what is under it, and draws again.
    Camera* over = MakeCamera({1, 0, -10}, 2.0f, Color::green(), "Untagged");
    over->clearFlags = CameraClearFlags::NOTHING;
    over->depth = 1;
    px = Capture();
    EXPECT_EQ(px.GetPixel(5, 5), BLUE);
    EXPECT_EQ(px.GetPixel(160, 90), RED);
    EXPECT_EQ(px.GetPixel(160 - 45, 90), RED);  // the second camera's copy, one unit to the left
    over->clearFlags = CameraClearFlags::SOLID_COLOR;
    px = Capture();
    EXPECT_EQ(px.GetPixel(5, 5), GREEN);
    EXPECT_EQ(px.GetPixel(160, 90), GREEN);  // the first camera's sprite is cleared away
}

TEST_F(PixelTest, ClipRectanglesClipAndNest) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    auto* probe = GameObject::Create("probe")->AddComponent<ClipProbe>();
    // Screen pixels, origin bottom-left: the clip is x 100..200, y 50..100 (device rows 80..130).
    probe->clips = {Rect{100, 50, 100, 50}};
    PixelBuffer px = Capture();
    EXPECT_EQ(px.GetPixel(150, 100), GREEN);
    EXPECT_EQ(px.GetPixel(99, 100), BLACK);
    EXPECT_EQ(px.GetPixel(200, 100), BLACK);
    EXPECT_EQ(px.GetPixel(150, 79), BLACK);
    EXPECT_EQ(px.GetPixel(150, 131), BLACK);

    // Nested: only the intersection is drawn; disjoint rectangles draw nothing.
    probe->clips = {Rect{100, 50, 100, 50}, Rect{150, 0, 100, 180}};
    px = Capture();
    EXPECT_EQ(px.GetPixel(120, 100), BLACK);
    EXPECT_EQ(px.GetPixel(170, 100), GREEN);
    probe->clips = {Rect{0, 0, 50, 50}, Rect{100, 100, 50, 50}};
    px = Capture();
    for (int x = 0; x < 320; x += 8)
        for (int y = 0; y < 180; y += 8) ASSERT_EQ(px.GetPixel(x, y), BLACK) << x << "," << y;

    // The clip ends with the renderer: the next frame without clips fills everything.
    probe->clips.clear();
    px = Capture();
    EXPECT_EQ(px.GetPixel(1, 1), GREEN);
    EXPECT_EQ(px.GetPixel(318, 178), GREEN);
}

TEST_F(PixelTest, AnOutputOfAnotherShapeIsLetterboxed) {
    render().SetDevice(CreateOffscreenRenderDevice(400, 180));
    Camera* cam = MakeCamera({0, 0, -10}, 2.0f, Color::blue());
    MakeSprite("red", SolidSprite(RED), {0, 0, 0});
    PixelBuffer px = Capture();
    ASSERT_EQ(px.width, 400);
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Screen::viewport(), (RectInt{40, 0, 320, 180}));
    EXPECT_EQ(px.GetPixel(10, 90), BLACK);   // bar
    EXPECT_EQ(px.GetPixel(390, 90), BLACK);  // bar
    EXPECT_EQ(px.GetPixel(45, 90), BLUE);    // the camera's clear stays inside the view
    EXPECT_EQ(px.GetPixel(200, 90), RED);    // the centre of the view is the centre of the output
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.3f, 0.3f}), RED);
}

TEST_F(PixelTest, MaterialColourAndLightTintLitRenderersOnly) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    SpriteRenderer* lit = MakeSprite("lit", SolidSprite(WHITE), {-1, 0, 0});
    SpriteRenderer* unlit = MakeSprite("unlit", SolidSprite(WHITE), {1, 0, 0});
    lit->material.lit = true;
    lit->material.color = Color(1, 1, 1, 1);
    unlit->material.color = Color(1, 0.5f, 0, 1);
    RenderSettings::lightIntensity = 0.5f;
    PixelBuffer px = Capture();
    const Color32 dim = px.GetPixel(160 - 45, 90);
    EXPECT_NEAR(dim.r, 128, 2);
    EXPECT_NEAR(dim.g, 128, 2);
    const Color32 orange = px.GetPixel(160 + 45, 90);
    EXPECT_EQ(orange.r, 255);
    EXPECT_NEAR(orange.g, 128, 2);
    EXPECT_EQ(orange.b, 0);
    // Brighter than 1 saturates; the unlit one does not change.
    RenderSettings::lightIntensity = 3.0f;
    lit->color = Color(0.5f, 0.2f, 0.1f, 1);
    px = Capture();
    const Color32 bright = px.GetPixel(160 - 45, 90);
    EXPECT_EQ(bright.r, 255);
    EXPECT_NEAR(bright.g, 153, 2);
    EXPECT_NEAR(bright.b, 77, 2);
    EXPECT_EQ(px.GetPixel(160 + 45, 90), orange);
}

TEST_F(PixelTest, TextureOffsetWrapsAndFlipsMirror) {
    Camera* cam = MakeCamera({0, 0, -10}, 1.0f, Color::black());  // 90 pixels per unit
    SpriteRenderer* r = MakeSprite("halves", HalvesSprite(), {0, 0, 0});
    PixelBuffer px = Capture();
    EXPECT_EQ(PixelAtWorld(px, *cam, {-0.25f, 0}), RED);
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.25f, 0}), BLUE);

    r->flipX = true;
    px = Capture();
    EXPECT_EQ(PixelAtWorld(px, *cam, {-0.25f, 0}), BLUE);
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.25f, 0}), RED);
    r->flipX = false;

    // Half a texture to the right, wrapping: blue then red.
    r->material.mainTextureOffset = {0.5f, 0.0f};
    px = Capture();
    EXPECT_EQ(PixelAtWorld(px, *cam, {-0.25f, 0}), BLUE);
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.25f, 0}), RED);

    // Scale 2 repeats the texture twice across the sprite.
    r->material.mainTextureOffset = {0.0f, 0.0f};
    r->material.mainTextureScale = {2.0f, 1.0f};
    px = Capture();
    EXPECT_EQ(PixelAtWorld(px, *cam, {-0.4f, 0}), RED);
    EXPECT_EQ(PixelAtWorld(px, *cam, {-0.1f, 0}), BLUE);
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.1f, 0}), RED);
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.4f, 0}), BLUE);
}

TEST_F(PixelTest, SlicedSpritesStretchTheMiddleAndKeepTheBorders) {
    Camera* cam = MakeCamera({0, 0, -10}, 2.0f, Color::black());
    // 30x30 texture, a 10-pixel red frame around a blue middle, 10 pixels per unit.
    std::vector<std::uint8_t> tex(30 * 30 * 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool frame = x < 10 || x >= 20 || y < 10 || y >= 20;
            auto* p = &tex[static_cast<std::size_t>(y * 30 + x) * 4];
            p[0] = frame ? 255 : 0;
            p[2] = frame ? 0 : 255;
            p[3] = 255;
        }
    auto sprite = Sprite::Create(Texture::Create(30, 30, std::move(tex), FilterMode::POINT),
                                 Rect{0, 0, 30, 30}, {0.5f, 0.5f}, 10.0f, SpriteBorder{10, 10, 10, 10});
    SpriteRenderer* r = MakeSprite("panel", sprite, {0, 0, 0});
    r->drawMode = SpriteDrawMode::SLICED;
    r->size = {5.0f, 3.0f};
    EXPECT_NEAR(r->bounds().size().x, 5.0f, 1e-4f);
    EXPECT_NEAR(r->bounds().size().y, 3.0f, 1e-4f);
    PixelBuffer px = Capture();
    // Borders stay 1 unit wide whatever the size.
    EXPECT_EQ(PixelAtWorld(px, *cam, {-2.3f, 0}), RED);
    EXPECT_EQ(PixelAtWorld(px, *cam, {-1.3f, 0}), BLUE);
    EXPECT_EQ(PixelAtWorld(px, *cam, {1.3f, 0}), BLUE);
    EXPECT_EQ(PixelAtWorld(px, *cam, {0, 1.2f}), RED);
    EXPECT_EQ(PixelAtWorld(px, *cam, {0, 0.3f}), BLUE);
    EXPECT_EQ(PixelAtWorld(px, *cam, {2.7f, 0}), BLACK);
    // Smaller than its borders: the borders shrink to fit, nothing spills out.
    r->size = {1.0f, 1.0f};
    px = Capture();
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.3f, 0.3f}), RED);
    EXPECT_EQ(PixelAtWorld(px, *cam, {0.7f, 0}), BLACK);
}

TEST_F(PixelTest, TexturesUploadLazilyAndLeaveWithTheirAsset) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    RenderDevice& device = render().device();
    const int before = device.textureCount();
    SpriteRenderer* r = MakeSprite("red", SolidSprite(RED), {0, 0, 0});
    EXPECT_EQ(device.textureCount(), before);  // nothing until it is drawn
    Capture();
    EXPECT_EQ(device.textureCount(), before + 1);
    Capture();
    EXPECT_EQ(device.textureCount(), before + 1);  // once
    r->sprite.reset();
    EXPECT_EQ(device.textureCount(), before);
}

TEST_F(PixelTest, TexturesSurviveAFrameWithNoBackendAndUploadToTheNextOne) {
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    MakeSprite("red", SolidSprite(RED), {0, 0, 0});
    Capture();
    render().SetDevice(CreateNullRenderDevice(320, 180));
    Step(2);
    render().SetDevice(CreateOffscreenRenderDevice(320, 180));
    PixelBuffer px = Capture();
    EXPECT_EQ(px.GetPixel(160, 90), RED);
    EXPECT_EQ(render().device().textureCount(), 1);
}

TEST_F(PixelTest, ARendererThatThrowsIsLoggedAndTheRestStillDraw) {
    class Broken : public Renderer {
    protected:
        void Draw(RenderBatch&) override { throw std::runtime_error("bad geometry"); }
    };
    MakeCamera({0, 0, -10}, 2.0f, Color::black());
    GameObject::Create("broken")->AddComponent<Broken>();
    MakeSprite("red", SolidSprite(RED), {0, 0, 0});
    Step(3);
    PixelBuffer px = Capture();
    EXPECT_EQ(px.GetPixel(160, 90), RED);
    EXPECT_EQ(log->Count("'broken' failed to draw: bad geometry"), 1);
}

namespace {

// Sliced wider than its borders with nothing between them: an 80x80 red sprite whose left and
// right borders are 40 pixels each. SPRITE draws it with a SpriteRenderer, UI with an Image.
enum class SliceDrawer { SPRITE, UI };
void PrintTo(SliceDrawer d, std::ostream* os) {
    *os << (d == SliceDrawer::SPRITE ? "SpriteRenderer" : "Image");
}

class MeetingBordersTest : public OffscreenTest, public ::testing::WithParamInterface<SliceDrawer> {};

std::shared_ptr<Sprite> MeetingBordersSprite() {
    return Sprite::Create(Texture::CreateSolid(80, 80, RED, FilterMode::POINT), Rect{0, 0, 80, 80},
                          {0.5f, 0.5f}, 100.0f, SpriteBorder{40, 0, 40, 0});
}

}  // namespace

TEST_P(MeetingBordersTest, TheEmptyMiddleDrawsNothing) {
    // 50 pixels per unit: the sprite's 480x80 pixels at 100 per unit cover device x 40..280.
    MakeCamera({0, 0, -10}, 1.8f, Color::black());
    if (GetParam() == SliceDrawer::SPRITE) {
        SpriteRenderer* r = MakeSprite("bar", MeetingBordersSprite(), {0, 0, 0});
        r->drawMode = SpriteDrawMode::SLICED;
        r->size = {4.8f, 0.8f};
    } else {
        // An overlay canvas in screen pixels: the borders are 40 pixels, the rect 300.
        GameObject* canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<Canvas>();
        Image* image = uitest::UiTest::MakeImage("bar", canvas, 10, 60, 300, 60);
        image->sprite = MeetingBordersSprite();
        image->imageType = ImageType::SLICED;
    }
    const PixelBuffer px = Capture();
    const int left = GetParam() == SliceDrawer::SPRITE ? 50 : 30;
    EXPECT_EQ(px.GetPixel(left, 90), RED);
    EXPECT_EQ(px.GetPixel(320 - left, 90), RED);
    for (int x = left + 30; x <= 320 - left - 30; x += 10) ASSERT_EQ(px.GetPixel(x, 90), BLACK) << "x " << x;
}

INSTANTIATE_TEST_SUITE_P(Drawers, MeetingBordersTest, ::testing::Values(SliceDrawer::SPRITE, SliceDrawer::UI),
                         [](const auto& info) {
                             return info.param == SliceDrawer::SPRITE ? "Sprite" : "Image";
                         });

TEST_F(PixelTest, AFrameWithoutACameraIsBlackAndSaysSoOnce) {
    MakeSprite("red", SolidSprite(RED), {0, 0, 0});
    PixelBuffer px = Capture();
    EXPECT_EQ(px.GetPixel(160, 90), BLACK);
    Capture();
    EXPECT_EQ(log->Count("no enabled camera"), 1);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "no enabled camera"));

    // A camera draws the sprite; once it goes, the next frame without one says so again.
    Camera* cam = MakeCamera({0, 0, -10}, 2.0f, Color::black());
    px = Capture();
    EXPECT_EQ(px.GetPixel(160, 90), RED);
    EXPECT_EQ(log->Count("no enabled camera"), 1);
    Object::DestroyImmediate(cam->gameObject());
    Capture();
    EXPECT_EQ(log->Count("no enabled camera"), 2);
}
