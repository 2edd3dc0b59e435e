// A won battle with the publisher bridge: the interstitial on leaving it follows the new-user rule,
// shows the modal advert card, and the win screen's rewarded advert doubles the win's gems.

#include <string>

#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/AdvertCard.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimPublisher.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/WinMenu.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/GemBonusForWatchingAdMenu.hpp"
#include "game/services/TamseyManager.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using engine::ServiceJournal;

namespace {

class BattleAdvertsTest : public battletest::BattleFixture {
protected:
    // A campaign battle won and its win screen up.
    void WinBattle() {
        // Start and win together step 1 + 5 = 6 seconds, which takes the battle past the bridge's
        // first five seconds, when no interstitial shows.
        LoadBattle();
        StartBattle();
        StepSeconds(1.0f);  // the battle's own interstitial at its start, when one shows
        ShopData::Load();
        // Winning pays the gem reward into the same total, so the starting amount has to be read
        // after Load and before Win.
        gemsBefore = ShopData::gems;
        game->Win();
        StepSeconds(5.0f);
        ASSERT_TRUE(game->hud->winScreen->activeSelf()) << "the win screen is up";
    }
    // Only a call whose sole argument is this position counts, so an advert opened elsewhere, such
    // as at the battle's start, does not disturb the number.
    static int OpenAdCalls(const std::string& position) {
        int count = 0;
        for (const auto& call : ServiceJournal::Calls("Publisher", "OpenAd"))
            if (call.arguments == std::vector<std::string>{position}) ++count;
        return count;
    }
    engine::Text* WinGemsText() const {
        WinMenu* menu = game->hud->winScreen->GetComponent<WinMenu>();
        return menu ? menu->gemsText.Get() : nullptr;
    }

    int gemsBefore = 0;
};

TEST_F(BattleAdvertsTest, LeavingAWonBattleShowsTheInterstitialCardOnceThePlayerIsNotNew) {
    engine::PlayerPrefs::SetInt("isNewUser", 0);
    WinBattle();
    // Drops the calls made during the battle, leaving only what Quit causes.
    ServiceJournal::Clear();
    game->Quit();
    EXPECT_EQ(OpenAdCalls("extra_win"), 1);
    EXPECT_TRUE(engine::Services::SimulatedPublisher()->isShowingAdvert());
    EXPECT_NE(engine::AdvertCard::current(), nullptr) << "the card covers the screen";
    // One second is enough for the simulated advert to end and take its card with it.
    StepSeconds(1.0f);
    EXPECT_FALSE(engine::Services::SimulatedPublisher()->isShowingAdvert());
    EXPECT_EQ(engine::AdvertCard::current(), nullptr);
}

TEST_F(BattleAdvertsTest, ANewPlayerLeavesTheBattleWithoutAnInterstitial) {
    engine::PlayerPrefs::SetInt("isNewUser", 1);
    // WinBattle is not used because its six seconds would run past the window this test has to
    // stay inside.
    LoadBattle();
    StartBattle();
    game->Win();
    StepSeconds(4.5f);  // within the bridge's first 5 s
    ServiceJournal::Clear();
    game->Quit();
    EXPECT_EQ(OpenAdCalls("extra_win"), 0);
    EXPECT_EQ(engine::AdvertCard::current(), nullptr);
}

TEST_F(BattleAdvertsTest, TheWinScreensRewardedAdvertDoublesTheGems) {
    engine::PlayerPrefs::SetInt("isNewUser", 0);
    WinBattle();
    const int reward = game->gemReward;
    // With a reward of zero, single and double pay would look the same and the checks below would
    // prove nothing.
    ASSERT_GT(reward, 0);
    // The win has already paid once, so the advert adds only one more reward. Starting from 100
    // gems with a reward of 30, the total goes to 130 here and to 160 after the advert.
    EXPECT_EQ(ShopData::gems, gemsBefore + reward);
    auto* offer = engine::GameObject::CreateUI("DoubleGems")->AddComponent<GemBonusForWatchingAdMenu>();
    offer->transform()->SetParent(game->hud->winScreen->transform(), false);
    // Lets the new offer start before it is asked for an advert.
    Step();
    offer->WatchAd();
    EXPECT_EQ(OpenAdCalls("level_win_mfzs"), 1);
    StepSeconds(1.0f);
    EXPECT_EQ(ShopData::gems, gemsBefore + 2 * reward);
    ASSERT_NE(WinGemsText(), nullptr);
    // The label shows the doubled reward of this win, not the player's total.
    EXPECT_EQ(WinGemsText()->text, std::to_string(2 * reward));
}

}  // namespace
