/*
 * Offers a rewarded advert and pays out the battle's gems again as its reward. WatchAd asks the
 * bridge whether the advert is ready and hands it DoubleGems as the callback; DoubleGems then
 * updates the win screen, the shop balance and the forced-advert flag together.
 */
#include "game/services/GemBonusForWatchingAdMenu.hpp"

#include "engine/ui/Text.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Hud.hpp"
#include "game/battle/WinMenu.hpp"
#include "game/frontend/GemRewardEffect.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/AdvertisementManager.hpp"
#include "game/services/ShowForcedAd.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(GemBonusForWatchingAdMenu);

void GemBonusForWatchingAdMenu::Reflect(engine::Reflector<GemBonusForWatchingAdMenu>& r) {
    r.field("showIfNoAdInLastMinutes", &GemBonusForWatchingAdMenu::showIfNoAdInLastMinutes);
    r.field("randomChanceIfSeenAdRecently", &GemBonusForWatchingAdMenu::randomChanceIfSeenAdRecently);
    r.method("WatchAd", &GemBonusForWatchingAdMenu::WatchAd);
}

void GemBonusForWatchingAdMenu::Start() {
    // IsReady returns true for any zone, so the offer shows at start, and the check that can
    // refuse is the bridge's in WatchAd.
    gameObject()->SetActive(AdvertisementManager::IsReady(AdvertisementManager::REWARDED_VIDEO_ZONE));
}

void GemBonusForWatchingAdMenu::WatchAd() {
    TamseyManager* bridge = TamseyManager::instance.Get();
    if (!bridge) return;
    if (!bridge->CheckAdReady(AD_POSITION)) {
        bridge->ShowTip(TamseyManager::AD_NOT_READY_TIP);
        return;
    }
    bridge->OnShowAd(AD_POSITION, TamseyManager::Reward(this, &GemBonusForWatchingAdMenu::DoubleGems));
}

void GemBonusForWatchingAdMenu::DoubleGems() {
    engine::Log::Info("Ad finished so double our gem reward");
    // Hides the offer first, so the button cannot be used again for the same win.
    gameObject()->SetActive(false);
    ShowForcedAd::justDoubledGemsSoProbablyShouldNotShowAForcedAd = true;
    const Game* game = Game::instance.Get();
    // Without a running Game the reward is 0, and the steps below still run with that amount.
    const int gemReward = game ? game->gemReward : 0;
    const Hud* hud = Hud::instance.Get();
    engine::GameObject* winScreen = hud ? hud->winScreen.Get() : nullptr;
    const WinMenu* winMenu = winScreen ? winScreen->GetComponent<WinMenu>() : nullptr;
    // Each link from Hud to label may be missing; then only the label is skipped and the gems are
    // still given.
    if (engine::Text* label = winMenu ? winMenu->gemsText.Get() : nullptr)
        label->SetText(std::to_string(gemReward * 2));
    // Gives the single amount, not the double: with a gemReward of 30 the label reads 60, 30 gems
    // are granted here, and the effect receives 30 and 60.
    ShopData::GiveGems(gemReward, GEMS_EVENT, false, "Gems");
    GemRewardEffect::Show(gemReward, gemReward * 2, nullptr);
}
