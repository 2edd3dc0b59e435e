#pragma once
// The win screen's offer to double the battle's gems by watching the rewarded advert
// "level_win_mfzs". Watching it grants the win's gems once more, shows the doubled count on the win
// screen with a fly-in, and spares the player the next forced advert.

#include "engine/core/Core.hpp"

class GemBonusForWatchingAdMenu : public engine::Behaviour {
    ENGINE_TYPE(GemBonusForWatchingAdMenu, engine::Behaviour)

public:
    static constexpr const char* AD_POSITION = "level_win_mfzs";
    static constexpr const char* GEMS_EVENT = "ad_double_gems";  // game-services event, not sent

    int showIfNoAdInLastMinutes = 20;           // not read
    float randomChanceIfSeenAdRecently = 0.5f;  // not read

    // The panel's button.
    void WatchAd();
    // The advert's reward.
    void DoubleGems();

    static void Reflect(engine::Reflector<GemBonusForWatchingAdMenu>& r);

protected:
    void Start() override;
};
