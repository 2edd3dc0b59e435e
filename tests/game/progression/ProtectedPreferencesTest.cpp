/*
 * Tests a saved text that is kept twice in PlayerPrefs, plain under its own name and sealed under
 * a name that begins with "encrypted:". Reading prefers the sealed copy and takes the plain one
 * only when no sealed copy exists. When a sealed copy does not open, the shop starts with defaults
 * and both texts are set aside under names ending in ".unreadable". Most checks save a record,
 * damage one copy or the key, clear the shop's state in memory and load again, so the order of
 * those steps matters.
 */
#include <filesystem>
#include <functional>
#include <string>

#include "engine/data/EncryptedStore.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "game/progression/ProtectedPreferences.hpp"
#include "game/progression/ShopData.hpp"
#include "tests/support/TestSupport.hpp"

using engine::EncryptedStore;
using engine::PlayerPrefs;

namespace {

// The sealed copy is an ordinary preference under this key, which lets the tests read its text or
// damage it with SetString.
constexpr const char* SEALED_ITEMS = "encrypted:items";
const std::string SAVED = R"({"gems":250,"hasDisabledAds":false,"inventory":{"THE_ELITE":3}})";

class ProtectedPreferencesTest : public testsupport::EngineTest {
protected:
    // As a run saves the record: both copies.
    static void SaveRecord(const std::string& text) {
        ProtectedPreferences::SetString("items", text);
        // Without a sealed copy, damaging it later would prove nothing. A failed assertion here
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(EncryptedStore::Has("items"));
    }
    // The next run: the stores start afresh and load.
    static void Restart() { ShopData::ResetForTests(); }
};

TEST_F(ProtectedPreferencesTest, SetStringWritesBothCopiesAndSavesThem) {
    ProtectedPreferences::SetString("items", SAVED);
    EXPECT_EQ(PlayerPrefs::GetString("items"), SAVED);
    EXPECT_EQ(EncryptedStore::Get("items"), SAVED);
    EXPECT_NE(PlayerPrefs::GetString(SEALED_ITEMS), SAVED);  // sealed, not plain

    // On disk, not only in memory.
    PlayerPrefs::Close();
    // Drops what is held in memory, so the value read at the end can only come from the file that
    // Open() loads.
    PlayerPrefs::ResetForTests();
    ASSERT_TRUE(PlayerPrefs::Open(dataDir->path() / PlayerPrefs::FILE_NAME));
    EXPECT_EQ(ProtectedPreferences::GetString("items"), SAVED);
}

TEST_F(ProtectedPreferencesTest, WhichCopyIsRead) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing", [] {}, ""},
        {"plain copy only", [] { PlayerPrefs::SetString("items", SAVED); }, SAVED},
        {"both: the sealed copy wins over an edited plain one",
         [] {
             ProtectedPreferences::SetString("items", SAVED);
             // Changes the plain copy alone, so the two disagree: 99999 gems against the sealed
             // 250, and the 250 must win.
             PlayerPrefs::SetString("items", R"({"gems":99999})");
         },
         SAVED},
        {"sealed copy only",
         [] {
             ProtectedPreferences::SetString("items", SAVED);
             PlayerPrefs::DeleteKey("items");
         },
         SAVED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the sealed copy along with the plain one, as both are preferences, so no case
        // inherits a copy from the one before.
        PlayerPrefs::DeleteAll();
        c.arrange();
        log->Clear();
        EXPECT_EQ(ProtectedPreferences::GetString("items"), c.expected);
        EXPECT_TRUE(log->Contains("Attempt to pull items"));
        // The source is logged exactly when a sealed copy exists, so the log tells which of the
        // two was read.
        EXPECT_EQ(log->Contains("Pull items from encrypted store"), EncryptedStore::Has("items"));
        EXPECT_FALSE(log->Contains(engine::LogLevel::Error, ""));
    }
}

TEST_F(ProtectedPreferencesTest, TheShopReadsTheSealedCopyEvenWhenThePlainOneIsGone) {
    SaveRecord(SAVED);
    PlayerPrefs::DeleteKey("items");
    Restart();
    ShopData::Load();
    EXPECT_EQ(ShopData::gems, 250);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(ShopData::Item::THE_ELITE), 3);
}

// A sealed copy that no longer opens must not cost the player the balance: both texts are kept
// before anything is written, the game goes on with defaults, and later saves leave the copies be.
TEST_F(ProtectedPreferencesTest, AnUnreadableSealedCopyKeepsBothTextsAndTheGameGoesOn) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& dataDir)> breakIt;
    };
    const Case cases[] = {
        {"tampered",
         [](const std::filesystem::path&) { PlayerPrefs::SetString(SEALED_ITEMS, "AQIDBAUGBwgJCgsMDQ4P"); }},
        {"store key lost",
         [](const std::filesystem::path& dir) {
             // The next run finds no key file and makes a new key.
             std::filesystem::remove(dir / EncryptedStore::KEY_FILE_NAME);
             // Deleting the file is not enough, as the store may still hold the old key in memory.
             // The reset drops it, and Init() then makes a new one.
             EncryptedStore::ResetForTests();
             ASSERT_TRUE(EncryptedStore::Init(dir));
         }},
        {"store key unavailable",
         [](const std::filesystem::path&) {
             // A run whose key cannot be read at all: nothing opens, nothing can be sealed.
             EncryptedStore::ResetForTests();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::DeleteAll();
        EncryptedStore::ResetForTests();
        // The case before may have left the store with another key or with none, so each case
        // starts it again before sealing its record.
        ASSERT_TRUE(EncryptedStore::Init(dataDir->path()));
        SaveRecord(SAVED);
        const std::string sealed = PlayerPrefs::GetString(SEALED_ITEMS);
        c.breakIt(dataDir->path());
        // Read after the damage, because the kept copy has to match what the load found: the
        // replaced text in the first case, the untouched sealed text in the second.
        const std::string sealedNow = PlayerPrefs::GetString(SEALED_ITEMS);
        Restart();
        log->Clear();

        ShopData::Load();
        // The plain copy still holds a readable 250, yet the balance is 0: a sealed copy that
        // fails to open does not make the plain one count.
        EXPECT_EQ(ShopData::gems, 0);
        EXPECT_TRUE(ShopData::inventory.empty());
        EXPECT_EQ(PlayerPrefs::GetString("items.unreadable"), SAVED);
        EXPECT_EQ(PlayerPrefs::GetString(std::string(SEALED_ITEMS) + ".unreadable"), sealedNow);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "items"));
        EXPECT_EQ(log->Count("THE_ELITE"), 0) << "the record's text is never logged";

        // Play goes on and saves; the kept copies stay as they were.
        ShopData::GiveGems(7, "", false, std::nullopt, nullptr);
        EXPECT_EQ(ShopData::gems, 7);
        EXPECT_EQ(PlayerPrefs::GetString("items.unreadable"), SAVED);
        EXPECT_EQ(PlayerPrefs::GetString(std::string(SEALED_ITEMS) + ".unreadable"), sealedNow);
        if (std::string(c.name) == "store key lost") {
            // Losing the key leaves the sealed text itself as it was, so what is kept here is the
            // original.
            EXPECT_EQ(sealedNow, sealed);
        }

        // And the next run keeps nothing twice.
        Restart();
        ShopData::Load();
        // Without a key nothing can be sealed, so the case with no key makes no claim about the
        // next run. In the others the new record of 7 gems loads, and no second copy is made.
        if (EncryptedStore::IsReady()) {
            EXPECT_EQ(ShopData::gems, 7);
            EXPECT_FALSE(PlayerPrefs::HasKey("items.unreadable.2"));
        }
    }
}

TEST_F(ProtectedPreferencesTest, KeepUnreadableNeverOverwritesAnEarlierCopy) {
    // The first text takes the bare name and later ones count up from 2. The return value is the
    // name used, or empty when the same text is already kept and nothing is written.
    EXPECT_EQ(ProtectedPreferences::KeepUnreadable("items", "first"), "items.unreadable");
    EXPECT_EQ(ProtectedPreferences::KeepUnreadable("items", "first"), "");
    EXPECT_EQ(ProtectedPreferences::KeepUnreadable("items", "second"), "items.unreadable.2");
    EXPECT_EQ(ProtectedPreferences::KeepUnreadable("items", "third"), "items.unreadable.3");
    // The text is compared with all the copies and not just the newest, so "second" is recognised
    // even after "third".
    EXPECT_EQ(ProtectedPreferences::KeepUnreadable("items", "second"), "");
    EXPECT_EQ(PlayerPrefs::GetString("items.unreadable"), "first");
    EXPECT_EQ(PlayerPrefs::GetString("items.unreadable.2"), "second");
}

}  // namespace
