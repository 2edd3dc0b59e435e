/*
 * Checks a key-value store of ints, floats and strings that lives in static state and is backed by
 * an SQLite file. Setters and deletions change memory, Save writes the pending changes in one
 * transaction, and Open merges the file with changes made earlier. Tests reset the store and open
 * the file again to see what was really kept, or look at it through a second SQLite connection.
 * Others break the file, its folder or the schema and count log lines. The last two fork a child,
 * kill it and open what it left behind.
 */
#include "engine/data/PlayerPrefs.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "tests/engine/data/DataTestSupport.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <thread>

using namespace engine;
using engine::testing::ReadFile;
using engine::testing::TempDirectory;
using engine::testing::WriteFile;
namespace fs = std::filesystem;

namespace {

// The store is static and shared by the whole process, so it is reset on both sides of each test.
// TearDown runs before the members are destroyed, so the store is reset before the temporary
// folder goes.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::ResetForTests(); }
    void TearDown() override { PlayerPrefs::ResetForTests(); }

    // The next run of the game: everything in memory is gone, the file is read again.
    void Restart() {
        // The reset drops unsaved changes instead of writing them, which is what sets Restart
        // apart from Close followed by Open. A failed ASSERT here leaves only this helper, not the
        // calling test.
        PlayerPrefs::ResetForTests();
        ASSERT_TRUE(PlayerPrefs::Open(file));
    }

    TempDirectory temp;
    // Built from temp, so it must stay declared after it: members are initialised in that order.
    fs::path file = temp / PlayerPrefs::FILE_NAME;
};

// A second connection, as another tool would open the file, to see what really is on disk.
class RawDatabase {
public:
    explicit RawDatabase(const fs::path& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK); }
    ~RawDatabase() { sqlite3_close(db); }
    // The object owns the connection; a copy would close it a second time.
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // SQLite allocates the message and it must be freed with its own function, which accepts
        // null when there was no error.
        sqlite3_free(error);
    }
    // Gives the first column of the first row as text. The markers tell an empty result from a
    // null value, so neither can pass for an empty string.
    std::string Text(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string result = "<no row>";
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            // The text belongs to the statement and is gone after sqlite3_finalize, so it is
            // copied into result first.
            result = text ? reinterpret_cast<const char*>(text) : "<null>";
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* db = nullptr;
};

// Lets the tests tell -0.0 from 0.0 and check tiny floats exactly.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

void RemoveDatabase(const fs::path& path) {
    // In WAL mode SQLite keeps two side files next to the database. A journal left behind could be
    // taken for that of a new file with the same name. Removing a file that is not there is no
    // error.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
}

// Stops the wall clock at one UTC second for the scope's life.
class ScopedClock {
public:
    ScopedClock(int year, int month, int day, int hour, int minute, int second) {
        // The result is dereferenced at once, so the six numbers must form a real date.
        Clock::Set(
            std::make_shared<FixedClock>(*DateTime::FromCivil(year, month, day, hour, minute, second)));
    }
    // Runs on an early return from a failed ASSERT too, so the fixed time does not leak into later
    // tests.
    ~ScopedClock() { Clock::Set(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// "k" + std::to_string(k) trips a false -Wrestrict in g++ 12 at -O2; appending does not.
std::string Numbered(const char* prefix, int n) {
    std::string key(prefix);
    key += std::to_string(n);
    return key;
}

}  // namespace

// The store is usable without a file: values keep their type, and a read as another type gives the
// caller's default, or 0 or an empty string when none is passed.
TEST_F(PlayerPrefsTest, BeforeOpenValuesLiveInMemoryWithTheirType) {
    PlayerPrefs::SetInt("count", 7);
    PlayerPrefs::SetFloat("volume", 0.75f);
    PlayerPrefs::SetString("name", "Ada");

    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_EQ(PlayerPrefs::GetInt("count"), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ada");
    EXPECT_TRUE(PlayerPrefs::HasKey("count"));
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));

    // Reading a key as another type gives the default, not a conversion.
    EXPECT_EQ(PlayerPrefs::GetFloat("count", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("count", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetInt("volume", 3), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("name"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");

    // Setting another type replaces the value.
    PlayerPrefs::SetString("count", "seven");
    // One key holds one value, whatever its type, so the int 7 is gone and not kept beside the
    // string.
    EXPECT_EQ(PlayerPrefs::GetInt("count", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("count"), "seven");

    PlayerPrefs::DeleteKey("count");
    EXPECT_FALSE(PlayerPrefs::HasKey("count"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));

    // With no file there is nothing to write, and that is not a failure.
    PlayerPrefs::SetInt("count", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    // Save returned true without a database, so success alone does not mean that a transaction
    // took place.
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), 0);
}

// Covers values that a careless conversion would change: the ends of int, -0.0, the smallest
// float, infinity, zero bytes, invalid UTF-8, long text, empty text and even an empty key.
TEST_F(PlayerPrefsTest, SavedValuesSurviveARestartExactly) {
    // The explicit length is needed because the zero byte would otherwise end the string after
    // "nul".
    const std::string binary("nul\0byte \xff\xfe not UTF-8", 22);
    const std::string large(100000, 'x');
    const float inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("max", std::numeric_limits<int>::max());
    PlayerPrefs::SetInt("min", std::numeric_limits<int>::min());
    PlayerPrefs::SetFloat("tenth", 0.1f);
    PlayerPrefs::SetFloat("negativeZero", -0.0f);
    PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    PlayerPrefs::SetFloat("infinite", inf);
    PlayerPrefs::SetString("binary", binary);
    PlayerPrefs::SetString("large", large);
    PlayerPrefs::SetString("unicode", "Zoë — 勇者");
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::SetInt("", 5);
    ASSERT_TRUE(PlayerPrefs::Save());

    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(Bits(PlayerPrefs::GetFloat("tenth")), Bits(0.1f));
    // The default is 1, so a lost key cannot pass for a stored zero; the bits show that the sign
    // survived.
    EXPECT_EQ(Bits(PlayerPrefs::GetFloat("negativeZero", 1.0f)), Bits(-0.0f));
    EXPECT_EQ(Bits(PlayerPrefs::GetFloat("tiny")), Bits(std::numeric_limits<float>::denorm_min()));
    EXPECT_EQ(PlayerPrefs::GetFloat("infinite"), inf);
    EXPECT_EQ(PlayerPrefs::GetString("binary"), binary);
    EXPECT_EQ(PlayerPrefs::GetString("large"), large);
    EXPECT_EQ(PlayerPrefs::GetString("unicode"), "Zoë — 勇者");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    // A stored empty string is a value of its own and must not be replaced by the default.
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
    EXPECT_EQ(PlayerPrefs::GetInt(""), 5);
    // Types survive too.
    EXPECT_EQ(PlayerPrefs::GetString("max", "not a string"), "not a string");
    EXPECT_EQ(PlayerPrefs::GetInt("tenth", -1), -1);
}

TEST_F(PlayerPrefsTest, OnlySavedChangesReachTheFileAndCloseSaves) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("saved", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    // Changed after the save, so the file still holds 1 while memory holds 2.
    PlayerPrefs::SetInt("saved", 2);
    PlayerPrefs::SetInt("neverSaved", 3);

    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("saved"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("neverSaved"));

    PlayerPrefs::SetInt("closed", 4);
    // No Save comes before this, so the value 4 found after the next restart was written by Close
    // itself.
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_EQ(PlayerPrefs::GetInt("closed"), 4) << "values stay readable after Close";
    {
        // A change after Close has nowhere to go, and Save says so.
        LogCapture log;
        PlayerPrefs::SetInt("afterClose", 5);
        // After Close a save with a pending change fails, unlike a save in a store that was never
        // opened. The second call fails again but adds no second log line.
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_EQ(log.Count("is closed"), 1);
    }
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("closed"), 4);
    EXPECT_FALSE(PlayerPrefs::HasKey("afterClose"));
}

TEST_F(PlayerPrefsTest, DeletionsReachTheFile) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetInt("c", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    // The row for "b" is already in the file, so this save has to remove it; leaving the key out
    // of the write would bring it back on restart.
    PlayerPrefs::DeleteKey("b");
    ASSERT_TRUE(PlayerPrefs::Save());

    Restart();
    EXPECT_TRUE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_TRUE(PlayerPrefs::HasKey("c"));

    // Keys set after DeleteAll are kept; everything before it is gone from the file.
    PlayerPrefs::DeleteAll();
    // Both steps go into one save, and their order counts: clearing the file after writing "d"
    // would lose it.
    PlayerPrefs::SetInt("d", 4);
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    EXPECT_EQ(PlayerPrefs::GetInt("d"), 4);
}

TEST_F(PlayerPrefsTest, SaveWithNothingChangedCommitsNothing) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), 0);
    for (int i = 0; i < 100; ++i) PlayerPrefs::SetInt(Numbered("key", i), i);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetString("name", "Ada");
    // Set and deleted before any save, so this key never needs to reach the file.
    PlayerPrefs::DeleteKey("key0");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), 1) << "one save is one transaction";

    // A panel that writes its current values and saves every frame.
    for (int frame = 0; frame < 50; ++frame) {
        // Setting the value a key already has, or deleting a key that is not there, must not mark
        // anything as changed. Otherwise each frame would cost a disk write.
        PlayerPrefs::SetInt("key1", 1);
        PlayerPrefs::SetFloat("volume", 0.5f);
        PlayerPrefs::SetString("name", "Ada");
        PlayerPrefs::DeleteKey("key0");
        PlayerPrefs::DeleteKey("neverThere");
        ASSERT_TRUE(PlayerPrefs::Save());
    }
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), 1);

    // Changes that look alike but are not: another type, the other zero.
    PlayerPrefs::SetFloat("key1", 1.0f);
    // The int 1 became the float 1.0: equal as numbers, but the type is part of the value.
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), 2);
    PlayerPrefs::SetFloat("zero", 0.0f);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetFloat("zero", -0.0f);
    ASSERT_TRUE(PlayerPrefs::Save());
    // Two more commits, one for 0.0 and one for -0.0. The zeros compare equal with ==, so the
    // store has to look at more than that to see the change.
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), 4);
}

TEST_F(PlayerPrefsTest, SaveRewritesOnlyTheChangedKeysInAWalFile) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetString("untouched", "mine");
    PlayerPrefs::SetString("touched", "old");
    ASSERT_TRUE(PlayerPrefs::Save());

    // Opened while the store still has the file open; WAL lets a second connection work beside it.
    RawDatabase raw(file);
    // WAL mode is recorded in the database file, so another connection reports it as well.
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    // Another writer changes a row behind our back; a save that rewrote every key would undo it.
    raw.Exec("UPDATE prefs SET value = CAST('theirs' AS BLOB) WHERE key = 'untouched'");
    PlayerPrefs::SetString("touched", "new");
    ASSERT_TRUE(PlayerPrefs::Save());
    // Memory still holds "mine" for this key, so finding "theirs" shows that the save left the row
    // alone.
    EXPECT_EQ(raw.Text("SELECT CAST(value AS TEXT) FROM prefs WHERE key = 'untouched'"), "theirs");
    EXPECT_EQ(raw.Text("SELECT CAST(value AS TEXT) FROM prefs WHERE key = 'touched'"), "new");
}

// Open has to merge two sources: keys changed or deleted in memory beat the file, and keys without
// a pending change come from the file.
TEST_F(PlayerPrefsTest, ChangesMadeBeforeOpenWinOverTheFile) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("changed", 1);
    PlayerPrefs::SetInt("deleted", 2);
    PlayerPrefs::SetInt("kept", 3);
    ASSERT_TRUE(PlayerPrefs::Save());

    PlayerPrefs::ResetForTests();
    PlayerPrefs::SetInt("changed", 10);
    // Memory is empty at this point, so the deletion has to be remembered for a key the store does
    // not know yet. Without that, Open would load the value 2.
    PlayerPrefs::DeleteKey("deleted");
    PlayerPrefs::SetInt("added", 4);
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("changed"), 10);
    EXPECT_FALSE(PlayerPrefs::HasKey("deleted"));
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("added"), 4);

    ASSERT_TRUE(PlayerPrefs::Save());
    // The reset put the counter back to zero and Open committed nothing, so three pending changes
    // make one transaction.
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), 1);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("changed"), 10);
    EXPECT_FALSE(PlayerPrefs::HasKey("deleted"));
    EXPECT_EQ(PlayerPrefs::GetInt("added"), 4);

    // A DeleteAll before Open covers what the file holds.
    PlayerPrefs::ResetForTests();
    // Remembered as a clearing of the whole file, since no keys are in memory to delete one by
    // one.
    PlayerPrefs::DeleteAll();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
}

// Three kinds of bad file are put at the same path in turn. Each must be moved aside unchanged,
// with its new name in the log, while Open goes on with a fresh file and the changes made before
// it.
TEST_F(PlayerPrefsTest, UnreadableFileIsMovedAsideAndANewOneStarted) {
    // A real file whose pages past the first are damaged: it opens, then fails on the first read.
    ASSERT_TRUE(PlayerPrefs::Open(file));
    // Enough rows to spread the data over more than the first two pages.
    for (int i = 0; i < 200; ++i) PlayerPrefs::SetString(Numbered("key", i), std::string(100, 'v'));
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::ResetForTests();
    std::string damaged = ReadFile(file);
    ASSERT_GT(damaged.size(), 8192u);
    // The first 4096 bytes, which hold the SQLite header, stay whole, so the file still looks like
    // a database.
    std::fill(damaged.begin() + 4096, damaged.begin() + 8192, '\xAA');
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {{"random bytes", noise}, {"a text file", "my notes\n"}, {"damaged pages", damaged}};
    // The same second every time: each copy still gets a name of its own.
    ScopedClock clock(2024, 3, 5, 6, 7, 8);
    const std::string stamp = file.string() + ".unreadable-20240305T060708Z";
    // The time alone cannot tell the copies apart, so the second and third get a number.
    const std::string asideNames[] = {stamp, stamp + "-2", stamp + "-3"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        PlayerPrefs::ResetForTests();
        // Clears only the database and its side files. The copies from earlier rounds stay and
        // cause the name clash under test.
        RemoveDatabase(file);
        WriteFile(file, cases[i].bytes);
        // Set before Open, so it also shows that replacing the file does not lose pending changes.
        PlayerPrefs::SetInt("beforeOpen", 1);
        LogCapture log;
        EXPECT_TRUE(PlayerPrefs::Open(file));
        EXPECT_TRUE(log.Contains(LogLevel::Error, asideNames[i])) << "the log says where the file went";
        EXPECT_EQ(ReadFile(asideNames[i]), cases[i].bytes);
        // Checks the earlier copies again each round, since a rename onto a taken name would
        // silently replace one.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_EQ(ReadFile(asideNames[j]), cases[j].bytes) << "an earlier copy was overwritten";
        }
        PlayerPrefs::SetInt("afterOpen", 2);
        EXPECT_TRUE(PlayerPrefs::Save());
        Restart();
        EXPECT_EQ(PlayerPrefs::GetInt("beforeOpen"), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("afterOpen"), 2);
    }
}

TEST_F(PlayerPrefsTest, FileThatCannotBeOpenedRefusesToSaveAndSaysSoOnce) {
    // SQLite creates a missing file but not a missing folder, so opening must fail.
    const fs::path path = temp / "missing-folder" / PlayerPrefs::FILE_NAME;
    PlayerPrefs::SetInt("inMemory", 1);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Open(path));
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_TRUE(log.Contains(LogLevel::Error, path.string()));
    // The game goes on in memory, but no save claims to have kept anything.
    EXPECT_EQ(PlayerPrefs::GetInt("inMemory"), 1);
    for (int i = 0; i < 5; ++i) {
        PlayerPrefs::SetInt("later", i);
        EXPECT_FALSE(PlayerPrefs::Save());
    }
    // The single line comes from Open. The five failed saves add nothing, so a game that saves
    // every frame does not flood the log.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(fs::exists(temp / "missing-folder"));
}

// An open connection on a POSIX system keeps using a deleted or replaced file, so a write can
// succeed and still be lost when the process ends. Save has to notice that the path no longer
// leads to its file, warn, and write all values there, not just the latest change.
TEST_F(PlayerPrefsTest, FileDeletedOrReplacedWhileOpenIsWrittenAgain) {
    // In the same folder as the database, so the rename stays within one file system.
    const fs::path other = temp / "other.db";
    using Change = std::function<void()>;
    const std::pair<const char*, Change> cases[] = {
        {"file deleted", [&] { fs::remove(file); }},
        {"file and journal deleted", [&] { RemoveDatabase(file); }},
        {"file replaced by another",
         [&] {
             {
                 // The inner block closes this connection before the rename, so the replacement is
                 // complete and no longer in use.
                 RawDatabase raw(other);
                 raw.Exec(
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB)");
                 // Kind 0 is an int, as the GetInt at the end of the test shows.
                 raw.Exec("INSERT INTO prefs VALUES ('theirs', 0, 9)");
             }
             fs::rename(other, file);
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        PlayerPrefs::ResetForTests();
        RemoveDatabase(file);
        ASSERT_TRUE(PlayerPrefs::Open(file));
        PlayerPrefs::SetInt("saved", 1);
        PlayerPrefs::SetString("name", "Ada");
        ASSERT_TRUE(PlayerPrefs::Save());

        // Runs with the store open and everything saved, so "saved" and "name" have no pending
        // change and would be missing if Save wrote only "later".
        change();
        PlayerPrefs::SetInt("later", 2);
        LogCapture log;
        EXPECT_TRUE(PlayerPrefs::Save());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, file.string()));

        Restart();
        EXPECT_EQ(PlayerPrefs::GetInt("saved"), 1) << "values saved before the change are written again";
        EXPECT_EQ(PlayerPrefs::GetString("name"), "Ada");
        EXPECT_EQ(PlayerPrefs::GetInt("later"), 2);
    }
    // Relies on the replacement being the last case: the store is still open from that round's
    // restart. The values of both sides are now in one file.
    EXPECT_EQ(PlayerPrefs::GetInt("theirs"), 9) << "the replacement's own values are kept";
}

// A failed save keeps its changes pending and is logged once. Only a successful save in between
// makes the next failure worth a new line.
TEST_F(PlayerPrefsTest, FailingSaveLogsOnceUntilASaveSucceeds) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    RawDatabase raw(file);
    // The trigger is part of the file's schema, so it also stops inserts from the store's own
    // connection and makes Save fail without touching the disk or its permissions.
    const std::string refuse =
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'refused by test'); END";
    raw.Exec(refuse);

    LogCapture log;
    // A panel that saves every frame while the disk says no.
    for (int frame = 0; frame < 10; ++frame) {
        PlayerPrefs::SetInt("a", 10 + frame);
        EXPECT_FALSE(PlayerPrefs::Save());
    }
    EXPECT_EQ(log.Count("refused by test"), 1);

    raw.Exec("DROP TRIGGER refuse");
    // No setter runs before this, so the save succeeds with the last refused change, 19, and that
    // ends the silent period.
    EXPECT_TRUE(PlayerPrefs::Save());
    raw.Exec(refuse);
    PlayerPrefs::SetInt("a", 99);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::Save()) << "the change is still pending";
    // One line for the first ten failures and one for the two after the success.
    EXPECT_EQ(log.Count("refused by test"), 2) << "a failure after a success is said again";

    raw.Exec("DROP TRIGGER refuse");
    EXPECT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 99);
}

// With a file to read, Open succeeds and its values load although saving is impossible; without
// one, Open fails. Either way the game goes on in memory and hears about it once.
TEST_F(PlayerPrefsTest, ReadOnlyFolderLoadsSavedValuesAndSaysOnceThatSavesAreOff) {
    struct Case {
        const char* name;
        bool withFile;
        bool fileReadOnly;
    };
    const Case cases[] = {
        {"read-only folder", true, false},
        {"read-only folder and file", true, true},
        {"read-only folder without a file", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory folder;
        const fs::path path = folder / PlayerPrefs::FILE_NAME;
        PlayerPrefs::ResetForTests();
        if (c.withFile) {
            ASSERT_TRUE(PlayerPrefs::Open(path));
            PlayerPrefs::SetInt("coins", 120);
            PlayerPrefs::SetString("name", "Ada");
            ASSERT_TRUE(PlayerPrefs::Save());
            PlayerPrefs::ResetForTests();
        }
        // Taken before the permissions change, to show afterwards that not one byte differs.
        const std::string bytes = ReadFile(path);
        if (c.fileReadOnly) chmod(path.c_str(), 0400);
        // Without write permission on the folder no file can be created in it, and that includes
        // SQLite's journal files.
        chmod(folder.Path().c_str(), 0500);

        // Root is not held back by permission bits, so the checks would prove nothing with its
        // rights.
        engine::testing::RunUnprivileged(folder.Path(), [&] {
            LogCapture log;
            EXPECT_EQ(PlayerPrefs::Open(path), c.withFile);
            EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), c.withFile ? 120 : -1);
            EXPECT_EQ(PlayerPrefs::GetString("name"), c.withFile ? "Ada" : "");
            for (int frame = 0; frame < 3; ++frame) {
                PlayerPrefs::SetInt("coins", frame);
                EXPECT_FALSE(PlayerPrefs::Save());
            }
            // One line in total for opening and three failed saves.
            EXPECT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "saves are off"));
            // Reset while the folder is still read-only, so closing the store cannot write either.
            PlayerPrefs::ResetForTests();
        });
        // Deleting the file needs write permission on its folder, so it is given back before the
        // temporary folder is cleaned up.
        chmod(folder.Path().c_str(), 0700);
        EXPECT_EQ(ReadFile(path), bytes);
        // Counts the folder's entries: only the original file, or nothing, with no journal or side
        // file left over.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
                  c.withFile ? 1 : 0)
            << "nothing was written beside it";
    }
}

TEST_F(PlayerPrefsTest, UnreadableRowsAreSkippedAndKeptInTheFile) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    PlayerPrefs::SetInt("good", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::ResetForTests();
    {
        RawDatabase raw(file);
        // Four rows that cannot become a value: a kind that is not in use, an int above
        // 2147483647, text where an int should be, and a number beyond the float range. The value
        // column has type BLOB, so SQLite stores what it is given without converting it.
        raw.Exec("INSERT INTO prefs VALUES ('unknownKind', 9, 1)");
        raw.Exec("INSERT INTO prefs VALUES ('hugeInt', 0, 9000000000)");
        raw.Exec("INSERT INTO prefs VALUES ('textAsInt', 0, 'twelve')");
        raw.Exec("INSERT INTO prefs VALUES ('hugeFloat', 1, 1e300)");
    }
    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 1);
    for (const char* key : {"unknownKind", "hugeInt", "textAsInt", "hugeFloat"}) {
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("'") + key + "'")) << key;
    }
    PlayerPrefs::SetInt("good", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    RawDatabase raw(file);
    // The good row and the four skipped ones. A save that rebuilt the table from memory would
    // leave one.
    EXPECT_EQ(raw.Text("SELECT COUNT(*) FROM prefs"), "5") << "skipped rows are not deleted";
}

TEST_F(PlayerPrefsTest, NanIsRefusedAndTheOldValueKept) {
    PlayerPrefs::SetFloat("speed", 2.0f);
    LogCapture log;
    PlayerPrefs::SetFloat("speed", std::numeric_limits<float>::quiet_NaN());
    // The refusal happens before the old value is touched, so a bad calculation does not wipe a
    // good setting.
    EXPECT_EQ(PlayerPrefs::GetFloat("speed"), 2.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'speed'"));
}

TEST_F(PlayerPrefsTest, InMemoryDatabaseCommitsLikeAFile) {
    // SQLite takes this name as a request for a database in memory, so it must reach the library
    // as it is and not as a path.
    ASSERT_TRUE(PlayerPrefs::Open(":memory:"));
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), 1);
    // Treated as a path, the name would have left a file in the working directory.
    EXPECT_FALSE(fs::exists(":memory:"));
}

// Crash safety, with a real child process killed by SIGKILL.
namespace {

// Reads one int from the child, or returns false after the timeout (a child that hangs must not hang
// the suite).
bool ReadFromChild(int fd, int& value) {
    pollfd p{fd, POLLIN, 0};
    // Waits up to 30 seconds; 0 means the time ran out and a negative result means an error.
    if (poll(&p, 1, 30000) <= 0) return false;
    // If the child has ended, read returns 0 at the end of the pipe, which also counts as failure.
    return read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

void Report(int fd, int value) {
    // Called in the child only. _exit ends it without running the test runner's cleanup, and 3
    // tells a broken pipe write from the 2 used for store failures.
    if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(3);
}

// Runs body in a forked child with a pipe to the parent; the child never returns into the test runner.
template <typename Body>
pid_t Spawn(int& readEnd, Body body) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // A failed fork gives -1, which passes through as the result, so callers check that the pid is
    // above zero.
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Log::SetConsoleEnabled(false);
        // The child starts with a copy of the parent's memory. An SQLite connection must not be
        // carried across a fork, so the parent has to have the store closed before calling this.
        PlayerPrefs::ResetForTests();
        body(fds[1]);
        // A normal return would run the rest of the test twice, and the child's copy of the
        // fixture would delete the folder the parent still needs.
        _exit(0);
    }
    // While the parent held a write end itself, a dead child would not show up as the end of the
    // pipe and each read would run into the timeout.
    close(fds[1]);
    readEnd = fds[0];
    return pid;
}

// Kills the child and checks it was still running: it died of the kill, not of its own accord.
void KillAndReap(pid_t pid, int readEnd) {
    // SIGKILL cannot be caught, so nothing in the child gets a chance to save or close. If the
    // child has already ended, the signal changes nothing and the status below shows the exit
    // code.
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(readEnd);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

// The child's loops end by themselves if the parent is gone.
bool ChildMayGoOn(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start < std::chrono::seconds(60);
}

}  // namespace

// Once Save has returned, its values must survive a sudden death, and changes made later must not
// appear, however many there were.
TEST_F(PlayerPrefsTest, KilledProcessLeavesTheLastSavedValues) {
    int fromChild = -1;
    pid_t pid = Spawn(fromChild, [this](int toParent) {
        auto start = std::chrono::steady_clock::now();
        if (!PlayerPrefs::Open(file)) _exit(2);
        PlayerPrefs::SetInt("coins", 100);
        PlayerPrefs::SetFloat("volume", 0.25f);
        PlayerPrefs::SetString("name", "saved");
        if (!PlayerPrefs::Save()) _exit(2);
        // Sent only after Save returned true, so the parent knows that the values are meant to be
        // safe.
        Report(toParent, 1);
        // Keeps changing without saving until it is killed.
        for (int i = 0; ChildMayGoOn(start); ++i) {
            PlayerPrefs::SetInt("coins", i);
            PlayerPrefs::SetString("name", Numbered("unsaved ", i));
            PlayerPrefs::SetInt("unsavedOnly", i);
            PlayerPrefs::DeleteKey("volume");
            // Sent after 1001 unsaved rounds, so the kill lands on a child whose memory differs
            // from its file.
            if (i == 1000) Report(toParent, 2);
        }
    });
    ASSERT_GT(pid, 0);
    int saved = 0;
    int changing = 0;
    // Stops at the first failed read, leaving changing at 0 for the check below.
    bool heard = ReadFromChild(fromChild, saved) && ReadFromChild(fromChild, changing);
    // Comes before the ASSERT, so the child is stopped even when it did not report as expected.
    KillAndReap(pid, fromChild);
    ASSERT_TRUE(heard && saved == 1 && changing == 2) << "the child did not save, then go on changing";

    ASSERT_TRUE(PlayerPrefs::Open(file));
    // Any unsaved round that leaked into the file would give its loop count, another name or a
    // missing volume.
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 100);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "saved");
    EXPECT_FALSE(PlayerPrefs::HasKey("unsavedOnly"));
}

// Each generation writes the same number to twenty keys and to the front of a long string. After a
// kill at different moments of a save, the values must agree with each other: a mix of generations
// would mean that half a save got through.
TEST_F(PlayerPrefsTest, ProcessKilledWhileSavingLeavesOneWholeSave) {
    constexpr int KEYS = 20;
    const std::string filler(2000, '#');
    struct KillPoint {
        int generation;   // killed while saving this generation...
        int delayMicros;  // ...this long after it began
    };
    // The later kill points start from more finished saves, and the growing delays hit different
    // moments, from the very start to after the save may be done.
    for (KillPoint point : {KillPoint{3, 0}, KillPoint{10, 100}, KillPoint{20, 400}, KillPoint{30, 1500}}) {
        SCOPED_TRACE("killed " + std::to_string(point.delayMicros) + " us into save " +
                     std::to_string(point.generation));
        // The store is still open from the round before; it has to be closed before the fork and
        // before its file is removed.
        PlayerPrefs::ResetForTests();
        RemoveDatabase(file);

        int fromChild = -1;
        pid_t pid = Spawn(fromChild, [&](int toParent) {
            auto start = std::chrono::steady_clock::now();
            if (!PlayerPrefs::Open(file)) _exit(2);
            for (int generation = 1; ChildMayGoOn(start); ++generation) {
                for (int k = 0; k < KEYS; ++k) PlayerPrefs::SetInt(Numbered("k", k), generation);
                PlayerPrefs::SetString("payload", std::to_string(generation) + filler);
                Report(toParent, -generation);  // about to save
                if (!PlayerPrefs::Save()) _exit(2);
            }
        });
        ASSERT_GT(pid, 0);
        // Generations start at 1, so 0 matches no report. The loop reads and drops the reports of
        // earlier generations until the wanted one comes.
        int message = 0;
        bool heard = true;
        while (heard && message != -point.generation) heard = ReadFromChild(fromChild, message);
        if (point.delayMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(point.delayMicros));
        KillAndReap(pid, fromChild);
        ASSERT_TRUE(heard) << "the child stopped saving";

        ASSERT_TRUE(PlayerPrefs::Open(file));
        // The report for generation 3 is sent after save 2 has returned, so killing there must
        // leave at least 2. The default, -1, would show that nothing was kept.
        int found = PlayerPrefs::GetInt("k0", -1);
        // The child may have finished a few more saves before the kill landed; never fewer.
        EXPECT_GE(found, point.generation - 1) << "a finished save was lost";
        for (int k = 1; k < KEYS; ++k) EXPECT_EQ(PlayerPrefs::GetInt(Numbered("k", k), -1), found) << k;
        // The string is saved together with the ints, so its number must match theirs and its 2000
        // filler characters must be complete.
        EXPECT_EQ(PlayerPrefs::GetString("payload"), std::to_string(found) + filler);
    }
}
