/*
 * Drives the campaign save store through its static functions and checks both what it holds in
 * memory and what it writes to PlayerPrefs as JSON, under "campaign" plus the slot number. The
 * store's fields are static, so tests set them directly or write a record by hand and load it.
 * Several calls load the selected slot again on their own, so a value set in memory without a save
 * can be replaced by the record's. The fixture swaps the store's sound callback for a recorder,
 * and two parameterized suites run case tables for winning a level and for buying an upgrade.
 */
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/data/Json.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/StoreCalls.hpp"
#include "game/services/TamseyManager.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;

namespace {

class CampaignDataTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so nothing it does to StoreCalls can replace the recorder
        // installed after it.
        EngineTest::SetUp();
        // The lambda captures this fixture, so the callback must not be called once the fixture is
        // gone.
        StoreCalls::playUiSound = [this](const std::string& group) { sounds.push_back(group); };
    }

    // Selects the slot and writes a record built from `fields` by hand.
    static void WriteRecord(int slot, const engine::Json& fields) {
        // Writes the record and leaves the selected slot as it was; a test that works on another
        // slot calls SetSaveSlot itself. Fields left out of `fields` are missing from the record,
        // which is how tests reach the handling of incomplete records.
        PlayerPrefs::SetString("campaign" + std::to_string(slot), fields.dump());
        PlayerPrefs::Save();
    }

    // Reads the stored text and not the store's memory, so a change that was made but never saved
    // shows up as a mismatch.
    static engine::Json SavedRecord(int slot = 0) {
        return engine::Json::parse(PlayerPrefs::GetString("campaign" + std::to_string(slot)));
    }

    // A slot 0 record at `level` with `points` and the sword at `sword`, loaded into memory.
    static void StartAt(int level, int points, int sword) {
        // A default-constructed Json is null and would be written as null; the explicit object
        // keeps the field a map even when it is empty. With a sword level of 0 the key is left
        // out, as for an upgrade that was never bought.
        engine::Json upgrades = engine::Json::object();
        if (sword > 0) upgrades["zazuvevero_sword"] = sword;
        WriteRecord(0,
                    {{"level", level}, {"difficulty", 0}, {"upgradePoints", points}, {"upgrades", upgrades}});
        CampaignData::Load();
    }

    // Sound groups in the order they were asked for. Tests compare the whole list, so an extra
    // sound fails as surely as a missing one.
    std::vector<std::string> sounds;
};

// The query alone has to load, find no record and write one with the defaults. The raw text is
// compared, not parsed JSON, so field order and number format are pinned too: a time of zero is
// written as 0, not 0.0.
TEST_F(CampaignDataTest, FirstQueryOfAnEmptySlotWritesAFreshRecordInFieldOrder) {
    ASSERT_FALSE(PlayerPrefs::HasKey("campaign0"));
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_MINER_BAG), 0);
    ASSERT_TRUE(PlayerPrefs::HasKey("campaign0"));
    EXPECT_EQ(PlayerPrefs::GetString("campaign0"),
              R"({"level":1,"difficulty":0,"upgradePoints":0,"time":0,"hasShownAttackTip":false,)"
              R"("hasShownDefendTip":false,"isCampaignFinished":false,"finishedCampaignLevelSelected":13,)"
              R"("isTrackingTotalPlayTime":false,"totalTime":0,"upgrades":{}})");
    EXPECT_TRUE(CampaignData::isLoaded);
}

// The spear is set before the miner bag although "miner_bag" sorts first, so the expected text
// fails if the upgrades are ever kept or written alphabetically.
TEST_F(CampaignDataTest, SaveWritesUpgradesInBuyingOrderAndLoadReadsThemBack) {
    CampaignData::Load();
    CampaignData::level = 5;
    CampaignData::time = 12.5f;
    CampaignData::upgrades.set("revorazo_spear", 2);
    CampaignData::upgrades.set("miner_bag", 1);
    CampaignData::Save();
    EXPECT_EQ(SavedRecord()["upgrades"].dump(), R"({"revorazo_spear":2,"miner_bag":1})");

    // Memory is spoiled on purpose: the values seen after the next Load can then come from nowhere
    // but the record.
    CampaignData::upgrades.clear();
    CampaignData::level = 1;
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 5);
    EXPECT_FLOAT_EQ(CampaignData::time, 12.5f);
    ASSERT_EQ(CampaignData::upgrades.size(), 2u);
    EXPECT_EQ(CampaignData::upgrades.begin()->first, "revorazo_spear");
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_REVORAZO_SPEAR), 2);
}

// Fractions are cut toward zero, not rounded or floored: 3.9 gives 3, 2.99 gives 2, and -2.7 gives
// -2 where flooring would give -3.
TEST_F(CampaignDataTest, LoadTruncatesWholeNumberFieldsAndKeepsUnsavedValuesOfFieldsTheRecordLacks) {
    // These three values are set in memory alone and are absent from the record below, so finding
    // them after Load shows that it left them untouched.
    CampaignData::difficulty = 2;
    CampaignData::totalTime = 30.0f;
    CampaignData::finishedCampaignLevelSelected = 7;
    WriteRecord(0, {{"level", 3.9}, {"upgradePoints", -2.7}, {"upgrades", {{"miner_bag", 2.99}}}});
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 3);
    EXPECT_EQ(CampaignData::upgradePoints, -2);
    EXPECT_EQ(CampaignData::upgrades["miner_bag"], 2);
    // Not in the record: the difficulty and the three other fields Load does not reset stay.
    EXPECT_EQ(CampaignData::difficulty, 2);
    EXPECT_FLOAT_EQ(CampaignData::totalTime, 30.0f);
    EXPECT_EQ(CampaignData::finishedCampaignLevelSelected, 7);
    // Nothing is written when the record exists.
    EXPECT_EQ(SavedRecord().size(), 3u);
}

// PreviousLevel lowers the level from 6 to 5 in memory without saving it. The upgrade query then
// loads the slot again, and the level is back at 6. StartAt writes no hasShownAttackTip field, so
// the false at the end comes from Load resetting the flag, unlike the difficulty, which survives
// when the record lacks it.
TEST_F(CampaignDataTest, EveryLoadDropsChangesThatWereNotSaved) {
    StartAt(6, 2, 0);
    EXPECT_TRUE(CampaignData::PreviousLevel());
    EXPECT_EQ(CampaignData::level, 5);
    CampaignData::hasShownAttackTip = true;
    CampaignData::GetUpgradeLevel(CampaignData::U_GIANT_HEALTH);
    EXPECT_EQ(CampaignData::level, 6);
    EXPECT_FALSE(CampaignData::hasShownAttackTip);
}

// The first three numbers are the state StartAt loads; the rest is what NextLevel must return and
// leave behind. The sword's level is checked in the saved record, the other results in memory as
// well.
struct NextLevelCase {
    const char* name;
    int level, points, sword;
    bool returns;
    int levelAfter, pointsAfter, swordAfter;
    bool finished;
    std::vector<std::string> sounds;
};

// Each case is a test of its own, so it starts with a new fixture and an empty sound list.
class NextLevelTest : public CampaignDataTest, public ::testing::WithParamInterface<NextLevelCase> {};

// A win adds two upgrade points up to a cap of 99 and raises the level up to 12. A win at level 12
// returns false, stays there and marks the campaign finished. NextLevel saves by itself, which is
// why the record is compared right after the call.
TEST_P(NextLevelTest, AdvancesClampsAndGivesTheFirstSwordLevel) {
    const NextLevelCase& c = GetParam();
    StartAt(c.level, c.points, c.sword);
    EXPECT_EQ(CampaignData::NextLevel(), c.returns);
    EXPECT_EQ(CampaignData::level, c.levelAfter);
    EXPECT_EQ(CampaignData::upgradePoints, c.pointsAfter);
    EXPECT_EQ(CampaignData::isCampaignFinished, c.finished);
    EXPECT_EQ(sounds, c.sounds);
    // What memory says is what the slot's record says.
    engine::Json record = SavedRecord();
    EXPECT_EQ(record["level"], c.levelAfter);
    EXPECT_EQ(record["upgradePoints"], c.pointsAfter);
    EXPECT_EQ(record["isCampaignFinished"], c.finished);
    // The default of 0 turns a sword missing from the record into an ordinary mismatch with the
    // expected level.
    EXPECT_EQ(record["upgrades"].value("zazuvevero_sword", 0), c.swordAfter);
}

// The cases sit at the limits. 98 points plus two stop at 99. Arriving at level 4 without a sword
// takes the points from 5 to 7 and the sword from 0 to 1. With the sword already at 4 the points
// end at 8, one more, because nothing could be bought, and "Error" is heard. Arriving at level 5
// gives the two points and no sword level.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextLevelTest,
    ::testing::Values(
        NextLevelCase{"EleventhWin", 11, 0, 1, true, 12, 2, 1, false, {}},
        NextLevelCase{"TwelfthWinFinishesAndCapsThePoints", 12, 98, 1, false, 12, 99, 1, true, {}},
        NextLevelCase{"PointsAtTheCapStayThere", 12, 99, 1, false, 12, 99, 1, true, {}},
        NextLevelCase{"LevelFourGivesTheSword", 3, 5, 0, true, 4, 7, 1, false, {"ArmoryUpgrade"}},
        NextLevelCase{"LevelFourWithTheSwordMaxed", 3, 5, 4, true, 4, 8, 4, false, {"Error"}},
        NextLevelCase{"LevelFiveGivesNothingMore", 4, 0, 1, true, 5, 2, 1, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Upgrade looks at the points in memory first and gives up at zero, before any load or save. The
// hand-written record differs from memory in level and points, 7 and 5 against 1 and 0, so a load
// would show as level 7 and a save as changed text.
TEST_F(CampaignDataTest, UpgradeWithoutPointsShowsTheTipAndTouchesNoRecord) {
    auto bridgeTemplate = engine::Resources::Load("TamseyManager");
    ASSERT_TRUE(bridgeTemplate);
    // The tip is shown through the TamseyManager instance, so one must exist before Upgrade is
    // called.
    engine::Instantiate(bridgeTemplate.get());
    Step();
    ASSERT_TRUE(TamseyManager::instance);

    CampaignData::Load();
    ASSERT_EQ(CampaignData::upgradePoints, 0);
    // Behind the store's back: a record the store must neither read nor overwrite.
    const std::string handWritten = R"({"level":7,"upgradePoints":5})";
    PlayerPrefs::SetString("campaign0", handWritten);
    PlayerPrefs::Save();
    // Counted after the test's own save, so a higher number later could come only from Upgrade.
    const auto saves = PlayerPrefs::CommittedTransactions();

    EXPECT_EQ(CampaignData::Upgrade(CampaignData::U_MINER_BAG), 0);
    EXPECT_EQ(sounds, std::vector<std::string>{"Error"});
    EXPECT_EQ(CampaignData::level, 1);
    EXPECT_EQ(PlayerPrefs::GetString("campaign0"), handWritten);
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), saves);
    engine::Text* tip = TamseyManager::instance->m_tip.Get();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->gameObject()->activeSelf());
    // The expected text says that there are not enough upgrade points.
    EXPECT_EQ(tip->text, "升级点数不够");
}

// Follows a refused purchase through to the audio sources. Once the recorder is removed `sounds`
// stays empty, so the test inspects what is actually playing.
TEST_F(CampaignDataTest, ArmoryFeedbackPlaysOnTheSoundPlayersUiGroup) {
    StoreCalls::ResetForTests();  // the real sound player, not the recorder
    engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    Step();
    ASSERT_TRUE(SoundManager::hasLoaded);

    CampaignData::Load();
    // A fresh slot has no points, so the purchase is refused and the sound under test is the one
    // for a refusal.
    ASSERT_EQ(CampaignData::Upgrade(CampaignData::U_MINER_BAG), 0);
    // The count matters: with no source playing, the checks inside the loop would not run and the
    // test would pass without having heard anything.
    int playing = 0;
    for (const auto& handle : SoundManager::instance->audioSources) {
        engine::AudioSource* source = handle.Get();
        if (!source || !source->isPlaying()) continue;
        ++playing;
        ASSERT_TRUE(source->clip);
        // The group is compared and not the clip's own name, so the check holds whichever clip of
        // that group was played.
        EXPECT_EQ(SoundManager::GroupKey(source->clip->name()), "Error");
        EXPECT_EQ(source->outputAudioMixerGroup, "UI");
        EXPECT_EQ(source->priority, 1);
        EXPECT_EQ(source->volume, 1.0f);
    }
    EXPECT_EQ(playing, 1);
}

// Each case starts with 3 points. `result` serves twice, as the return value of Upgrade and as the
// level expected in the saved record.
struct UpgradeCase {
    const char* name;
    const char* id;
    int levelBefore;
    int result;
    int pointsAfter;
    const char* sound;
};

class UpgradeTest : public CampaignDataTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeTest, BuysOneLevelUpToTheMaximum) {
    const UpgradeCase& c = GetParam();
    engine::Json upgrades = engine::Json::object();
    if (c.levelBefore > 0) upgrades[c.id] = c.levelBefore;
    // The points are put in two places because Upgrade uses both: it looks for a point in memory
    // before it does anything, then takes the upgrade levels from the slot's record. With memory
    // left at 0 it would refuse whatever the record says.
    WriteRecord(0, {{"level", 6}, {"upgradePoints", 3}, {"upgrades", upgrades}});
    CampaignData::upgradePoints = 3;  // as the armory sees it after its own Load
    const auto saves = PlayerPrefs::CommittedTransactions();

    EXPECT_EQ(CampaignData::Upgrade(c.id), c.result);
    EXPECT_EQ(CampaignData::upgradePoints, c.pointsAfter);
    EXPECT_EQ(sounds, std::vector<std::string>{c.sound});
    // Saved in every case, at the maximum too.
    EXPECT_GT(PlayerPrefs::CommittedTransactions(), saves);
    EXPECT_EQ(SavedRecord()["upgradePoints"], c.pointsAfter);
    EXPECT_EQ(SavedRecord()["upgrades"].value(c.id, 0), c.result);
}

// The miner bag stops at 3: going from 2 to 3 costs a point and plays the "ArmoryUpgradeMax"
// sound, while trying again at 3 keeps both level and points and plays "Error". The sword goes on
// to 4. An id missing from the table can still be bought, with a maximum of 3.
INSTANTIATE_TEST_SUITE_P(Cases, UpgradeTest,
                         ::testing::Values(UpgradeCase{"FirstLevel", "miner_bag", 0, 1, 2, "ArmoryUpgrade"},
                                           UpgradeCase{"LastLevel", "miner_bag", 2, 3, 2, "ArmoryUpgradeMax"},
                                           UpgradeCase{"AtTheMaximum", "miner_bag", 3, 3, 3, "Error"},
                                           UpgradeCase{"SwordGoesToFour", "zazuvevero_sword", 3, 4, 2,
                                                       "ArmoryUpgradeMax"},
                                           UpgradeCase{"UnknownIdHasMaximumThree", "no_such_upgrade", 2, 3, 2,
                                                       "ArmoryUpgradeMax"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown id is answered, not refused: level 0, maximum 3, and empty title and description.
// Callers therefore cannot tell an unknown id from an unbought upgrade by its level.
TEST_F(CampaignDataTest, UpgradeTableAnswersKnownAndUnknownIds) {
    EXPECT_EQ(CampaignData::GetUpgradeMaxLevel(CampaignData::U_ZAZUVEVERO_SWORD), 4);
    EXPECT_EQ(CampaignData::GetUpgradeMaxLevel(CampaignData::U_ENDLESS_BARRICADE), 3);
    EXPECT_EQ(CampaignData::GetUpgradeTitle(CampaignData::U_MINER_PICKAXE), "Miner Pick Axe");
    EXPECT_EQ(CampaignData::GetUpgradeDescription(CampaignData::U_ZAZUVEVERO_SPEED),
              "Zazuvevero Speed Description");
    EXPECT_EQ(CampaignData::GetUpgradeTitle(CampaignData::U_ENDLESS_BARRICADE), "Endless Barricade Title");
    // The count catches an entry added to or lost from the title table, which the single lookups
    // would miss.
    EXPECT_EQ(CampaignData::upgradeTitles.size(), 15u);
    EXPECT_EQ(CampaignData::GetUpgradeLevel("unknown"), 0);
    EXPECT_EQ(CampaignData::GetUpgradeMaxLevel("unknown"), 3);
    EXPECT_EQ(CampaignData::GetUpgradeTitle("unknown"), "");
    EXPECT_EQ(CampaignData::GetUpgradeDescription("unknown"), "");
}

// The points in memory decide. The first call refuses although the record holds 2 points, and the
// level stays 1 instead of the record's 2, which proves that no load happened. The second call
// takes a point and saves the remaining 1.
TEST_F(CampaignDataTest, SpendUpgradePointTakesOnePointOrRefusesWithoutLoading) {
    WriteRecord(0, {{"level", 2}, {"upgradePoints", 2}});
    CampaignData::upgradePoints = 0;
    EXPECT_FALSE(CampaignData::SpendUpgradePoint());
    EXPECT_EQ(CampaignData::level, 1);  // not loaded
    CampaignData::upgradePoints = 2;
    EXPECT_TRUE(CampaignData::SpendUpgradePoint());
    EXPECT_EQ(CampaignData::upgradePoints, 1);
    EXPECT_EQ(SavedRecord()["upgradePoints"], 1);
}

// `set` is a pointer to member, so the table can name a modifier set without an object; the test
// applies it to the one GetData returns.
struct ModifierCase {
    int slot;
    int difficulty;
    CampaignData::DifficultyModifiers CampaignData::*set;
};

// Addresses are compared, not values, so a copy or another set with equal numbers fails. Slot 10
// takes the tournament sets, and the other slots tried, 11 among them, take the campaign ones.
// Difficulties 0 and 1 choose normal and hard; the others tried, even 7 and -1, end at insane.
TEST_F(CampaignDataTest, DifficultyModifierIsTheTemplatesOwnSetForModeAndDifficulty) {
    const ModifierCase cases[] = {
        {0, 0, &CampaignData::normalModifiers},
        {0, 1, &CampaignData::hardModifiers},
        {0, 2, &CampaignData::insaneModifiers},
        {0, 7, &CampaignData::insaneModifiers},
        {2, 1, &CampaignData::hardModifiers},
        {11, 0, &CampaignData::normalModifiers},
        {10, 0, &CampaignData::normalTournamentModifiers},
        {10, 1, &CampaignData::hardTournamentModifiers},
        {10, 2, &CampaignData::insaneTournamentModifiers},
        {10, -1, &CampaignData::insaneTournamentModifiers},
    };
    for (const ModifierCase& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + " difficulty " + std::to_string(c.difficulty));
        CampaignData::SetSaveSlot(c.slot);
        CampaignData::SetDifficulty(c.difficulty);
        EXPECT_EQ(&CampaignData::GetDifficultyModifier(), &(CampaignData::GetData().*c.set));
    }
}

// Guards the balance data against edits that break its order. The normal sets must be neutral:
// factors of 1 and no extra miners.
TEST_F(CampaignDataTest, AuthoredModifierSetsGetHarderWithDifficulty) {
    CampaignData& d = CampaignData::GetData();
    for (auto* normal : {&d.normalModifiers, &d.normalTournamentModifiers}) {
        EXPECT_EQ(normal->health, 1.0f);
        EXPECT_EQ(normal->damage, 1.0f);
        EXPECT_EQ(normal->unitCost, 1.0f);
        EXPECT_EQ(normal->extraMiners, 0);
    }
    // Neighbouring difficulties are paired within a mode; campaign and tournament sets are not
    // compared with each other.
    const std::pair<CampaignData::DifficultyModifiers*, CampaignData::DifficultyModifiers*> steps[] = {
        {&d.normalModifiers, &d.hardModifiers},
        {&d.hardModifiers, &d.insaneModifiers},
        {&d.normalTournamentModifiers, &d.hardTournamentModifiers},
        {&d.hardTournamentModifiers, &d.insaneTournamentModifiers},
    };
    for (auto [easier, harder] : steps) {
        EXPECT_GT(harder->health, easier->health);
        EXPECT_GT(harder->damage, easier->damage);
        EXPECT_GT(harder->extraMiners, easier->extraMiners);
        // The unit cost may stay equal from one step to the next, so this check is not strict; the
        // two checks after the loop still demand a cost below 1 at insane.
        EXPECT_LE(harder->unitCost, easier->unitCost);
    }
    EXPECT_LT(d.insaneModifiers.unitCost, 1.0f);
    EXPECT_LT(d.insaneTournamentModifiers.unitCost, 1.0f);
}

// Numbers outside the known difficulties give an empty name here, while the modifier lookup falls
// back to the insane set for them.
TEST_F(CampaignDataTest, DifficultyNamesComeFromTheCurrentLanguage) {
    EXPECT_EQ(CampaignData::DifficultyToString(1), "Hard");
    EXPECT_EQ(CampaignData::DifficultyToString(3), "");
    EXPECT_EQ(CampaignData::DifficultyToString(-1), "");
    ASSERT_TRUE(engine::Localization::SetCurrentLanguage("Chinese (Simplified)"));
    EXPECT_EQ(CampaignData::DifficultyToString(2), "疯狂");
}

// Slot 2 has the fields asked for, slot 1 has just a time, and slot 0 has no record. A missing
// level or difficulty reads as -1, a missing time as 0 and a missing finished flag as false.
TEST_F(CampaignDataTest, SummariesReadAnySlotWithoutTouchingMemory) {
    WriteRecord(2, {{"level", 9}, {"difficulty", 1}, {"time", 301.5}, {"isCampaignFinished", true}});
    WriteRecord(1, {{"time", 12}});
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(2), 9);
    EXPECT_EQ(CampaignData::GetSaveSlotDifficulty(2), 1);
    EXPECT_FLOAT_EQ(CampaignData::GetSaveSlotTime(2), 301.5f);
    EXPECT_TRUE(CampaignData::GetSaveSlotIsFinished(2));
    // A record without the field, and a slot without a record.
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(1), -1);
    EXPECT_EQ(CampaignData::GetSaveSlotDifficulty(1), -1);
    EXPECT_FALSE(CampaignData::GetSaveSlotIsFinished(1));
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(0), -1);
    EXPECT_EQ(CampaignData::GetSaveSlotDifficulty(0), -1);
    EXPECT_FLOAT_EQ(CampaignData::GetSaveSlotTime(0), 0.0f);
    EXPECT_FALSE(CampaignData::GetSaveSlotIsFinished(0));
    EXPECT_EQ(CampaignData::level, 1);
    // Unlike GetUpgradeLevel, which writes a fresh record for an empty slot, the summaries must
    // leave the slot empty.
    EXPECT_FALSE(PlayerPrefs::HasKey("campaign0"));
}

// The records in slots 10 and 11 are written first and must not count; the answer turns true once
// slot 2 has one.
TEST_F(CampaignDataTest, OnlyTheThreeCampaignSlotsCountAsACampaignSave) {
    WriteRecord(10, {{"level", 12}});
    WriteRecord(11, {{"level", 12}});
    EXPECT_FALSE(CampaignData::DoesACampaignSaveExist());
    WriteRecord(2, {{"level", 1}});
    EXPECT_TRUE(CampaignData::DoesACampaignSaveExist());
}

// Slot 0 stays selected while slot 1 is deleted, yet the values in memory go back to their
// defaults. The record of slot 0 is untouched, so the next Load brings level 8 back. Code that
// deletes a slot must load again before it relies on memory.
TEST_F(CampaignDataTest, DeletingAnotherSlotResetsMemoryUntilTheNextLoad) {
    StartAt(8, 6, 2);
    WriteRecord(1, {{"level", 4}});
    CampaignData::DeleteSaveSlot(1);
    EXPECT_FALSE(PlayerPrefs::HasKey("campaign1"));
    EXPECT_TRUE(PlayerPrefs::HasKey("campaign0"));
    EXPECT_EQ(CampaignData::level, 1);
    EXPECT_EQ(CampaignData::upgradePoints, 0);
    EXPECT_TRUE(CampaignData::upgrades.empty());
    EXPECT_FALSE(CampaignData::isLoaded);
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 8);

    // A slot without a record: nothing happens at all.
    CampaignData::DeleteSaveSlot(2);
    EXPECT_EQ(CampaignData::level, 8);
}

// Reset returns level and points to 1 and 0 and saves at once, but keeps the difficulty and the
// total time, which Load does not reset either.
TEST_F(CampaignDataTest, ResetStartsTheSelectedSlotOverKeepingTheUnresetFields) {
    CampaignData::SetSaveSlot(CampaignData::TOURNAMENT_SAVE_SLOT);
    EXPECT_TRUE(CampaignData::IsInTournamentMode());
    EXPECT_FALSE(CampaignData::IsInVudazizEridoMode());
    EXPECT_EQ(CampaignData::GetSaveSlotFromIndex(), "campaign10");
    WriteRecord(10, {{"level", 12}, {"difficulty", 2}, {"upgradePoints", 9}, {"totalTime", 50}});
    // Loading first puts difficulty 2 and total time 50 into memory, so finding them in the record
    // afterwards shows that Reset kept them.
    CampaignData::Load();
    CampaignData::Reset();
    EXPECT_EQ(CampaignData::level, 1);
    EXPECT_EQ(CampaignData::upgradePoints, 0);
    engine::Json record = SavedRecord(10);
    EXPECT_EQ(record["level"], 1);
    EXPECT_EQ(record["difficulty"], 2);
    EXPECT_EQ(record["totalTime"], 50);
    EXPECT_TRUE(CampaignData::isLoaded);
}

}  // namespace
