/*
 * Shows stars being won at the end of a battle, and the current count on a separate panel. Init
 * creates the popup and schedules one LaunchStar per star; each StarEffect flies to the landing
 * point and calls StarArrived, which raises the displayed count and starts a one-star step of the
 * bar. Delays, flights and the bar run on unscaled time, so they continue while game time is
 * paused. The static instance refers to the popup on show and is cleared when that popup is
 * destroyed.
 */
#include "game/frontend/AwardStarsPopup.hpp"

#include <cmath>

#include "engine/anim/Animator.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/frontend/AwardedChestPopup.hpp"
#include "game/progression/LootBoxData.hpp"

ENGINE_REGISTER(AwardStarsPopup);
ENGINE_REGISTER(StarEffect);
ENGINE_REGISTER(StarsPanel);

engine::Handle<AwardStarsPopup> AwardStarsPopup::instance;

ENGINE_STATIC_RESET("game.AwardStarsPopup", [] { AwardStarsPopup::ResetForTests(); });

namespace {

// Divides the star counts in the bar and text calculations, so it must not be zero.
constexpr int N = LootBoxData::CHEST_UNLOCK_WITH_STARS_AMOUNT;

void PlaySound(const char* group) {
    SoundManager::PlayRandomSound(group, engine::Vector3{}, 1.0f, false, 128,
                                  SoundManager::MIXER_GROUP::DEFAULT);
}

std::string StarsText(int stars) { return std::to_string(stars) + "/" + std::to_string(N); }

}  // namespace

// ---------------------------------------------------------------- the popup

void AwardStarsPopup::Reflect(engine::Reflector<AwardStarsPopup>& r) {
    r.field("progressBar", &AwardStarsPopup::progressBar);
    r.field("progressText", &AwardStarsPopup::progressText);
    r.field("starAwardedAnimator", &AwardStarsPopup::starAwardedAnimator);
    r.field("starPrefab", &AwardStarsPopup::starPrefab);
    r.field("starLandingPoint", &AwardStarsPopup::starLandingPoint);
    r.method("LaunchStar", &AwardStarsPopup::LaunchStar);
    r.method("StarArrived", &AwardStarsPopup::StarArrived);
    r.method("Remove", &AwardStarsPopup::Remove);
}

// With 3 stars before and 2 awarded, the bar stands still at 3, currentStars counts up from 3 and
// totalAmount is 5.
void AwardStarsPopup::Init(int starsBefore, int amount) {
    if (AwardStarsPopup* shown = instance.Get()) {
        // A second award while one shows: the popup goes and this award shows nothing (the store
        // still counts the stars).
        engine::Object::DestroyImmediate(shown->gameObject());
        instance.Reset();
        return;
    }
    engine::Log::Info("Stars popup animation init");
    std::shared_ptr<engine::Template> popupTemplate = engine::Resources::Load(TEMPLATE_PATH);
    if (!popupTemplate) return;  // logged by Resources
    engine::GameObject* object = engine::Instantiate(popupTemplate);
    auto* popup = object->GetComponent<AwardStarsPopup>();
    if (!popup) {
        engine::Log::ErrorOnce(std::string("Template ") + TEMPLATE_PATH + " has no AwardStarsPopup");
        engine::Object::Destroy(object);
        return;
    }
    instance = popup;
    if (auto* canvas = object->GetComponent<engine::Canvas>()) canvas->worldCamera = engine::Camera::main();
    // This object is only the pattern for the flying stars: LaunchStar copies it and activates the
    // copy.
    if (popup->starPrefab) popup->starPrefab->SetActive(false);

    popup->StartBarAnimation(starsBefore, 0);
    popup->currentStars = starsBefore;
    popup->totalAmount = starsBefore + amount;
    for (int i = 0; i < amount; ++i) {
        // Star 0 leaves after 1.5 to 1.7 seconds; each later one adds 1.8 animation lengths and
        // draws its own random share.
        const float delay =
            static_cast<float>(i) * ANIMATION_LENGTH * 1.8f + 1.5f + engine::Random::value() * 0.2f;
        popup->InvokeRealTime("LaunchStar", delay);
    }
    // Fills in the bar and text at once instead of waiting for the first regular update. It can
    // also destroy the popup when the battle scene is not active, hence the check on the next
    // line.
    popup->Update();
    if (!object->isPendingDestroy()) engine::Object::DontDestroyOnLoad(object);
}

void AwardStarsPopup::InvokeRealTime(std::string functionName, float delay) {
    StartCoroutine(InvokeRealTimeRoutine(std::move(functionName), delay));
}

// The name is taken by value because the coroutine outlives the call that started it. It is looked
// up among the reflected methods, so a method scheduled this way must be registered in Reflect and
// take no argument.
engine::Routine AwardStarsPopup::InvokeRealTimeRoutine(std::string functionName, float delay) {
    float elapsed = 0.0f;
    while (elapsed < delay) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::unscaledDeltaTime();
    }
    const engine::MethodInfo* method = GetType().FindMethod(functionName);
    if (!method || method->argKind != engine::ArgKind::NONE) {
        engine::Log::ErrorOnce("AwardStarsPopup: no method " + functionName + " without arguments");
        co_return;
    }
    method->InvokeOn(this, engine::MethodArg{}, nullptr);
}

// Restarts the bar from the given count, even if the previous step is still moving. An added
// amount of 0 holds it still.
void AwardStarsPopup::StartBarAnimation(int before, int added) {
    starsBefore = before;
    amount = added;
    animationStartTime = engine::Time::unscaledTime();
}

void AwardStarsPopup::Update() {
    const float from = static_cast<float>(starsBefore) / N;
    const float to = static_cast<float>(starsBefore + amount) / N;
    // Not clamped here: t keeps growing after the animation, so the bar relies on SmoothStep to
    // hold its end value beyond 1.
    const float t = (engine::Time::unscaledTime() - animationStartTime) / ANIMATION_LENGTH;
    const float filled = engine::Mathf::SmoothStep(from, to, t);
    // A full chest shows as an empty bar: the next one starts.
    if (progressBar) progressBar->fillAmount = filled - std::floor(filled);
    // The double modulo keeps the number between 0 and N - 1 even for a negative count; exactly N
    // stars reads as 0.
    if (progressText) progressText->SetText(StarsText(((currentStars % N) + N) % N));

    // The popup belongs to the battle's end: once another scene is active it goes.
    if (engine::SceneManager::GetActiveScene().name() != BATTLE_SCENE) engine::Object::Destroy(gameObject());
}

// When no star can fly, StarArrived is called directly, so the count still reaches its total.
void AwardStarsPopup::LaunchStar() {
    if (!starPrefab) {
        engine::Log::ErrorOnce(std::string(TEMPLATE_PATH) + ": no star to launch (starPrefab)");
        StarArrived();
        return;
    }
    engine::GameObject* prototype = starPrefab.Get();
    engine::GameObject* star = engine::Instantiate(prototype, prototype->transform()->parent(), false);
    star->SetActive(true);
    if (auto* effect = star->GetComponent<StarEffect>()) {
        effect->Init(starLandingPoint.Get(), this);
    } else {
        engine::Log::ErrorOnce(std::string(TEMPLATE_PATH) + ": the star has no StarEffect");
        engine::Object::Destroy(star);
        StarArrived();
    }
}

void AwardStarsPopup::StarArrived() {
    // Must run before the count is raised, as it takes the old value as its start: going from 1 to
    // 2, the bar moves while the text already reads 2.
    StartBarAnimation(currentStars, 1);
    currentStars += 1;
    if (starAwardedAnimator) starAwardedAnimator->SetTrigger("awardStar");
    // An exact match, so the chest comes with the star that fills it and not with those after it.
    if (currentStars == N) {
        AwardedChestPopup::AwardedChest(false);
        PlaySound("Star_Chest_Full");
    }
}

void AwardStarsPopup::Remove() { engine::Object::Destroy(gameObject()); }

void AwardStarsPopup::OnDestroy() {
    // The comparison keeps an outgoing popup from clearing the reference to a newer one.
    if (instance.Get() == this) instance.Reset();
}

void AwardStarsPopup::ResetForTests() { instance.Reset(); }

// ---------------------------------------------------------------- one star

void StarEffect::Reflect(engine::Reflector<StarEffect>& r) {
    r.field("awardStarsPopup", &StarEffect::awardStarsPopup);
}

// Update interpolates from the position and time captured here, so the star must already be in
// place and Init must run before its first update.
void StarEffect::Init(engine::Transform* landing, AwardStarsPopup* popup) {
    awardStarsPopup = popup;
    landingPoint = landing;
    originalPosition = transform()->position();
    timeStarted = engine::Time::unscaledTime();
    PlaySound("Get_a_Star");
}

void StarEffect::Update() {
    const float elapsed = engine::Time::unscaledTime() - timeStarted;
    // Reaches 1 after half a second. The target is read again each frame, so the star follows a
    // moving landing point; without one it stays at its starting x and y.
    const float t = 2.0f * elapsed;
    const engine::Vector3 target = landingPoint ? landingPoint->position() : originalPosition;
    transform()->SetPosition({engine::Mathf::SmoothStep(originalPosition.x, target.x, t),
                              engine::Mathf::SmoothStep(originalPosition.y, target.y, t), 0.0f});
    if (elapsed <= FLIGHT_SECONDS) return;
    // The popup may have been destroyed during the flight, in which case the star lands without
    // reporting.
    if (AwardStarsPopup* popup = awardStarsPopup.Get()) popup->StarArrived();
    PlaySound("Star_Lands");
    // Destruction can take effect later than this call; disabling the component keeps another
    // update from reporting the same star twice.
    SetEnabled(false);
    engine::Object::Destroy(gameObject());
}

// ---------------------------------------------------------------- the stars panel

void StarsPanel::Reflect(engine::Reflector<StarsPanel>& r) {
    r.field("currentStars", &StarsPanel::currentStars);
    r.field("currentStarsBar", &StarsPanel::currentStarsBar);
}

void StarsPanel::Start() { Refresh(); }

void StarsPanel::Update() { Refresh(); }

// Reads the stored count every frame. Unlike the popup it does not wrap, so N stars would show as
// N/N with a full bar.
void StarsPanel::Refresh() {
    const int stars = LootBoxData::GetCurrentStars();
    if (currentStars) currentStars->SetText(StarsText(stars));
    if (currentStarsBar) currentStarsBar->fillAmount = static_cast<float>(stars) / N;
}
