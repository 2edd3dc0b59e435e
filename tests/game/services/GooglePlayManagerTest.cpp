/*
 * Runs the sign-in to the game services against a simulated platform, from the first request to
 * the stored outcome and what depends on it. A request is recorded in the journal at once, but its
 * answer waits until the test delivers it. The outcome goes into the preferences, which survive a
 * restart and decide whether the next start signs in by itself. Unlocked achievements then go
 * either to the service or to the popup queue. The last tests cover the iOS menu, which keeps its
 * own stored outcome, and two views that hide themselves.
 */
#include <string>
#include <vector>

#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimGameServices.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/StoreCalls.hpp"
#include "game/services/AndroidLeaderboardButton.hpp"
#include "game/services/GooglePlayManager.hpp"
#include "game/services/GooglePlayQuest.hpp"
#include "game/services/IOSMainMenu.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;
using engine::ServiceJournal;

namespace {

class GooglePlayManagerTest : public testsupport::EngineTest {
protected:
    // The next start of the program, on the mobile platform unless told otherwise; the preferences stay.
    void Restart(bool mobile = true) {
        // Shutting down also clears the journal, the simulation's settings and the manager's
        // once-per-process state. Counts therefore start from zero after a restart, and settings
        // have to be made again.
        engine::Engine::Shutdown();
        options.touch = mobile;
        engine::Engine::Init(options);
    }

    // Fetched anew on each call because a restart replaces the services, so a kept pointer would
    // not stay valid.
    static engine::SimGameServices* Sim() { return engine::Services::SimulatedGameServices(); }
    static int Authentications() { return ServiceJournal::Count("GameServices", "Authenticate"); }
    // Delivers the sign-in answer.
    static void Answer() { Sim()->DeliverPending(); }
};

TEST_F(GooglePlayManagerTest, SignInIsAttemptedOncePerProcessOnMobileOnly) {
    Restart(true);
    GooglePlayManager::Init();
    GooglePlayManager::Init();
    EXPECT_EQ(Authentications(), 1);
    // Each call writes the first message, but only the first call goes on to the login.
    EXPECT_EQ(log->Count("Init Google Play Games"), 2);
    EXPECT_EQ(log->Count("Login to google play games"), 1);

    Restart(false);
    GooglePlayManager::Init();
    EXPECT_EQ(Authentications(), 0);
    // Off mobile the manager still counts as initialised, although no sign-in was requested.
    EXPECT_TRUE(GooglePlayManager::isInited);
}

TEST_F(GooglePlayManagerTest, TheStoredOutcomeDecidesWhetherStartSignsIn) {
    struct Case {
        const char* stored;  // nullptr: never tried
        int authentications;
    };
    // Only a stored 0, a sign-in that failed before, keeps the start from trying. A missing key
    // and a stored 1 both lead to one request.
    const Case cases[] = {{nullptr, 1}, {"1", 1}, {"0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        PlayerPrefs::DeleteKey(GooglePlayManager::LOGIN_KEY);
        if (c.stored) PlayerPrefs::SetInt(GooglePlayManager::LOGIN_KEY, std::stoi(c.stored));
        // The key has to be written before the restart, so that Init finds it as a later run of
        // the program would.
        Restart(true);
        GooglePlayManager::Init();
        EXPECT_EQ(Authentications(), c.authentications);
    }
}

TEST_F(GooglePlayManagerTest, ADeclinedSignInIsNotRetriedAtStartButTheScreensAskAgain) {
    Restart(true);
    Sim()->settings().active = true;
    Sim()->settings().authResult = engine::AuthResult::FAIL;
    GooglePlayManager::Init();
    Answer();
    // The default of -1 tells a stored refusal, 0, from no stored outcome at all.
    EXPECT_EQ(PlayerPrefs::GetInt(GooglePlayManager::LOGIN_KEY, -1), 0);

    Restart(true);
    Sim()->settings().active = true;
    GooglePlayManager::Init();
    EXPECT_EQ(Authentications(), 0);
    GooglePlayManager::ShowAchievements();
    // Each screen makes its own sign-in request despite the stored refusal, so the count goes from
    // 1 to 2. The screens open without waiting, as no answer is delivered in this part.
    EXPECT_EQ(Authentications(), 1);
    EXPECT_EQ(ServiceJournal::Count("GameServices", "ShowAchievementsUI"), 1);
    GooglePlayManager::ShowLeaderboards();
    EXPECT_EQ(Authentications(), 2);
    EXPECT_EQ(ServiceJournal::Count("GameServices", "ShowLeaderboardUI"), 1);
}

TEST_F(GooglePlayManagerTest, ScreensStayClosedWithoutAGameServicesPlatform) {
    Restart(false);
    Sim()->settings().active = false;
    GooglePlayManager::ShowAchievements();
    GooglePlayManager::ShowLeaderboards();
    // Both calls still ask for a sign-in; only the opening of the screens depends on an active
    // platform.
    EXPECT_EQ(Authentications(), 2);
    EXPECT_EQ(ServiceJournal::Count("GameServices", "ShowAchievementsUI"), 0);
    EXPECT_EQ(ServiceJournal::Count("GameServices", "ShowLeaderboardUI"), 0);
    Answer();
    // With no active platform the delivered answer is stored as a failure.
    EXPECT_EQ(PlayerPrefs::GetInt(GooglePlayManager::LOGIN_KEY, -1), 0);
}

TEST_F(GooglePlayManagerTest, AfterASuccessfulSignInUnlocksAreReportedThroughTheManager) {
    Restart(true);
    Sim()->settings().active = true;
    std::vector<std::string> popups;
    StoreCalls::addShowAchievement = [&](const std::string& name) { popups.push_back(name); };
    GooglePlayManager::Init();
    Answer();
    EXPECT_EQ(PlayerPrefs::GetInt(GooglePlayManager::LOGIN_KEY, -1), 1);
    // The stored outcome does not drive IsLoggedIn, which says false even though 1 has just been
    // saved. The unlock below is reported all the same.
    EXPECT_FALSE(GooglePlayManager::IsLoggedIn());

    AchievementsData::Unlock(AchievementsData::AchievementType::SWORD_JUMP);
    EXPECT_EQ(ServiceJournal::Count("GameServices", "ReportProgress"), 1);
    // An unlock takes one of two routes: reported to the service after a successful sign-in, or
    // queued as a popup without one. Here the popup list has to stay empty.
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(AchievementsData::IsUnlocked("SWORD_JUMP"));
}

TEST_F(GooglePlayManagerTest, WithoutSignInUnlocksQueueThePopupAndReportNothing) {
    Restart(true);
    Sim()->settings().active = true;
    Sim()->settings().authResult = engine::AuthResult::FAIL;
    std::vector<std::string> popups;
    StoreCalls::addShowAchievement = [&](const std::string& name) { popups.push_back(name); };
    GooglePlayManager::Init();
    Answer();
    AchievementsData::Unlock(AchievementsData::AchievementType::SWORD_JUMP);
    EXPECT_EQ(ServiceJournal::Count("GameServices", "ReportProgress"), 0);
    // The popup receives the achievement's name, the same text that IsUnlocked takes.
    EXPECT_EQ(popups, std::vector<std::string>{"SWORD_JUMP"});
}

TEST_F(GooglePlayManagerTest, IosSignInButtons) {
    for (bool success : {false, true}) {
        SCOPED_TRACE(success ? "signed in" : "refused");
        Restart(false);
        Sim()->settings().active = true;
        Sim()->settings().authResult = success ? engine::AuthResult::SUCCESS : engine::AuthResult::FAIL;
        engine::GameObject* leaderboard = engine::GameObject::Create("Leaderboard");
        engine::GameObject* signin = engine::GameObject::Create("SignIn");
        // The leaderboard button starts hidden and the sign-in button visible, so each change
        // below is the work of the menu.
        leaderboard->SetActive(false);
        IOSMainMenu* menu = engine::GameObject::Create("IOSMainMenu")->AddComponent<IOSMainMenu>();
        menu->leaderboardButton = leaderboard;
        menu->signinButton = signin;
        Step();
        EXPECT_FALSE(signin->activeSelf()) << "hidden when the menu starts";

        menu->Login();
        EXPECT_TRUE(log->Contains("Attempt to login to gamecenter"));
        Answer();
        EXPECT_EQ(PlayerPrefs::GetInt(IOSMainMenu::LOGIN_KEY, -1), success ? 1 : 0);
        EXPECT_TRUE(log->Contains(success ? "Is authenticated" : "Problem authenticating"));
        // Exactly one of the two buttons is visible after the answer: the leaderboard after a
        // success, the sign-in button after a refusal so that the player can try again.
        EXPECT_EQ(leaderboard->activeSelf(), success);
        EXPECT_EQ(signin->activeSelf(), !success);
    }
}

TEST_F(GooglePlayManagerTest, IosAnswerAfterTheMenuWentStillStoresTheOutcome) {
    Sim()->settings().active = true;
    IOSMainMenu* menu = engine::GameObject::Create("IOSMainMenu")->AddComponent<IOSMainMenu>();
    Step();
    menu->Login();
    // The menu is destroyed while its request is still open. The answer must therefore store the
    // outcome without touching the menu or its buttons.
    engine::Object::Destroy(menu->gameObject());
    Step();
    Answer();
    EXPECT_EQ(PlayerPrefs::GetInt(IOSMainMenu::LOGIN_KEY, -1), 1);
}

TEST_F(GooglePlayManagerTest, UnusedGameServicesViewsHideThemselves) {
    engine::GameObject* quest = engine::GameObject::Create("Quest");
    GooglePlayQuest* panel = quest->AddComponent<GooglePlayQuest>();
    engine::GameObject* button = engine::GameObject::Create("LeaderboardButton");
    button->AddComponent<AndroidLeaderboardButton>();
    Step();
    EXPECT_FALSE(quest->activeSelf());
    // The panel registers itself as the instance even though it hides itself at the start, so
    // other code can still find it.
    EXPECT_EQ(GooglePlayQuest::instance.Get(), panel);
    EXPECT_FALSE(button->activeSelf());
    engine::Object::Destroy(quest);
    Step();
    // The instance empties itself with the object, leaving no pointer to a destroyed panel.
    EXPECT_FALSE(GooglePlayQuest::instance);
}

}  // namespace
