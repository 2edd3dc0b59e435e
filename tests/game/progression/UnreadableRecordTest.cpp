// A saved record that cannot be read must never be lost: it is kept under its key + ".unreadable",
// an error names it, and the game goes on with the store's defaults.

#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <string>

#include "engine/data/Json.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/SkinData.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;

namespace {

struct StoreCase {
    const char* name;
    const char* key;
    // Makes the store read its record and checks that it went on with its defaults.
    std::function<void()> useWithDefaults;
    // Changes something and so writes the record afresh.
    std::function<void()> change;
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

const char* const BROKEN_TEXTS[] = {
    R"({"level": 4, "upgradePoints": )",  // cut off mid-write
    "[1, 2, 3]",                          // JSON, but no object
    "campaign progress",                  // not JSON at all
};

class UnreadableRecordTest : public testsupport::EngineTest,
                             public ::testing::WithParamInterface<std::tuple<StoreCase, const char*>> {};

TEST_P(UnreadableRecordTest, IsKeptLoggedAndTheGameGoesOn) {
    const auto& [store, text] = GetParam();
    PlayerPrefs::SetString(store.key, text);
    ASSERT_TRUE(PlayerPrefs::Save());

    store.useWithDefaults();

    const std::string backup = std::string(store.key) + ".unreadable";
    EXPECT_EQ(PlayerPrefs::GetString(backup), text);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Unreadable saved record: " + std::string(store.key)));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, backup));

    // The next change writes a readable record; the copy stays.
    store.change();
    EXPECT_TRUE(engine::json::Parse(PlayerPrefs::GetString(store.key)).has_value());
    EXPECT_EQ(PlayerPrefs::GetString(backup), text);

    // And the copy is on disk, not only in memory.
    PlayerPrefs::Close();
    PlayerPrefs::ResetForTests();
    ASSERT_TRUE(PlayerPrefs::Open(dataDir->path() / PlayerPrefs::FILE_NAME));
    EXPECT_EQ(PlayerPrefs::GetString(backup), text);
}

const StoreCase STORES[] = {
    {"Campaign", "campaign0",
     [] {
         EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_MINER_BAG), 0);
         EXPECT_EQ(CampaignData::level, 1);
         EXPECT_EQ(CampaignData::upgradePoints, 0);
     },
     [] {
         CampaignData::upgradePoints = 2;
         CampaignData::Upgrade(CampaignData::U_MINER_BAG);
     }},
    {"Achievements", "achievements",
     [] {
         EXPECT_FALSE(AchievementsData::IsUnlocked("FINISH_NORMAL"));
         EXPECT_TRUE(AchievementsData::isLoaded);
     },
     [] { AchievementsData::Unlock(AchievementsData::AchievementType::FINISH_NORMAL); }},
    {"Skins", "skinData",
     [] {
         EXPECT_TRUE(SkinData::currentSkinForEachUnit.empty());
         EXPECT_EQ(SkinData::GetCurrentSkin(Unit::Type::MINER)->cost, 0);
         EXPECT_NE(SkinData::GetCurrentSkin(Unit::Type::MINER), SkinData::None());
     },
     [] { SkinData::SetSkin(Unit::Type::MINER, SkinData::GetCurrentSkin(Unit::Type::MINER)->name(), true); }},
};

INSTANTIATE_TEST_SUITE_P(Stores, UnreadableRecordTest,
                         ::testing::Combine(::testing::ValuesIn(STORES), ::testing::ValuesIn(BROKEN_TEXTS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(info.index);
                         });

class UnreadableSummaryTest : public testsupport::EngineTest {};

TEST_F(UnreadableSummaryTest, SlotSummariesTreatAnUnreadableRecordAsAbsentAndWriteNothing) {
    PlayerPrefs::SetString("campaign1", BROKEN_TEXTS[0]);
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(1), -1);
    EXPECT_EQ(CampaignData::GetSaveSlotDifficulty(1), -1);
    EXPECT_FLOAT_EQ(CampaignData::GetSaveSlotTime(1), 0.0f);
    EXPECT_FALSE(CampaignData::GetSaveSlotIsFinished(1));
    EXPECT_EQ(PlayerPrefs::GetString("campaign1"), BROKEN_TEXTS[0]);
    EXPECT_FALSE(PlayerPrefs::HasKey("campaign1.unreadable"));
    // The card still shows that the slot holds something.
    EXPECT_TRUE(CampaignData::DoesACampaignSaveExist());
}

}  // namespace
