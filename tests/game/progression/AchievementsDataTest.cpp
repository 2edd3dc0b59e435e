/*
 * Unlocks achievements and checks where each unlock ends up: in the JSON record under the
 * "achievements" preference, in a popup request, or in a report to the simulated game services. A
 * signed-in player gets a report and no popup, a signed-out one a popup and no report, and the
 * record is written either way. The store reads its record lazily and counts as loaded only once a
 * record exists, so several tests depend on whether an unlock or a prepared record comes first.
 * Service answers wait until DeliverPending is called.
 */
#include <string>
#include <vector>

#include "engine/data/PlayerPrefs.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimGameServices.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/StoreCalls.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;
using engine::ServiceJournal;
using Type = AchievementsData::AchievementType;

namespace {

// Collects the names passed to the popup hook in popups, so a test can check both which popups
// were asked for and in what order.
class AchievementsDataTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set after the base setup, so that nothing done there can replace the hook. It captures
        // this fixture and records the name instead of showing a popup.
        StoreCalls::addShowAchievement = [this](const std::string& name) { popups.push_back(name); };
    }

    // Signs the player in to an active game-services platform.
    void SignIn() {
        // Authenticate only queues the answer, and DeliverPending brings it in, so the sign-in
        // cannot be checked before that. The journal is cleared last so that Reports() counts just
        // what the test itself causes.
        engine::SimGameServices* services = engine::Services::SimulatedGameServices();
        services->settings().active = true;
        services->Authenticate(nullptr);
        services->DeliverPending();
        ASSERT_TRUE(services->IsAuthenticated());
        ServiceJournal::Clear();
    }

    static int Reports() { return ServiceJournal::Count("GameServices", "ReportProgress"); }

    std::vector<std::string> popups;
};

TEST_F(AchievementsDataTest, FirstUnlockWithoutARecordQueuesThePopupAndCreatesTheRecord) {
    ASSERT_FALSE(PlayerPrefs::HasKey("achievements"));
    EXPECT_FALSE(AchievementsData::IsUnlocked("FINISH_NORMAL"));
    // No record yet: the store is not loaded, and asks again next time.
    EXPECT_FALSE(AchievementsData::isLoaded);

    // The player is signed out, so the unlock asks for a popup and sends no report. It also writes
    // the first record, which lets the next query load the store.
    AchievementsData::Unlock(Type::FINISH_NORMAL);
    EXPECT_EQ(popups, std::vector<std::string>{"FINISH_NORMAL"});
    EXPECT_EQ(PlayerPrefs::GetString("achievements"), R"({"achievementsUnlocked":{"FINISH_NORMAL":true}})");
    EXPECT_TRUE(log->Contains("Unlock: FINISH_NORMAL"));
    EXPECT_EQ(Reports(), 0);

    EXPECT_TRUE(AchievementsData::IsUnlocked("FINISH_NORMAL"));
    EXPECT_TRUE(AchievementsData::isLoaded);
    EXPECT_FALSE(AchievementsData::IsUnlocked("FINISH_HARD"));
    // A name that is not in the record simply answers false.
    EXPECT_FALSE(AchievementsData::IsUnlocked("NEVER"));
}

TEST_F(AchievementsDataTest, RecordListsAchievementsInUnlockingOrderAndComesBack) {
    AchievementsData::Unlock(Type::SWORD_JUMP);
    AchievementsData::Unlock(Type::DAMAGE_FROM_BEHIND);
    // The repeat adds neither a second entry nor a second popup, and it does not move the first
    // entry. SWORD_JUMP stays ahead of DAMAGE_FROM_BEHIND, which alphabetical order would reverse.
    AchievementsData::Unlock(Type::SWORD_JUMP);
    EXPECT_EQ(PlayerPrefs::GetString("achievements"),
              R"({"achievementsUnlocked":{"SWORD_JUMP":true,"DAMAGE_FROM_BEHIND":true}})");
    EXPECT_EQ(popups, (std::vector<std::string>{"SWORD_JUMP", "DAMAGE_FROM_BEHIND"}));

    // Drops what is held in memory but leaves the preference, so the next query has to read the
    // record back, order included.
    AchievementsData::ResetForTests();  // as after a restart
    EXPECT_TRUE(AchievementsData::IsUnlocked("DAMAGE_FROM_BEHIND"));
    EXPECT_EQ(AchievementsData::achievementsUnlocked.begin()->first, "SWORD_JUMP");
}

TEST_F(AchievementsDataTest, SignedInUnlockIsReportedSavedAndShowsNoPopup) {
    SignIn();
    AchievementsData::Unlock(Type::MAX_POPULATION);
    auto report = ServiceJournal::Last("GameServices", "ReportProgress");
    ASSERT_TRUE(report);
    // The service gets its own identifier for the achievement, not the enum name that the record
    // uses.
    EXPECT_EQ(report->arguments, (std::vector<std::string>{"vornhal.achievement.max_population", "100"}));
    EXPECT_TRUE(AchievementsData::IsUnlocked("MAX_POPULATION"));
    EXPECT_TRUE(popups.empty());

    // The unlock is already recorded before the service answers; only the log line waits for the
    // answer.
    engine::Services::SimulatedGameServices()->DeliverPending();
    EXPECT_TRUE(log->Contains("Social Platform Unlock: True"));
}

TEST_F(AchievementsDataTest, UnlockingAgainWhileSignedInReportsAgainAndWritesNothing) {
    AchievementsData::Unlock(Type::EIGHT_MINERS);
    ASSERT_EQ(popups.size(), 1u);
    // The first unlock happened signed out and gave the one popup. Signing in clears the journal,
    // so the single report counted below belongs to the second unlock, which commits no preference
    // transaction.
    SignIn();
    const auto saves = PlayerPrefs::CommittedTransactions();
    AchievementsData::Unlock(Type::EIGHT_MINERS);
    EXPECT_EQ(Reports(), 1);
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), saves);
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(AchievementsDataTest, FailedReportIsOnlyLogged) {
    SignIn();
    // Only the report's outcome changes. The unlock stays in the record, and no popup is shown in
    // place of the failed report.
    engine::Services::SimulatedGameServices()->settings().reportsSucceed = false;
    AchievementsData::Unlock(Type::PHALANX);
    engine::Services::SimulatedGameServices()->DeliverPending();
    EXPECT_TRUE(log->Contains("Social Platform Unlock: False"));
    EXPECT_TRUE(AchievementsData::IsUnlocked("PHALANX"));
    EXPECT_TRUE(popups.empty());
}

TEST_F(AchievementsDataTest, SignedInOnAnInactivePlatformCountsAsSignedOut) {
    // With the platform inactive the unlock takes the signed-out path: a popup and no report.
    engine::Services::SimulatedGameServices()->settings().active = false;
    AchievementsData::Unlock(Type::THROW_A_SPEAR);
    EXPECT_EQ(Reports(), 0);
    EXPECT_EQ(popups, std::vector<std::string>{"THROW_A_SPEAR"});
}

TEST_F(AchievementsDataTest, TextsFollowTheLanguageWhenTheStoreLoads) {
    struct Case {
        const char* language;
        Type type;
        const char* title;
        const char* description;
    };
    const Case cases[] = {
        {"English", Type::FINISH_NORMAL, "Finish on Normal", "Finish the game on normal difficulty"},
        {"English", Type::VUDAZIZ_ERIDO_RUZURAZ_LIVES, "Ruzuraz Lives!",
         "Ruzuraz the Revorazo survives 10 nights."},
        {"Chinese (Simplified)", Type::FINISH_NORMAL, "完成正常模式", "以正常难度完成游戏"},
        {"Chinese (Simplified)", Type::UNLOCK_ALL_AVATARS, "解锁所有化身s", "解锁所有化身"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + engine::EnumToString(c.type));
        ASSERT_TRUE(engine::Localization::SetCurrentLanguage(c.language));
        // Forgets the loaded store, so that Load builds the texts again in the language just
        // chosen.
        AchievementsData::ResetForTests();
        AchievementsData::Load();
        const auto& entry = AchievementsData::achievements[AchievementsData::NameOf(c.type)];
        EXPECT_EQ(entry.type, c.type);
        EXPECT_EQ(entry.name, c.title);
        EXPECT_EQ(entry.description, c.description);
    }
    EXPECT_EQ(AchievementsData::achievements.size(), 41u);
}

TEST_F(AchievementsDataTest, LanguageIsFixedOnceARecordHasBeenRead) {
    // Creates the record, so the Load that follows marks the store as loaded. The Load after the
    // language change then keeps the English texts, unlike in the test above, where no record
    // exists and the store is reset each time.
    AchievementsData::Unlock(Type::FINISH_HARD);
    AchievementsData::Load();
    ASSERT_TRUE(AchievementsData::isLoaded);
    ASSERT_TRUE(engine::Localization::SetCurrentLanguage("Chinese (Simplified)"));
    AchievementsData::Load();
    EXPECT_EQ(AchievementsData::achievements["FINISH_HARD"].name, "Finish on Hard");
}

TEST_F(AchievementsDataTest, EveryAchievementHasAGameServicesIdentifier) {
    AchievementsData::Load();
    for (const auto& [member, achievement] : AchievementsData::achievements) {
        SCOPED_TRACE(member);
        EXPECT_FALSE(achievement.googlePlayId.empty());
    }
}

TEST_F(AchievementsDataTest, RecordWithoutTheSetLeavesItEmpty) {
    // Valid JSON without "achievementsUnlocked" still counts as a record: the store becomes loaded
    // with an empty set, and the names under the other key are ignored.
    PlayerPrefs::SetString("achievements", R"({"something":{"FINISH_NORMAL":true}})");
    EXPECT_FALSE(AchievementsData::IsUnlocked("FINISH_NORMAL"));
    EXPECT_TRUE(AchievementsData::isLoaded);
    EXPECT_TRUE(AchievementsData::achievementsUnlocked.empty());
}

TEST_F(AchievementsDataTest, SyncAfterSignInLoadsTheStore) {
    // The record is written straight to the preferences, so its entry can reach memory only if the
    // sync call loads the store.
    PlayerPrefs::SetString("achievements", R"({"achievementsUnlocked":{"DROP_OFF_GOLD":true}})");
    AchievementsData::SyncWithGooglePlay();
    EXPECT_TRUE(AchievementsData::isLoaded);
    EXPECT_TRUE(AchievementsData::achievementsUnlocked.contains("DROP_OFF_GOLD"));
}

}  // namespace
