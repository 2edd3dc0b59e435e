#include <string>
#include <vector>

#include "engine/audio/AudioSource.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimPublisher.hpp"
#include "engine/ui/Text.hpp"
#include "game/progression/SoundSettingsData.hpp"
#include "game/services/TamseyManager.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;
using engine::ServiceJournal;

namespace {

class TamseyManagerTest : public testsupport::EngineTest {
protected:
    // The bridge as content makes it, started.
    TamseyManager* MakeBridge() {
        auto bridgeTemplate = engine::Resources::Load("TamseyManager");
        EXPECT_TRUE(bridgeTemplate);
        if (!bridgeTemplate) return nullptr;
        engine::Handle<engine::GameObject> object = engine::Instantiate(bridgeTemplate);
        engine::Handle<TamseyManager> bridge = object->GetComponent<TamseyManager>();
        Step();
        return bridge.Get();
    }

    static engine::SimPublisher* Publisher() { return engine::Services::SimulatedPublisher(); }
    static int OpenAdCalls(const std::string& position) {
        int count = 0;
        for (const auto& call : ServiceJournal::Calls("Publisher", "OpenAd"))
            if (call.arguments == std::vector<std::string>{position}) ++count;
        return count;
    }
    static bool TipShown() { return TamseyManager::instance->m_tip->gameObject()->activeSelf(); }
};

TEST_F(TamseyManagerTest, OneBridgeForTheProcess) {
    TamseyManager* first = MakeBridge();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TamseyManager::instance.Get(), first);
    engine::Handle<TamseyManager> second = MakeBridge();
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(TamseyManager::instance.Get(), first);
}

TEST_F(TamseyManagerTest, StartSendsTheTwoStatisticsEvents) {
    MakeBridge();
    auto events = ServiceJournal::Calls("Publisher", "TJCustomEvent");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].arguments, std::vector<std::string>{"app_loading_show"});
    EXPECT_EQ(events[1].arguments, std::vector<std::string>{"app_home_show"});
}

TEST_F(TamseyManagerTest, TipShowsForOneAndAHalfScaledSeconds) {
    MakeBridge();
    TamseyManager::instance->ShowTip("升级点数不够");
    EXPECT_TRUE(TipShown());
    EXPECT_EQ(TamseyManager::instance->m_tip->text, "升级点数不够");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "升级点数不够"));
    StepSeconds(1.4f);
    EXPECT_TRUE(TipShown());
    StepSeconds(0.2f);
    EXPECT_FALSE(TipShown());
}

TEST_F(TamseyManagerTest, EarlierTipsTimerHidesALaterTip) {
    MakeBridge();
    TamseyManager::instance->ShowTip("A");
    StepSeconds(1.0f);
    TamseyManager::instance->ShowTip("B");
    StepSeconds(0.6f);
    EXPECT_FALSE(TipShown());
}

TEST_F(TamseyManagerTest, TipShownWhilePausedStaysUntilTimeRuns) {
    MakeBridge();
    engine::Time::SetTimeScale(0.0f);
    TamseyManager::instance->ShowTip("paused");
    StepSeconds(5.0f);
    EXPECT_TRUE(TipShown());
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(1.6f);
    EXPECT_FALSE(TipShown());
}

TEST_F(TamseyManagerTest, BridgeWithoutATipLabelShowsNothing) {
    engine::GameObject* object = engine::GameObject::Create("Bridge");
    TamseyManager* bridge = object->AddComponent<TamseyManager>();
    Step();
    bridge->ShowTip("nothing to show it in");
    EXPECT_FALSE(log->Contains("nothing to show it in"));
}

TEST_F(TamseyManagerTest, NoInterstitialForANewUserUntilFiveSecondsAfterStart) {
    MakeBridge();
    TamseyManager::instance->OnShowAdPlaque("game_fail", 1);
    EXPECT_EQ(OpenAdCalls("game_fail"), 0);
    StepSeconds(4.9f);
    TamseyManager::instance->OnShowAdPlaque("game_fail", 1);
    EXPECT_EQ(OpenAdCalls("game_fail"), 0);
    StepSeconds(0.2f);
    EXPECT_EQ(PlayerPrefs::GetInt("isNewUser", 1), 0);
    TamseyManager::instance->OnShowAdPlaque("game_fail", 1);
    EXPECT_EQ(OpenAdCalls("game_fail"), 1);
    EXPECT_TRUE(log->Contains("ADManger OpenAd : game_fail"));
    auto asked = ServiceJournal::Last("Publisher", "IsAdBeOpenInLevel");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->arguments, (std::vector<std::string>{"game_fail", "1"}));
    // A minute later the flag is written once more.
    StepSeconds(60.0f);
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
    const Case cases[] = {
        {"Allowed", "sim", true, true, true},
        {"NoAdvertChannel", "sucai", true, true, false},
        {"OtherNoAdvertChannel", "common", true, true, false},
        {"ChannelThatOnlyContainsSucai", "sucai_x", true, true, true},
        {"PublisherRefuses", "sim", false, true, false},
        {"NotReady", "sim", true, false, false},
    };
    MakeBridge();
    PlayerPrefs::SetInt("isNewUser", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Services::ResetForTests();
        Publisher()->SetChannel(c.channel);
        engine::AdPlacementSettings placement = Publisher()->Placement("pause");
        placement.allowed = c.allowed;
        Publisher()->settings().placements["pause"] = placement;
        Publisher()->SetReady("pause", c.ready);
        TamseyManager::instance->OnShowAdPlaque("pause", 1);
        EXPECT_EQ(OpenAdCalls("pause"), c.opens ? 1 : 0);
        EXPECT_EQ(Publisher()->isShowingAdvert(), c.opens);
    }
}

TEST_F(TamseyManagerTest, MusicSwitchMutesEverySourcePresent) {
    MakeBridge();
    auto* playing = engine::GameObject::Create("Music")->AddComponent<engine::AudioSource>();
    engine::GameObject* hidden = engine::GameObject::Create("Pooled");
    auto* pooled = hidden->AddComponent<engine::AudioSource>();
    hidden->SetActive(false);
    engine::GameObject* kept = engine::GameObject::Create("Kept");
    auto* keptSource = kept->AddComponent<engine::AudioSource>();
    engine::Object::DontDestroyOnLoad(kept);

    SoundSettingsData::SetMusicEnabled(false);
    TamseyManager::instance->GetAllAudio();
    EXPECT_TRUE(playing->mute);
    EXPECT_TRUE(pooled->mute);
    EXPECT_TRUE(keptSource->mute);

    auto* later = engine::GameObject::Create("Later")->AddComponent<engine::AudioSource>();
    EXPECT_FALSE(later->mute);

    SoundSettingsData::SetMusicEnabled(true);
    TamseyManager::instance->GetAllAudio();
    EXPECT_FALSE(playing->mute);
    EXPECT_FALSE(pooled->mute);
    EXPECT_FALSE(keptSource->mute);
}

}  // namespace
