// Text layout: line breaks, word and CJK wrapping, alignment, preferred size, fallback glyphs
// and whole-pixel placement.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Resources.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/TextLayout.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

// Lays out strings and checks the lines, glyph quads and sizes that result. Each test fills a
// TextSettings, calls Build and reads the layout, or asks PreferredSize directly. Expected widths
// are measured with the same font instead of written as numbers, so the wrapping and alignment
// cases do not depend on exact glyph widths. A layout may be built again with other text and then
// describes only the latest one. In these coordinates y grows upwards, so the first line has the
// highest baseline.
class TextLayoutTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so a machine
        // without the fonts reports this one message and not a string of wrong widths.
        ASSERT_TRUE(Font::Default()->isValid()) << "the default fonts are not installed";
    }

    // Only the font size is set; tests that need wrapping, a rect or an alignment set it on the
    // returned copy.
    static TextSettings Settings(float size = 20.0f) {
        TextSettings s;
        s.fontSize = size;
        return s;
    }

    // The lines as text.
    static std::vector<std::string> LineTexts(const TextLayout& layout, const std::string& text) {
        std::vector<std::string> out;
        // Lines are byte ranges, so text must be the very string given to Build. An empty last
        // line may start at text.size(), where substr still returns an empty string.
        for (const TextLine& l : layout.lines()) out.push_back(text.substr(l.firstByte, l.byteCount));
        return out;
    }

    static float Width(const std::string& text, float size = 20.0f) {
        return TextLayout::PreferredSize(text, Settings(size)).x;
    }
};

struct WrapCase {
    const char* title;
    std::string text;
    std::string widthOf;  // the wrap width is the width of this text (plus a hair)
    // Spaces at a break stay with the line they end, as in "one two ", while newlines belong to no
    // line.
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndWrapToTheWidth) {
    // Two rules pull characters down to the next line. In "abc," at the width of "abc" the comma
    // does not fit but may not start a line, so c goes with it: "ab", "c,". In the opening bracket
    // case the bracket would fit at the end of the first line but may not stay there, so it moves
    // down and leaves "你好" alone.
    const std::vector<WrapCase> cases = {
        {"no wrap needed", "Hello", "Hello world", {"Hello"}},
        {"newlines always break", "one\ntwo\n\nfour", "one two three four", {"one", "two", "", "four"}},
        {"a trailing newline makes an empty line", "end\n", "end end end", {"end", ""}},
        {"words move down whole", "one two three", "one two", {"one two ", "three"}},
        {"spaces at the end of a line take no room", "aaa   aaa", "aaa", {"aaa   ", "aaa"}},
        {"a word wider than the line is cut", "aaaaaaaaaaaa", "aaaaa", {"aaaaa", "aaaaa", "aa"}},
        {"a cut word keeps its comma off the next line", "abc,", "abc", {"ab", "c,"}},
        {"CJK breaks between any two characters", "你好世界你好世界", "你好世", {"你好世", "界你好", "世界"}},
        {"closing punctuation never starts a line", "你好，世界", "你好", {"你", "好，", "世界"}},
        {"opening punctuation never ends a line", "你好「世界」", "你好「", {"你好", "「世", "界」"}},
        {"latin next to CJK breaks between them", "OK你好", "OK你", {"OK你", "好"}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.title);
        TextSettings s = Settings();
        s.wrap = true;
        // The extra half unit keeps float rounding from wrapping a text that fits its width
        // exactly.
        s.rect = Rect{0, 0, Width(c.widthOf) + 0.5f, 100};
        TextLayout layout;
        layout.Build(c.text, s);
        EXPECT_EQ(LineTexts(layout, c.text), c.lines);
        // For "aaa   " the rect is only as wide as "aaa", so the line width has to leave out the
        // trailing spaces.
        for (const TextLine& l : layout.lines()) EXPECT_LE(l.width, s.rect.width) << "a line overflows";
    }
}

TEST_F(TextLayoutTest, EmptyTextHasNoLinesAndNoSize) {
    TextLayout layout;
    layout.Build("", Settings());
    // Empty text has no line at all, whereas "end\n" has an empty second one.
    EXPECT_TRUE(layout.lines().empty());
    EXPECT_TRUE(layout.glyphs().empty());
    EXPECT_EQ(TextLayout::PreferredSize("", Settings()), (Vector2{0, 0}));
}

TEST_F(TextLayoutTest, PreferredSizeIsTheUnwrappedWidthAndTheLaidOutHeight) {
    // The metrics are taken at 20 pixels in the normal style to match what Settings() lays out.
    const FontMetrics m = Font::Default()->GetMetrics(20, FontStyle::NORMAL);
    ASSERT_GT(m.lineHeight, 0);
    const Vector2 one = TextLayout::PreferredSize("Hello world", Settings());
    EXPECT_GT(one.x, 50.0f);
    EXPECT_FLOAT_EQ(one.y, static_cast<float>(m.lineHeight));
    const Vector2 two = TextLayout::PreferredSize("Hello world\nHi", Settings());
    // The widest line sets the width, so the shorter "Hi" adds only height.
    EXPECT_FLOAT_EQ(two.x, one.x);
    EXPECT_FLOAT_EQ(two.y, 2.0f * static_cast<float>(m.lineHeight));

    TextSettings wrapped = Settings();
    wrapped.wrap = true;
    // The rect has no height, yet both lines are laid out: height does not cut text off.
    wrapped.rect = Rect{0, 0, Width("world") + 0.5f, 0};
    TextLayout layout;
    layout.Build("world world", wrapped);
    EXPECT_EQ(layout.lines().size(), 2u);
    // preferredWidth is what the text would take on one line, while width() below is the widest
    // line after wrapping. The preferred height does count the wrapped lines.
    EXPECT_FLOAT_EQ(layout.preferredWidth(), Width("world world"));
    EXPECT_FLOAT_EQ(layout.preferredHeight(), 2.0f * static_cast<float>(m.lineHeight));
    EXPECT_FLOAT_EQ(layout.width(), Width("world"));

    // Line spacing spreads the baselines; sizes are in layout units, not pixels.
    TextSettings spaced = Settings();
    spaced.lineSpacing = 2.0f;
    layout.Build("a\nb", spaced);
    ASSERT_EQ(layout.lines().size(), 2u);
    EXPECT_FLOAT_EQ(layout.lines()[0].baseline - layout.lines()[1].baseline,
                    2.0f * static_cast<float>(m.lineHeight));
    TextSettings scaled = Settings(0.2f);
    scaled.pixelsPerUnit = 100.0f;  // 20-pixel glyphs, one unit is 100 pixels
    const Vector2 small = TextLayout::PreferredSize("Hello world", scaled);
    // 0.2 units at 100 pixels per unit is the same 20-pixel text as before, so its size is the
    // earlier one divided by 100.
    EXPECT_NEAR(small.x, one.x / 100.0f, 1e-4f);
    EXPECT_NEAR(small.y, one.y / 100.0f, 1e-4f);
}

TEST_F(TextLayoutTest, AlignmentPlacesEachLineAndTheBlockInTheRect) {
    const Rect area{10, 20, 300, 200};
    const float wide = Width("wide line here"), narrow = Width("narrow");
    struct AlignCase {
        TextAnchor anchor;
        // Lines are aligned one by one: for the centred case each starts at 10 plus half of what
        // its own width leaves of the 300.
        float firstLeft, secondLeft;  // x of each line
    };
    const AlignCase cases[] = {
        {TextAnchor::UPPER_LEFT, 10, 10},
        {TextAnchor::MIDDLE_CENTER, 10 + (300 - wide) / 2, 10 + (300 - narrow) / 2},
        {TextAnchor::LOWER_RIGHT, 10 + 300 - wide, 10 + 300 - narrow},
    };
    const FontMetrics m = Font::Default()->GetMetrics(20, FontStyle::NORMAL);
    for (const auto& c : cases) {
        SCOPED_TRACE(EnumToString(c.anchor));
        TextSettings s = Settings();
        s.rect = area;
        s.alignment = c.anchor;
        TextLayout layout;
        layout.Build("wide line here\nnarrow", s);
        ASSERT_EQ(layout.lines().size(), 2u);
        // Lines are moved to whole pixels, which can shift a start by up to half a pixel; 0.51
        // allows that and a little rounding.
        EXPECT_NEAR(layout.lines()[0].left, c.firstLeft, 0.51f);
        EXPECT_NEAR(layout.lines()[1].left, c.secondLeft, 0.51f);
        const Rect b = layout.bounds();
        EXPECT_FLOAT_EQ(b.height, 2.0f * static_cast<float>(m.lineHeight));
        if (c.anchor == TextAnchor::UPPER_LEFT) {
            // The top of the area is its yMax, 20 + 200 = 220, so upper text hangs from there and
            // lower text rests on yMin, 20.
            EXPECT_FLOAT_EQ(b.yMax(), area.yMax());
        } else if (c.anchor == TextAnchor::LOWER_RIGHT) {
            EXPECT_FLOAT_EQ(b.yMin(), area.yMin());
        } else {
            EXPECT_NEAR(b.center().y, area.center().y, 0.51f);
        }
    }

    // A zero-size rect is a point: centred text sits around it.
    TextSettings point = Settings();
    point.rect = Rect{50, 50, 0, 0};
    point.alignment = TextAnchor::MIDDLE_CENTER;
    TextLayout layout;
    layout.Build("centred", point);
    EXPECT_NEAR(layout.bounds().center().x, 50.0f, 0.51f);
    EXPECT_NEAR(layout.bounds().center().y, 50.0f, 0.51f);
}

TEST_F(TextLayoutTest, GlyphsTheFontLacksComeFromTheCjkFallback) {
    auto font = Font::Default();
    EXPECT_TRUE(font->HasCharacterInFamily(U'A'));
    // HasCharacterInFamily asks only the font's own faces, while HasCharacter also counts the
    // fallback, so the pair shows where the glyph comes from.
    EXPECT_FALSE(font->HasCharacterInFamily(U'你'));
    EXPECT_TRUE(font->HasCharacter(U'你'));
    EXPECT_EQ(font->GetGlyph(U'A', 24, FontStyle::NORMAL).face, 0);
    const Glyph& ni = font->GetGlyph(U'你', 24, FontStyle::NORMAL);
    // Face 0 is the regular face and 1 the CJK fallback, as the two glyphs here show.
    EXPECT_EQ(ni.face, 1);
    EXPECT_TRUE(ni.page);
    EXPECT_GT(ni.rect.width, 10);

    TextLayout layout;
    layout.Build("Hi 你好", Settings(24));
    ASSERT_EQ(layout.glyphs().size(), 4u);  // the space has no pixels
    // Mixed faces share the baseline: the CJK glyph's box straddles it like the Latin ones.
    const float baseline = layout.lines()[0].baseline;
    for (const GlyphQuad& q : layout.glyphs()) {
        EXPECT_GT(q.rect.yMax(), baseline);
        // The two units of slack allow a glyph whose lowest pixels stop just above the baseline.
        EXPECT_LT(q.rect.yMin(), baseline + 2.0f);
    }
    // "Hi " takes bytes 0 to 2 and each Chinese character three bytes, so they start at 3 and 6.
    // The space has no quad but still counts in the offsets, which is why quad 2 has byte 3.
    EXPECT_EQ(layout.glyphs()[2].sourceIndex, 3u);  // byte offsets into the UTF-8
    EXPECT_EQ(layout.glyphs()[3].sourceIndex, 6u);
}

TEST_F(TextLayoutTest, GlyphsAreWholePixelsApartAtTheSizeTheyAppear) {
    // 0.25 units at 96 pixels per unit: 24-pixel glyphs.
    TextSettings s = Settings(0.25f);
    s.pixelsPerUnit = 96.0f;
    // The rect is deliberately off the pixel grid: 0.013 * 96 is about 1.25 pixels.
    s.rect = Rect{0.013f, -0.4f, 3.0f, 0.6f};
    s.alignment = TextAnchor::MIDDLE_CENTER;
    TextLayout layout;
    layout.Build("Crisp 文字 text", s);
    EXPECT_EQ(layout.pixelSize(), 24);
    ASSERT_FALSE(layout.glyphs().empty());
    // Distances are measured from the rect's top left corner, so glyphs are whole pixels away from
    // that corner and not from the world origin.
    const float ox = s.rect.x, oy = s.rect.yMax();
    for (const GlyphQuad& q : layout.glyphs()) {
        const float px = (q.rect.x - ox) * 96.0f, py = (oy - q.rect.yMax()) * 96.0f;
        EXPECT_NEAR(px, std::round(px), 1e-3f);
        EXPECT_NEAR(py, std::round(py), 1e-3f);
        // One texel per output pixel.
        EXPECT_NEAR(q.rect.width * 96.0f, q.uv.width * static_cast<float>(q.texture->width()), 1e-3f);
    }
}

TEST_F(TextLayoutTest, StylesAndBadInputStayUsable) {
    TextSettings bold = Settings();
    bold.fontStyle = FontStyle::BOLD;
    // Bold must really change the layout: the same text comes out wider than in the normal style.
    EXPECT_GT(TextLayout::PreferredSize("Bold text", bold).x, Width("Bold text"));
    TextSettings italic = Settings();
    italic.fontStyle = FontStyle::BOLD_AND_ITALIC;
    TextLayout layout;
    layout.Build("Slanted", italic);
    EXPECT_EQ(layout.glyphs().size(), 7u);

    // Broken UTF-8 reads as replacement characters, one per bad byte.
    layout.Build(std::string("a\xff\xc3z"), Settings());
    EXPECT_EQ(layout.lines().size(), 1u);
    // The four are a, one for 0xff, one for 0xc3, and z. 0xc3 opens a two-byte sequence, but z
    // cannot continue it, so z has to survive as a letter of its own.
    EXPECT_EQ(layout.glyphs().size(), 4u);
    // Sizes that make no sense lay out nothing rather than failing.
    TextSettings bad = Settings(std::nanf(""));
    layout.Build("text", bad);
    // NaN is neither above nor below zero, so a plain test for size <= 0 would let it through. The
    // quads of the previous Build must be gone too.
    EXPECT_TRUE(layout.glyphs().empty());
    bad = Settings(-3);
    layout.Build("text", bad);
    EXPECT_TRUE(layout.glyphs().empty());
    TextSettings huge = Settings(1e9f);
    layout.Build("x", huge);
    // An enormous size is capped at 1024 pixels and not refused like the negative one.
    EXPECT_EQ(layout.pixelSize(), 1024);
}

TEST_F(TextLayoutTest, GlyphCachesForManySizesAreBounded) {
    auto font = Font::FromFiles("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font->isValid());
    TextSettings s;
    s.font = font;
    TextLayout kept;
    s.fontSize = 13;
    // This layout is built before the loop so that it outlives many later glyph sizes.
    kept.Build("kept", s);
    // This asks for 112 different sizes, 8 to 119, more than twice the 48 the cache may keep.
    for (int px = 8; px < 120; ++px) {
        s.fontSize = static_cast<float>(px);
        TextLayout layout;
        layout.Build("zoom", s);
    }
    EXPECT_LE(font->glyphCacheCount(), 48);
    // A layout built earlier keeps its glyph pages alive.
    ASSERT_FALSE(kept.glyphs().empty());
    EXPECT_GT(kept.glyphs()[0].texture->width(), 0);

    auto missing = Font::FromFiles("/nonexistent/font.ttf", "", "", "", false);
    EXPECT_FALSE(missing->isValid());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "/nonexistent/font.ttf"));
    s.font = missing;
    s.fontSize = 20;
    TextLayout none;
    none.Build("two\nlines", s);
    // Line breaking needs no glyphs, so a font that failed to load still gives two lines and
    // simply nothing to draw.
    EXPECT_EQ(none.lines().size(), 2u);
    EXPECT_TRUE(none.glyphs().empty());
}

TEST_F(TextLayoutTest, AFontShippedInContentLoadsWithTheCjkFallback) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Fonts");
    // The copy gets another file name, so the font's name checked below can only come from the
    // asset path.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                               dir.path() / "Fonts" / "Title.ttf");
    Resources::SetContentRoot(dir.path());
    auto font = Resources::Load<Font>("Fonts/Title");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->isValid());
    EXPECT_EQ(font->name(), "Title");
    EXPECT_TRUE(font->HasCharacter(U'界'));
    TextSettings s = Settings();
    s.font = font;
    // The bold face is the regular one here: wider than DejaVu Sans regular.
    EXPECT_GT(TextLayout::PreferredSize("Heading", s).x, Width("Heading"));
    // Later tests load from the real content, so the root goes back before dir is destroyed.
    Resources::SetContentRoot(testsupport::ContentDir());
}
