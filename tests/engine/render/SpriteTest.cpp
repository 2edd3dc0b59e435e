// Sprites and textures from content: PNG and SVG, the sidecar settings and sheets, and what
// happens when a sprite is missing or broken.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/internal/ObjectBuilder.hpp"
#include "engine/data/Json.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

// Checks how images under the content root become textures, sprites and sheets, by loading them
// and reading back sizes, rects, pixels and log text. Tests that need odd or faulty files move the
// content root to a temporary folder, write the image and its .sprite.json there, and only then
// load, because the loader looks under whichever root is set at that moment. Failures are expected
// to show as a null result or a default value together with a log entry, so the checks come in
// pairs: what was returned and what was logged.
class SpriteTest : public RenderTest {};
class SpritePixelTest : public OffscreenTest {};

// The folders are created first because a scratch folder starts without the Sprites subfolder. The
// stream is a temporary, so the file is flushed and closed when the statement ends, before a
// following Load can open it.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A content folder of its own for files that must be broken; the real one comes back after.
class ScratchContent {
public:
    // dir is a member, so it is built before this body runs and its path can already be used as
    // the root.
    ScratchContent() { Resources::SetContentRoot(dir.path()); }
    // A destructor body runs before the members are destroyed, so the root has moved back to the
    // real content before dir goes away.
    ~ScratchContent() { Resources::SetContentRoot(testsupport::ContentDir()); }
    const std::filesystem::path& path() const { return dir.path(); }

private:
    testsupport::TempDir dir;
};

// Width and height differ so that swapped axes would show up. At scale 1 this is 40x20 pixels, at
// scale 2 it is 80x40.
const char* SQUARE_SVG =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">"
    "<rect width=\"40\" height=\"20\" fill=\"#00ff00\"/></svg>";

}  // namespace

TEST_F(SpriteTest, AnSvgLoadsAtItsOwnSizeWithDefaults) {
    auto red = Resources::Load<Sprite>("Sprites/Demo/Red");
    ASSERT_TRUE(red);
    ASSERT_TRUE(red->texture());
    EXPECT_EQ(red->texture()->width(), 100);
    EXPECT_EQ(red->texture()->height(), 100);
    EXPECT_EQ(red->texture()->GetPixel(50, 50), RED);
    EXPECT_FLOAT_EQ(red->pixelsPerUnit(), 100.0f);
    EXPECT_EQ(red->pivot(), (Vector2{0.5f, 0.5f}));
    // 100 pixels at 100 pixels per unit make one world unit on each side.
    EXPECT_EQ(red->size(), (Vector2{1.0f, 1.0f}));
    EXPECT_EQ(red->name(), "Red");
    EXPECT_EQ(red->path(), "Sprites/Demo/Red");
    // The sprite and the texture asset of the same path share the pixels.
    EXPECT_EQ(Resources::Load<Texture>("Sprites/Demo/Red"), red->texture());
    // This compares pointers: while red is held, a second load must hand back the same object, not
    // an equal copy.
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Demo/Red"), red);
}

TEST_F(SpriteTest, TheSidecarSetsPivotScaleAndPixelsPerUnit) {
    // Tree.svg is 120x180 rasterised at scale 2, 100 pixels per unit of the SVG.
    auto tree = Resources::Load<Sprite>("Sprites/Demo/Tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->texture()->width(), 240);
    EXPECT_EQ(tree->texture()->height(), 360);
    // Pixels per unit counts texture pixels, so it grows with the raster scale: 100 * 2 = 200. The
    // world size is then 240 / 200 = 1.2 by 360 / 200 = 1.8, the same as at scale 1.
    EXPECT_FLOAT_EQ(tree->pixelsPerUnit(), 200.0f);
    EXPECT_NEAR(tree->size().x, 1.2f, 1e-5f);
    EXPECT_NEAR(tree->size().y, 1.8f, 1e-5f);
    EXPECT_NEAR(tree->pivot().y, 0.02f, 1e-6f);
    // The local rect has the pivot at its origin, so its lower left corner is minus pivot times
    // size: y is -0.02 * 1.8 = -0.036 and x is -0.5 * 1.2 = -0.6.
    const Rect local = tree->localRect();
    EXPECT_NEAR(local.yMin(), -0.036f, 1e-5f);
    EXPECT_NEAR(local.xMin(), -0.6f, 1e-5f);

    auto panel = Resources::Load<Sprite>("Sprites/Demo/Panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->border(), (SpriteBorder{16, 16, 16, 16}));
}

TEST_F(SpriteTest, ASheetIsCutIntoNamedSprites) {
    auto sheet = Resources::Load<SpriteSheet>("Sprites/Demo/Tokens");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->sprites().size(), 2u);
    auto coin = sheet->Find("coin");
    auto gem = sheet->Find("gem");
    ASSERT_TRUE(coin && gem);
    // An unknown name gives null and not the first sprite.
    EXPECT_EQ(sheet->Find("ruby"), nullptr);
    EXPECT_EQ(gem->name(), "gem");
    EXPECT_EQ(gem->path(), "Sprites/Demo/Tokens/gem");
    // Rects are in SVG units in the sidecar and scaled with the raster.
    EXPECT_EQ(gem->rect(), (Rect{128, 0, 128, 128}));
    EXPECT_EQ(gem->pivot(), (Vector2{0.5f, 0.0f}));
    EXPECT_EQ(coin->pivot(), (Vector2{0.5f, 0.5f}));
    // The cuts share one texture and differ only in their rects.
    EXPECT_EQ(gem->texture(), coin->texture());
    const Rect uv = gem->uvRect();
    // The gem starts at pixel 128 and is 128 wide in a 256-pixel texture, so both its start and
    // its width are 0.5.
    EXPECT_FLOAT_EQ(uv.x, 0.5f);
    EXPECT_FLOAT_EQ(uv.width, 0.5f);
    // The sprite of the sheet's own path is its first cut.
    auto first = Resources::Load<Sprite>("Sprites/Demo/Tokens");
    ASSERT_TRUE(first);
    // Rect and texture are compared instead of the sprite pointers, so this holds even if the two
    // loads give separate sprite objects.
    EXPECT_EQ(first->rect(), coin->rect());
    EXPECT_EQ(first->texture(), coin->texture());
}

TEST_F(SpriteTest, SpritesMadeInCodeAreKeptSafe) {
    auto tex = Texture::CreateSolid(20, 10, WHITE);
    // The rect is clipped edge by edge to the 20x10 texture: left goes from -5 to 0, right from 95
    // to 20, bottom stays at 2 and top goes from 102 to 10. That leaves 20 by 8, starting at (0,
    // 2).
    auto s = Sprite::Create(tex, Rect{-5, 2, 100, 100}, {0.5f, 0.5f}, -3.0f, SpriteBorder{50, 1, 50, 1});
    EXPECT_EQ(s->rect(), (Rect{0, 2, 20, 8}));
    // A negative value cannot size a sprite, so the default of 100 takes its place.
    EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 100.0f);
    // The borders asked for add up to 100 on a rect 20 wide; they must shrink until the left and
    // right strips no longer overlap.
    EXPECT_LE(s->border().left + s->border().right, 20.0f);
    // A null texture still yields a sprite object, one of zero size, so callers can read it
    // without a null check.
    auto none = Sprite::Create(nullptr);
    EXPECT_EQ(none->size(), (Vector2{0, 0}));
    // A 4x4 RGBA image needs 4 * 4 * 4 = 64 bytes and gets 7. The result is still a texture,
    // transparent at the sampled pixel, and the mismatch goes to the log.
    auto wrong = Texture::Create(4, 4, std::vector<std::uint8_t>(7, 255));
    EXPECT_EQ(wrong->GetPixel(1, 1), (Color32{0, 0, 0, 0}));
    EXPECT_TRUE(log->Contains("do not make a 4x4 RGBA image"));
}

TEST_F(SpriteTest, AMissingSpriteIsLoggedWithItsPathAndTheFrameGoesOn) {
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Demo/NoSuchSprite"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Sprites/Demo/NoSuchSprite"));

    // The same through content: the field stays empty, the object is built, frames run.
    auto doc = json::Parse(R"({"name": "Thing", "components": [
        {"type": "SpriteRenderer", "sprite": {"asset": "Sprites/Demo/AlsoMissing"}}]})");
    ASSERT_TRUE(doc);
    GameObject* proto = content::BuildPrototype(*doc, "tests/Thing");
    ASSERT_NE(proto, nullptr);
    GameObject* thing = Instantiate(proto);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Sprites/Demo/AlsoMissing"));
    auto* r = thing->GetComponent<SpriteRenderer>();
    ASSERT_NE(r, nullptr);
    // The failed load leaves a null sprite on a component that exists, so code reading the field
    // has to expect null.
    EXPECT_EQ(r->sprite, nullptr);
    MakeCamera();
    Step(3);
    // A renderer without a sprite keeps its place in the draw order; it is not dropped from the
    // list.
    EXPECT_EQ(render().DrawOrder(*Camera::main()).size(), 1u);
    Object::DestroyImmediate(proto);
}

TEST_F(SpriteTest, AnUnreadableImageNamesItsFile) {
    ScratchContent scratch;
    // The file exists and has an image extension, so the load gets as far as decoding and fails
    // there, unlike the missing sprite above.
    Write(scratch.path() / "Sprites" / "Broken.png", "this is not a picture");
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Broken"), nullptr);
    // Here the log must carry the full file path, where a missing sprite is logged by its asset
    // path.
    EXPECT_TRUE(log->Contains(LogLevel::Error, (scratch.path() / "Sprites" / "Broken.png").string()));
}

TEST_F(SpriteTest, BadSidecarValuesAreLoggedAndDefaultsUsed) {
    ScratchContent scratch;
    Write(scratch.path() / "Sprites" / "Green.svg", SQUARE_SVG);
    // Each entry tests one rule on its own: a negative number, a string for a pair, an unknown
    // key, a repeated name, a rect of zero width, and a rect starting at x 500 in an image 40
    // units wide. Only scale and the first "a" are valid, so one sprite is left.
    Write(scratch.path() / "Sprites" / "Green.sprite.json",
          R"({"pixelsPerUnit": -4, "pivot": "middle", "scale": 2, "colour": 1,
              "sprites": [{"name": "a", "rect": [0, 0, 20, 20]}, {"name": "a", "rect": [20, 0, 20, 20]},
                          {"name": "b", "rect": [0, 0, 0, 5]}, {"name": "c", "rect": [500, 0, 4, 4]}]})");
    auto sheet = Resources::Load<SpriteSheet>("Sprites/Green");
    ASSERT_TRUE(sheet);
    const std::string sidecar = (scratch.path() / "Sprites" / "Green.sprite.json").string();
    EXPECT_TRUE(log->Contains(LogLevel::Error, sidecar + ": \"pixelsPerUnit\" must be a positive number"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, sidecar + ": \"pivot\" must be [x, y]"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, sidecar + ": unknown key 'colour'"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "sprite name 'a' is used twice"));
    // The index is the place in the array as written, counted from zero, so the skipped duplicate
    // at 1 still counts and "b" is 2.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "sprites[2].rect"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "sprite 'c' lies outside the image"));
    ASSERT_EQ(sheet->sprites().size(), 1u);
    const auto& a = sheet->sprites()[0];
    EXPECT_EQ(a->name(), "a");
    // The first "a" wins: its 20x20 rect doubles to 40x40 at x 0, where the second would start at
    // x 40.
    EXPECT_EQ(a->rect(), (Rect{0, 0, 40, 40}));  // scale 2 still applies
    // The refused -4 falls back to 100, which the valid scale then doubles.
    EXPECT_FLOAT_EQ(a->pixelsPerUnit(), 200.0f);
    EXPECT_EQ(a->pivot(), (Vector2{0.5f, 0.5f}));
}

TEST_F(SpriteTest, ASidecarThatIsNotJsonLeavesTheDefaults) {
    ScratchContent scratch;
    Write(scratch.path() / "Sprites" / "Green.svg", SQUARE_SVG);
    Write(scratch.path() / "Sprites" / "Green.sprite.json", "{ pivot: ");
    auto s = Resources::Load<Sprite>("Sprites/Green");
    ASSERT_TRUE(s);
    // The image itself is sound, so it loads whole at scale 1 and only the settings are lost.
    EXPECT_EQ(s->rect(), (Rect{0, 0, 40, 20}));
    EXPECT_TRUE(log->Contains(LogLevel::Error, (scratch.path() / "Sprites" / "Green.sprite.json").string()));
}

TEST_F(SpritePixelTest, AMissingSpriteDrawsNothingAndTheOthersStillDraw) {
    Camera* cam = MakeCamera({0, 0, -10}, 2.0f, Color::black());
    MakeSprite("missing", Resources::Load<Sprite>("Sprites/Demo/Gone"), {-1, 0, 0});
    MakeSprite("red", Resources::Load<Sprite>("Sprites/Demo/Red"), {1, 0, 0});
    Step(2);
    PixelBuffer px = Capture();
    // The red sprite is one unit wide and reaches from x 0.5 to 1.5, so it cannot cover this
    // point; black here is the bare background.
    EXPECT_EQ(PixelAtWorld(px, *cam, {-1, 0}), BLACK);
    EXPECT_EQ(PixelAtWorld(px, *cam, {1, 0}), RED);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Sprites/Demo/Gone"));
}

namespace {

// An SVG declaring its size one way or another, rasterised at a sidecar scale.
struct SvgSizeCase {
    const char* name;
    const char* size;  // the root element's size attributes
    float scale;
    int textureWidth, textureHeight;  // at most: rasterisers round up
    Vector2 worldSize;
    bool clamped;  // the scale had to come down, with a warning
};

// GoogleTest finds this overload by argument lookup and prints the case name in failures in place
// of the struct's raw bytes.
void PrintTo(const SvgSizeCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds GetParam to the ordinary render fixture, so the log and the usual set-up
// stay available.
class SvgSizeTest : public RenderTest, public ::testing::WithParamInterface<SvgSizeCase> {};

}  // namespace

TEST_P(SvgSizeTest, IsRasterisedOnceWithinTheLimitAtItsSizeInTheWorld) {
    const SvgSizeCase& c = GetParam();
    ScratchContent scratch;
    // The drawn rect is at least as large as each declared size in the table, so the middle pixel
    // is green in every case.
    Write(scratch.path() / "Sprites" / "Art.svg",
          std::string("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.size +
              "><rect width=\"100000\" height=\"100000\" fill=\"#00ff00\"/></svg>");
    Write(scratch.path() / "Sprites" / "Art.sprite.json", "{\"scale\": " + std::to_string(c.scale) + "}");
    auto sprite = Resources::Load<Sprite>("Sprites/Art");
    ASSERT_TRUE(sprite) << c.name;
    const Texture& t = *sprite->texture();
    EXPECT_LE(t.width(), Texture::MAX_SIZE);
    EXPECT_LE(t.height(), Texture::MAX_SIZE);
    EXPECT_NEAR(t.width(), c.textureWidth, 1.0);
    EXPECT_NEAR(t.height(), c.textureHeight, 1.0);
    EXPECT_NEAR(sprite->size().x, c.worldSize.x, c.worldSize.x * 0.002f);
    // Height gets a wider tolerance than width because one rounded-up pixel weighs more on the
    // short side: 100 * 8191 / 12000 is 68.3, stored as 69, about 1 % too tall.
    EXPECT_NEAR(sprite->size().y, c.worldSize.y, c.worldSize.y * 0.02f);
    EXPECT_EQ(t.GetPixel(t.width() / 2, t.height() / 2), GREEN);
    // Comparing with c.clamped tests both ways: the warning must appear when the scale came down
    // and must be absent otherwise.
    EXPECT_EQ(log->Contains(LogLevel::Warning, "Art.svg"), c.clamped);
    EXPECT_EQ(log->Contains(LogLevel::Warning, "rasterised at scale"), c.clamped);
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Art"));
}

// World size follows the declared size at 100 units of the SVG per world unit, whatever happens to
// the raster. "Inches" takes 96 pixels per inch: 2in is 192 pixels, 1.92 units.
// "ScaleOverTheLimit" asks for 1000 * 16 = 16000 pixels, so the scale drops to 8.191, the height
// becomes 819.1, rounded up to 820, and the sprite is still 10 by 1. The case names become test
// names, so they hold letters only and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SvgSizeTest,
    ::testing::Values(
        SvgSizeCase{"Scaled", "width=\"40\" height=\"20\"", 2.0f, 80, 40, {0.4f, 0.2f}, false},
        SvgSizeCase{"Inches", "width=\"2in\" height=\"1in\"", 1.0f, 192, 96, {1.92f, 0.96f}, false},
        SvgSizeCase{"ViewBoxOnly", "viewBox=\"0 0 30 10\"", 1.0f, 30, 10, {0.3f, 0.1f}, false},
        SvgSizeCase{
            "ScaleOverTheLimit", "width=\"1000\" height=\"100\"", 16.0f, 8191, 820, {10.0f, 1.0f}, true},
        SvgSizeCase{
            "DeclaredOverTheLimit", "width=\"12000\" height=\"100\"", 1.0f, 8191, 69, {120.0f, 1.0f}, true},
        SvgSizeCase{
            "FarOverTheLimit", "width=\"100000\" height=\"1000\"", 1.0f, 8191, 82, {1000.0f, 10.0f}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteTest, ASheetCutFromAClampedSvgKeepsItsWorldSize) {
    ScratchContent scratch;
    Write(scratch.path() / "Sprites" / "Strip.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"100\"><rect width=\"1000\" "
          "height=\"100\" fill=\"#00ff00\"/></svg>");
    // Scaled by the 16 asked for, this rect would start at pixel 8000 and end at 16000, past the
    // clamped texture. It has to use the reduced scale of about 8.19, which puts it at roughly
    // 4096 to 8191.
    Write(scratch.path() / "Sprites" / "Strip.sprite.json",
          R"({"scale": 16, "sprites": [{"name": "right", "rect": [500, 0, 500, 100]}]})");
    auto sheet = Resources::Load<SpriteSheet>("Sprites/Strip");
    ASSERT_TRUE(sheet);
    auto right = sheet->Find("right");
    ASSERT_TRUE(right);
    // 500 SVG units at 100 per world unit are 5 units, as if no clamping had happened.
    EXPECT_NEAR(right->size().x, 5.0f, 0.01f);
    EXPECT_NEAR(right->size().y, 1.0f, 0.01f);
    EXPECT_NEAR(right->rect().x + right->rect().width, static_cast<float>(sheet->texture()->width()), 1.0f);
}

TEST_F(SpriteTest, AnSvgThatDeclaresNoSizeIsRefusedWithItsName) {
    ScratchContent scratch;
    Write(scratch.path() / "Sprites" / "Sizeless.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"50\" height=\"50\"/></svg>");
    // The root has no width, height or viewBox, and the 50x50 rect inside is not taken as a size
    // in their place.
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Sizeless"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, (scratch.path() / "Sprites" / "Sizeless.svg").string()));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "declares no size"));
}
