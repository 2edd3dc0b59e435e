/*
 * Checks that EncryptedStore seals values into PlayerPrefs entries and opens them again only with
 * the right key, name and unchanged text. Both classes hold state shared by the whole process, so
 * the fixture resets them around each test and calls Init on a fresh folder. Tests act out a new
 * run by resetting, reopening the preferences and calling Init again, in that order when saved
 * values matter. They reach past the store to read or swap the sealed text, and capture the log to
 * see that keys are named while values and key settings stay out.
 */
#include "engine/data/EncryptedStore.hpp"

#include "engine/core/Log.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "tests/engine/data/DataTestSupport.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace engine;
using engine::testing::ReadFile;
using engine::testing::ScopedEnv;
using engine::testing::TempDirectory;
using engine::testing::WriteFile;
namespace fs = std::filesystem;

namespace {

// 64 hex digits, the first half in lower case and the second in upper case, so using it also shows
// that either case is accepted.
const std::string OTHER_KEY = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";

class EncryptedStoreTest : public ::testing::Test {
protected:
    // The preferences are not opened on a file here; a test that saves and reloads must call
    // PlayerPrefs::Open itself.
    void SetUp() override {
        PlayerPrefs::ResetForTests();
        EncryptedStore::ResetForTests();
        ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
    }
    void TearDown() override {
        EncryptedStore::ResetForTests();
        PlayerPrefs::ResetForTests();
    }

    // Reads the stored text straight from the preferences, without opening it.
    static std::string Sealed(const std::string& key) {
        return PlayerPrefs::GetString(std::string(EncryptedStore::PREF_PREFIX) + key);
    }
    // Writes text under the store's prefix without sealing it, so a test can plant damaged,
    // foreign or older text.
    static void Replace(const std::string& key, const std::string& sealed) {
        PlayerPrefs::SetString(std::string(EncryptedStore::PREF_PREFIX) + key, sealed);
    }

    // Unsets the key setting for the test's whole life, so that Init in SetUp uses the key file
    // even where the machine has a setting of its own.
    ScopedEnv noSetting{EncryptedStore::KEY_SETTING, std::nullopt};
    TempDirectory temp;
    // Built from temp, so it must stay declared after it: members are initialised in order of
    // declaration.
    fs::path keyFile = temp / EncryptedStore::KEY_FILE_NAME;
};

unsigned Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

}  // namespace

TEST_F(EncryptedStoreTest, ValuesComeBackExactly) {
    // The explicit length 4 keeps the bytes a, NUL, b and 0xff; without it the string would end at
    // the NUL and hold just "a". The long value and the UTF-8 one check that neither size nor
    // encoding changes the result.
    const std::string values[] = {"", "{\"gems\":120}", std::string("a\0b\xff", 4), std::string(20000, 'z'),
                                  "Zoë — 勇者"};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        std::string key = "value" + std::to_string(i);
        ASSERT_TRUE(EncryptedStore::Set(key, values[i]));
        EXPECT_TRUE(EncryptedStore::Has(key));
        EXPECT_EQ(EncryptedStore::Get(key), values[i]) << key;
    }
    LogCapture log;
    EXPECT_FALSE(EncryptedStore::Has("absent"));
    EXPECT_EQ(EncryptedStore::Get("absent"), std::nullopt);
    EXPECT_TRUE(log.Lines().empty()) << "an absent value is no error";
    // The plain preference of the same name is another key.
    EXPECT_FALSE(PlayerPrefs::HasKey("value1"));
}

TEST_F(EncryptedStoreTest, StoredTextHidesTheValueAndDiffersEachTime) {
    // The digits are a run that can be searched for in the sealed text, where finding them would
    // mean the value was stored in the open.
    const std::string secret = "gems=987654321";
    ASSERT_TRUE(EncryptedStore::Set("items", secret));
    std::string first = Sealed("items");
    ASSERT_TRUE(EncryptedStore::Set("items", secret));
    std::string second = Sealed("items");

    const char* base64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    for (const std::string& sealed : {first, second}) {
        EXPECT_EQ(sealed.find("987654321"), std::string::npos);
        EXPECT_EQ(sealed.find_first_not_of(base64), std::string::npos) << "stored as base64 text: " << sealed;
    }
    EXPECT_NE(first, second) << "each value gets a fresh nonce";
    EXPECT_EQ(EncryptedStore::Get("items"), secret);
}

TEST_F(EncryptedStoreTest, TamperedValueReadsAsAbsentAndIsLoggedByKeyOnly) {
    const std::string secret = "gems=555";
    ASSERT_TRUE(EncryptedStore::Set("other", "gems=999999"));
    // Valid text sealed with the same key but for another name. Refusing it under 'items' shows
    // that a sealed text is tied to its name as well as to the key.
    const std::string fromOtherKey = Sealed("other");

    using Tamper = std::function<void(const std::string& sealed)>;
    auto flipAt = [](std::size_t index) {
        return [index](const std::string& sealed) {
            std::string changed = sealed;
            // Picks a letter that differs from the old one yet is still base64, so the text
            // decodes and the change has to be caught when the value is opened.
            changed[index] = changed[index] == 'A' ? 'B' : 'A';
            Replace("items", changed);
        };
    };
    const std::pair<const char*, Tamper> cases[] = {
        {"nonce changed", flipAt(4)},
        {"cipher text changed", [&](const std::string& s) { flipAt(s.size() / 2)(s); }},
        {"truncated", [](const std::string& s) { Replace("items", s.substr(0, s.size() - 8)); }},
        {"only a header left", [](const std::string& s) { Replace("items", s.substr(0, 32)); }},
        {"text appended", [](const std::string& s) { Replace("items", s + "QUFB"); }},
        {"not base64", [](const std::string&) { Replace("items", "this is not base64!"); }},
        {"empty", [](const std::string&) { Replace("items", ""); }},
        {"moved from another key", [&](const std::string&) { Replace("items", fromOtherKey); }},
        {"another type",
         [](const std::string&) {
             // The entry now holds an integer, so there is no text to open; this must be reported
             // like damaged text rather than read as absent without a word.
             PlayerPrefs::SetInt(std::string(EncryptedStore::PREF_PREFIX) + "items", 5);
         }},
    };
    for (const auto& [name, tamper] : cases) {
        SCOPED_TRACE(name);
        // Seals a good value again over what the previous case left. Replacing unreadable text
        // makes Set log an error naming the key, so the capture below starts after this call;
        // otherwise that line could satisfy the check meant for Get.
        ASSERT_TRUE(EncryptedStore::Set("items", secret));
        tamper(Sealed("items"));
        LogCapture log;
        EXPECT_EQ(EncryptedStore::Get("items"), std::nullopt);
        // Has tells whether an entry exists, not whether it opens, so a caller can tell a damaged
        // value from one that was never set.
        EXPECT_TRUE(EncryptedStore::Has("items"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "'items'"));
        EXPECT_EQ(log.Count("555"), 0) << "the value must never be logged";
    }
    // The untouched value still opens.
    EXPECT_EQ(EncryptedStore::Get("other"), "gems=999999");
}

TEST_F(EncryptedStoreTest, KeyFileIsMadeOnceOwnerOnlyAndKept) {
    ASSERT_TRUE(fs::exists(keyFile));
    EXPECT_EQ(Mode(keyFile), 0600u);
    const std::string keyText = ReadFile(keyFile);
    ASSERT_EQ(keyText.size(), 65u);
    // The first character that is not a lower-case hex digit is at index 64, so the 65 characters
    // are a 64-digit key and one closing character.
    EXPECT_EQ(keyText.find_first_not_of("0123456789abcdef"), 64u);

    ASSERT_TRUE(PlayerPrefs::Open(temp / PlayerPrefs::FILE_NAME));
    ASSERT_TRUE(EncryptedStore::Set("items", "kept"));
    ASSERT_TRUE(PlayerPrefs::Save());

    // The next run finds the same key and reads the value back.
    PlayerPrefs::ResetForTests();
    EncryptedStore::ResetForTests();
    // The preferences are opened before Init because Init also looks through the sealed texts
    // already loaded.
    ASSERT_TRUE(PlayerPrefs::Open(temp / PlayerPrefs::FILE_NAME));
    ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
    EXPECT_EQ(ReadFile(keyFile), keyText);
    EXPECT_EQ(EncryptedStore::Get("items"), "kept");

    // Another install (another data folder) has another key.
    TempDirectory otherInstall;
    // Init on a store that is already in use switches it to the new folder's key; the sealed text
    // in the preferences stays the same and no longer opens.
    ASSERT_TRUE(EncryptedStore::Init(otherInstall.Path()));
    EXPECT_NE(ReadFile(otherInstall / EncryptedStore::KEY_FILE_NAME), keyText);
    LogCapture log;
    EXPECT_EQ(EncryptedStore::Get("items"), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'items'"));
}

TEST_F(EncryptedStoreTest, KeySettingWinsOverTheKeyFile) {
    ASSERT_TRUE(EncryptedStore::Set("items", "sealed with the file key"));
    {
        ScopedEnv setting(EncryptedStore::KEY_SETTING, OTHER_KEY);
        TempDirectory fresh;
        ASSERT_TRUE(EncryptedStore::Init(fresh.Path()));
        EXPECT_FALSE(fs::exists(fresh / EncryptedStore::KEY_FILE_NAME)) << "no key file with a setting";
        EXPECT_EQ(EncryptedStore::Get("items"), std::nullopt);
        ASSERT_TRUE(EncryptedStore::Set("items", "sealed with the setting"));
        // Drops the key held in memory, so the value can open again only if Init takes the same
        // key from the setting.
        EncryptedStore::ResetForTests();
        ASSERT_TRUE(EncryptedStore::Init(fresh.Path()));
        EXPECT_EQ(EncryptedStore::Get("items"), "sealed with the setting");
    }
    // The setting is gone with the block above, so this goes back to the key file, which cannot
    // open what was sealed with the setting.
    ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
    EXPECT_EQ(EncryptedStore::Get("items"), std::nullopt);
}

TEST_F(EncryptedStoreTest, MalformedKeySettingIsRefused) {
    ASSERT_TRUE(EncryptedStore::Set("items", "safe"));
    // In order: 63 digits, 65 digits, the right length with two characters that are not hex, and
    // the right length with a leading space, which must not be trimmed away.
    const std::string cases[] = {OTHER_KEY.substr(1), OTHER_KEY + "0", "zz" + OTHER_KEY.substr(2),
                                 " " + OTHER_KEY.substr(1)};
    for (const std::string& setting : cases) {
        SCOPED_TRACE(setting);
        ScopedEnv env(EncryptedStore::KEY_SETTING, setting);
        LogCapture log;
        EXPECT_FALSE(EncryptedStore::Init(temp.Path()));
        // The store was ready with the file key before this Init. A refused setting must leave it
        // with no key, not with the earlier one or the key file's.
        EXPECT_FALSE(EncryptedStore::IsReady());
        EXPECT_TRUE(log.Contains(LogLevel::Error, EncryptedStore::KEY_SETTING));
        EXPECT_EQ(log.Count(setting), 0) << "a key is never logged";
        EXPECT_FALSE(EncryptedStore::Set("items", "lost"));
        EXPECT_EQ(EncryptedStore::Get("items"), std::nullopt);
    }
    // The setting is unset again here, so the untouched key file is used.
    ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
    EXPECT_EQ(EncryptedStore::Get("items"), "safe") << "a refused setting changed nothing";
}

TEST_F(EncryptedStoreTest, BadKeyFileIsReportedAndNeverReplaced) {
    // Among these are a key cut to 40 digits and one doubled to 128. Init makes a key only where
    // no file exists; writing a new one over a damaged file would destroy what might still be
    // repaired.
    const std::string cases[] = {"", "not a key\n", OTHER_KEY.substr(0, 40), OTHER_KEY + OTHER_KEY};
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        WriteFile(keyFile, content);
        LogCapture log;
        EXPECT_FALSE(EncryptedStore::Init(temp.Path()));
        EXPECT_TRUE(log.Contains(LogLevel::Error, keyFile.string()));
        EXPECT_FALSE(EncryptedStore::Set("items", "x"));
        EXPECT_EQ(ReadFile(keyFile), content);
    }
}

TEST_F(EncryptedStoreTest, KeyFileReadableByOthersIsMadePrivate) {
    ASSERT_TRUE(EncryptedStore::Set("items", "value"));
    // The mode is loosened while the store is idle; the next Init has to notice it, tighten it to
    // 0600 with a warning, and still use the same key.
    chmod(keyFile.c_str(), 0644);
    EncryptedStore::ResetForTests();
    LogCapture log;
    ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
    EXPECT_EQ(Mode(keyFile), 0600u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, keyFile.string()));
    EXPECT_EQ(EncryptedStore::Get("items"), "value");
}

TEST_F(EncryptedStoreTest, WithoutAKeyNothingIsStored) {
    // Undoes the Init made in SetUp, leaving the store without a key.
    EncryptedStore::ResetForTests();
    LogCapture log;
    EXPECT_FALSE(EncryptedStore::Set("items", "value"));
    EXPECT_FALSE(EncryptedStore::Has("items"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'items'"));
}

namespace {

// Also gives the entry names of kept copies, which are the key followed by ".unreadable" and, from
// the second copy on, a number.
std::string PrefKey(const std::string& key) { return std::string(EncryptedStore::PREF_PREFIX) + key; }

}  // namespace

TEST_F(EncryptedStoreTest, LostOrReplacedKeyKeepsTheSealedTextsAndNamesTheKeys) {
    const fs::path prefsFile = temp / PlayerPrefs::FILE_NAME;
    using Change = std::function<void()>;
    const std::pair<const char*, Change> cases[] = {
        {"key file deleted", [&] { fs::remove(keyFile); }},
        {"key file replaced", [&] { WriteFile(keyFile, OTHER_KEY + "\n"); }},
        {"another key set", [] { setenv(EncryptedStore::KEY_SETTING, OTHER_KEY.c_str(), 1); }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        ScopedEnv setting(EncryptedStore::KEY_SETTING, std::nullopt);
        PlayerPrefs::ResetForTests();
        EncryptedStore::ResetForTests();
        // Removing both files gives each case empty preferences and a newly made key, so nothing
        // kept by the case before can satisfy the checks.
        fs::remove(prefsFile);
        fs::remove(keyFile);
        ASSERT_TRUE(PlayerPrefs::Open(prefsFile));
        ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
        const std::string originalKey = ReadFile(keyFile);
        ASSERT_TRUE(EncryptedStore::Set("items", "sword=1"));
        ASSERT_TRUE(EncryptedStore::Set("gems", "gems=4321"));
        ASSERT_TRUE(PlayerPrefs::Save());
        // Taken before the key changes, to compare byte for byte with the copies kept later.
        const std::string sealedItems = Sealed("items");
        const std::string sealedGems = Sealed("gems");

        // The next run, with the key gone or changed.
        change();
        PlayerPrefs::ResetForTests();
        EncryptedStore::ResetForTests();
        ASSERT_TRUE(PlayerPrefs::Open(prefsFile));
        {
            LogCapture log;
            // Init succeeds although it cannot open the old texts: the new key is usable, and the
            // loss is reported in the log by key name.
            ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
            EXPECT_TRUE(log.Contains(LogLevel::Error, "'items'"));
            EXPECT_TRUE(log.Contains(LogLevel::Error, "'gems'"));
            EXPECT_EQ(log.Count("sword"), 0) << "values are never logged";
            EXPECT_EQ(log.Count("4321"), 0) << "values are never logged";
        }
        EXPECT_EQ(PlayerPrefs::GetString(PrefKey("items.unreadable")), sealedItems);
        EXPECT_EQ(PlayerPrefs::GetString(PrefKey("gems.unreadable")), sealedGems);

        // The game writes a new value; the old text stays kept, and survives the save.
        ASSERT_TRUE(EncryptedStore::Set("items", "sword=2"));
        EXPECT_EQ(EncryptedStore::Get("items"), "sword=2");
        ASSERT_TRUE(PlayerPrefs::Save());
        // Reloading from the file shows that the kept copy was really saved and was not just in
        // memory.
        PlayerPrefs::ResetForTests();
        ASSERT_TRUE(PlayerPrefs::Open(prefsFile));
        EXPECT_EQ(PlayerPrefs::GetString(PrefKey("items.unreadable")), sealedItems);

        // With the old key back, the kept text opens again: nothing was lost.
        unsetenv(EncryptedStore::KEY_SETTING);
        // Init reads the key when it is called, so the setting must be gone and the old file back
        // before the next line.
        WriteFile(keyFile, originalKey);
        ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
        // The copy has to go back under its first name, since a sealed text does not open under
        // another one.
        Replace("items", PlayerPrefs::GetString(PrefKey("items.unreadable")));
        EXPECT_EQ(EncryptedStore::Get("items"), "sword=1");
        // No new value was set for 'gems', so its first entry is still in place and opens without
        // being copied back.
        EXPECT_EQ(EncryptedStore::Get("gems"), "gems=4321");
    }
}

TEST_F(EncryptedStoreTest, KeptTextsAreNeverOverwrittenNorKeptTwice) {
    ASSERT_TRUE(EncryptedStore::Set("items", "first"));
    const std::string first = Sealed("items");
    // Sealed with a key that is lost in turn.
    {
        ScopedEnv setting(EncryptedStore::KEY_SETTING, OTHER_KEY);
        // The setting replaces the file key, so "first" cannot be opened and is copied aside
        // before Set overwrites its entry.
        ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
        EXPECT_EQ(PlayerPrefs::GetString(PrefKey("items.unreadable")), first);
        ASSERT_TRUE(EncryptedStore::Set("items", "second"));
    }
    const std::string second = Sealed("items");
    // Back on the file key, "second" is now the unreadable one. The first copy's name is taken by
    // a different text, so this one gets the suffix .2.
    ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
    EXPECT_EQ(PlayerPrefs::GetString(PrefKey("items.unreadable")), first) << "the older copy is kept";
    EXPECT_EQ(PlayerPrefs::GetString(PrefKey("items.unreadable.2")), second);

    // Starting again with the same unreadable text keeps no further copy.
    ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
    ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKey("items.unreadable.3")));

    // A value damaged after start is kept before a Set replaces it.
    ASSERT_TRUE(EncryptedStore::Set("gems", "12"));
    // Cutting four base64 characters removes three bytes from the front. No Init follows, so it is
    // Set itself that must find the damage and keep the text.
    Replace("gems", Sealed("gems").substr(4));
    const std::string damaged = Sealed("gems");
    LogCapture log;
    ASSERT_TRUE(EncryptedStore::Set("gems", "13"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'gems'"));
    EXPECT_EQ(PlayerPrefs::GetString(PrefKey("gems.unreadable")), damaged);
    EXPECT_EQ(EncryptedStore::Get("gems"), "13");
}

TEST_F(EncryptedStoreTest, AllZeroKeyIsRefused) {
    // It has a key's length and only hex digits, so the checks on form let it pass and it must be
    // refused for its value.
    const std::string zeros(64, '0');
    ASSERT_TRUE(EncryptedStore::Set("items", "safe"));
    {
        ScopedEnv setting(EncryptedStore::KEY_SETTING, zeros);
        LogCapture log;
        EXPECT_FALSE(EncryptedStore::Init(temp.Path()));
        EXPECT_TRUE(log.Contains(LogLevel::Error, EncryptedStore::KEY_SETTING));
        EXPECT_FALSE(EncryptedStore::Set("items", "lost"));
    }
    // Kept so that the real key can be put back at the end, to show that the refusals did not harm
    // the stored value.
    const std::string keyText = ReadFile(keyFile);
    WriteFile(keyFile, zeros + "\n");
    {
        LogCapture log;
        EXPECT_FALSE(EncryptedStore::Init(temp.Path()));
        EXPECT_TRUE(log.Contains(LogLevel::Error, keyFile.string()));
        EXPECT_FALSE(EncryptedStore::Set("items", "lost"));
        EXPECT_EQ(ReadFile(keyFile), zeros + "\n") << "a refused key file is left as it is";
    }
    WriteFile(keyFile, keyText);
    ASSERT_TRUE(EncryptedStore::Init(temp.Path()));
    EXPECT_EQ(EncryptedStore::Get("items"), "safe");
}
