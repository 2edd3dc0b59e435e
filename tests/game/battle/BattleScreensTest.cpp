// The panels that frame a battle: the start scroll, the pause menu with its sound switches and
// mode buttons, the defeat screen's hint, and the campaign's end screen.

#include <cmath>
#include <limits>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/battle/DefeatMenu.hpp"
#include "game/battle/EndOfGame.hpp"
#include "game/battle/PauseMenu.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/SoundSettingsData.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

// A level that plays in a mode of the test's choosing.
class ModeLevel : public Level {
public:
    // GetGameType reads this afresh on each call, so a test can switch modes between two shows of
    // a menu without building another level.
    GAME_TYPE mode = GAME_TYPE::CAMPAIGN;
    GAME_TYPE GetGameType() override { return mode; }
};

// The text a label is expected to show for a term. A term whose translation comes back empty is
// expected as the term itself, so the comparison also holds for a level whose texts have no entry.
std::string Shown(const std::string& term) {
    std::string text = engine::Localization::GetTranslation(term);
    return text.empty() ? term : text;
}

// Counts the journalled requests whose first argument is "pause". The journal holds the requests
// made so far, so a test compares two counts instead of relying on one. The check for empty
// arguments has to come before the index.
int PauseRequests() {
    int n = 0;
    for (const auto& c : engine::ServiceJournal::Calls("Publisher", "IsAdBeOpenInLevel"))
        n += !c.arguments.empty() && c.arguments[0] == "pause" ? 1 : 0;
    return n;
}

class BattleScreensTest : public BattleFixture {
protected:
    // Looks the path up below the HUD's own object, so LoadBattle must have filled in game first.
    // A function that returns a value can't use the ASSERT macros, so a wrong path is recorded as
    // a failure and comes back as null.
    engine::GameObject* Find(const std::string& path) {
        engine::GameObject* hudObject = game->hud->gameObject();
        engine::Transform* t = hudObject->transform()->Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : nullptr;
    }
    // The HUD keeps the panel's game object, not its component, so the component is looked up on
    // each call.
    PauseMenu* Menu() { return game->hud->pauseMenu->GetComponent<PauseMenu>(); }
    int FriendlyUnits() { return static_cast<int>(Soldiers(Friendly()).size()); }
};

// ---------------------------------------------------------------- start scroll

TEST_F(BattleScreensTest, TheScrollShowsTheLevelsTermsAndHoldsTheBattle) {
    LoadBattle();
    StartOfGameScroll* scroll = game->hud->startOfGameScroll.Get();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->gameObject()->activeInHierarchy());
    EXPECT_EQ(scroll->title->text, Shown(level->title));
    EXPECT_EQ(scroll->description->text, Shown(level->description));
    EXPECT_EQ(scroll->objective->text, Shown(level->toWin));
    EXPECT_FALSE(scroll->vudazizEridoSurvivorsDisplay->activeSelf()) << "survivors only in the survival mode";
    // Thirty frames rather than one, so that a scroll which stopped the time only at its opening,
    // or a battle that started by itself a little later, would show up here.
    Step(30);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(game->hasStarted);
    EXPECT_EQ(FriendlyUnits(), 0);

    // The sound may play on whichever of the manager's sources was picked, so they are all
    // searched. A source may have no clip, hence the null check before the name.
    bool heard = false;
    for (auto& s : SoundManager::instance->audioSources)
        heard = heard || (s->clip && s->clip->name() == "ScrollOpen_1");
    EXPECT_TRUE(heard) << "the scroll opens with its sound";
}

TEST_F(BattleScreensTest, ItsButtonStartsTheBattleOnceWithTimeRunning) {
    LoadBattle();
    // Pressing the real button, rather than calling Close as StartBattle does, also covers the
    // button's connection to the scroll in the scene.
    auto* start = Find("StartOfGameScroll/StartButton")->GetComponent<engine::Button>();
    ASSERT_NE(start, nullptr);
    start->Press();
    EXPECT_FALSE(game->hud->startOfGameScroll->gameObject()->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(game->hasStarted);
    const int built = FriendlyUnits();
    EXPECT_EQ(built, static_cast<int>(level->friendlyTeam.startingUnits.size()));
    EXPECT_EQ(log->Count("Build starting units"), 1);

    // A second Close on the scroll that is already hidden. The physics step after it gives a
    // repeated build the chance to appear before the units and the log lines are counted again.
    game->hud->startOfGameScroll->Close();
    Steps(1);
    EXPECT_EQ(FriendlyUnits(), built) << "the starting units come once";
    EXPECT_EQ(log->Count("Build starting units"), 1);
}

// ---------------------------------------------------------------- pause menu

TEST_F(BattleScreensTest, ThePauseMenuHoldsTimeAtZeroWhileShownAndRunsItOnHide) {
    LoadBattle();
    StartBattle();
    engine::GameObject* pause = game->hud->pauseMenu.Get();
    pause->SetActive(true);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    engine::Time::SetTimeScale(1.0f);  // something else tries to run time behind the menu
    // The menu puts the scale back during a frame, so one has to pass before the check.
    Step(1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    const float battleTime = engine::Time::time();
    Step(20);
    EXPECT_FLOAT_EQ(engine::Time::time(), battleTime) << "the battle clock stands still";
    pause->SetActive(false);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(BattleScreensTest, EachShowAsksForThePauseInterstitialAndHidesTheConfirmation) {
    LoadBattle();
    StartBattle();
    engine::GameObject* pause = game->hud->pauseMenu.Get();
    // Taken after the battle has started, so that requests made on the way there don't count. From
    // here two shows must add exactly two, and the hide between them none.
    const int before = PauseRequests();
    pause->SetActive(true);
    // The confirmation is opened while the menu is up and left open when it hides, so the second
    // show has something to close.
    Menu()->areyouSure->SetActive(true);
    pause->SetActive(false);
    pause->SetActive(true);
    EXPECT_EQ(PauseRequests(), before + 2);
    EXPECT_FALSE(Menu()->areyouSure->activeSelf());
}

TEST_F(BattleScreensTest, OnlyTheCurrentModesButtonsShow) {
    LoadBattle();
    StartBattle();
    // This level only answers which mode is played. It is disabled before the next frame and takes
    // over Level::instance after the battle was set up on the real level, so the set-up itself
    // isn't affected.
    auto* modeLevel = engine::GameObject::Create("ModeLevel")->AddComponent<ModeLevel>();
    modeLevel->SetEnabled(false);
    Level::instance = modeLevel;
    engine::GameObject* pause = game->hud->pauseMenu.Get();
    PauseMenu* menu = Menu();
    struct Case {
        Level::GAME_TYPE mode;
        bool campaign, tournament, survival;
    };
    // The order makes each case undo the one before: survival has to switch the tournament buttons
    // off again, and campaign comes last, so its buttons must return after two shows without them.
    const Case cases[] = {{Level::GAME_TYPE::TOURNAMENT, false, true, false},
                          {Level::GAME_TYPE::VUDAZIZ_ERIDO, false, false, true},
                          {Level::GAME_TYPE::CAMPAIGN, true, false, false}};
    for (const Case& c : cases) {
        modeLevel->mode = c.mode;
        pause->SetActive(true);
        EXPECT_EQ(menu->campaignMenu->activeSelf(), c.campaign) << engine::EnumToString(c.mode);
        EXPECT_EQ(menu->tournamentMenu->activeSelf(), c.tournament) << engine::EnumToString(c.mode);
        EXPECT_EQ(menu->vudazizEridoMenu->activeSelf(), c.survival) << engine::EnumToString(c.mode);
        // The menu chooses its buttons when it is shown, so it has to be hidden before the next
        // case can show it again.
        pause->SetActive(false);
    }
}

TEST_F(BattleScreensTest, TheSwitchesShowTheStoredSettingsWithoutChangingThem) {
    // Both settings are stored as off before the scene loads, so the switches have to be moved
    // away from on to match them. That move must not count as a press.
    SoundSettingsData::SetMusicEnabled(false);
    SoundSettingsData::SetEffectsEnabled(false);
    LoadBattle();
    StartBattle();
    game->hud->pauseMenu->SetActive(true);
    EXPECT_FALSE(Menu()->toggleMusic->isOn);
    EXPECT_FALSE(Menu()->toggleSound->isOn) << "a press must turn effects on, not off again";
    // Longer than the half second a mixer transition takes, so one set off by showing the menu
    // would have reached its end and changed the volume read below.
    StepSeconds(0.6f);
    auto mixer = engine::AudioDevice::mixer();
    ASSERT_TRUE(mixer);
    EXPECT_FLOAT_EQ(mixer->FindGroup("Master")->volume(), 0.0f) << "showing moves no snapshot";
    EXPECT_FALSE(SoundSettingsData::IsMusicEnabled());
    EXPECT_FALSE(SoundSettingsData::IsSoundEnabled());
}

TEST_F(BattleScreensTest, TheSoundSwitchStoresTheSettingAndMovesTheMixerOverHalfASecond) {
    LoadBattle();
    StartBattle();
    game->hud->pauseMenu->SetActive(true);
    auto mixer = engine::AudioDevice::mixer();
    ASSERT_TRUE(mixer);
    Menu()->toggleSound->SetIsOn(false);
    // The fallback of 1 is the opposite of the expected value, so a key that was never written
    // fails here. The check after switching back on uses 0 for the same reason.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(SoundSettingsData::EFFECTS_KEY, 1), 0);
    // Half of the transition from 0 to -80. A straight line would be at -40 here, and the limits
    // of -20 and -60 leave room for frame steps and for another curve.
    StepSeconds(0.25f);
    const float halfway = mixer->FindGroup("DEFAULT")->volume();
    EXPECT_LT(halfway, -20.0f);
    EXPECT_GT(halfway, -60.0f) << "a transition, not a jump";
    // Together with the first wait this makes 0.6 s, just past the end of the transition, so the
    // final volume can be compared exactly.
    StepSeconds(0.35f);
    EXPECT_FLOAT_EQ(mixer->FindGroup("DEFAULT")->volume(), -80.0f);
    // The effects switch leaves the music alone: its group still has the volume it started with.
    EXPECT_FLOAT_EQ(mixer->FindGroup("Music")->volume(), mixer->FindGroup("Music")->defaultVolume());

    Menu()->toggleSound->SetIsOn(true);
    StepSeconds(0.6f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(SoundSettingsData::EFFECTS_KEY, 0), 1);
    EXPECT_FLOAT_EQ(mixer->FindGroup("DEFAULT")->volume(), 0.0f);
}

TEST_F(BattleScreensTest, TheMusicSwitchStoresTheSettingMutesEverySourceAndSilencesTheMusicGroup) {
    LoadBattle();
    StartBattle();
    game->hud->pauseMenu->SetActive(true);
    Menu()->toggleMusic->SetIsOn(false);
    EXPECT_FALSE(SoundSettingsData::IsMusicEnabled());
    // Turning the music off works in two ways: the sources are muted at once, which is checked
    // before any time passes, and the Music group fades to -80 over the following half second.
    EXPECT_TRUE(game->backgroundMusic->mute);
    for (auto& s : SoundManager::instance->audioSources) EXPECT_TRUE(s->mute);
    StepSeconds(0.6f);
    auto mixer = engine::AudioDevice::mixer();
    EXPECT_FLOAT_EQ(mixer->FindGroup("Music")->volume(), -80.0f);
    // The effects group keeps its volume, so the music switch moves the mixer without silencing
    // the effects.
    EXPECT_FLOAT_EQ(mixer->FindGroup("DEFAULT")->volume(), 0.0f);

    Menu()->toggleMusic->SetIsOn(true);
    EXPECT_FALSE(game->backgroundMusic->mute);
}

// ---------------------------------------------------------------- defeat screen

TEST_F(BattleScreensTest, TheDefeatScreenShowsTheLevelsTipAndAsksForItsInterstitial) {
    LoadBattle();
    StartBattle();
    auto* defeat = game->hud->defeatScreen->GetComponent<DefeatMenu>();
    ASSERT_NE(defeat, nullptr);
    // Counts from the journal anew on each call, so the same lambda serves after the first show
    // and after the second.
    const auto failRequests = [] {
        int n = 0;
        for (const auto& c : engine::ServiceJournal::Calls("Publisher", "IsAdBeOpenInLevel"))
            n += !c.arguments.empty() && c.arguments[0] == "extra_fail" ? 1 : 0;
        return n;
    };
    game->hud->defeatScreen->SetActive(true);
    EXPECT_EQ(defeat->description->text, Shown(level->tip));
    EXPECT_EQ(failRequests(), 1);

    // A tournament opponent without winning lines leaves the text as it was.
    game->hud->defeatScreen->SetActive(false);
    // A marker that differs from the level's tip, so both a new line and a return to the tip would
    // be noticed. The slot is changed between the two shows because the text is chosen when the
    // screen appears.
    defeat->description->SetText("as it was");
    CampaignData::saveSlotIndex = 10;
    game->hud->defeatScreen->SetActive(true);
    EXPECT_EQ(defeat->description->text, "as it was");
    // The request doesn't depend on there being a text to show, so the second show adds one as
    // well.
    EXPECT_EQ(failRequests(), 2);
}

// ---------------------------------------------------------------- the campaign's end screen

TEST(EndOfGameTimeTest, MinutesAndSecondsAreWholeWithTwoDigitsAtLeast) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Seconds are cut off, not rounded: 59.9 stays 00:59. Minutes don't roll over into hours, so
    // 3725.7 s is 62 * 60 + 5 and gives 62:05, and 360000 s takes four digits. Negative, NaN and
    // infinite times give 00:00.
    const Case cases[] = {{0.0f, "00:00"},
                          {59.9f, "00:59"},
                          {60.0f, "01:00"},
                          {605.0f, "10:05"},
                          {3725.7f, "62:05"},
                          {599.99f, "09:59"},
                          {360000.0f, "6000:00"},
                          {-5.0f, "00:00"},
                          {std::numeric_limits<float>::quiet_NaN(), "00:00"},
                          {std::numeric_limits<float>::infinity(), "00:00"}};
    for (const Case& c : cases) EXPECT_EQ(EndOfGame::FormatTime(c.seconds), c.text) << c.seconds;
}

class EndOfGameTest : public testsupport::EngineTest {};

TEST_F(EndOfGameTest, ShowsTheCampaignsTimesAndEscapeGoesToTheMainMenu) {
    CampaignData::difficulty = 1;
    CampaignData::time = 3725.7f;
    CampaignData::isTrackingTotalPlayTime = true;
    CampaignData::totalTime = 5000.0f;
    // Starts from stopped time, as a battle's menus can leave it. The end screen has to set the
    // scale back to 1 itself.
    engine::Time::SetTimeScale(0.0f);
    engine::GameObject* root = engine::GameObject::CreateUI("EndOfGame");
    auto makeText = [&](const char* name) {
        engine::GameObject* o = engine::GameObject::CreateUI(name);
        o->transform()->SetParent(root->transform(), false);
        return o->AddComponent<engine::Text>();
    };
    auto* end = root->AddComponent<EndOfGame>();
    // The texts are assigned after the component is added but before the first frame, which is
    // when the screen fills them in.
    end->timeToFinish = makeText("Time");
    end->totalTimeToFinish = makeText("Total");
    end->difficlty = makeText("Difficulty");
    Step(1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(end->timeToFinish->text, "62:05");
    // 5000 s is 83 * 60 + 20. The total appears because tracking was switched on above; the next
    // test covers the other case.
    EXPECT_EQ(end->totalTimeToFinish->text, "83:20");
    EXPECT_EQ(end->difficlty->text, CampaignData::DifficultyToString(1));

    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    // Two frames, so that the key can be read in one and the scene change completed by the next.
    Step(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenu");
}

TEST_F(EndOfGameTest, WithoutTotalPlayTimeItsTextStaysAsContentGaveIt) {
    CampaignData::isTrackingTotalPlayTime = false;
    // A total that isn't zero, so a screen that ignored the flag would write 83:20 over the
    // dashes. The other two text fields stay unset, so the first frame also has to run without
    // them.
    CampaignData::totalTime = 5000.0f;
    engine::GameObject* root = engine::GameObject::CreateUI("EndOfGame");
    auto* end = root->AddComponent<EndOfGame>();
    auto* total = root->AddComponent<engine::Text>();
    total->SetText("--:--");
    end->totalTimeToFinish = total;
    Step(1);
    EXPECT_EQ(total->text, "--:--");
}

}  // namespace
