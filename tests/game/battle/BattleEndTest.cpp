// The end of a battle: the decision, the delayed win and loss screens with their records and
// rewards, the unit-unlocked road, leaving the battle toward the mode's next scene, the play-time
// count, the in-battle shop's guard and the battle's time text.

#include "engine/audio/AudioSource.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimPublisher.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/EndOfGame.hpp"
#include "game/battle/StatueDeath.hpp"
#include "game/battle/WinMenu.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/frontend/UnitUnlocked.hpp"
#include "game/modes/Personality.hpp"
#include "game/modes/TournamentData.hpp"
#include "game/modes/VudazizErido.hpp"
#include "game/modes/VudazizEridoData.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/LootBoxData.hpp"
#include "game/progression/ShopData.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

using GAME_TYPE = Level::GAME_TYPE;

// A level that plays in a mode of the test's choosing.
class ModeLevel : public Level {
public:
    GAME_TYPE mode = GAME_TYPE::CAMPAIGN;
    GAME_TYPE GetGameType() override { return mode; }
};

// Counts the journal's CustomEvent calls whose first argument is the given name. The empty test
// comes first so that a call without arguments is never indexed.
int AnalyticsEvents(const std::string& name) {
    int n = 0;
    for (const auto& c : engine::ServiceJournal::Calls("Analytics", "CustomEvent"))
        n += !c.arguments.empty() && c.arguments[0] == name ? 1 : 0;
    return n;
}

// Plays a battle to its end in a chosen mode. Tests usually call Battle, set the progress data
// they need, decide the result with WinAndWait or LoseAndWait, or call Quit or Restart directly,
// and then read the screens, the saved data and RequestedScene. Progress data is static, so a
// value that the battle should load from the record is saved before Battle, and one that only has
// to be in memory is set after it.
class BattleEndTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        engine::PlayerPrefs::SetInt("isNewUser", 0);
    }

    // The battle on the skirmish level, running, with the level playing in `mode`.
    void Battle(GAME_TYPE mode = GAME_TYPE::CAMPAIGN) {
        LoadBattle();
        StartBattle();
        if (mode == GAME_TYPE::CAMPAIGN) return;
        // The battle is already loaded and running on the skirmish level, so only code that reads
        // Level::instance from here on sees the other mode.
        auto* modeLevel = engine::GameObject::Create("ModeLevel")->AddComponent<ModeLevel>();
        modeLevel->SetEnabled(false);
        modeLevel->mode = mode;
        // The win message is the one value carried over from the loaded level. Other fields, such
        // as the personality, keep their defaults unless a test sets them.
        modeLevel->winMessage = level->winMessage;
        Level::instance = modeLevel;
        // The fixture's own pointer moves too, so a test that writes through level changes the
        // level now in play.
        level = modeLevel;
    }

    WinMenu* Menu() { return game->hud->winScreen->GetComponent<WinMenu>(); }

    // The scene the battle asked to change to: the pending load's, or one the engine refused
    // because the content has no such scene yet.
    std::string RequestedScene() {
        // A pending load answers first. Otherwise the whole log is searched for a refusal, in the
        // order of the names below and not in order of time, so an old refusal still matches until
        // the log is cleared. A refused scene that is not in the list gives an empty string.
        if (LoadingScreen::loadingAsyncOperation) return LoadingScreen::loadingAsyncOperation->sceneName();
        for (const char* name : {"EndOfDeads", "Tournament", "VudazizEridoPlay", "EndOfGame", "MainMenu"})
            if (log->Contains(std::string("Scene '") + name + "' couldn't be loaded")) return name;
        return "";
    }

    // Decides the battle and runs its delayed screen.
    void WinAndWait() {
        game->Win();
        // The extra tenth of a second carries the steps past the delay, so the delayed call has
        // run when this returns.
        StepSeconds(Game::DELAYED_WIN_SECONDS + 0.1f);
    }
    void LoseAndWait() {
        game->Lose();
        StepSeconds(Game::DELAYED_LOSE_SECONDS + 0.1f);
    }
};

// ---------------------------------------------------------------- the decision

TEST_F(BattleEndTest, WinThenLoseDecidesOnceAndOnlyTheWinsScreenComes) {
    Battle();
    game->Win();
    // The first decision stands: this call is logged, but it neither changes the winner nor
    // schedules the loss screen.
    game->Lose();
    EXPECT_EQ(game->winningTeam, &Friendly());
    EXPECT_EQ(log->Count("Lose"), 1) << "Lose is logged on every call";
    game->Lose();
    EXPECT_EQ(log->Count("Lose"), 2);
    EXPECT_TRUE(game->IsInvoking("DelayedWin"));
    EXPECT_FALSE(game->IsInvoking("DelayedLose"));

    // The two waits bracket the delay: nothing has happened at 3.9 seconds, and the screen is up
    // by 4.1.
    StepSeconds(3.9f);
    EXPECT_FALSE(log->Contains("Was campaign already finished"));
    StepSeconds(0.2f);
    EXPECT_TRUE(log->Contains("Was campaign already finished: False"));
    EXPECT_TRUE(game->hud->winScreen->activeSelf());
    EXPECT_FALSE(game->hud->defeatScreen->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(BattleEndTest, TheDelayedScreenWaitsWhileTimeStands) {
    Battle();
    game->Lose();
    engine::Time::SetTimeScale(0.0f);
    // Five seconds of frames pass at time scale zero and use up none of the delay, because it runs
    // on scaled time. The full wait still has to pass once the scale is back at 1.
    StepSeconds(5.0f);
    EXPECT_FALSE(game->hud->defeatScreen->activeSelf());
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(3.1f);
    EXPECT_TRUE(game->hud->defeatScreen->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(BattleEndTest, TheLosingStatueGoesUnderTheFallingEffect) {
    Battle();
    Statue* enemyStatue = game->enemyStatue.Get();
    ASSERT_NE(enemyStatue, nullptr);
    const engine::Vector3 before = enemyStatue->transform()->position();
    game->Win();
    engine::Transform* parent = enemyStatue->transform()->parent();
    ASSERT_NE(parent, nullptr) << "the statue was not handed to the effect";
    // Searched upward, because the object the statue hangs from need not be the one that carries
    // the StatueDeath.
    EXPECT_NE(parent->gameObject()->GetComponentInParent<StatueDeath>(), nullptr);
    const engine::Vector3 after = enemyStatue->transform()->position();
    EXPECT_NEAR(after.x, before.x, 1e-4f) << "re-parented keeping its place";
    EXPECT_NEAR(after.y, before.y, 1e-4f);
    EXPECT_EQ(game->friendlyStatue->transform()->parent(), nullptr) << "the winner's statue stands";
}

TEST_F(BattleEndTest, ALostNightShowsNoFallingStatue) {
    Battle(GAME_TYPE::VUDAZIZ_ERIDO);
    // In this mode a loss starts no falling effect, so the friendly statue keeps its place at the
    // root.
    game->Lose();
    EXPECT_TRUE(log->Contains("No statue fall if in vudaziz erido mode and has lost"));
    EXPECT_EQ(game->friendlyStatue->transform()->parent(), nullptr);
}

// ---------------------------------------------------------------- the campaign's win

TEST_F(BattleEndTest, AnOrdinaryCampaignWinAdvancesRewardsAndShowsTheScreen) {
    CampaignData::level = 3;
    CampaignData::upgradePoints = 1;
    // Saved before Battle, because the battle's first load reads the record and would replace
    // values that were only in memory.
    CampaignData::Save();
    Battle();
    // Loaded first so that gemsBefore is the stored amount and the reward can be checked as a
    // difference.
    ShopData::Load();
    const int gemsBefore = ShopData::gems;
    StepSeconds(10.0f);
    WinAndWait();

    EXPECT_EQ(CampaignData::level, 4);
    EXPECT_EQ(CampaignData::upgradePoints, 3) << "two points; the free sword costs none";
    // The event carries the level that was won, 3, although the stored level has already moved on
    // to 4.
    EXPECT_EQ(AnalyticsEvents("Finish Level 3"), 1);
    EXPECT_EQ(AnalyticsEvents("Level Completed"), 1);
    EXPECT_GT(CampaignData::time, 10.0f);
    // The total began at zero, so after one battle it equals the time of that battle.
    EXPECT_FLOAT_EQ(CampaignData::totalTime, CampaignData::time);
    EXPECT_EQ(LootBoxData::GetCurrentStars(), LootBoxData::STARS_FOR_CAMPAIGN);
    EXPECT_GT(game->gemReward, 0);
    EXPECT_EQ(ShopData::gems, gemsBefore + game->gemReward);
    EXPECT_TRUE(game->hud->winScreen->activeSelf());
    EXPECT_EQ(Menu()->timeText->text, Game::FormatTime(Game::SecondsSinceSceneLoaded()));
    EXPECT_NE(Menu()->winMessageText->text, "");
    EXPECT_TRUE(Menu()->titleText->activeSelf());
    EXPECT_FALSE(Menu()->tournamentModeProfiles->activeSelf());
    // The win screen has to be the only child of the hud left active; all its siblings are hidden.
    for (engine::Transform* child : game->hud->transform()->Children()) {
        if (child->gameObject() == game->hud->winScreen.Get()) continue;
        EXPECT_FALSE(child->gameObject()->activeSelf()) << child->gameObject()->name();
    }

    // Saved at once: the slot's record holds the new level and the time.
    CampaignData::level = 1;
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 4);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(LootBoxData::SAVE_KEY));
}

TEST_F(BattleEndTest, WinningTheLastLevelOnHardWithNoPointSpentEndsTheCampaign) {
    CampaignData::level = 12;
    CampaignData::difficulty = 1;
    // Two points for each of the eleven levels already won is 11 * 2 = 22, so none has been spent.
    // The last win brings 24, and that untouched sum earns the achievement for using no upgrades.
    CampaignData::upgradePoints = 22;
    CampaignData::Save();
    Battle();
    WinAndWait();

    EXPECT_TRUE(CampaignData::isCampaignFinished);
    EXPECT_EQ(CampaignData::upgradePoints, 24);
    EXPECT_TRUE(AchievementsData::IsUnlocked("FINISH_HARD"));
    EXPECT_FALSE(AchievementsData::IsUnlocked("FINISH_NORMAL"));
    EXPECT_TRUE(AchievementsData::IsUnlocked("DONT_NEED_NO_UPGRADES"));
    EXPECT_EQ(LootBoxData::GetCurrentStars(), LootBoxData::STARS_FOR_COMPLETING_CAMPAIGN);
    // The final win skips the win screen and asks for the ending scene directly.
    EXPECT_FALSE(game->hud->winScreen->activeSelf());
    EXPECT_EQ(RequestedScene(), "EndOfGame");
    EXPECT_EQ(AnalyticsEvents("Finish Level 12"), 1);
}

TEST_F(BattleEndTest, ReplayingAFinishedCampaignGivesStarsButNoTimeOrEvent) {
    CampaignData::level = 12;
    CampaignData::isCampaignFinished = true;
    CampaignData::time = 100.0f;
    CampaignData::totalTime = 200.0f;
    CampaignData::Save();
    Battle();
    // Lets time pass, so the unchanged time and totalTime below show that a replay is not counted,
    // not merely that the battle was short.
    StepSeconds(5.0f);
    WinAndWait();

    EXPECT_TRUE(log->Contains("Was campaign already finished: True"));
    EXPECT_FLOAT_EQ(CampaignData::time, 100.0f);
    EXPECT_FLOAT_EQ(CampaignData::totalTime, 200.0f);
    EXPECT_EQ(AnalyticsEvents("Finish Level 12"), 0);
    // A replay of the last level earns the ordinary star reward; the larger one for completing the
    // campaign is not given again.
    EXPECT_EQ(LootBoxData::GetCurrentStars(), LootBoxData::STARS_FOR_CAMPAIGN);
    EXPECT_TRUE(game->hud->winScreen->activeSelf());
    EXPECT_EQ(RequestedScene(), "");
}

// ---------------------------------------------------------------- the other modes' wins

TEST_F(BattleEndTest, ATournamentWinMovesUpARoundAndShowsTheOpponentsPortraitAndLine) {
    Battle(GAME_TYPE::TOURNAMENT);
    auto* opponent = engine::GameObject::Create("Opponent")->AddComponent<Personality>();
    opponent->type = Personality::Type::GRANDMA;
    opponent->aiLost = {"Well played, dear."};
    level->personality = opponent;
    engine::GameObject* profiles = Menu()->tournamentModeProfiles.Get();
    // The portraits are found by child name. With a GRANDMA opponent only the child named Grandma
    // may be shown, and the second picture proves that the others are hidden.
    for (const char* name : {"Grandma", "Nerd"}) {
        engine::GameObject* picture = engine::GameObject::CreateUI(name);
        picture->transform()->SetParent(profiles->transform(), false);
    }
    TournamentData::hasStarted = true;
    // The tier counts down toward the final, so a win takes it from 1 to 0.
    TournamentData::tier = 1;
    WinAndWait();

    EXPECT_TRUE(log->Contains("Won a tournament level"));
    EXPECT_EQ(TournamentData::tier, 0);
    EXPECT_EQ(LootBoxData::GetCurrentStars(), LootBoxData::STARS_FOR_WINNING_TOURNAMNET);
    EXPECT_TRUE(profiles->activeSelf());
    EXPECT_TRUE(profiles->transform()->Find("Grandma")->gameObject()->activeSelf());
    EXPECT_FALSE(profiles->transform()->Find("Nerd")->gameObject()->activeSelf());
    EXPECT_FALSE(Menu()->titleText->activeSelf());
    EXPECT_EQ(Menu()->winMessageText->text, "Well played, dear.");
    // Looks inside the stored text, so the new tier must have been saved and not just changed in
    // memory.
    EXPECT_TRUE(engine::PlayerPrefs::GetString(TournamentData::SAVE_KEY).find("\"tier\":0") !=
                std::string::npos);
}

TEST_F(BattleEndTest, AWonNightGivesAStarTwoPointsAndTheNightsKills) {
    Battle(GAME_TYPE::VUDAZIZ_ERIDO);
    CampaignData::upgradePoints = 3;
    VudazizErido::zombiesKilledBefore = 40;
    // Called with an argument this stores the kill total; the night's own share is the total less
    // zombiesKilledBefore.
    VudazizEridoData::_zombiesKilled(52);
    WinAndWait();

    EXPECT_EQ(CampaignData::upgradePoints, 5);
    EXPECT_EQ(LootBoxData::GetCurrentStars(), LootBoxData::STARS_FOR_VUDAZIZ_ERIDO);
    WinMenu* menu = Menu();
    EXPECT_TRUE(menu->endlessBackground->activeSelf());
    EXPECT_TRUE(menu->gemsEndlessText->gameObject()->activeSelf());
    EXPECT_FALSE(menu->gemsText->gameObject()->activeSelf());
    EXPECT_FALSE(menu->timeText->gameObject()->activeSelf());
    EXPECT_FALSE(menu->titleText->activeSelf());
    const std::string& message = menu->winMessageText->text;
    // The message opens with this night's kills, 52 - 40 = 12, and gives the total of 52 on its
    // next line. Calling rfind from position 0 and getting 0 means that the text starts with those
    // characters.
    EXPECT_EQ(message.rfind("12 ", 0), 0u) << message;
    EXPECT_NE(message.find("\n52 "), std::string::npos) << message;
}

// ---------------------------------------------------------------- the loss

TEST_F(BattleEndTest, ACampaignLossShowsTheDefeatScreenWhoseButtonGoesToTheMap) {
    Battle();
    LoseAndWait();
    EXPECT_TRUE(game->hud->defeatScreen->activeSelf());
    // Found by its path in the content, so renaming one of these objects breaks the test.
    engine::Transform* button = game->hud->transform()->Find("DefeatScreen/Panel/Continue");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->gameObject()->activeInHierarchy());
    ASSERT_NE(button->GetComponent<engine::Button>(), nullptr);
    // The content binds the button to Quit.
    button->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(RequestedScene(), "Map");
    EXPECT_EQ(LoadingScreen::previousLevel, std::optional<std::string>("Game"));
    ASSERT_NE(LoadingScreen::instance, nullptr);
    EXPECT_TRUE(LoadingScreen::instance->gameObject()->activeSelf()) << "behind the loading overlay";
    // The load runs asynchronously behind the overlay, so the active scene changes only after some
    // frames.
    StepSeconds(0.4f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Map");
}

TEST_F(BattleEndTest, ATournamentLossEndsTheTournamentAndLeaves) {
    Battle(GAME_TYPE::TOURNAMENT);
    TournamentData::hasStarted = true;
    TournamentData::tier = 3;
    LoseAndWait();
    EXPECT_FALSE(TournamentData::hasStarted);
    EXPECT_TRUE(TournamentData::shouldShowWinLoss);
    // No button is pressed: losing a tournament battle asks for the next scene by itself once the
    // delay is over.
    EXPECT_EQ(RequestedScene(), "Tournament");
}

// ---------------------------------------------------------------- play time

TEST_F(BattleEndTest, ALostAndRestartedBattleCountsItsTimeOnceAndSavesIt) {
    CampaignData::totalTime = 50.0f;
    CampaignData::Save();
    Battle();
    StepSeconds(6.0f);
    LoseAndWait();
    const float afterLoss = CampaignData::totalTime;
    // The total is 50 from the record plus at least the 6 seconds played. The bound of 55 leaves
    // room for how frames add up.
    EXPECT_GT(afterLoss, 55.0f);
    // Restart adds the battle's time as well, as the next test shows, but the loss has already
    // counted it, so a second count must not happen.
    game->Restart();
    EXPECT_FLOAT_EQ(CampaignData::totalTime, afterLoss) << "the restart after the loss counts nothing more";
    // The next battle's first load reads the record: the time is there.
    CampaignData::totalTime = 0.0f;
    CampaignData::Load();
    EXPECT_FLOAT_EQ(CampaignData::totalTime, afterLoss);
}

TEST_F(BattleEndTest, ARestartFromThePauseMenuCountsTheTimeSoFar) {
    Battle();
    StepSeconds(3.0f);
    game->Restart();
    // Zeroed in memory, so the value read back proves that Restart saved the time and did not only
    // add it.
    CampaignData::totalTime = 0.0f;
    CampaignData::Load();
    EXPECT_GT(CampaignData::totalTime, 2.5f);
    Step(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Game") << "the restart loads directly";
}

TEST_F(BattleEndTest, AFinishedCampaignCountsNoMoreTime) {
    CampaignData::isCampaignFinished = true;
    CampaignData::totalTime = 10.0f;
    CampaignData::Save();
    Battle();
    StepSeconds(3.0f);
    // The loss and the restart are the two places that count time, and neither may add to a
    // finished campaign.
    LoseAndWait();
    game->Restart();
    EXPECT_FLOAT_EQ(CampaignData::totalTime, 10.0f);
}

// ---------------------------------------------------------------- unit unlocks

TEST_F(BattleEndTest, TheLevelReachedDecidesTheUnlockedKinds) {
    using Kind = UnitUnlocked::UnitType;
    // The level here is the one reached after the win. The kinds are listed in the order in which
    // the screen shows them.
    struct Case {
        int level;
        std::vector<Kind> kinds;  // empty: straight to Quit
    };
    const Case cases[] = {
        {2, {Kind::ARCHER, Kind::CASTLE_ARCHER}},
        {3, {}},
        {4, {Kind::ZAZUVEVERO}},
        {5, {Kind::REVORAZO}},
        {6, {}},
        {7, {Kind::VUDARERO}},
        {10, {Kind::GIANT}},
        {12, {}},
    };
    Battle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // One battle serves all rows, so what the previous row left has to go: waiting kinds, a
        // pending load, the screens' state and the log that RequestedScene searches.
        UnitUnlocked::unitsToUnlock.clear();
        LoadingScreen::loadingAsyncOperation.reset();
        // Must be off before the call, because the unlock screen takes its first kind at the
        // moment it is shown.
        game->hud->unitUnlockedMenu->SetActive(false);
        game->hud->winScreen->SetActive(true);
        CampaignData::level = c.level;
        log->Clear();
        game->ShowUnlockOrQuit();
        if (c.kinds.empty()) {
            EXPECT_FALSE(log->Contains("Show unlock"));
            EXPECT_EQ(RequestedScene(), "Armory");
            EXPECT_FALSE(game->hud->unitUnlockedMenu->activeSelf());
            continue;
        }
        EXPECT_TRUE(log->Contains("Show unlock: " + std::to_string(c.level)));
        EXPECT_TRUE(game->hud->unitUnlockedMenu->activeSelf());
        EXPECT_FALSE(game->hud->winScreen->activeSelf());
        // The screen took the first kind when it was shown; the rest wait.
        std::vector<Kind> waiting(UnitUnlocked::unitsToUnlock.begin(), UnitUnlocked::unitsToUnlock.end());
        // Level 2 queues two kinds: the archer is on screen and only the castle archer still
        // waits. For rows with one kind both lists are empty.
        EXPECT_EQ(waiting, std::vector<Kind>(c.kinds.begin() + 1, c.kinds.end()));
        auto* screen = game->hud->unitUnlockedMenu->GetComponent<UnitUnlocked>();
        EXPECT_TRUE(screen->StuffFor(c.kinds.front())->activeSelf());
        EXPECT_EQ(RequestedScene(), "");
    }
}

TEST_F(BattleEndTest, TheUnlockScreenShowsEachKindThenItsButtonLeaves) {
    Battle();
    // The win raises the level from 1 to 2, the row above that unlocks two kinds, so Close has to
    // be pressed twice.
    CampaignData::level = 1;
    WinAndWait();
    EXPECT_EQ(CampaignData::level, 2);
    game->ShowUnlockOrQuit();
    auto* screen = game->hud->unitUnlockedMenu->GetComponent<UnitUnlocked>();
    EXPECT_TRUE(screen->unlockedArcherStuff->activeSelf());
    EXPECT_FALSE(screen->unlockedCastleArcherStuff->activeSelf());
    // With a kind still waiting, Close swaps the picture and stays. The second Close finds nothing
    // left and asks for the next scene.
    screen->Close();
    EXPECT_TRUE(game->hud->unitUnlockedMenu->activeSelf());
    EXPECT_FALSE(screen->unlockedArcherStuff->activeSelf());
    EXPECT_TRUE(screen->unlockedCastleArcherStuff->activeSelf());
    EXPECT_EQ(RequestedScene(), "");
    screen->Close();
    EXPECT_EQ(RequestedScene(), "Armory");
    StepSeconds(0.4f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Armory");
}

TEST_F(BattleEndTest, AnUnlockScreenShownWithNothingWaitingHidesItself) {
    Battle();
    game->hud->unitUnlockedMenu->SetActive(true);
    // The screen switches itself off while it is being shown, so it is already inactive when
    // SetActive returns and no frame is needed.
    EXPECT_FALSE(game->hud->unitUnlockedMenu->activeSelf());
    EXPECT_TRUE(log->Contains("Nothing to unlock so disable"));
}

// ---------------------------------------------------------------- leaving the battle

TEST_F(BattleEndTest, QuitGoesWhereTheModeAndTheOutcomeSay) {
    struct Case {
        const char* name;
        GAME_TYPE mode;
        bool won;
        bool campaignFinished;
        const char* scene;
    };
    const Case cases[] = {
        {"campaign win", GAME_TYPE::CAMPAIGN, true, false, "Armory"},
        {"campaign win, finished", GAME_TYPE::CAMPAIGN, true, true, "Map"},
        {"campaign loss", GAME_TYPE::CAMPAIGN, false, false, "Map"},
        {"night won", GAME_TYPE::VUDAZIZ_ERIDO, true, false, "Armory"},
        {"night lost", GAME_TYPE::VUDAZIZ_ERIDO, false, false, "EndOfDeads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh engine, so neither a pending load nor a paused clock from the row
        // before can decide its result.
        engine::Engine::Shutdown();
        engine::Engine::Init(options);
        engine::PlayerPrefs::SetInt("isNewUser", 0);
        VudazizEridoData::_currentDay(6);
        Battle(c.mode);
        // Set after Battle, since loading the battle reads the saved record.
        CampaignData::isCampaignFinished = c.campaignFinished;
        // The winner is written directly, which leaves out the delay and the rewards and tests
        // only where Quit goes.
        game->winningTeam = c.won ? &Friendly() : &Enemy();
        game->Quit();
        EXPECT_EQ(RequestedScene(), c.scene);
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_FALSE(game->backgroundMusic->enabled());
        EXPECT_EQ(engine::ServiceJournal::Calls("Publisher", "IsAdBeOpenInLevel").back().arguments.at(0),
                  "extra_win");
        // Only a lost night ends the run. Day 6, counted from zero, becomes 7 nights survived, the
        // day goes back to 0 and one event is sent. In the other rows the day stays at 6.
        const bool runEnded = c.mode == GAME_TYPE::VUDAZIZ_ERIDO && !c.won;
        EXPECT_EQ(VudazizEridoData::daysSurvivedInLastRun, runEnded ? 7 : 0);
        EXPECT_EQ(VudazizEridoData::_currentDay(), runEnded ? 0 : 6);
        EXPECT_EQ(AnalyticsEvents("vudazizEridoNightsSurvived"), runEnded ? 1 : 0);
    }
}

TEST_F(BattleEndTest, ATournamentQuitWaitsForTheRewardedVideoWhenOneIsOffered) {
    // The scene may change only when the video succeeds or when none is shown; the last two fields
    // hold what each row expects.
    struct Case {
        const char* name;
        bool adsDisabled;
        bool ready;
        engine::AdResultPolicy result;
        bool videoShown;
        bool leaves;
    };
    const Case cases[] = {
        {"video watched", false, true, engine::AdResultPolicy::SUCCESS, true, true},
        {"video failed: the screen stays", false, true, engine::AdResultPolicy::FAILED, true, false},
        {"video not ready", false, false, engine::AdResultPolicy::SUCCESS, false, true},
        {"adverts bought off", true, true, engine::AdResultPolicy::SUCCESS, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Shutdown();
        engine::Engine::Init(options);
        log->Clear();
        engine::PlayerPrefs::SetInt("isNewUser", 0);
        engine::SimPublisher* publisher = engine::Services::SimulatedPublisher();
        // The placement is copied, changed and written back to the settings, so fields not touched
        // here keep their values.
        engine::AdPlacementSettings placement = publisher->Placement("level_win_mfzs");
        placement.kind = engine::AdKind::REWARDED;
        // The result arrives two frames after the advert opens, which leaves a gap in which to
        // check that nothing has loaded yet.
        placement.resultDelayFrames = 2;
        placement.result = c.result;
        publisher->settings().placements["level_win_mfzs"] = placement;
        publisher->SetReady("level_win_mfzs", c.ready);
        // The publisher allows no interstitial here: one advert shows at a time, and the quit's
        // interstitial would take the video's turn.
        engine::AdPlacementSettings interstitial = publisher->Placement("extra_win");
        interstitial.allowed = false;
        publisher->settings().placements["extra_win"] = interstitial;
        Battle(GAME_TYPE::TOURNAMENT);
        ShopData::Load();
        // Written after Load, which would otherwise replace it with the stored value.
        ShopData::hasDisabledAds = c.adsDisabled;
        TournamentData::hasStarted = true;
        TournamentData::tier = 3;
        game->winningTeam = &Friendly();
        // The battle's opening interstitial closes first: one advert shows at a time.
        StepSeconds(1.0f);
        // Counts only openings of the video's placement, so the battle's opening interstitial is
        // not mistaken for it.
        const auto videos = [] {
            int n = 0;
            for (const auto& call : engine::ServiceJournal::Calls("Publisher", "OpenAd"))
                n += !call.arguments.empty() && call.arguments[0] == "level_win_mfzs" ? 1 : 0;
            return n;
        };
        game->Quit();
        if (c.videoShown) {
            EXPECT_EQ(RequestedScene(), "") << "nothing loads before the video's success";
        }
        // The interstitial asked for first has its turn, then the video plays out.
        StepSeconds(1.5f);
        EXPECT_EQ(videos(), c.videoShown ? 1 : 0);
        EXPECT_EQ(RequestedScene(), c.leaves ? "Tournament" : "");
        // After a failed video the battle is still on its end screen, with time stopped.
        if (!c.leaves) {
            EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        }
    }
}

TEST_F(BattleEndTest, LeavingANightIsAllowedOnlyInItsFirstHalfMinute) {
    struct Case {
        float seconds;
        bool leaves;
    };
    for (const Case& c : {Case{29.9f, true}, Case{30.0f, false}}) {
        SCOPED_TRACE(c.seconds);
        engine::Engine::Shutdown();
        engine::Engine::Init(options);
        log->Clear();
        Battle(GAME_TYPE::VUDAZIZ_ERIDO);
        // Large steps go up to a tenth of a second before the target, less the time already spent
        // since the load. Millisecond steps then cover the rest, so that the two rows land close
        // to their times on either side of the limit.
        StepSeconds(c.seconds - 0.1f - engine::Time::timeSinceLevelLoad());
        while (engine::Time::timeSinceLevelLoad() < c.seconds - 0.0015f) Step(1, 0.001f);
        // Only the 30-second row goes on until the clock has really reached its target. The 29.9
        // row may stop up to 1.5 milliseconds early, which still leaves it below the limit.
        if (c.seconds >= Game::VUDAZIZ_ERIDO_SAVE_AND_QUIT_SECONDS)
            while (engine::Time::timeSinceLevelLoad() < c.seconds) Step(1, 0.001f);
        game->SaveAndQuitForVudazizErido();
        EXPECT_EQ(RequestedScene(), c.leaves ? "VudazizEridoPlay" : "");
        // Either the battle leaves or the refusal notice appears, never both.
        EXPECT_EQ(game->vudazizEridoCanNotSaveAndQuit->activeSelf(), !c.leaves);
    }
}

TEST_F(BattleEndTest, TheShopOpensOnceAndAMissingTemplateLetsTheBattleGoOn) {
    Battle();
    game->OpenShop();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(game->IsShopOpen());
    EXPECT_TRUE(LoadingScreen::isManualMode);
    // The second call is only logged. The single log line shows that the guard holds while the
    // first opening is still in progress.
    game->OpenShop();
    EXPECT_EQ(log->Count("The shop is already open"), 1);
    // Time is stopped, yet the failed opening is still noticed within these frames. It then undoes
    // all that OpenShop set: the open flag, the manual loading mode and the time scale.
    StepSeconds(0.2f);
    // The content has no shop template yet.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Missing content template: Shop"));
    EXPECT_FALSE(game->IsShopOpen());
    EXPECT_FALSE(LoadingScreen::isManualMode);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// ---------------------------------------------------------------- the time texts

TEST(BattleTimeTextTest, TheBattleAndTheCampaignsEndWriteMinutesAndSeconds) {
    // Minutes are not carried into hours: 3725 seconds is 62 * 60 + 5, written as 62:05.
    struct Case {
        int seconds;
        const char* text;
    };
    // Whole seconds: a leading zero below ten minutes and below ten seconds.
    for (const Case& c : {Case{0, "00:00"}, Case{9, "00:09"}, Case{59, "00:59"}, Case{60, "01:00"},
                          Case{599, "09:59"}, Case{600, "10:00"}, Case{605, "10:05"}, Case{3725, "62:05"}})
        EXPECT_EQ(Game::FormatTime(c.seconds), c.text) << c.seconds;
    // 59.9 has to give 00:59; rounding instead of flooring would give 01:00.
    struct FloatCase {
        float seconds;
        const char* text;
    };
    // The campaign's end floors fractions; both agree on whole seconds.
    for (const FloatCase& c : {FloatCase{59.9f, "00:59"}, FloatCase{3725.7f, "62:05"},
                               FloatCase{600.0f, "10:00"}, FloatCase{9.99f, "00:09"}})
        EXPECT_EQ(EndOfGame::FormatTime(c.seconds), c.text) << c.seconds;
    // The two formatters are separate functions, one for whole seconds and one for fractions, so
    // they are compared directly to keep them from drifting apart.
    for (int s : {0, 59, 605, 3725})
        EXPECT_EQ(EndOfGame::FormatTime(static_cast<float>(s)), Game::FormatTime(s));
}

}  // namespace
