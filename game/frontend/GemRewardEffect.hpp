#pragma once
// Gem fly-ins: when gems are granted with animation, small gem icons burst out and fly into the gem
// counter (the object tagged "gemsLandingPad"), and the shown count (ShopData::gemsToDisplay, and the
// shop's own while a shop is open) rises as each one lands. The store has saved the grant already;
// this only presents it. Everything runs in screen points on unscaled time, so it plays while the
// game is paused. The effect's template carries an overlay canvas and a hidden gem icon to copy.
//
// RewardIconFlight is the flight that gem icons and item fly-ins share: a fast burst that settles,
// then slow-to-fast into the target.

#include <functional>

#include "engine/core/Core.hpp"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

class GemRewardEffectGem;

struct RewardIconFlight {
    static constexpr float BURST_SECONDS = 1.1f;
    static constexpr float ARRIVAL_DISTANCE = 0.5f;
    static constexpr float MAX_FRAME_SECONDS = 1.0f;  // a longer frame (a stall) moves nothing

    engine::Vector3 startPosition;
    engine::Vector3 startPositionForEase;
    engine::Vector3 velocity;
    float t = 0.0f;      // flight time
    float delay = 0.0f;  // seconds before the icon shows

    // Two random directions: the burst's, scaled by `burstFactor`, and the start's offset from
    // `anchor`, `offsetLength` long.
    void Launch(engine::Vector3 anchor, float burstFactor, float offsetLength);
    // The position at flight time t (screen points).
    engine::Vector3 PositionAt(engine::Vector3 landingPoint) const;
    static bool HasArrived(engine::Vector3 position, engine::Vector3 landingPoint);
};

class GemRewardEffect : public engine::Behaviour {
    ENGINE_TYPE(GemRewardEffect, engine::Behaviour)

public:
    static constexpr const char* TEMPLATE_PATH = "Effects/GemRewardEffect";
    static constexpr const char* GEMS_TEXT_TAG = "gemsText";
    static constexpr const char* LANDING_PAD_TAG = "gemsLandingPad";

    engine::Handle<GemRewardEffectGem> gemPrefab;  // the icon to copy (hidden at start)
    engine::Handle<engine::Text> gemsText;         // of the object tagged "gemsText", if any
    int startGems = 0;
    int endGems = 0;
    engine::Handle<engine::GameObject> origin;
    engine::Vector3 gemsOrigin;      // the origin's screen point
    engine::Vector3 gemsLandingPad;  // the landing pad's screen point ((0,0) without one)
    float gemsPerSecond = 30.0f;
    float gemIncrementPerGem = 1.0f;
    int gemsAvatarsToCreate = 0;
    int gemsAvatarsToCollect = 0;
    int gemsAvatarsArrived = 0;
    float lastGemCreated = 0.0f;  // unscaled seconds
    bool soundPlayed = false;
    int totalGemsBeforeEffect = 0;

    // While a shop screen is open, it adds each landing's gems to its own count here.
    static std::function<void(float gems)> shopGemsArrived;

    // Creates the effect from its template and starts it; null (logged) without the template.
    static GemRewardEffect* Show(int startGems, int endGems, engine::GameObject* origin);

    void Init(int startGems, int endGems, engine::GameObject* origin);
    void GemArrived();

    // A world object's (or a UI object's) screen point: through its canvas when it is on one, else
    // through the main camera.
    static engine::Vector3 ScreenPointOf(const engine::GameObject* object);

    static void ResetForTests();

    static void Reflect(engine::Reflector<GemRewardEffect>& r);

protected:
    void Update() override;

private:
    bool hasInit = false;
};

class GemRewardEffectGem : public engine::Behaviour {
    ENGINE_TYPE(GemRewardEffectGem, engine::Behaviour)

public:
    static constexpr float DELAY = 0.4f;

    engine::Handle<GemRewardEffect> gemRewardEffect;  // set in the template
    engine::Handle<engine::RectTransform> rectTransform;
    RewardIconFlight flight;

    void Init();

    static void Reflect(engine::Reflector<GemRewardEffectGem>& r);

protected:
    void Update() override;

private:
    engine::Image* IconImage() const;
};
