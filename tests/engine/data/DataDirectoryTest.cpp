/*
 * Checks how ResolveDataDirectory picks, creates and vets the folder for saved data. The tests
 * steer it through its flag argument and three environment variables, all pointed into a temporary
 * folder that lives as long as the test. ScopedEnv objects must be alive while the call runs,
 * since they put the old values back when they go. Later tests cover the form of the returned
 * path, the modes of new and existing folders, and the error for a folder that cannot be used.
 */
#include "engine/data/DataDirectory.hpp"

#include "tests/engine/data/DataTestSupport.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

using namespace engine;
using engine::testing::ScopedEnv;
using engine::testing::TempDirectory;
namespace fs = std::filesystem;

namespace {

class DataDirectoryTest : public ::testing::Test {
protected:
    TempDirectory temp;
};

unsigned Mode(const fs::path& path) {
    // Zeroed first, so a failed stat records a test failure and yields mode 0 instead of stray
    // memory.
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

}  // namespace

TEST_F(DataDirectoryTest, EachSourceIsUsedOnlyWhenTheOnesBeforeItAreEmpty) {
    // Values are relative to the temporary folder; "" leaves the source unset.
    struct Case {
        const char* name;
        std::string flag;
        std::string dataDirEnv;
        std::string xdgEnv;
        std::string expected;
    };
    const Case cases[] = {
        {"flag beats everything", "flag", "env", "xdg", "flag"},
        {"variable beats the XDG folder", "", "env", "xdg", "env"},
        {"XDG folder gets our own subfolder", "", "", "xdg", "xdg/vornhal"},
        {"home is the last resort", "", "", "", "home/.local/share/vornhal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name becomes nullopt, which makes ScopedEnv unset the variable, so a value from
        // the machine running the tests cannot decide the result.
        auto inTemp = [this](const std::string& rel) {
            return rel.empty() ? std::optional<std::string>() : (temp.Path() / rel).string();
        };
        ScopedEnv dataDir("VORNHAL_DATA_DIR", inTemp(c.dataDirEnv));
        ScopedEnv xdg("XDG_DATA_HOME", inTemp(c.xdgEnv));
        ScopedEnv home("HOME", inTemp("home"));
        // An empty flag is passed on as it is, because joining it to the temporary folder would
        // give a non-empty path and the flag would win.
        fs::path resolved = ResolveDataDirectory(c.flag.empty() ? "" : (temp.Path() / c.flag).string());
        EXPECT_EQ(resolved, temp.Path() / c.expected);
        EXPECT_TRUE(fs::is_directory(resolved));
    }
}

TEST_F(DataDirectoryTest, EmptyVariablesAndARelativeXdgFolderAreIgnored) {
    // This variable is set but empty, which must count the same as unset.
    ScopedEnv dataDir("VORNHAL_DATA_DIR", std::string());
    ScopedEnv xdg("XDG_DATA_HOME", std::string("relative/data"));
    ScopedEnv home("HOME", (temp.Path() / "home").string());
    EXPECT_EQ(ResolveDataDirectory(""), temp.Path() / "home/.local/share/vornhal");
}

TEST_F(DataDirectoryTest, ResultIsAbsoluteAndWithoutTrailingSeparator) {
    // Paths compare by their text, so temp/a/../b/ must come back as exactly temp/b.
    fs::path withSlash = ResolveDataDirectory((temp.Path() / "a/../b/").string());
    EXPECT_EQ(withSlash, temp.Path() / "b");

    // A relative flag is taken from the working folder, once, so a later change of folder cannot move it.
    std::string relative = "vornhal-relative-data-" + std::to_string(getpid());
    fs::path resolved = ResolveDataDirectory(relative);
    EXPECT_TRUE(resolved.is_absolute());
    EXPECT_EQ(resolved, fs::current_path() / relative);
    // The relative folder was made in the working folder, outside temp, so the fixture does not
    // remove it.
    fs::remove_all(resolved);
}

TEST_F(DataDirectoryTest, NewFolderIsPrivateButAnExistingOneKeepsItsMode) {
    fs::path made = ResolveDataDirectory((temp.Path() / "new").string());
    EXPECT_EQ(Mode(made), 0700u);

    fs::path existing = temp.Path() / "existing";
    fs::create_directory(existing);
    // Set explicitly because the umask affects the mode create_directory gives.
    chmod(existing.c_str(), 0755);
    EXPECT_EQ(ResolveDataDirectory(existing.string()), existing);
    EXPECT_EQ(Mode(existing), 0755u);
}

TEST_F(DataDirectoryTest, FolderThatCannotBeMadeThrowsNamingIt) {
    engine::testing::WriteFile(temp.Path() / "file", "not a folder");
    // The first path is itself a plain file; the second would need a folder inside that file.
    for (const fs::path& bad : {temp.Path() / "file", temp.Path() / "file" / "below"}) {
        SCOPED_TRACE(bad.string());
        try {
            ResolveDataDirectory(bad.string());
            ADD_FAILURE() << "no error for " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
        }
    }
}

TEST_F(DataDirectoryTest, ReadOnlyFolderIsUsedButAClosedOneThrows) {
    // Saved values can still be read from a read-only folder; one that cannot be read is no use.
    const fs::path readOnly = temp.Path() / "read-only";
    const fs::path closed = temp.Path() / "closed";
    fs::create_directory(readOnly);
    fs::create_directory(closed);
    chmod(readOnly.c_str(), 0500);
    chmod(closed.c_str(), 0);
    // Root ignores mode bits, so the checks run in an unprivileged child. Both folders must exist
    // before this call, which hands over only what is already in the tree.
    engine::testing::RunUnprivileged(temp.Path(), [&] {
        EXPECT_EQ(ResolveDataDirectory(readOnly.string()), readOnly);
        try {
            ResolveDataDirectory(closed.string());
            ADD_FAILURE() << "no error for " << closed;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(closed.string()), std::string::npos) << e.what();
        }
    });
}
