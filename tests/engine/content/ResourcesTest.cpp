// Content paths: files are read only from inside the content folder, one file is one asset
// whatever way its path is written, and oversized files are refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/ContentFile.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/content/Template.hpp"
#include "engine/content/TextAsset.hpp"
#include "tests/engine/content/ContentTestSupport.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds a scratch content folder with good files and with symbolic links, some staying inside it
// and some leading to a second folder or a device, then checks what can be loaded. SetUp lays out
// the files before each test, and the tests ask for them through Resources and SceneManager by
// path without extension. Refusals are checked twice, by the empty result and by the error left in
// the log.
class ResourcesTest : public contenttest::ScratchContentTest {
protected:
    void SetUp() override {
        ScratchContentTest::SetUp();
        Write("Units/Ok.json", R"({"name": "Ok"})");
        Write("scenes/Home.json", R"({"name": "Home", "objects": [{"name": "Hearth"}]})");
        contenttest::WriteFile(outside.path() / "Secret.json", R"({"name": "Secret"})");
        contenttest::WriteFile(outside.path() / "Folder" / "Deep.json", R"({"name": "Deep"})");
        contenttest::WriteFile(outside.path() / "Scene.json", R"({"name": "Away", "objects": []})");
        fs::create_symlink("Ok.json", root() / "Units" / "Alias.json");
        fs::create_symlink(outside.path() / "Secret.json", root() / "Units" / "Away.json");
        // The target is resolved from the link's own folder, Units, so the first ".." reaches the
        // content folder and the second its parent. The link finds Secret.json only while both
        // scratch folders share that parent.
        fs::create_symlink("../../" + outside.path().filename().string() + "/Secret.json",
                           root() / "Units" / "Relative.json");
        fs::create_directory_symlink(outside.path() / "Folder", root() / "Linked");
        // This device yields zero bytes without end, so a loader that simply read to the end of
        // the file would never return.
        fs::create_symlink("/dev/zero", root() / "Units" / "Zero.json");
        fs::create_symlink(outside.path() / "Scene.json", root() / "scenes" / "Away.json");
    }
};

}  // namespace

TEST_F(ResourcesTest, LinksMayNotLeadOutOfTheContentFolder) {
    struct Case {
        const char* path;
        bool loads;
    };
    const Case cases[] = {
        {"Units/Ok", true},    {"Units/Alias", true},  // a link that stays inside is fine
        {"Units/Away", false}, {"Units/Relative", false}, {"Linked/Deep", false}, {"Units/Zero", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each path, so that an error left by an earlier case cannot satisfy the check
        // below.
        log->Clear();
        auto tpl = Resources::Load(c.path);
        EXPECT_EQ(static_cast<bool>(tpl), c.loads);
        if (!c.loads) {
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.path));
        }
        EXPECT_EQ(Resources::Exists(typeid(Template), c.path), c.loads);
    }
    // The log was last cleared for Units/Zero, so this message has to come from that case.
    EXPECT_TRUE(log->Contains("outside the content folder"));

    std::vector<std::string> names;
    for (auto& t : Resources::LoadAll<Template>("")) names.push_back(t->root()->name());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Secret"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Deep"), 0);
    // Names come from the JSON, not from the file name, so Units/Ok and Units/Alias both count as
    // "Ok".
    EXPECT_EQ(std::count(names.begin(), names.end(), "Ok"), 2) << "Ok and its alias";

    EXPECT_TRUE(SceneManager::SceneExists("Home"));
    EXPECT_FALSE(SceneManager::SceneExists("Away"));
    EXPECT_FALSE(SceneManager::LoadScene("Away"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("Away"), nullptr);
    Step(3);
    // Hearth belongs to Home, which is only asked about here and not loaded, so three frames later
    // it must still be absent.
    EXPECT_EQ(GameObject::Find("Hearth"), nullptr);
}

TEST_F(ResourcesTest, OneFileIsOneAssetHoweverItsPathIsWritten) {
    auto tpl = Resources::Load("Units/Ok");
    ASSERT_TRUE(tpl);
    for (const char* path : {"Units//Ok", "Units/Ok/", "Units///Ok//"}) {
        SCOPED_TRACE(path);
        // Comparing the pointers proves that the same template object comes back, not an equal
        // copy.
        EXPECT_EQ(Resources::Load(path), tpl);
        EXPECT_EQ(Resources::LoadByType(typeid(Template), path), tpl);
    }
    EXPECT_EQ(tpl->path(), "Units/Ok");
    // Extra slashes between or after names are dropped, but a leading slash, dot segments and
    // backslashes are refused rather than tidied up.
    for (const char* path : {"/Units/Ok", "Units/./Ok", "Units/../Units/Ok", "Units\\Ok", "", "//"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Resources::Load(path), nullptr);
    }
}

TEST_F(ResourcesTest, FilesLargerThanTheCapAreRefused) {
    // Well-formed JSON padded past the cap: without one it would load.
    const std::string padding(ContentFile::MAX_TEXT_BYTES, ' ');
    Write("Units/Huge.json", R"({"name": "Huge")" + padding + "}");
    // One letter plus the padding makes this file exactly one byte larger than the cap.
    Write("Notes/Huge.txt", "x" + padding);
    Write("scenes/Huge.json", R"({"name": "Huge", "objects": [{"name": "Giant"}])" + padding + "}");

    EXPECT_EQ(Resources::Load("Units/Huge"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Units/Huge.json is larger than"));
    EXPECT_EQ(Resources::Load<TextAsset>("Notes/Huge"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Notes/Huge.txt is larger than"));

    // Gives the test a known active scene, which the refused load must leave in place.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Home"));
    EXPECT_FALSE(SceneManager::LoadScene("Huge"));
    Step(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Home");
    EXPECT_EQ(GameObject::Find("Giant"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "scenes/Huge.json is larger than"));
}
