/*
 * Works out once per scene start whether a forced advert would be due, and logs the reasons.
 * Decide first picks a rule and an advert kind by game mode, then lets the gem-doubling flag veto
 * the result, and last applies the conditions common to both modes: adverts not removed, the kind
 * ready, and the previous scene being "Game".
 */
#include "game/services/ShowForcedAd.hpp"

#include <cstdint>

#include "engine/core/StaticReset.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/modes/VudazizEridoData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/AdvertisementManager.hpp"
#include "game/services/RemoteTuningVariables.hpp"

ENGINE_REGISTER(ShowForcedAd);

bool ShowForcedAd::justDoubledGemsSoProbablyShouldNotShowAForcedAd = false;

ENGINE_STATIC_RESET("game.ShowForcedAd", [] { ShowForcedAd::ResetForTests(); });

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

void ShowForcedAd::Reflect(engine::Reflector<ShowForcedAd>&) {}

void ShowForcedAd::Start() { Decide(); }

// With a frequency of 2, currentDay 0 gives night 1 and remainder 1, so it is due; currentDay 1
// gives remainder 0 and is not; currentDay 2 is due again. With 3, the due values of currentDay
// are 0, 3, 6 and so on.
bool ShowForcedAd::IsVudazizEridoNightDue(int currentDay, int frequency) {
    // Wide enough for any stored night; and no remainder by 0.
    const std::int64_t night = static_cast<std::int64_t>(currentDay) + 1;
    if (frequency == 0) return night == 1;
    return night % frequency == 1;
}

bool ShowForcedAd::Decide() {
    engine::Log::Info("Try to show ad");
    bool should = false;
    std::string kind;
    if (CampaignData::IsInVudazizEridoMode()) {
        RemoteTuningVariables* tuning = RemoteTuningVariables::instance.Get();
        if (tuning)
            engine::Log::Info("Remote tuning variable vudazizEridoAdFrequency: " +
                              std::to_string(tuning->vudazizEridoAdFrequency));
        // Without a tuning instance every night counts as due.
        should = !tuning ||
                 IsVudazizEridoNightDue(VudazizEridoData::_currentDay(), tuning->vudazizEridoAdFrequency);
        engine::Log::Info(std::string("Vudaziz erido determine should show: ") + TrueFalse(should));
        kind = AdvertisementManager::VUDAZIZ_ERIDO;
    } else {
        // Level 3 is the first campaign level that qualifies.
        should = CampaignData::level > 2;
        engine::Log::Info(std::string("Campaign determine should show: ") + TrueFalse(should) + " " +
                          std::to_string(CampaignData::level));
        kind = AdvertisementManager::IAP_PROMO_DEFAULT;
    }
    // The flag is used up by the next decision even if no advert was due, so it cannot suppress a
    // later one.
    if (justDoubledGemsSoProbablyShouldNotShowAForcedAd) {
        should = false;
        justDoubledGemsSoProbablyShouldNotShowAForcedAd = false;
    }
    // Loaded once per process: a first use here must not read ad removal as off.
    ShopData::Load();
    const bool ready = AdvertisementManager::IsReady(kind);
    engine::Log::Info(std::string("Has disabled ads: ") + TrueFalse(ShopData::hasDisabledAds) + " " +
                      TrueFalse(ready));
    if (should && !ShopData::hasDisabledAds && ready && LoadingScreen::previousLevel == "Game") {
        engine::Log::Info("Show ad: " + kind);
        return true;
    }
    return false;
}
