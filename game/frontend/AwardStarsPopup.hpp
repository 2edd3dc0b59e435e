#pragma once
// The star popup over a won battle's end screen: it shows the star bar, then launches one star per
// awarded star; each landing fills the bar by one step, and the star that completes a chest brings
// up the chest popup. Everything runs on unscaled time, so it plays while the battle is paused. One
// popup at a time (a second award while one shows removes it and shows nothing); it is kept across
// scene loads and removes itself once the battle scene is gone.
//
// StarEffect flies one star; StarsPanel shows the stars toward the next chest elsewhere.

#include <string>

#include "engine/core/Core.hpp"

namespace engine {
class Animator;
class Image;
class Text;
}  // namespace engine

class AwardStarsPopup : public engine::Behaviour {
    ENGINE_TYPE(AwardStarsPopup, engine::Behaviour)

public:
    static constexpr const char* TEMPLATE_PATH = "AwardStars";
    // The scene the popup belongs to: it goes away when another one is active.
    static constexpr const char* BATTLE_SCENE = "Game";
    static constexpr float ANIMATION_LENGTH = 0.3f;  // one bar step, unscaled seconds

    static engine::Handle<AwardStarsPopup> instance;

    engine::Handle<engine::Image> progressBar;
    engine::Handle<engine::Text> progressText;
    engine::Handle<engine::Animator> starAwardedAnimator;
    engine::Handle<engine::GameObject> starPrefab;  // hidden when the popup is created
    engine::Handle<engine::Transform> starLandingPoint;
    int starsBefore = 0;  // the current bar step: from starsBefore stars, amount more
    int amount = 0;
    float animationStartTime = 0.0f;
    int currentStars = 0;
    int totalAmount = 0;

    // Called by the star store before it adds the stars: the stars already in the current chest and
    // the stars awarded.
    static void Init(int starsBefore, int amount);

    void LaunchStar();
    void StarArrived();
    void Remove();
    void StartBarAnimation(int starsBefore, int amount);
    // Calls the registered method `functionName` on this popup after `delay` unscaled seconds.
    void InvokeRealTime(std::string functionName, float delay);

    static void ResetForTests();

    static void Reflect(engine::Reflector<AwardStarsPopup>& r);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine InvokeRealTimeRoutine(std::string functionName, float delay);
};

class StarEffect : public engine::Behaviour {
    ENGINE_TYPE(StarEffect, engine::Behaviour)

public:
    static constexpr float FLIGHT_SECONDS = 0.5f;

    engine::Handle<AwardStarsPopup> awardStarsPopup;
    float timeStarted = 0.0f;  // unscaled seconds
    engine::Vector3 originalPosition;

    void Init(engine::Transform* landingPoint, AwardStarsPopup* popup);

    static void Reflect(engine::Reflector<StarEffect>& r);

protected:
    void Update() override;

private:
    engine::Handle<engine::Transform> landingPoint;
};

class StarsPanel : public engine::Behaviour {
    ENGINE_TYPE(StarsPanel, engine::Behaviour)

public:
    engine::Handle<engine::Text> currentStars;
    engine::Handle<engine::Image> currentStarsBar;

    static void Reflect(engine::Reflector<StarsPanel>& r);

protected:
    void Start() override;
    void Update() override;

private:
    void Refresh();
};
