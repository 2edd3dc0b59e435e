// The forced-advert decision: the Vudaziz Erido nights by remote frequency, the
// campaign's level, the doubled-gems pardon, ad removal and the scene the
// player came from.

#include <cstdint>
#include <string>

#include "engine/core/Core.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimRemoteSettings.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/modes/VudazizEridoData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/RemoteTuningVariables.hpp"
#include "game/services/ShowForcedAd.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;

namespace {

// Checks when a forced advert is shown, by calling the decision directly and by starting the
// component and reading what it logs. Set-up loads the shop data and records "Game" as the
// previous scene, so a case need only change the inputs it is about. The save slot picks the
// branch: the Vudaziz Erido slot goes by night and remote frequency, slot 0 by campaign level. The
// inputs are static fields and saved preferences, so they must be in place before the decision
// runs.
class ShowForcedAdTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ShopData::Load();
        PreviousLevel("Game");
    }
    // As the scene loader records it.
    static void PreviousLevel(const std::string& name) { LoadingScreen::previousLevel = name; }
    // The remote tuning object, with the service holding `frequency`.
    void Tuning(int frequency) {
        // The value goes to the simulated service first, because RemoteSettingsUpdated below is
        // what carries it into the component's field.
        engine::Services::SimulatedRemoteSettings()->Set("vudazizEridoAdFrequency", frequency);
        // The tuning object is made once and reused by later cases; the step gives it a frame to
        // start, since the next call goes through instance.
        if (!RemoteTuningVariables::instance) {
            engine::GameObject::Create("RemoteTuningVariables")->AddComponent<RemoteTuningVariables>();
            Step();
        }
        RemoteTuningVariables::instance->RemoteSettingsUpdated();
        // ASSERT_EQ leaves only this helper, so a failed hand-over is reported while the calling
        // case runs on.
        ASSERT_EQ(RemoteTuningVariables::instance->vudazizEridoAdFrequency, frequency);
    }
    bool DecideByStarting() {
        // Clearing first keeps an earlier case's "Show ad: " line from counting, and leaves the
        // caller a log of this one decision.
        log->Clear();
        engine::GameObject::Create("ForcedAd")->AddComponent<ShowForcedAd>();
        Step();
        return log->Contains("Show ad: ");
    }
};

TEST_F(ShowForcedAdTest, VudazizEridoNightsByFrequency) {
    struct Case {
        int night;
        int frequency;
        bool due;
    };
    // With frequency 2 or 3 a night is due when it divides evenly: night 4 by 2 is due, night 1 by
    // 3 is not. Frequency 1 and negative ones are never due here, and 0 is due on night 0 alone,
    // so zero must not reach a division.
    const Case cases[] = {
        {0, 2, true},          {1, 2, false},         {2, 2, true},
        {4, 2, true},          {0, 3, true},          {3, 3, true},
        {6, 3, true},          {1, 3, false},         {0, 1, false},
        {5, 1, false},         {0, 0, true},          {1, 0, false},
        {0, -1, false},        {2, -1, false},        {INT32_MAX - 1, 2, true},
        {INT32_MAX, 2, false}, {INT32_MAX, 0, false},
    };
    CampaignData::SetSaveSlot(CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT);
    for (const Case& c : cases) {
        SCOPED_TRACE("night " + std::to_string(c.night) + " frequency " + std::to_string(c.frequency));
        EXPECT_EQ(ShowForcedAd::IsVudazizEridoNightDue(c.night, c.frequency), c.due);
        // The two largest nights are checked through the direct call only; they are not saved or
        // played through the component.
        if (c.night >= INT32_MAX - 1) continue;
        Tuning(c.frequency);
        PlayerPrefs::SetInt(VudazizEridoData::CURRENT_DAY_KEY, c.night);
        EXPECT_EQ(DecideByStarting(), c.due);
        // Tuning ran before the log was cleared, so this line must come from the decision itself.
        EXPECT_TRUE(
            log->Contains("Remote tuning variable vudazizEridoAdFrequency: " + std::to_string(c.frequency)));
        EXPECT_TRUE(
            log->Contains(std::string("Vudaziz erido determine should show: ") + (c.due ? "True" : "False")));
        EXPECT_EQ(log->Contains("Show ad: vudazizErido"), c.due);
    }
}

TEST_F(ShowForcedAdTest, VudazizEridoWithoutRemoteTuningIsAlwaysDue) {
    CampaignData::SetSaveSlot(CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT);
    // Tuning is not called here. Nights 1 and 7 would be refused at frequency 2, so their passing
    // shows that no frequency is applied.
    for (int night : {0, 1, 7}) {
        PlayerPrefs::SetInt(VudazizEridoData::CURRENT_DAY_KEY, night);
        EXPECT_TRUE(ShowForcedAd::Decide()) << night;
    }
    EXPECT_FALSE(log->Contains("Remote tuning variable"));
}

TEST_F(ShowForcedAdTest, CampaignLevelAboveTwo) {
    struct Case {
        int level;
        bool due;
    };
    CampaignData::SetSaveSlot(0);
    // The limit is strict: level 2 is refused and level 3 is the first that is due.
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{3, true}, Case{12, true}}) {
        SCOPED_TRACE(c.level);
        CampaignData::level = c.level;
        log->Clear();
        EXPECT_EQ(ShowForcedAd::Decide(), c.due);
        EXPECT_TRUE(log->Contains(std::string("Campaign determine should show: ") +
                                  (c.due ? "True" : "False") + " " + std::to_string(c.level)));
        EXPECT_TRUE(log->Contains("Has disabled ads: False True"));
        EXPECT_EQ(log->Contains("Show ad: iapPromoDefault"), c.due);
    }
}

TEST_F(ShowForcedAdTest, OnlyAfterABattleAndWithAdvertsOn) {
    struct Case {
        const char* name;
        const char* previous;
        bool adsDisabled;
        bool due;
    };
    const Case cases[] = {
        {"FromTheBattle", "Game", false, true},
        {"FromTheMap", "Map", false, false},
        {"FromNowhere", "", false, false},
        {"AdvertsBoughtOff", "Game", true, false},
    };
    CampaignData::SetSaveSlot(0);
    // Level 5 passes the level rule, so only the previous scene and the ad removal can turn a case
    // down.
    CampaignData::level = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviousLevel(c.previous);
        ShopData::hasDisabledAds = c.adsDisabled;
        EXPECT_EQ(DecideByStarting(), c.due);
        EXPECT_TRUE(log->Contains(std::string("Has disabled ads: ") + (c.adsDisabled ? "True" : "False")));
    }
}

TEST_F(ShowForcedAdTest, BeforeAnySceneLoadNoSceneCountsAsTheBattle) {
    CampaignData::SetSaveSlot(0);
    CampaignData::level = 5;
    LoadingScreen::previousLevel.reset();
    EXPECT_FALSE(ShowForcedAd::Decide());
    // The level part still answers True, which pins the refusal on the unset scene name.
    EXPECT_TRUE(log->Contains("Campaign determine should show: True 5"));
}

TEST_F(ShowForcedAdTest, JustDoubledGemsSparesTheNextDecisionOnly) {
    CampaignData::SetSaveSlot(0);
    CampaignData::level = 5;
    ShowForcedAd::justDoubledGemsSoProbablyShouldNotShowAForcedAd = true;
    EXPECT_FALSE(ShowForcedAd::Decide());
    // The decision uses the pardon up by clearing the flag, so the next call with the same level
    // and scene is due again.
    EXPECT_FALSE(ShowForcedAd::justDoubledGemsSoProbablyShouldNotShowAForcedAd);
    EXPECT_TRUE(ShowForcedAd::Decide());
    EXPECT_TRUE(log->Contains("Try to show ad"));
}

}  // namespace
