// Doubling a won battle's gems with a rewarded advert, over the battle scene and the simulated SDK.

#include <string>

#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimPublisher.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/WinMenu.hpp"
#include "game/frontend/GemRewardEffect.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/GemBonusForWatchingAdMenu.hpp"
#include "game/services/ShowForcedAd.hpp"
#include "game/services/TamseyManager.hpp"
#include "tests/game/battle/BattleFixture.hpp"

namespace {

class GemBonusForWatchingAdMenuTest : public battletest::BattleFixture {
protected:
    // No battle is really won here. The helper sets the reward and the label to the state a win
    // would leave, then returns an offer that has had one step to start.
    GemBonusForWatchingAdMenu* WinWithOffer(int gemReward) {
        engine::PlayerPrefs::SetInt("isNewUser", 0);
        LoadBattle();
        // The battle's own interstitial at its start finishes first.
        StepSeconds(1.0f);
        // This is the amount the advert pays out a second time, so the tests can choose it freely.
        game->gemReward = gemReward;
        // The win screen's gem label, as the battle's end fills it.
        engine::GameObject* screen = Hud::instance ? Hud::instance->winScreen.Get() : nullptr;
        // Each link of the chain may be null, and a gap ends in a failed expectation instead of a
        // crash. A fatal ASSERT cannot be used because the function returns a value.
        WinMenu* menu = screen ? screen->GetComponent<WinMenu>() : nullptr;
        label = menu ? menu->gemsText.Get() : nullptr;
        EXPECT_NE(label, nullptr) << "the win screen has its gem label";
        if (label) label->SetText(std::to_string(gemReward));
        auto* offer = engine::GameObject::CreateUI("DoubleGems")->AddComponent<GemBonusForWatchingAdMenu>();
        Step();
        return offer;
    }
    engine::Text* label = nullptr;
};

TEST_F(GemBonusForWatchingAdMenuTest, WatchingDoublesTheWinsGemsOnce) {
    GemBonusForWatchingAdMenu* offer = WinWithOffer(30);
    EXPECT_TRUE(offer->gameObject()->activeSelf()) << "always offered";
    ShopData::Load();
    // Set after Load, which would otherwise replace it. The advert then adds the reward of 30,
    // giving 130, while the label goes from 30 to 60.
    ShopData::gems = 100;
    offer->WatchAd();
    StepSeconds(1.0f);
    EXPECT_EQ(ShopData::gems, 130);
    EXPECT_TRUE(log->Contains("Ad finished so double our gem reward"));
    EXPECT_FALSE(offer->gameObject()->activeSelf());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "60");
    GemRewardEffect* flyIn = engine::GameObject::FindObjectOfType<GemRewardEffect>();
    ASSERT_NE(flyIn, nullptr);
    // The effect counts from the single to the doubled reward, 30 to 60, and not over the player's
    // total of 130.
    EXPECT_EQ(flyIn->startGems, 30);
    EXPECT_EQ(flyIn->endGems, 60);
    EXPECT_TRUE(ShowForcedAd::justDoubledGemsSoProbablyShouldNotShowAForcedAd);

    // The next forced-advert decision says no, whatever the mode; the one after is back to the rules.
    CampaignData::level = 5;
    LoadingScreen::previousLevel = "Game";
    // Level and previous scene are set so that the rules would allow an advert, as the second call
    // confirms. The first call says no only because of the flag, and it uses the flag up.
    EXPECT_FALSE(ShowForcedAd::Decide());
    EXPECT_TRUE(ShowForcedAd::Decide());
}

TEST_F(GemBonusForWatchingAdMenuTest, NotReadyShowsTheTipAndGrantsNothing) {
    GemBonusForWatchingAdMenu* offer = WinWithOffer(30);
    // Readiness is kept per position, so the name must match the one WatchAd asks for.
    engine::Services::SimulatedPublisher()->SetReady("level_win_mfzs", false);
    ShopData::Load();
    const int before = ShopData::gems;
    offer->WatchAd();
    StepSeconds(1.0f);
    EXPECT_EQ(ShopData::gems, before);
    // The tip says that the advert is not ready. The offer stays visible and the label keeps its
    // 30, so the player can ask again.
    EXPECT_EQ(TamseyManager::instance->m_tip->text, "广告未准备好");
    EXPECT_TRUE(offer->gameObject()->activeSelf());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "30");
}

TEST_F(GemBonusForWatchingAdMenuTest, AdvertClosedEarlyGrantsNothing) {
    GemBonusForWatchingAdMenu* offer = WinWithOffer(30);
    ShopData::Load();
    const int before = ShopData::gems;
    // Must be set before WatchAd, since it decides how the next advert ends.
    engine::Services::SimulatedPublisher()->SetNextResult(engine::AdResultPolicy::FAILED);
    offer->WatchAd();
    StepSeconds(1.0f);
    EXPECT_EQ(ShopData::gems, before);
    // The tip says that opening the video failed. The flag that holds back the next forced advert
    // stays off because nothing was doubled.
    EXPECT_EQ(TamseyManager::instance->m_tip->text, "打开视频失败");
    EXPECT_FALSE(ShowForcedAd::justDoubledGemsSoProbablyShouldNotShowAForcedAd);
}

}  // namespace

namespace {

TEST_F(GemBonusForWatchingAdMenuTest, TheOffersButtonAsksForTheAdvert) {
    // Only the battle scene is needed from this call. The offer under test is the one made from
    // the template below.
    WinWithOffer(30);
    auto offerTemplate = engine::Resources::Load("Hud/DoubleGemsOffer");
    ASSERT_TRUE(offerTemplate);
    engine::GameObject* offer = engine::Instantiate(offerTemplate);
    Step();
    EXPECT_TRUE(offer->activeSelf());
    // Pressing the button checks the wiring inside the template, which a direct call to WatchAd
    // would bypass.
    offer->GetComponent<engine::Button>()->Press();
    const auto opened = engine::ServiceJournal::Calls("Publisher", "OpenAd");
    // The list must not be empty before back() is used. The last call is the one checked, because
    // the battle's start may have opened an advert of its own.
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().arguments, std::vector<std::string>{"level_win_mfzs"});
}

}  // namespace
