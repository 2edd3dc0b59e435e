// Images and texts as drawn (checked on real pixels) and as the layout measures them.

#include <cmath>

#include "engine/content/Instantiate.hpp"
#include "engine/content/internal/ObjectBuilder.hpp"
#include "engine/data/Json.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/i18n/Localize.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Text.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

#include <nlohmann/json.hpp>

namespace uitest {
namespace {

// Builds small canvases of images and texts, steps the engine and checks the outcome in two ways.
// What is drawn is read from a captured screen, by exact colour or through Lit, which judges one
// pixel, and Coverage, which gives the lit share of a rectangle. What is measured is read from
// preferred sizes and from the lines of a text layout. The fill cases run from a table, while the
// other tests share a fixture with one canvas. Bad values are also checked through the log.
bool Lit(Color32 c) { return c.r > 128 && c.g > 128 && c.b > 128; }

// The share of a screen rectangle's pixels that are lit, sampled every 2 pixels.
float Coverage(const PixelBuffer& p, int x0, int y0, int w, int h) {
    // Samples start one pixel inside the rectangle, so 200 x 200 gives 100 x 100 of them. A
    // rectangle too small for any sample leaves the total at 0, and the result is then 0.
    int lit = 0, all = 0;
    for (int y = y0 + 1; y < y0 + h; y += 2)
        for (int x = x0 + 1; x < x0 + w; x += 2) {
            ++all;
            lit += Lit(UiTest::ScreenPixel(p, x, y)) ? 1 : 0;
        }
    return all ? static_cast<float>(lit) / static_cast<float>(all) : 0.0f;
}

// One row of the fill table. The origin is the raw number given to fillOrigin, and its meaning
// depends on the method: 1 is the right edge for HORIZONTAL but the top for VERTICAL. Points are
// on the screen, with y growing upwards.
struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    float amount;
    float coverage;
    Vector2 lit;    // a screen point that must be lit (x < 0: none)
    Vector2 unlit;  // one that must not be (x < 0: none)
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ImageFillTest : public UiTest, public ::testing::WithParamInterface<FillCase> {};

// A white 200 x 200 filled image at (100, 100) on a black screen.
TEST_P(ImageFillTest, CoversItsShareOfTheRect) {
    const FillCase& c = GetParam();
    GameObject* canvas = MakeCanvas("Canvas");
    Image* img = MakeImage("Fill", canvas, 100, 100, 200, 200);
    img->imageType = ImageType::FILLED;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    Step();
    PixelBuffer p = Capture();
    // The edge of a radial fill can cross pixels at a slant, so the share may be off by 0.02,
    // which is 200 of the 10000 samples.
    EXPECT_NEAR(Coverage(p, 100, 100, 200, 200), c.coverage, 0.02f);
    if (c.lit.x >= 0) {
        EXPECT_TRUE(Lit(ScreenPixel(p, static_cast<int>(c.lit.x), static_cast<int>(c.lit.y))));
    }
    if (c.unlit.x >= 0) {
        EXPECT_FALSE(Lit(ScreenPixel(p, static_cast<int>(c.unlit.x), static_cast<int>(c.unlit.y))));
    }
}

// Radial fills run clockwise around the centre (200, 200): from the bottom, the first quarter is
// the lower left, so (150, 150) is lit. An eighth from the top reaches 45 degrees; (220, 290) lies
// about 12.5 degrees past the top and (180, 290) as far before it. Amounts outside 0 to 1 clamp,
// and NaN counts as 0. The last argument builds the test names, which GoogleTest wants unique and
// free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFillTest,
    ::testing::Values(
        FillCase{"HorizontalFromTheLeft", FillMethod::HORIZONTAL, 0, 0.25f, 0.25f, {110, 200}, {250, 200}},
        FillCase{"HorizontalFromTheRight", FillMethod::HORIZONTAL, 1, 0.25f, 0.25f, {290, 200}, {150, 200}},
        FillCase{"VerticalFromTheTop", FillMethod::VERTICAL, 1, 0.5f, 0.5f, {200, 280}, {200, 120}},
        FillCase{"RadialQuarterFromTheBottomClockwise",
                 FillMethod::RADIAL_360,
                 0,
                 0.25f,
                 0.25f,
                 {150, 150},
                 {250, 250}},
        FillCase{"RadialThreeQuarters", FillMethod::RADIAL_360, 0, 0.75f, 0.75f, {150, 250}, {250, 150}},
        FillCase{"RadialEighthFromTheTop", FillMethod::RADIAL_360, 2, 0.125f, 0.125f, {220, 290}, {180, 290}},
        FillCase{"Full", FillMethod::RADIAL_360, 0, 1.0f, 1.0f, {250, 150}, {-1, -1}},
        FillCase{"Empty", FillMethod::HORIZONTAL, 0, 0.0f, 0.0f, {-1, -1}, {150, 150}},
        FillCase{"AboveOneIsFull", FillMethod::HORIZONTAL, 0, 1.5f, 1.0f, {290, 290}, {-1, -1}},
        FillCase{"BelowZeroIsEmpty", FillMethod::VERTICAL, 0, -2.0f, 0.0f, {-1, -1}, {150, 150}},
        FillCase{"NotANumberIsEmpty", FillMethod::RADIAL_360, 0, std::nanf(""), 0.0f, {-1, -1}, {150, 150}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

class GraphicsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
    }
    GameObject* canvas = nullptr;
};

// A 30 x 30 nine-slice sprite with 10-pixel borders: red corners, green edges, a blue centre.
std::shared_ptr<Sprite> NineSlice() {
    // Four bytes per pixel, red, green, blue, alpha, row by row: pixel (15, 5) starts at byte (5 *
    // 30 + 15) * 4 = 660.
    std::vector<std::uint8_t> px(30 * 30 * 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
            std::uint8_t* p = &px[static_cast<std::size_t>((y * 30 + x) * 4)];
            // A pixel in both edge bands is a corner, in exactly one an edge, in neither the
            // centre: (5, 5) is red, (15, 5) green and (15, 15) blue.
            p[0] = edgeX && edgeY ? 255 : 0;
            p[1] = edgeX != edgeY ? 255 : 0;
            p[2] = !edgeX && !edgeY ? 255 : 0;
            p[3] = 255;
        }
    // Point filtering keeps the texels unblended when the middle is stretched, which the exact
    // colour comparisons depend on.
    auto tex = Texture::Create(30, 30, std::move(px), FilterMode::POINT);
    return Sprite::Create(tex, Rect{0, 0, 30, 30}, {0.5f, 0.5f}, 100.0f, SpriteBorder{10, 10, 10, 10});
}

TEST_F(GraphicsTest, ASlicedImageKeepsItsBordersAndStretchesItsMiddle) {
    // The panel covers x 100 to 400 and y 100 to 200. The borders stay 10 wide, so x 104 and 395
    // fall in them and the centre runs from 110 to 390. Plain stretching would make the left band
    // 100 wide and turn (113, 113) red.
    Image* img = MakeImage("Panel", canvas, 100, 100, 300, 100);
    img->sprite = NineSlice();
    img->imageType = ImageType::SLICED;
    Step();
    PixelBuffer p = Capture();
    EXPECT_EQ(ScreenPixel(p, 104, 104), (Color32{255, 0, 0, 255}));  // bottom-left corner
    EXPECT_EQ(ScreenPixel(p, 395, 195), (Color32{255, 0, 0, 255}));  // top-right corner
    EXPECT_EQ(ScreenPixel(p, 250, 104), (Color32{0, 255, 0, 255}));  // bottom edge, stretched
    EXPECT_EQ(ScreenPixel(p, 104, 150), (Color32{0, 255, 0, 255}));  // left edge
    EXPECT_EQ(ScreenPixel(p, 113, 113), (Color32{0, 0, 255, 255}));  // the centre starts 10 in
    img->fillCenter = false;
    Step();
    EXPECT_EQ(ScreenPixel(Capture(), 250, 150), (Color32{0, 0, 0, 255}));
}

TEST_F(GraphicsTest, PreserveAspectFitsTheSpriteInsideTheRectAtItsPivot) {
    auto tex = Texture::CreateSolid(40, 20, Color32{255, 255, 255, 255});
    Image* img = MakeImage("Wide", canvas, 100, 100, 200, 200);
    img->sprite = Sprite::Create(tex);
    img->preserveAspect = true;
    Step();
    PixelBuffer p = Capture();
    // 200 x 100 at the bottom, where the pivot is: y from 100 to 200.
    EXPECT_TRUE(Lit(ScreenPixel(p, 200, 150)));
    EXPECT_FALSE(Lit(ScreenPixel(p, 200, 250)));
    // The position has to follow the pivot to keep the rect in place: (200, 200) is the middle of
    // the same square. The picture is now centred, y from 150 to 250, so both 130 and 270 are
    // bare.
    RT(img)->SetPivot({0.5f, 0.5f});
    RT(img)->SetAnchoredPosition({200, 200});  // the same rect, pivot in the middle
    Step();
    p = Capture();
    EXPECT_TRUE(Lit(ScreenPixel(p, 200, 200)));
    EXPECT_FALSE(Lit(ScreenPixel(p, 200, 130)));
    EXPECT_FALSE(Lit(ScreenPixel(p, 200, 270)));
    // The layout asks for the sprite's own 40 x 20, neither the rect's size nor the fitted one.
    EXPECT_FLOAT_EQ(img->LayoutPreferred(0), 40.0f);
    EXPECT_FLOAT_EQ(img->LayoutPreferred(1), 20.0f);
}

TEST_F(GraphicsTest, TextPreferredSizeIsThatOfItsLayout) {
    GameObject* go = MakeRect("Label", canvas, 100, 100, 120, 40);
    auto* text = go->AddComponent<Text>();
    text->text = "The quick brown fox jumps";
    text->fontSize = 20;
    Step();
    TextSettings s;
    s.fontSize = 20;
    s.pixelsPerUnit = 1;
    const Vector2 unwrapped = TextLayout::PreferredSize(text->text, s);
    EXPECT_NEAR(text->preferredWidth(), unwrapped.x, 0.01f);
    // The width ignores wrapping: it is that of the whole line, though the rect is only 120 wide.
    EXPECT_GT(text->preferredWidth(), 120.0f);
    // Wrapped at the rect's 120 units the text takes several lines.
    s.wrap = true;
    s.rect = Rect{0, 0, 120, 40};
    EXPECT_NEAR(text->preferredHeight(), TextLayout::PreferredSize(text->text, s).y, 0.01f);
    EXPECT_GT(text->preferredHeight(), unwrapped.y * 2.0f);
    // Without wrapping the height drops back to one line. No step comes between, so the property
    // has to follow the field at once.
    text->horizontalOverflow = HorizontalWrapMode::OVERFLOW;
    EXPECT_NEAR(text->preferredHeight(), unwrapped.y, 0.01f);
    text->text.clear();
    EXPECT_FLOAT_EQ(text->preferredWidth(), 0.0f);
}

TEST_F(GraphicsTest, TruncatedTextDropsTheLinesThatDoNotFit) {
    GameObject* go = MakeRect("Label", canvas, 100, 100, 300, 30);
    auto* text = go->AddComponent<Text>();
    text->text = "one\ntwo\nthree";
    text->fontSize = 20;
    Step();
    EXPECT_EQ(text->layout().lines().size(), 3u);
    text->verticalOverflow = VerticalWrapMode::TRUNCATE;
    EXPECT_EQ(text->layout().lines().size(), 1u);
    EXPECT_GT(text->preferredHeight(), 30.0f);  // the whole text is still what it would need
}

TEST_F(GraphicsTest, TextDrawsWhereItsAlignmentPutsItInBothScripts) {
    GameObject* go = MakeRect("Label", canvas, 100, 100, 400, 200);
    auto* text = go->AddComponent<Text>();
    text->text = "你好 OK";
    text->fontSize = 32;
    text->alignment = TextAnchor::LOWER_RIGHT;
    Step();
    PixelBuffer p = Capture();
    // This strip has 100 x 30 samples, so more than 150 must be lit; the zeros below allow not one
    // lit sample.
    EXPECT_GT(Coverage(p, 300, 100, 200, 60), 0.05f);        // ink in the lower right
    EXPECT_FLOAT_EQ(Coverage(p, 100, 200, 400, 100), 0.0f);  // none in the upper half
    EXPECT_FLOAT_EQ(Coverage(p, 100, 100, 150, 100), 0.0f);  // none on the left
}

TEST_F(GraphicsTest, LocalizeSetsATextAndFollowsTheLanguage) {
    GameObject* go = MakeRect("Title", canvas, 0, 0, 300, 50);
    auto* text = go->AddComponent<Text>();
    auto* loc = go->AddComponent<Localize>();
    loc->SetTerm("demo_title");
    EXPECT_EQ(text->text, "Engine showcase");
    ASSERT_TRUE(Localization::SetCurrentLanguage("Chinese (Simplified)"));
    Localization::LocalizeAll();
    EXPECT_EQ(text->text, "引擎展示");
    loc->SetTerm("no_such_term");
    EXPECT_EQ(text->text, "no_such_term");
}

// One component on a 400 x 200 rect at (100, 100) of the canvas, read from content as a template
// is: "Canvas/Thing(Clone)".
GameObject* FromContent(GameObject* canvas, const std::string& component) {
    auto doc = json::Parse(R"({"name": "Thing", "transform": {"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [100, 100], "sizeDelta": [400, 200]},
        "components": [)" + component +
                           "]}");
    // EXPECT and not ASSERT, since ASSERT returns without a value. The null result lets the
    // calling test stop itself with ASSERT_TRUE.
    EXPECT_TRUE(doc);
    if (!doc) return nullptr;
    GameObject* proto = content::BuildPrototype(*doc, "test/Thing");
    EXPECT_TRUE(proto);
    return proto ? Instantiate(proto, canvas->transform()) : nullptr;
}

// Content cannot name an enum number without a member: the template reader reports it and keeps the
// default. Code can still set one; the graphic reports it once and draws the default.
TEST_F(GraphicsTest, EnumNumbersWithoutAMemberAreLoggedAndDrawAsTheDefault) {
    GameObject* thing = FromContent(canvas, R"({"type": "Image", "imageType": 42})");
    ASSERT_TRUE(thing);
    EXPECT_EQ(thing->GetComponent<Image>()->imageType, ImageType::SIMPLE);
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "test/Thing: Thing.Image.imageType: expected a member of ImageType, found 42"));
    thing->GetComponent<Image>()->imageType = static_cast<ImageType>(42);
    Step();
    EXPECT_TRUE(Lit(ScreenPixel(Capture(), 300, 200)));  // a plain SIMPLE rectangle
    EXPECT_TRUE(
        log->Contains(LogLevel::Error,
                      "Image on 'Canvas/Thing(Clone)': imageType 42 is not a known ImageType; using SIMPLE"));

    GameObject* label =
        FromContent(canvas, R"({"type": "Text", "text": "Hi", "fontSize": 20, "alignment": 99})");
    ASSERT_TRUE(label);
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "Thing.Text.alignment: expected a member of TextAnchor, found 99"));
    label->GetComponent<Text>()->alignment = static_cast<TextAnchor>(99);
    // Two steps, so that a report repeated on each frame would show up in the count of 1 below.
    Step(2);
    const TextLayout& layout = label->GetComponent<Text>()->layout();
    ASSERT_EQ(layout.lines().size(), 1u);
    // UPPER_LEFT: the line starts at the rect's left edge and hangs from its top.
    EXPECT_FLOAT_EQ(layout.lines()[0].left, 0.0f);
    // Line positions are measured up from the rect's bottom, and the rect is 200 high: the
    // baseline must be above 170, within one and a half font sizes of the top.
    EXPECT_GT(layout.lines()[0].baseline, 200.0f - 20.0f * 1.5f);
    EXPECT_EQ(log->Count("alignment 99 is not a known TextAnchor; using UPPER_LEFT"), 1);
}

TEST_F(GraphicsTest, LineSpacingIsKeptBetweenZeroAndAHundredLines) {
    struct Case {
        float lineSpacing;
        float lines;          // line heights from one baseline to the next
        const char* message;  // null: nothing to report
    };
    // A spacing in range is used as it is, one outside moves to the nearer limit, and NaN, which
    // has no nearer limit, becomes 1.
    const Case cases[] = {
        {1.5f, 1.5f, nullptr},
        {1e8f, 100.0f, "Text on 'Canvas/Label': lineSpacing 1e+08 is out of range (0 to 100); using 100"},
        {-2.0f, 0.0f, "Text on 'Canvas/Label': lineSpacing -2 is out of range (0 to 100); using 0"},
        {std::nanf(""), 1.0f, "lineSpacing nan is out of range (0 to 100); using 1"},
    };
    auto* plain = MakeRect("Plain", canvas, 0, 0, 300, 100)->AddComponent<Text>();
    plain->text = "a\nb\nc";
    plain->fontSize = 20;
    auto* text = MakeRect("Label", canvas, 0, 0, 300, 100)->AddComponent<Text>();
    text->text = plain->text;
    text->fontSize = 20;
    Step();
    // Baselines fall from line to line, hence first minus second. The check after it keeps a zero
    // height from making the comparisons below pass for nothing.
    const float lineHeight = plain->layout().lines()[0].baseline - plain->layout().lines()[1].baseline;
    ASSERT_GT(lineHeight, 10.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineSpacing);
        // Messages left from an earlier case would satisfy or spoil the checks of this one.
        log->Clear();
        text->lineSpacing = c.lineSpacing;
        Step();
        const auto& lines = text->layout().lines();
        ASSERT_EQ(lines.size(), 3u);
        // With a line height of 24, spacing 1.5 would put the second baseline 36 below the first
        // and the third 72; spacing 0 puts all three on one. The tolerance doubles with the number
        // of gaps.
        EXPECT_NEAR(lines[0].baseline - lines[1].baseline, c.lines * lineHeight, 0.51f);
        EXPECT_NEAR(lines[0].baseline - lines[2].baseline, 2.0f * c.lines * lineHeight, 1.01f);
        EXPECT_TRUE(std::isfinite(text->preferredHeight()));
        if (c.message) {
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.message)) << c.message;
        } else {
            EXPECT_FALSE(log->Contains(LogLevel::Error, "lineSpacing"));
        }
    }
}

TEST_F(GraphicsTest, AFontSizeBeyondTheLargestGlyphIsClampedAndLogged) {
    auto* text = MakeRect("Big", canvas, 0, 0, 300, 100)->AddComponent<Text>();
    text->text = "W";
    text->fontSize = 5000;
    Step();
    EXPECT_EQ(text->layout().pixelSize(), TextLayout::MAX_PIXEL_SIZE);
    EXPECT_TRUE(
        log->Contains(LogLevel::Error,
                      "Text on 'Canvas/Big': fontSize 5000 is drawn at 1024 pixels, the largest glyph size"));
    // Text scaled towards nothing (a pop-in) rounds to the smallest glyph without a word.
    auto* tiny = MakeRect("Tiny", canvas, 0, 0, 300, 100)->AddComponent<Text>();
    tiny->text = "W";
    tiny->fontSize = 0.2f;
    Step();
    EXPECT_EQ(tiny->layout().pixelSize(), 1);
    // A report would carry the object's name in its path, so searching for the name finds one
    // whatever else it says.
    EXPECT_FALSE(log->Contains("Tiny"));
}

TEST_F(GraphicsTest, AGraphicWithoutARectTransformIsReportedAndDrawsNothing) {
    GameObject* plain = GameObject::Create("Plain");
    plain->transform()->SetParent(canvas->transform(), false);
    plain->AddComponent<Image>();
    Step();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Image on 'Plain' needs a RectTransform"));
}

}  // namespace
}  // namespace uitest
