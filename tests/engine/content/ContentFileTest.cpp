// Reading one file of a content folder, text or binary: contained, capped and with a reason when
// refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentFile.hpp"
#include "tests/engine/content/ContentTestSupport.hpp"

using namespace engine;
namespace fs = std::filesystem;

// Small folders are built on disk, then tables of paths and caps are run against the reading
// functions. Each row expects either the content or a fragment of the reason. A null fragment
// stands for success, and then the error text must stay empty. Path spelling is tested apart from
// reading, since normalising a path needs no file.
TEST(ContentFileTest, ReadsAFileInsideTheFolderUpToTheCap) {
    testsupport::TempDir root, outside;
    contenttest::WriteFile(root.path() / "Settings" / "Startup.json", R"({"firstScene": "Menu"})");
    contenttest::WriteFile(root.path() / "Small.txt", "12345678");
    contenttest::WriteFile(outside.path() / "Secret.txt", "secret");
    fs::create_symlink(outside.path() / "Secret.txt", root.path() / "Away.txt");
    // A relative link resolves from the folder that holds it, so this one stays inside. It shows
    // that links are judged by where they lead and not refused as such.
    fs::create_symlink("Small.txt", root.path() / "Alias.txt");
    // This device has no end, so the refusal has to come from where the link leads and not from
    // reading it through.
    fs::create_symlink("/dev/zero", root.path() / "Zero.txt");
    // A directory named like a file, to show that existing inside the folder isn't enough.
    fs::create_directory(root.path() / "Folder.txt");

    struct Case {
        const char* path;
        std::size_t cap;
        std::optional<std::string> text;
        const char* error;  // part of the reason, when refused
    };
    // The cap is inclusive: eight bytes pass with a cap of 8 and are refused with a cap of 7. A
    // doubled slash in the path is accepted and reads the same file.
    const Case cases[] = {
        {"Settings/Startup.json", ContentFile::MAX_TEXT_BYTES, R"({"firstScene": "Menu"})", nullptr},
        {"Settings//Startup.json", ContentFile::MAX_TEXT_BYTES, R"({"firstScene": "Menu"})", nullptr},
        {"Small.txt", 8, "12345678", nullptr},
        {"Alias.txt", 8, "12345678", nullptr},
        {"Small.txt", 7, std::nullopt, "larger than 7 bytes"},
        {"Away.txt", 100, std::nullopt, "outside the content folder"},
        {"Zero.txt", 100, std::nullopt, "outside the content folder"},
        {"Folder.txt", 100, std::nullopt, "not a file"},
        {"Missing.txt", 100, std::nullopt, "not found"},
        {"../Small.txt", 100, std::nullopt, "not a content path"},
        {"/etc/hostname", 100, std::nullopt, "not a content path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        auto text = ContentFile::ReadText(root.path(), c.path, &error, c.cap);
        EXPECT_EQ(text, c.text);
        if (c.error) {
            // Fragments are compared, so the wording around them may change, but the cause and the
            // path must both stay in the reason.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find(c.path), std::string::npos) << "the reason names the file: " << error;
        } else {
            EXPECT_EQ(error, "");
        }
    }
}

TEST(ContentFileTest, PathsAreNormalisedOrRefused) {
    // Repeated and trailing slashes collapse, so "a///b//c/" becomes "a/b/c". A leading slash, a
    // dot segment, a backslash or a path with no name in it is refused. "Units/../Ok" is refused
    // as well, not resolved to "Ok".
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Units/Ok", "Units/Ok"},  {"Units//Ok", "Units/Ok"},   {"Units/Ok/", "Units/Ok"},
        {"a///b//c/", "a/b/c"},    {"/Units/Ok", std::nullopt}, {"Units/../Ok", std::nullopt},
        {"./Units", std::nullopt}, {"Units\\Ok", std::nullopt}, {"", std::nullopt},
        {"//", std::nullopt},      {"..", std::nullopt},
    };
    for (auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ContentFile::NormalizePath(path), expected);
    }
}

TEST(ContentFileTest, BinaryFilesReadWholeUpToTheCapOfTheirKind) {
    testsupport::TempDir root, outside;
    // The length is given because the data contains zero bytes. Without it the string would end at
    // the first zero, after 8 of the 16 bytes.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    contenttest::WriteFile(root.path() / "Sprites" / "Dot.png", bytes);
    contenttest::WriteFile(outside.path() / "Dot.png", bytes);
    fs::create_symlink(outside.path() / "Dot.png", root.path() / "Sprites" / "Away.png");
    const std::vector<std::uint8_t> whole(bytes.begin(), bytes.end());
    struct Case {
        const char* path;
        std::size_t cap;
        std::optional<std::vector<std::uint8_t>> read;
        const char* error;  // part of the reason, when refused
    };
    // Sixteen bytes fit a cap of 16, while a cap of 15 gives no result at all instead of the first
    // 15 bytes. The link and the missing file get the large image cap, so size can't be what
    // refuses them.
    const Case cases[] = {
        {"Sprites/Dot.png", 16, whole, nullptr},
        {"Sprites/Dot.png", 15, std::nullopt, "Sprites/Dot.png is larger than 15 bytes"},
        {"Sprites/Away.png", ContentFile::MAX_IMAGE_BYTES, std::nullopt,
         "Sprites/Away.png leads outside the content folder"},
        {"Sprites/None.png", ContentFile::MAX_IMAGE_BYTES, std::nullopt, "Sprites/None.png not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " capped at " + std::to_string(c.cap));
        std::string error;
        auto read = ContentFile::ReadBytes(root.path(), c.path, c.cap, &error);
        EXPECT_EQ(read, c.read);
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
        }
    }
}
