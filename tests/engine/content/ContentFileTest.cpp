// Reading one text file of a content folder: contained, capped and with a reason when refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/content/ContentFile.hpp"
#include "tests/engine/content/ContentTestSupport.hpp"

using namespace engine;
namespace fs = std::filesystem;

TEST(ContentFileTest, ReadsAFileInsideTheFolderUpToTheCap) {
    testsupport::TempDir root, outside;
    contenttest::WriteFile(root.path() / "Settings" / "Startup.json", R"({"firstScene": "Menu"})");
    contenttest::WriteFile(root.path() / "Small.txt", "12345678");
    contenttest::WriteFile(outside.path() / "Secret.txt", "secret");
    fs::create_symlink(outside.path() / "Secret.txt", root.path() / "Away.txt");
    fs::create_symlink("Small.txt", root.path() / "Alias.txt");
    fs::create_symlink("/dev/zero", root.path() / "Zero.txt");
    fs::create_directory(root.path() / "Folder.txt");

    struct Case {
        const char* path;
        std::size_t cap;
        std::optional<std::string> text;
        const char* error;  // part of the reason, when refused
    };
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
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find(c.path), std::string::npos) << "the reason names the file: " << error;
        } else {
            EXPECT_EQ(error, "");
        }
    }
}

TEST(ContentFileTest, PathsAreNormalisedOrRefused) {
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
