// The publisher bridge as the content template makes it, over the simulated SDK: start-up, the new-user
// window, interstitials by channel and rule, the automatic interstitial's period, rewarded adverts and
// their tips, the back key, the mute pass and the thin channel rules.

#include <string>
#include <vector>

#include "engine/audio/AudioSource.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/services/AdvertCard.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimPublisher.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/progression/SoundSettingsData.hpp"
#include "game/services/TamseyManager.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

using engine::PlayerPrefs;
using engine::ServiceJournal;

namespace {

// Drives the publisher bridge over the simulated publisher. A test sets the channel, placements
// and answers on the simulation, calls the bridge, then reads the service journal, the log and the
// tip label. The bridge is reached through one static instance, so it must be made before the
// helpers that use it. Time moves only when a test steps it, which lets timers be checked just
// before and just after they are due. Loops either restart the engine for a new bridge or reset
// only the services and keep the bridge they have.
class TamseyManagerTest : public uitest::UiTest {
protected:
    // The bridge as content makes it, started.
    TamseyManager* MakeBridge() {
        auto bridgeTemplate = engine::Resources::Load("TamseyManager");
        EXPECT_TRUE(bridgeTemplate);
        // A fatal gtest assertion cannot be used in a function that returns a value, so the
        // failure is recorded above and null is returned by hand.
        if (!bridgeTemplate) return nullptr;
        engine::Handle<engine::GameObject> object = engine::Instantiate(bridgeTemplate);
        // A handle is held across the step because a second bridge does not survive its first
        // frame. Get then gives null, where a raw pointer would be left dangling.
        engine::Handle<TamseyManager> bridge = object->GetComponent<TamseyManager>();
        Step();
        return bridge.Get();
    }
    TamseyManager* MakeKnownUserBridge() {
        // The flag has to be stored before the bridge starts. With 0 the user counts as known and
        // interstitials are open at once; otherwise they are held back for the first five seconds.
        PlayerPrefs::SetInt("isNewUser", 0);
        return MakeBridge();
    }

    static engine::SimPublisher* Publisher() { return engine::Services::SimulatedPublisher(); }
    static TamseyManager& Bridge() { return *TamseyManager::instance; }
    static int OpenAdCalls(const std::string& position) {
        int count = 0;
        // The whole argument list is compared, so the banner opened at start and adverts for other
        // positions do not disturb the count.
        for (const auto& call : ServiceJournal::Calls("Publisher", "OpenAd"))
            if (call.arguments == std::vector<std::string>{position}) ++count;
        return count;
    }
    static int VideoReadyEvents(const std::string& position) {
        int count = 0;
        // Start-up sends custom events too, so both the event name and the position have to match.
        for (const auto& call : ServiceJournal::Calls("Publisher", "TJCustomEvent"))
            if (call.arguments == std::vector<std::string>{"ad_video_ready", "ad_pos=" + position}) ++count;
        return count;
    }
    static bool TipShown() { return Bridge().m_tip->gameObject()->activeSelf(); }
    static std::string TipText() { return Bridge().m_tip->text; }
    static void Rewarded(const std::string& name, int isPlayAgain = 1) {
        // The placement is copied, changed and written back, which keeps the settings not named
        // here. The result comes two frames after opening, so a test must step before it looks for
        // a reward. An isPlayAgain of 0 brings the extra tip on success; the default of 1 does
        // not.
        engine::AdPlacementSettings p = Publisher()->Placement(name);
        p.kind = engine::AdKind::REWARDED;
        p.resultDelayFrames = 2;
        p.isPlayAgain = isPlayAgain;
        Publisher()->settings().placements[name] = p;
    }
    // Ticks are read from the log, so the count runs from the last time the log was cleared.
    int Ticks() const { return log->Count("ShowPlaque"); }
};

TEST_F(TamseyManagerTest, OneBridgeForTheProcess) {
    TamseyManager* first = MakeBridge();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TamseyManager::instance.Get(), first);
    engine::Handle<TamseyManager> second = MakeBridge();
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(TamseyManager::instance.Get(), first);
    // The copy did not start: one pair of start-up events.
    EXPECT_EQ(ServiceJournal::Count("Publisher", "TJCustomEvent"), 2);
}

TEST_F(TamseyManagerTest, StartSendsTheTwoEventsAsksForTheConfigurationAndOpensTheBanner) {
    MakeBridge();
    auto events = ServiceJournal::Calls("Publisher", "TJCustomEvent");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].arguments, std::vector<std::string>{"app_loading_show"});
    EXPECT_EQ(events[1].arguments, std::vector<std::string>{"app_home_show"});
    EXPECT_EQ(ServiceJournal::Count("Publisher", "InitGameConfig"), 1);
    EXPECT_EQ(OpenAdCalls("banner"), 1);
    // Asking for the pending calls proves that the timers are registered without stepping up to
    // their time.
    EXPECT_TRUE(Bridge().IsInvoking("ShowPlaque"));
    EXPECT_TRUE(Bridge().IsInvoking("StartGetNewUser"));
}

TEST_F(TamseyManagerTest, NoAdvertChannelsByEquality) {
    struct Case {
        const char* channel;
        bool noAdverts;
    };
    // The whole name must match: "sucai_x" and "xcommon" contain a listed name and still show
    // adverts.
    const Case cases[] = {
        {"sucai", true}, {"common", true}, {"sucai_x", false}, {"xcommon", false}, {"sim", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // Each case gets a new engine, since the banner is opened during start and the journal
        // must be empty before it. The channel and the user flag are set before MakeBridge for the
        // same reason.
        engine::Engine::Shutdown();
        engine::Engine::Init(options);
        Publisher()->SetChannel(c.channel);
        PlayerPrefs::SetInt("isNewUser", 0);
        MakeBridge();
        EXPECT_EQ(Bridge().GetChannel(), c.noAdverts);
        EXPECT_EQ(OpenAdCalls("banner"), c.noAdverts ? 0 : 1);
        Bridge().OnShowAdPlaque("pause", 1);
        EXPECT_EQ(OpenAdCalls("pause"), c.noAdverts ? 0 : 1);
        // Half a second past the default period of 60 s, so exactly one automatic interstitial is
        // due where adverts are allowed.
        StepSeconds(60.5f, 0.1f);
        EXPECT_EQ(OpenAdCalls("active_plaqueA"), c.noAdverts ? 0 : 1);
    }
}

TEST_F(TamseyManagerTest, ChannelContainment) {
    MakeBridge();
    Publisher()->SetChannel("vivo_2");
    EXPECT_TRUE(Bridge().GetChannel("vivo"));
    EXPECT_FALSE(Bridge().GetChannel("oppo"));
    // The two overloads differ: with a name the channel need only contain it, without one the
    // channel must equal a no-advert name. "sucai_x" therefore passes the first and fails the
    // second.
    Publisher()->SetChannel("sucai_x");
    EXPECT_TRUE(Bridge().GetChannel("sucai"));
    EXPECT_FALSE(Bridge().GetChannel());
}

TEST_F(TamseyManagerTest, TipShowsForOneAndAHalfScaledSeconds) {
    MakeBridge();
    Bridge().ShowTip("升级点数不够");
    EXPECT_TRUE(TipShown());
    EXPECT_EQ(TipText(), "升级点数不够");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "升级点数不够"));
    // The checks at 1.4 s and 1.6 s bracket the moment of hiding at 1.5 s.
    StepSeconds(1.4f);
    EXPECT_TRUE(TipShown());
    StepSeconds(0.2f);
    EXPECT_FALSE(TipShown());
}

TEST_F(TamseyManagerTest, EarlierTipsTimerHidesALaterTip) {
    MakeBridge();
    Bridge().ShowTip("A");
    StepSeconds(1.0f);
    // Showing B does not cancel A's timer. A was shown at 0 s and hides the label at 1.5 s, so B,
    // shown at 1.0 s, is already gone at 1.6 s instead of lasting until 2.5 s.
    Bridge().ShowTip("B");
    StepSeconds(0.6f);
    EXPECT_FALSE(TipShown());
}

TEST_F(TamseyManagerTest, TipShownWhilePausedStaysUntilTimeRuns) {
    MakeBridge();
    engine::Time::SetTimeScale(0.0f);
    Bridge().ShowTip("paused");
    // Five seconds at time scale 0 add nothing to the timer; it runs its full 1.5 s only once the
    // scale is back at 1.
    StepSeconds(5.0f);
    EXPECT_TRUE(TipShown());
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(1.6f);
    EXPECT_FALSE(TipShown());
}

TEST_F(TamseyManagerTest, TipsAreTheSameChineseTextsInEveryLanguage) {
    for (const char* language : {"English", "Chinese (Simplified)"}) {
        SCOPED_TRACE(language);
        engine::Engine::Shutdown();
        engine::Engine::Init(options);
        engine::Localization::SetCurrentLanguage(language);
        MakeKnownUserBridge();
        // A placement that is not ready makes OnShowAd raise a tip at once, without an advert or a
        // step.
        Publisher()->SetReady("shop_mfzs", false);
        Bridge().OnShowAd("shop_mfzs", [] {});
        EXPECT_EQ(TipText(), "沒有视频广告");
    }
}

TEST_F(TamseyManagerTest, BridgeWithoutATipLabelShowsNothing) {
    engine::GameObject* object = engine::GameObject::Create("Bridge");
    // Added by hand and not from the template, the component has no label set. ShowTip must then
    // leave before it logs, which is why the text is looked for in the log.
    TamseyManager* bridge = object->AddComponent<TamseyManager>();
    Step();
    bridge->ShowTip("nothing to show it in");
    EXPECT_FALSE(log->Contains("nothing to show it in"));
}

TEST_F(TamseyManagerTest, NoInterstitialForANewUserUntilFiveSecondsAfterStart) {
    MakeBridge();
    Bridge().OnShowAdPlaque("game_fail", 1);
    EXPECT_EQ(OpenAdCalls("game_fail"), 0);
    // 4.9 s is just inside the window, and the 0.2 s below goes just past its end at 5 s.
    StepSeconds(4.9f);
    Bridge().OnShowAdPlaque("game_fail", 1);
    EXPECT_EQ(OpenAdCalls("game_fail"), 0);
    // The default of 1 is returned while nothing is stored, so a missing flag reads as a new user.
    EXPECT_EQ(PlayerPrefs::GetInt("isNewUser", 1), 1);
    StepSeconds(0.2f);
    EXPECT_EQ(PlayerPrefs::GetInt("isNewUser", 1), 0);
    EXPECT_TRUE(Bridge().IsInvoking("SetNewUser"));
    Bridge().OnShowAdPlaque("game_fail", 1);
    EXPECT_EQ(OpenAdCalls("game_fail"), 1);
    EXPECT_TRUE(log->Contains("ADManger OpenAd : game_fail"));
    auto asked = ServiceJournal::Last("Publisher", "IsAdBeOpenInLevel");
    ASSERT_TRUE(asked);
    // The publisher is asked with the position and the level, the level passed as text.
    EXPECT_EQ(asked->arguments, (std::vector<std::string>{"game_fail", "1"}));
    // A minute later the flag is written once more.
    EXPECT_FALSE(log->Contains(engine::LogLevel::Error, "已经不是新用户"));
    // This runs from about 5.1 s to 65.1 s, just past one minute after the flag was first written
    // at 5 s.
    StepSeconds(60.0f, 0.1f);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "已经不是新用户"));
}

TEST_F(TamseyManagerTest, InterstitialRules) {
    struct Case {
        const char* name;
        const char* channel;
        bool allowed;
        bool ready;
        bool opens;
    };
    // The channel, the publisher's permission and readiness must all agree. Each refusing case
    // changes one of them and leaves the others open, so it shows which rule stopped the advert.
    const Case cases[] = {
        {"Allowed", "sim", true, true, true},
        {"NoAdvertChannel", "sucai", true, true, false},
        {"OtherNoAdvertChannel", "common", true, true, false},
        {"ChannelThatOnlyContainsSucai", "sucai_x", true, true, true},
        {"PublisherRefuses", "sim", false, true, false},
        {"NotReady", "sim", true, false, false},
    };
    MakeKnownUserBridge();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset empties the journal and puts the simulation back to its defaults while the
        // bridge lives on. Everything a case needs on the publisher has to be set after it.
        engine::Services::ResetForTests();
        Publisher()->SetChannel(c.channel);
        engine::AdPlacementSettings placement = Publisher()->Placement("pause");
        placement.allowed = c.allowed;
        Publisher()->settings().placements["pause"] = placement;
        Publisher()->SetReady("pause", c.ready);
        Bridge().OnShowAdPlaque("pause", 1, nullptr);
        EXPECT_EQ(OpenAdCalls("pause"), c.opens ? 1 : 0);
        EXPECT_EQ(Publisher()->isShowingAdvert(), c.opens);
    }
}

TEST_F(TamseyManagerTest, AutomaticInterstitialPeriodFromTheConfiguration) {
    struct Case {
        const char* name;
        const char* cp;
        // "0" marks the answer as usable and "1" does not.
        const char* answer;        // at 2 s
        std::vector<float> times;  // seconds since start
        std::vector<int> ticksAt;  // ticks counted by then
    };
    // The moments sit around the possible ticks. With 30 taken at 2 s the ticks fall at 32, 62 and
    // 92 s, which gives 0, 1, 1, 2, 3, 3; the next is at 122 s, after the last check. With the
    // start timer kept they fall at 60 and 120 s.
    const std::vector<float> at = {31.5f, 32.5f, 60.5f, 62.5f, 92.5f, 120.5f};
    const Case cases[] = {
        {"ThirtyAtTwoSeconds", "30", "0", at, {0, 1, 1, 2, 3, 3}},
        // The answer registers the timer again: it replaces the one of the start, none at 60.
        {"SixtyAtTwoSeconds", "60", "0", at, {0, 0, 0, 1, 1, 1}},
        {"Empty", "", "0", at, {0, 0, 1, 1, 1, 2}},
        {"NotANumber", "abc", "0", at, {0, 0, 1, 1, 1, 2}},
        {"Zero", "0", "0", at, {0, 0, 1, 1, 1, 2}},
        {"Negative", "-5", "0", at, {0, 0, 1, 1, 1, 2}},
        {"NotUsable", "30", "1", at, {0, 0, 1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Shutdown();
        log->Clear();
        engine::Engine::Init(options);
        PlayerPrefs::SetInt("isNewUser", 0);
        // The simulation's own answer is switched off so that the test can deliver it at exactly 2
        // s.
        Publisher()->settings().answersConfig = false;
        Publisher()->settings().configValues["cp"] = c.cp;
        MakeBridge();
        // MakeBridge has already stepped one frame, so that sixtieth of a second is taken off the
        // first wait.
        float now = 1.0f / 60.0f;
        StepSeconds(2.0f - now, 0.1f);
        now = 2.0f;
        Publisher()->AnswerConfig(c.answer);
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            StepSeconds(c.times[i] - now, 0.1f);
            now = c.times[i];
            EXPECT_EQ(Ticks(), c.ticksAt[i]) << "at " << now << " s";
        }
        const std::string name = c.name;
        // The warning belongs to a usable answer whose value is not a positive number: "abc", "0"
        // and "-5".
        const bool keeps = name != "ThirtyAtTwoSeconds" && name != "SixtyAtTwoSeconds" &&
                           name != "NotUsable" && name != "Empty";
        EXPECT_EQ(log->Contains(engine::LogLevel::Warning, "keeping 60"), keeps);
        // A configured 60 and a rejected value leave the same number here; only the tick times
        // above tell a restarted timer from a kept one.
        EXPECT_EQ(Bridge().cpTime, name == "ThirtyAtTwoSeconds" ? 30 : 60);
    }
}

TEST_F(TamseyManagerTest, NoAutomaticInterstitialWhileTimeStands) {
    PlayerPrefs::SetInt("isNewUser", 0);
    MakeBridge();
    engine::Time::SetTimeScale(0.0f);
    // More than two periods pass with time standing still and none of it counts, nor is it made up
    // later: the next 60 s bring one tick, not three.
    StepSeconds(130.0f, 0.1f);
    EXPECT_EQ(Ticks(), 0);
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(60.0f, 0.1f);
    EXPECT_EQ(Ticks(), 1);
    EXPECT_EQ(OpenAdCalls("active_plaqueA"), 1);
}

TEST_F(TamseyManagerTest, RewardedAdvertResults) {
    struct Case {
        const char* name;
        bool ready;
        int isPlayAgain;
        engine::AdResultPolicy result;
        bool rewarded;
        const char* tip;  // nullptr: no tip
        bool opens;
    };
    // Only SUCCESS pays. An unready placement is turned away before anything opens, while a failed
    // result comes after the ready event and the opening, so those two are still counted.
    const Case cases[] = {
        {"NotReady", false, 1, engine::AdResultPolicy::SUCCESS, false, "沒有视频广告", false},
        {"SuccessPlayAgain", true, 0, engine::AdResultPolicy::SUCCESS, true, "获得50资金", true},
        {"Success", true, 1, engine::AdResultPolicy::SUCCESS, true, nullptr, true},
        {"Failed", true, 1, engine::AdResultPolicy::FAILED, false, "打开视频失败", true},
        {"NotReadyResult", true, 1, engine::AdResultPolicy::NOT_READY, false, "打开视频失败", true},
    };
    MakeKnownUserBridge();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Services::ResetForTests();
        // The tip label belongs to the bridge, which the services reset does not touch, so a tip
        // from the case before would still be showing.
        Bridge().HideTip();
        Rewarded("shop_mfzs", c.isPlayAgain);
        Publisher()->SetReady("shop_mfzs", c.ready);
        Publisher()->SetNextResult(c.result);
        int rewards = 0;
        Bridge().OnShowAd("shop_mfzs", [&rewards] { ++rewards; });
        // Four frames outlast the two-frame delay that Rewarded sets.
        Step(4);
        EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
        EXPECT_EQ(VideoReadyEvents("shop_mfzs"), c.opens ? 1 : 0);
        EXPECT_EQ(OpenAdCalls("shop_mfzs"), c.opens ? 1 : 0);
        EXPECT_EQ(TipShown(), c.tip != nullptr);
        if (c.tip) {
            EXPECT_EQ(TipText(), c.tip);
        }
    }
}

TEST_F(TamseyManagerTest, NoAdvertChannelPaysAtOnceWithoutAnAdvert) {
    Publisher()->SetChannel("common");
    MakeKnownUserBridge();
    // The placement is made unready on purpose, to show that such a channel pays without looking
    // at readiness.
    Publisher()->SetReady("level_win_mfzs", false);
    int rewards = 0;
    Bridge().OnShowAd("level_win_mfzs", [&rewards] { ++rewards; });
    EXPECT_EQ(rewards, 1) << "inside the call";
    EXPECT_EQ(VideoReadyEvents("level_win_mfzs"), 0);
    EXPECT_EQ(OpenAdCalls("level_win_mfzs"), 0);
    EXPECT_FALSE(TipShown());
    // A caller that asks first may still refuse.
    EXPECT_FALSE(Bridge().CheckAdReady("level_win_mfzs"));
}

TEST_F(TamseyManagerTest, RewardOfAnObjectThatIsGoneDoesNotRun) {
    MakeKnownUserBridge();
    Rewarded("pass_mfzs");
    engine::GameObject* screen = engine::GameObject::Create("Screen");
    auto* source = screen->AddComponent<engine::AudioSource>();
    bool ran = false;
    // Reward ties the action to an owner, here the audio source. When the result arrives the owner
    // is looked at first, so an action that captured parts of a closed screen is dropped and
    // logged instead of run.
    Bridge().OnShowAd("pass_mfzs", TamseyManager::Reward(source, [&ran] { ran = true; }));
    // The owner has to go while the result is still pending, that is before the step below.
    engine::Object::DestroyImmediate(screen);
    Step(4);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log->Contains("the reward for pass_mfzs has no owner any more"));
}

TEST_F(TamseyManagerTest, AdvertCardTakesTheSecondTapSoItPaysOnce) {
    MakeKnownUserBridge();
    Rewarded("shop_mfzs");
    // The frame delay from Rewarded is replaced by a full second, so the advert is still open when
    // the second click comes.
    Publisher()->settings().placements["shop_mfzs"].resultDelayFrames = 0;
    Publisher()->settings().placements["shop_mfzs"].resultDelay = 1.0f;
    int rewards = 0;
    engine::GameObject* canvas = MakeCanvas("Shop", 10);
    engine::Button* watch = MakeButton("Watch", canvas, 100, 100, 200, 80);
    watch->onClick.AddListener([&rewards] {
        if (TamseyManager* bridge = TamseyManager::instance.Get())
            bridge->OnShowAd("shop_mfzs", [&rewards] { ++rewards; });
    });
    // The point is the middle of the button: 100 + 200 / 2 = 200 across and 100 + 80 / 2 = 140 up
    // or down.
    engine::InputQueue::MouseClick(0, {200, 140});
    Step(2);
    // The card must be up before the same spot is clicked again, or the second click would prove
    // nothing about it.
    ASSERT_NE(engine::AdvertCard::current(), nullptr);
    engine::InputQueue::MouseClick(0, {200, 140});
    Step(2);
    // Half a second more than the delay, so the single reward has been paid by the time it is
    // counted.
    StepSeconds(1.5f);
    EXPECT_EQ(OpenAdCalls("shop_mfzs"), 1);
    EXPECT_EQ(rewards, 1);
}

TEST_F(TamseyManagerTest, BackKeyOpensThePublishersDialogOrOurPanel) {
    MakeBridge();
    engine::GameObject* panel = Bridge().m_exitPanel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    // This switch decides who handles the key: when it is on, the publisher's dialog opens and our
    // panel stays closed.
    Publisher()->settings().supportsExit = true;
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenExitGame"), 1);
    EXPECT_FALSE(panel->activeSelf());
    // The dialog is answered before the switch changes, so the second half starts with none
    // waiting.
    Publisher()->AnswerExitDialog(false);

    Publisher()->settings().supportsExit = false;
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_TRUE(panel->activeSelf());
    // A second press does not toggle: the panel stays open and the publisher is not asked.
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenExitGame"), 1);
}

TEST_F(TamseyManagerTest, MusicSwitchMutesEverySourcePresent) {
    MakeBridge();
    auto* playing = engine::GameObject::Create("Music")->AddComponent<engine::AudioSource>();
    engine::GameObject* hidden = engine::GameObject::Create("Pooled");
    auto* pooled = hidden->AddComponent<engine::AudioSource>();
    // An inactive object and one kept across scene loads are included because a search of the
    // active scene's live objects would pass them by.
    hidden->SetActive(false);
    engine::GameObject* kept = engine::GameObject::Create("Kept");
    auto* keptSource = kept->AddComponent<engine::AudioSource>();
    engine::Object::DontDestroyOnLoad(kept);

    SoundSettingsData::SetMusicEnabled(false);
    Bridge().GetAllAudio();
    EXPECT_TRUE(playing->mute);
    EXPECT_TRUE(pooled->mute);
    EXPECT_TRUE(keptSource->mute);

    // The pass acts on the sources that exist when it runs. One made afterwards keeps its sound
    // until GetAllAudio is called again.
    auto* later = engine::GameObject::Create("Later")->AddComponent<engine::AudioSource>();
    EXPECT_FALSE(later->mute);

    // The setting is stored first and then applied, because the pass works from the setting it
    // finds.
    SoundSettingsData::SetMusicEnabled(true);
    Bridge().GetAllAudio();
    EXPECT_FALSE(playing->mute);
    EXPECT_FALSE(pooled->mute);
    EXPECT_FALSE(keptSource->mute);
}

TEST_F(TamseyManagerTest, ServerConfigValueReachesTheActionOnlyWhenUsable) {
    MakeBridge();
    Publisher()->settings().configValues["Email"] = "help@example.com";
    std::vector<std::string> heard;
    Bridge().GetServerConfig("Email", [&heard](const std::string& value) { heard.push_back(value); });
    Step(2);
    EXPECT_EQ(heard, std::vector<std::string>{"help@example.com"});
    // An answer of "1" marks the value as not usable, so the action is not called at all and the
    // list keeps its one entry.
    Publisher()->settings().configAnswer = "1";
    Bridge().GetServerConfig("Email", [&heard](const std::string& value) { heard.push_back(value); });
    Step(2);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(TamseyManagerTest, HidingTheNativeAdvert) {
    MakeBridge();
    engine::GameObject* area = Bridge().m_mainHT->gameObject();
    // The area is switched on by hand, so that finding it off below is the work of OnHidePelto and
    // not its starting state.
    area->SetActive(true);
    Bridge().OnHidePelto();
    EXPECT_FALSE(area->activeSelf());
    EXPECT_EQ(ServiceJournal::Last("Publisher", "CloseAd")->arguments,
              std::vector<std::string>{"mini_video"});
}

TEST_F(TamseyManagerTest, NativeAdvertsShowOutsideNoAdvertChannels) {
    MakeBridge();
    Bridge().OnShowPelto();
    EXPECT_TRUE(Bridge().m_mainHT->gameObject()->activeSelf());
    EXPECT_EQ(ServiceJournal::Last("Publisher", "OpenNativeAd")->arguments[0], "mini_video");
    // The same area stands in for the message, since OnHideMSG takes whichever transform it is
    // given.
    engine::RectTransform* message = Bridge().m_mainHT.Get();
    Bridge().OnHideMSG(message, "title");
    EXPECT_FALSE(message->gameObject()->activeSelf());
    // One banner was opened at start, the second by hiding the message.
    EXPECT_EQ(OpenAdCalls("banner"), 2);
    // Closing the advert is put off: nothing has been sent at 0.4 s, and it has gone out by 0.6 s.
    StepSeconds(0.4f);
    EXPECT_EQ(ServiceJournal::Count("Publisher", "CloseAd"), 0);
    StepSeconds(0.2f);
    EXPECT_EQ(ServiceJournal::Last("Publisher", "CloseAd")->arguments, std::vector<std::string>{"load_msg"});

    Publisher()->SetChannel("sucai");
    Bridge().OnShowMSG(message, "title");
    EXPECT_FALSE(message->gameObject()->activeSelf());
    // The one native advert is still the one OnShowPelto opened; the no-advert channel added none.
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenNativeAd"), 1);
}

TEST_F(TamseyManagerTest, OppoChannelRules) {
    struct Case {
        const char* channel;
        bool noOppoOpens;
        bool oppoOpens;
    };
    MakeKnownUserBridge();
    // "oppo_cn" only contains the name, so these rules go by containment. The two methods mirror
    // each other: on a given channel exactly one of them opens its advert.
    for (const Case& c : {Case{"sim", true, false}, Case{"oppo_cn", false, true}}) {
        SCOPED_TRACE(c.channel);
        engine::Services::ResetForTests();
        // The log is cleared apart from the services, because the check below also expects a line
        // to be absent.
        log->Clear();
        Publisher()->SetChannel(c.channel);
        Bridge().OnShowAdPlaqueNoOppo("game_in", 1);
        EXPECT_EQ(OpenAdCalls("game_in"), c.noOppoOpens ? 1 : 0);
        EXPECT_EQ(log->Contains("oppo插屏页面打开主动弹出"), !c.noOppoOpens);
        // The second method gets a publisher in its starting state, so the channel must be set
        // again.
        engine::Services::ResetForTests();
        Publisher()->SetChannel(c.channel);
        Bridge().OnShowAdPlaqueOppo("game_in_oppo", 1);
        EXPECT_EQ(OpenAdCalls("game_in_oppo"), c.oppoOpens ? 1 : 0);
    }
}

TEST_F(TamseyManagerTest, VideoButtonAndIconRules) {
    struct Case {
        const char* channel;
        const char* vlogo;
        bool ready;
        bool buttonShown;
        bool iconShown;
    };
    // The button shows when the advert is ready or the channel has no adverts; the icon follows
    // vlogo alone. Button and icon are reused, so the order also proves that both come back: the
    // icon after the second case, the button after the third.
    const Case cases[] = {
        {"sim", "1", true, true, true},
        {"sim", "0", true, true, false},
        {"sim", "1", false, false, true},
        {"sucai", "1", false, true, true},
    };
    MakeBridge();
    engine::GameObject* button = engine::GameObject::Create("Button");
    engine::GameObject* icon = engine::GameObject::Create("Icon");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " vlogo " + c.vlogo + (c.ready ? " ready" : " not ready"));
        Publisher()->SetChannel(c.channel);
        Publisher()->settings().customSwitches["vlogo"] = c.vlogo;
        Publisher()->SetReady("skin_mfzs", c.ready);
        Bridge().CheckAdReady("skin_mfzs", button, icon);
        EXPECT_EQ(button->activeSelf(), c.buttonShown);
        EXPECT_EQ(icon->activeSelf(), c.iconShown);
    }
}

TEST_F(TamseyManagerTest, ChannelButtonsAndContactLine) {
    MakeBridge();
    Publisher()->settings().configValues["Email"] = "help@example.com";
    engine::GameObject* canvas = MakeCanvas("Menu");
    engine::Button* more = MakeButton("More", canvas, 0, 0, 10, 10);
    engine::Button* agreement = MakeButton("Agreement", canvas, 0, 0, 10, 10);
    engine::Button* privacy = MakeButton("Privacy", canvas, 0, 0, 10, 10);
    auto* oppoText = engine::GameObject::CreateUI("OppoText")->AddComponent<engine::Text>();
    auto* contact = engine::GameObject::CreateUI("Contact")->AddComponent<engine::Text>();

    // On a plain channel both the contact line and the more-games button are hidden.
    Publisher()->SetChannel("sim");
    Bridge().OnShowBtnByChanel(more->gameObject(), agreement->gameObject(), privacy->gameObject(), oppoText,
                               contact);
    EXPECT_FALSE(contact->gameObject()->activeSelf());
    EXPECT_FALSE(more->gameObject()->activeSelf());

    Publisher()->SetChannel("vivo");
    Bridge().OnShowBtnByChanel(more->gameObject(), agreement->gameObject(), privacy->gameObject(), oppoText,
                               contact);
    EXPECT_TRUE(contact->gameObject()->activeSelf());
    // The address comes from the configuration value set above and is joined to the fixed text; no
    // step is taken before the check.
    EXPECT_EQ(contact->text, "当你在游戏中遇到问题时\n请通过以下方式联系我们:help@example.com");
    EXPECT_FALSE(more->gameObject()->activeSelf());

    Publisher()->SetChannel("oppo");
    // With the journal emptied here, the counts below come from the button presses alone.
    ServiceJournal::Clear();
    auto* fresh = MakeButton("More2", canvas, 0, 0, 10, 10);
    Bridge().OnShowBtnByChanel(fresh->gameObject(), agreement->gameObject(), privacy->gameObject(), oppoText,
                               contact);
    EXPECT_TRUE(fresh->gameObject()->activeSelf());
    fresh->Press();
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenMoreGame"), 1);
    // Set up three times, each button still acts once.
    agreement->Press();
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenUserAgreementByWeb"), 1);
    privacy->Press();
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenPrivacyPolicy"), 1);
}

TEST_F(TamseyManagerTest, LevelStatistics) {
    MakeBridge();
    Bridge().OnTjStartLevel(3);
    Bridge().OnTjLevelFail(3);
    Bridge().OnTjStartWin(4);
    EXPECT_EQ(ServiceJournal::Last("Publisher", "StartLevel")->arguments, std::vector<std::string>{"3"});
    // Failing and finishing a level send a second argument after the level number, while starting
    // one sends the number alone.
    EXPECT_EQ(ServiceJournal::Last("Publisher", "FailLevel")->arguments, (std::vector<std::string>{"3", ""}));
    EXPECT_EQ(ServiceJournal::Last("Publisher", "FinishLevel")->arguments,
              (std::vector<std::string>{"4", ""}));
    // A plain word comes back unchanged.
    EXPECT_EQ(Bridge().GetBadWord("hello"), "hello");
}

}  // namespace
