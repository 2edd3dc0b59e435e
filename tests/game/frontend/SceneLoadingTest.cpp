// Changing scene behind the loading overlay, the fade that outlives a scene load, the
// unit-unlocked screen's queue and the end-of-campaign gem reward.

#include <sqlite3.h>

#include <filesystem>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Game.hpp"
#include "game/frontend/ArmoryMenu.hpp"
#include "game/frontend/EndOfGameGemsReward.hpp"
#include "game/frontend/FadeOutIn.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/frontend/MapTrail.hpp"
#include "game/frontend/UnitUnlocked.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/ShopData.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

// The value of `key` as the preference file holds it now ("" when it is not there).
std::string SavedValue(const std::string& key) {
    // Opens the database file itself, so a value that PlayerPrefs holds only in memory does not
    // show. The connection is read-only: it cannot create the file, and a missing file makes the
    // open fail and leaves the answer empty.
    const std::filesystem::path file = std::filesystem::path(engine::Engine::options().dataDir) / "prefs.db";
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &statement, nullptr) ==
            SQLITE_OK) {
            // Bound parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT
            // makes SQLite take its own copy of the key.
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            // A row whose value is SQL NULL gives a null text pointer and also ends as "". The
            // text belongs to the statement, so it is copied into a string before the statement is
            // finalized.
            if (sqlite3_step(statement) == SQLITE_ROW)
                if (const unsigned char* text = sqlite3_column_text(statement, 0))
                    value = reinterpret_cast<const char*>(text);
        }
        // Must come before the close, because a connection with an open statement refuses to
        // close. After a failed prepare the statement is still null, and finalizing null does
        // nothing.
        sqlite3_finalize(statement);
    }
    // Runs after a failed open too, since SQLite usually hands back a handle even then, and that
    // handle has to be released.
    sqlite3_close(db);
    return value;
}

// Any component of the scene that starts a scene change.
class Caller : public engine::Behaviour {};

// Each test starts in the Armory scene with one frame already run, which is why the first load of
// a test is expected to leave "Armory" in LoadingScreen::previousLevel.
class SceneLoadingTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Armory"));
        Step(1);
    }

    // Starts LoadLevel as a coroutine on a new object of the active scene. The tests read
    // LoadingScreen's static state right after this call with no frame in between, so they rely on
    // the coroutine's first stretch running inside StartCoroutine.
    engine::RoutineId Load(const std::string& scene, bool showImage = true) {
        Caller* caller = engine::GameObject::Create("Caller")->AddComponent<Caller>();
        return caller->StartCoroutine(
            LoadingScreen::LoadLevel(scene, showImage, LoadingScreen::MINIMUM_LOADING_TIME));
    }

    static std::string Active() { return engine::SceneManager::GetActiveScene().name(); }
    // The instance is checked first, so an overlay that does not exist counts as not shown.
    static bool OverlayShown() {
        return LoadingScreen::instance && LoadingScreen::instance->gameObject()->activeSelf();
    }
};

TEST_F(SceneLoadingTest, APausedSceneStillLoadsAndTheNewOneComesOnTheFirstFramePastTheMinimum) {
    // With scaled time stopped, a wait on scaled time would never end. The load has to count
    // unscaled time, and so do the measurements below.
    engine::Time::SetTimeScale(0.0f);
    Load("Map");
    EXPECT_EQ(LoadingScreen::previousLevel, std::optional<std::string>("Armory"));
    EXPECT_TRUE(OverlayShown());
    const float started = LoadingScreen::timeStartedLoading;
    const float dt = 1.0f / 60.0f;
    int frames = 0;
    float elapsedAtSwitch = 0.0f;
    float elapsedBeforeSwitch = 0.0f;
    // Each turn notes the elapsed time before and after one frame, so at the switch the two values
    // bracket the minimum loading time: the frame before was still within it, the switching frame
    // is past it. The cap of 120 frames, 2 s at 1/60 s each, turns a load that never finishes into
    // a failed assertion instead of an endless loop.
    while (Active() == "Armory" && frames < 120) {
        elapsedBeforeSwitch = engine::Time::unscaledTime() - started;
        Step(1, dt);
        ++frames;
        if (Active() == "Armory") {
            EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "held at 1 while the load is pending";
            EXPECT_TRUE(OverlayShown());
        }
        elapsedAtSwitch = engine::Time::unscaledTime() - started;
    }
    ASSERT_EQ(Active(), "Map");
    EXPECT_GT(elapsedAtSwitch, LoadingScreen::MINIMUM_LOADING_TIME);
    // The small allowance covers float rounding in the difference of two clock readings.
    EXPECT_LE(elapsedBeforeSwitch, LoadingScreen::MINIMUM_LOADING_TIME + 1e-4f);
    EXPECT_TRUE(LoadingScreen::loadingAsyncOperation->isDone());
    EXPECT_TRUE(OverlayShown()) << "it hides after the first frame of the new scene";
    Step(1, dt);
    EXPECT_FALSE(OverlayShown());
    ASSERT_TRUE(LoadingScreen::instance) << "kept across the load";
}

TEST_F(SceneLoadingTest, ASecondLoadWhileOneIsPendingIsIgnored) {
    Load("Map");
    // The operation is kept for comparison: if the second request had started a load of its own,
    // the static would hold a different one.
    auto first = LoadingScreen::loadingAsyncOperation;
    Load("EndOfGame");
    EXPECT_EQ(LoadingScreen::loadingAsyncOperation, first);
    EXPECT_EQ(LoadingScreen::previousLevel, std::optional<std::string>("Armory"));
    StepSeconds(0.4f);
    EXPECT_EQ(Active(), "Map");
    // Once done, the next load is accepted and remembers where it came from.
    Load("Armory");
    // Checked without running a frame, since the scene being left is recorded when the load
    // starts, not when it ends.
    EXPECT_EQ(LoadingScreen::previousLevel, std::optional<std::string>("Map"));
}

TEST_F(SceneLoadingTest, TheOverlayShowsWhateverTheCallerAsked) {
    // The second argument is showImage; the overlay comes up even when it is false.
    Load("Map", false);
    EXPECT_TRUE(OverlayShown());
}

TEST_F(SceneLoadingTest, ALoadAfterTheOverlayWasShownByHandLeavesManualMode) {
    // Showing by hand sets manual mode, in which frames alone do not hide the overlay. The load
    // then clears the flag and takes the overlay over, so it goes away by itself once the new
    // scene is up.
    LoadingScreen::ShowLoadingScreen();
    Step(3);
    EXPECT_TRUE(OverlayShown()) << "shown by hand, it stays up";
    Load("Map");
    EXPECT_FALSE(LoadingScreen::isManualMode);
    StepSeconds(0.4f);
    EXPECT_EQ(Active(), "Map");
    EXPECT_FALSE(OverlayShown());
}

TEST_F(SceneLoadingTest, HidingByHandActsOnlyInManualMode) {
    Load("Map");
    // The load left manual mode off, so this call does nothing and the overlay of the pending load
    // stays. With the flag set by hand below, the same call hides it and clears the flag again.
    LoadingScreen::HideLoadingScreen();
    EXPECT_TRUE(OverlayShown());
    LoadingScreen::isManualMode = true;
    LoadingScreen::HideLoadingScreen();
    EXPECT_FALSE(OverlayShown());
    EXPECT_FALSE(LoadingScreen::isManualMode);
}

TEST_F(SceneLoadingTest, TheNewScenesOwnStopOfTimeIsNotUndoneByTheOverlay) {
    // The battle's start scroll stops time when the scene starts; the load is done by then.
    Load("Game");
    // Long enough for the load to finish. The overlay holds the time scale at 1 only while a load
    // is pending, so the 0 set by the new scene must survive the frames after it.
    StepSeconds(0.4f);
    ASSERT_EQ(Active(), "Game");
    Step(2);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(OverlayShown());
}

TEST_F(SceneLoadingTest, AnUnknownSceneIsReportedAndTheOverlayGoes) {
    // The error is logged by the request itself, before any frame runs. One frame later the
    // overlay is down and the old scene is still the active one.
    Load("NoSuchScene");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "NoSuchScene"));
    Step(1);
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(Active(), "Armory");
}

// ---------------------------------------------------------------- the armory and the map

TEST_F(SceneLoadingTest, TheArmoryLeadsToTheMapAndTheMapIntoTheCampaignsNextBattle) {
    // The level to load is preset to another name, so "Level1" further down can only come from
    // pressing the flag with the campaign at level 1.
    CampaignData::level = 1;
    CampaignData::upgradePoints = 0;
    CampaignData::Save();
    Game::levelToLoad = "Skirmish";
    // ASSERT macros need a function returning void, which this lambda is. A failed one leaves only
    // the lambda, and the test goes on to its next line.
    auto press = [](const char* path) {
        engine::GameObject* object = engine::GameObject::Find(path);
        ASSERT_NE(object, nullptr) << path;
        ASSERT_NE(object->GetComponent<engine::Button>(), nullptr) << path;
        object->GetComponent<engine::Button>()->Press();
    };
    ArmoryMenu::justCameFromMap = true;  // straight back, not through the shop
    press("Canvas/BottomBar/MapButton");
    StepSeconds(0.4f);
    ASSERT_EQ(Active(), "Map");
    EXPECT_EQ(LoadingScreen::previousLevel, std::optional<std::string>("Armory"));
    StepSeconds(3.0f);  // the first stretch marches and the flag lands
    ASSERT_TRUE(engine::GameObject::Find("Canvas/Road/Flag")->activeSelf());
    press("Canvas/Road/Flag");
    // The press sets the level name at once, before the battle scene becomes active.
    EXPECT_EQ(Game::levelToLoad, "Level1");
    EXPECT_TRUE(OverlayShown());
    StepSeconds(0.4f);
    EXPECT_EQ(Active(), "Game");
    EXPECT_EQ(LoadingScreen::previousLevel, std::optional<std::string>("Map"));
}

TEST_F(SceneLoadingTest, TheMapOffersNoBattleWhoseLevelIsNotInTheContent) {
    // The content has no Levels/Level11, so the play button must log the missing path, keep the
    // earlier level name and start no load. The map is loaded directly rather than through the
    // overlay, so the last check finds no operation left from getting here.
    CampaignData::level = 11;
    CampaignData::Save();
    Game::levelToLoad = "Skirmish";
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Map"));
    Step(1);
    engine::GameObject::Find("Map")->GetComponent<MapTrail>()->PlayButton();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Levels/Level11"));
    EXPECT_EQ(Game::levelToLoad, "Skirmish");
    EXPECT_FALSE(LoadingScreen::loadingAsyncOperation);
}

// ---------------------------------------------------------------- the fade

TEST_F(SceneLoadingTest, AFadeEasesOutAcrossASceneChangeAndIsGoneBelowOnePercent) {
    engine::GameObject* fade = engine::Instantiate(engine::Resources::Load(FadeOutIn::TEMPLATE_PATH));
    ASSERT_NE(fade, nullptr);
    // The fade destroys its object when done. The handle then turns false, whereas the raw
    // pointers would dangle, so the loop reads the alpha only after checking the handle.
    engine::Handle<engine::GameObject> handle(fade);
    Step(1);
    EXPECT_TRUE(FadeOutIn::StartFadeOutOfTagged());
    auto* group = fade->GetComponentInChildren<engine::CanvasGroup>(true);
    ASSERT_NE(group, nullptr);
    int frames = 0;
    while (handle && frames < 400) {
        // Changing scene in the middle of the fade shows that the object outlives the load and
        // that its alpha carries on from where it was.
        if (frames == 100) {
            ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Map"));
        }
        Step(1);
        ++frames;
        // Each frame multiplies the alpha by 0.98. From 1, 227 frames give about 0.0102, still at
        // or above 0.01; the next gives about 0.00999, and the object goes.
        if (frames == 227) {
            ASSERT_TRUE(handle);
            EXPECT_NEAR(group->alpha, 0.0102f, 2e-4f);
        }
    }
    EXPECT_EQ(frames, 228) << "0.98^228 is the first power below 0.01";
    EXPECT_FALSE(FadeOutIn::StartFadeOutOfTagged());
}

TEST_F(SceneLoadingTest, FadingInStepsTowardOpaque) {
    engine::GameObject* fade = engine::Instantiate(engine::Resources::Load(FadeOutIn::TEMPLATE_PATH));
    auto* group = fade->GetComponentInChildren<engine::CanvasGroup>(true);
    group->alpha = 0.5f;
    // A single call moves the alpha from 0.5 to 0.515 at once, without a frame. The five frames
    // after it change nothing, so a caller has to call FadeIn again for each further step.
    fade->GetComponent<FadeOutIn>()->FadeIn();
    EXPECT_FLOAT_EQ(group->alpha, 0.515f);
    Step(5);
    EXPECT_FLOAT_EQ(group->alpha, 0.515f) << "nothing moves without a fade-out";
}

// ---------------------------------------------------------------- unit unlocks

TEST_F(SceneLoadingTest, TheUnlockScreenPresentsTheQueuedKindsInOrder) {
    engine::GameObject* screen = engine::GameObject::Create("UnitUnlocked");
    // Switched off before the component is added, because activation is what presents the next
    // queued kind; the fields and the queue must be filled first.
    screen->SetActive(false);
    auto* unlocked = screen->AddComponent<UnitUnlocked>();
    // Pointers to the six handle fields, so one loop can give each its own child object for the
    // screen to show or hide.
    engine::Handle<engine::GameObject>* stuff[] = {
        &unlocked->unlockedArcherStuff,     &unlocked->unlockedCastleArcherStuff,
        &unlocked->unlockedZazuveveroStuff, &unlocked->unlockedRevorazoStuff,
        &unlocked->unlockedVudareroStuff,   &unlocked->unlockedGiantStuff};
    for (auto* field : stuff) {
        engine::GameObject* child = engine::GameObject::Create("Kind");
        child->transform()->SetParent(screen->transform(), false);
        *field = child;
    }
    UnitUnlocked::AddUnitToUnlock(UnitUnlocked::UnitType::REVORAZO);
    UnitUnlocked::AddUnitToUnlock(UnitUnlocked::UnitType::GIANT);
    EXPECT_TRUE(log->Contains("Unlock unit: REVORAZO"));
    EXPECT_TRUE(log->Contains("Unlock unit: GIANT"));

    screen->SetActive(true);
    EXPECT_TRUE(unlocked->unlockedRevorazoStuff->activeSelf());
    EXPECT_FALSE(unlocked->unlockedGiantStuff->activeSelf());
    // Each activation takes one kind from the front of the queue. Turning the screen off and on
    // therefore moves from REVORAZO to GIANT, hides the first kind's object and leaves the queue
    // empty.
    screen->SetActive(false);
    screen->SetActive(true);
    EXPECT_FALSE(unlocked->unlockedRevorazoStuff->activeSelf());
    EXPECT_TRUE(unlocked->unlockedGiantStuff->activeSelf());
    EXPECT_TRUE(UnitUnlocked::unitsToUnlock.empty());
    unlocked->Close();
    EXPECT_TRUE(log->Contains("Check for more to unlock"));
}

// ---------------------------------------------------------------- the end-of-campaign gems

TEST_F(SceneLoadingTest, TheCampaignsEndGivesItsGemsOncePerDifficulty) {
    struct Case {
        int difficulty;
        int gems;
    };
    // The last case repeats difficulty 1 and must give nothing. Difficulty 3 has no gems to give,
    // yet it is still marked as rewarded.
    const Case cases[] = {{0, 500}, {1, 1000}, {2, 1500}, {3, 0}, {1, 0}};
    bool given[4] = {false, false, false, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        CampaignData::difficulty = c.difficulty;
        ShopData::Load();
        const int before = ShopData::gems;
        engine::GameObject* reward = engine::GameObject::Create("GemsReward");
        reward->AddComponent<EndOfGameGemsReward>();
        Step(1);
        const bool repeat = given[c.difficulty];
        // A first reward stays on screen, while a repeated one has switched its object off by the
        // end of its first frame.
        EXPECT_EQ(reward->activeSelf(), !repeat);
        // The grant comes at 1.5 s: 1.4 s falls short of it, and the further 0.2 s brings the
        // total to 1.6 s.
        StepSeconds(1.4f);
        EXPECT_EQ(ShopData::gems, before) << "not before 1.5 s";
        StepSeconds(0.2f);
        EXPECT_EQ(ShopData::gems, before + c.gems);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(EndOfGameGemsReward::KeyFor(c.difficulty)), 1);
        given[c.difficulty] = true;
        // Removed before the next case, so two rewards never run side by side and blur the gem
        // counts.
        engine::Object::Destroy(reward);
        Step(1);
    }
    // The marks went out with the grants' own saves: they are in the file already.
    for (int difficulty : {0, 1, 2, 3}) EXPECT_EQ(SavedValue(EndOfGameGemsReward::KeyFor(difficulty)), "1");
}

}  // namespace
