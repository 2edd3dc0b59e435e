// Fonts are found through fontconfig, with fixed paths only as the last resort.

#include "engine/render/FontLocator.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Font.hpp"

using namespace engine;

namespace {

// Tests the font lookup against the fonts installed on the machine, so DejaVu Sans and a Chinese
// font have to be present. A query names a family, style, language or sample character; the result
// is either a font file or empty. Directories differ between systems, so paths from fontconfig are
// compared by file name alone.
std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

TEST(FontLocatorTest, FindsTheFamilyAndItsStylesThroughFontconfig) {
    struct Case {
        bool bold, italic;
        const char* file;
    };
    const Case cases[] = {
        {false, false, "DejaVuSans.ttf"},
        {true, false, "DejaVuSans-Bold.ttf"},
        {false, true, "DejaVuSans-Oblique.ttf"},
        {true, true, "DejaVuSans-BoldOblique.ttf"},
    };
    for (const auto& c : cases) {
        FontQuery q;
        q.family = "DejaVu Sans";
        q.bold = c.bold;
        q.italic = c.italic;
        auto found = FontLocator::FindWithFontconfig(q);
        ASSERT_TRUE(found) << c.file;
        EXPECT_EQ(FileName(found->path), c.file);
        EXPECT_TRUE(std::filesystem::is_regular_file(found->path));
    }
}

TEST(FontLocatorTest, TheCjkFallbackReallyCoversChinese) {
    FontQuery q;
    q.language = "zh-cn";
    // No family is given here, so language and sample character alone drive the choice. The file
    // is then loaded to prove that the glyph is there.
    q.sample = U'\u4e2d';
    auto found = FontLocator::FindWithFontconfig(q);
    ASSERT_TRUE(found);
    auto font = Font::FromFiles(found->path, "", "", "", false);
    ASSERT_TRUE(font->isValid());
    EXPECT_TRUE(font->HasCharacterInFamily(U'\u4e2d'));
}

// Fontconfig normally answers an unknown family with its closest substitute, so the locator has to
// turn that answer down for the fixed paths to get their turn.
TEST(FontLocatorTest, AFamilyFontconfigDoesNotHaveIsNotReplacedByItsNearestMatch) {
    FontQuery q;
    q.family = "No Such Family Vornhal";
    EXPECT_FALSE(FontLocator::FindWithFontconfig(q));
    // Fixed paths are tried in order; missing ones are skipped.
    const auto dir = std::filesystem::temp_directory_path() / "vornhal_font_locator";
    std::filesystem::create_directories(dir);
    const auto present = (dir / "present.ttf").string();
    // The content is no real font, which shows that Find does not parse a fixed path. The
    // temporary stream closes at the end of this statement, so the file is complete before the
    // lookup.
    std::ofstream(present) << "x";
    q.fixedPaths = {(dir / "missing.ttf").string(), present};
    auto found = FontLocator::Find(q);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, present);
    // With neither a family match nor an existing path, the result is empty.
    q.fixedPaths = {(dir / "missing.ttf").string()};
    EXPECT_FALSE(FontLocator::Find(q));
    std::filesystem::remove_all(dir);
}

TEST(FontLocatorTest, AMissingSampleCharacterIsNotAMatch) {
    FontQuery q;
    q.family = "DejaVu Sans";
    q.sample = U'\u4e2d';  // DejaVu Sans has no CJK
    // The family itself is found in the first test, so here the missing character alone causes the
    // refusal.
    EXPECT_FALSE(FontLocator::FindWithFontconfig(q));
}

TEST(FontLocatorTest, TheDefaultFontDrawsLatinAndChinese) {
    auto font = Font::Default();
    ASSERT_TRUE(font->isValid());
    EXPECT_TRUE(font->HasCharacterInFamily(U'A'));
    // The family lacks the character while the font as a whole has it, so it must come from a
    // fallback.
    EXPECT_FALSE(font->HasCharacterInFamily(U'\u4e2d'));
    EXPECT_TRUE(font->HasCharacter(U'\u4e2d'));
}
