/*
 * Presents a gem grant as a stream of flying icons. Show creates the effect and calls Init, which
 * decides how many icons share the gems; Update then releases copies of gemPrefab at a limited
 * rate. Each copy runs its own flight and reports back through GemArrived, which raises the shown
 * count. gemsAvatarsToCreate runs down as icons leave and gemsAvatarsArrived runs up as they land;
 * when it reaches gemsAvatarsToCollect, the effect writes the final number and removes itself.
 */
#include "game/frontend/GemRewardEffect.hpp"

#include <cmath>
#include <cstdint>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/ContentValues.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/progression/ShopData.hpp"

ENGINE_REGISTER(GemRewardEffect);
ENGINE_REGISTER(GemRewardEffectGem);

std::function<void(float)> GemRewardEffect::shopGemsArrived;

ENGINE_STATIC_RESET("game.GemRewardEffect", [] { GemRewardEffect::ResetForTests(); });

namespace {

constexpr float DEFAULT_GEMS_PER_SECOND = 30.0f;
// Duration of a grant's fly-in: 1 s, and 14 s more for every 24,000 gems.
constexpr float SECONDS_PER_GEM = 14.0f / 24000.0f;
// Below this many gems every gem flies on its own.
constexpr int ONE_ICON_PER_GEM_BELOW = 100;

engine::Vector3 CameraPosition() {
    engine::Camera* camera = engine::Camera::main();
    return camera ? camera->transform()->position() : engine::Vector3{};
}

void PlayUiSound(const char* group) {
    SoundManager::PlayRandomSound(group, CameraPosition(), 1.0f, false, 1, SoundManager::MIXER_GROUP::UI);
}

engine::Vector3 RandomDirection() {
    engine::Vector2 v = engine::Random::insideUnitCircle().normalized();
    // A draw at the very centre has no direction: take one rather than stand still.
    if (v.sqrMagnitude() == 0.0f) v = {1.0f, 0.0f};
    return {v.x, v.y, 0.0f};
}

}  // namespace

// ---------------------------------------------------------------- the shared flight

void RewardIconFlight::Launch(engine::Vector3 anchor, float burstFactor, float offsetLength) {
    const engine::Vector3 burst = RandomDirection() * burstFactor;
    const engine::Vector3 offset = RandomDirection() * offsetLength;
    startPosition = anchor + offset;
    velocity = burst * (20.0f + 100.0f * engine::Random::value());
    // The burst ends half a velocity away from the start. With a burstFactor of 5 and a random
    // value from 0 to 1, the velocity is 100 to 600 long, so the icon settles 50 to 300 points
    // out.
    startPositionForEase = startPosition + velocity * 0.5f;
    t = 0.0f;
}

engine::Vector3 RewardIconFlight::PositionAt(engine::Vector3 landingPoint) const {
    using engine::Mathf::Clamp;
    using engine::Mathf::Clamp01;
    // The power of 0.2 makes the burst quick at first: after 0.11 s, a tenth of its time, the icon
    // has covered about 63% of the way.
    if (t <= BURST_SECONDS) {
        return engine::Vector3::Lerp(startPosition, startPositionForEase,
                                     std::pow(Clamp01(t / BURST_SECONDS), 0.2f));
    }
    const float distance = engine::Vector3::Distance(startPositionForEase, landingPoint);
    // The second leg aims at 300 points a second within limits: 90 points would take 0.3 s but get
    // 0.5 s, 300 points take 1 s, and 900 points are cut to 1.5 s.
    const float duration = Clamp(distance / 300.0f, 0.5f, 1.5f);
    // The power of 4 holds the icon back and then rushes it in: at half time it has gone only 1/16
    // of the way. The clamp ends the path on the landing point itself, so a long frame cannot
    // overshoot it.
    return engine::Vector3::Lerp(startPositionForEase, landingPoint,
                                 std::pow(Clamp01((t - BURST_SECONDS) / duration), 4.0f));
}

// Depth is left out, since the icons keep their own z while they fly.
bool RewardIconFlight::HasArrived(engine::Vector3 position, engine::Vector3 landingPoint) {
    return engine::Vector2::Distance(position.xy(), landingPoint.xy()) < ARRIVAL_DISTANCE;
}

// ---------------------------------------------------------------- the effect

void GemRewardEffect::Reflect(engine::Reflector<GemRewardEffect>& r) {
    r.field("gemPrefab", &GemRewardEffect::gemPrefab);
    r.field("gemsPerSecond", &GemRewardEffect::gemsPerSecond);
    r.method("GemArrived", &GemRewardEffect::GemArrived);
}

GemRewardEffect* GemRewardEffect::Show(int start, int end, engine::GameObject* from) {
    std::shared_ptr<engine::Template> effectTemplate = engine::Resources::Load(TEMPLATE_PATH);
    if (!effectTemplate) return nullptr;  // logged by Resources
    engine::GameObject* object = engine::Instantiate(effectTemplate);
    auto* effect = object->GetComponent<GemRewardEffect>();
    if (!effect) {
        engine::Log::ErrorOnce(std::string("Template ") + TEMPLATE_PATH + " has no GemRewardEffect");
        engine::Object::Destroy(object);
        return nullptr;
    }
    effect->Init(start, end, from);
    return effect;
}

engine::Vector3 GemRewardEffect::ScreenPointOf(const engine::GameObject* object) {
    if (!object) return {};
    const engine::Vector3 position = object->transform()->position();
    if (engine::Canvas* canvas = engine::Canvas::FindCanvasOf(object->transform())) {
        const engine::Vector2 screen = canvas->rootCanvas()->WorldToScreenPoint(position);
        return {screen.x, screen.y, 0.0f};
    }
    if (engine::Camera* camera = engine::Camera::main()) {
        const engine::Vector3 screen = camera->WorldToScreenPoint(position);
        return {screen.x, screen.y, 0.0f};
    }
    // With neither a canvas nor a main camera, the object's own x and y serve as the screen point.
    return {position.x, position.y, 0.0f};
}

void GemRewardEffect::Init(int start, int end, engine::GameObject* from) {
    startGems = start;
    endGems = end;
    origin = from;
    if (from) gemsOrigin = ScreenPointOf(from);
    totalGemsBeforeEffect = ShopData::gems;

    gemsAvatarsArrived = 0;
    engine::GameObject* textObject = engine::GameObject::FindWithTag(GEMS_TEXT_TAG);
    gemsText = textObject ? textObject->GetComponent<engine::Text>() : nullptr;
    engine::GameObject* pad = engine::GameObject::FindWithTag(LANDING_PAD_TAG);
    gemsLandingPad = pad ? ScreenPointOf(pad) : engine::Vector3{};

    // Written as a negated comparison so that NaN is caught as well as zero and negative rates;
    // Update divides by this value.
    if (!(gemsPerSecond > 0.0f) || !std::isfinite(gemsPerSecond)) {
        engine::Log::ErrorOnce(std::string(TEMPLATE_PATH) + ": gemsPerSecond must be above 0; using 30");
        gemsPerSecond = DEFAULT_GEMS_PER_SECOND;
    }
    const int difference = endGems - startGems;
    const float seconds = static_cast<float>(difference) * SECONDS_PER_GEM + 1.0f;
    // For 500 gems, seconds is about 1.29, which at 30 icons a second gives 38.75, rounded up to
    // 39 icons of nearly 13 gems each.
    int icons = engine::Mathf::CeilToInt(seconds * gemsPerSecond);
    if (difference < ONE_ICON_PER_GEM_BELOW) icons = difference;

    // No gain, or a loss, ends up here, because the line above makes icons equal to the
    // difference. With both counts at 0, the first Update finds nothing left to wait for and
    // finishes the effect.
    if (icons <= 0) {
        gemsAvatarsToCreate = 0;
        gemsAvatarsToCollect = 0;
    } else {
        gemIncrementPerGem = static_cast<float>(difference) / static_cast<float>(icons);
        engine::Log::Info("Goal animation time: " + engine::values::ShortestFloatText(seconds) + " to give " +
                          std::to_string(difference) + " gems");
        engine::Log::Info("Create " + std::to_string(icons) + " gems");
        engine::Log::Info("Gems per increment: " + engine::values::ShortestFloatText(gemIncrementPerGem));
        gemsAvatarsToCreate = icons;
        gemsAvatarsToCollect = icons;
    }
    PlayUiSound("GemsCreate");
    if (gemPrefab) gemPrefab->gameObject()->SetActive(false);
    hasInit = true;
}

void GemRewardEffect::Update() {
    if (!hasInit) return;
    const float now = engine::Time::unscaledTime();
    // At most one icon leaves per frame, so gemsPerSecond is an upper limit: at 30 a second, a
    // game running at 20 frames a second releases only 20.
    if (gemsAvatarsToCreate > 0 && now - lastGemCreated > 1.0f / gemsPerSecond) {
        if (!gemPrefab) {
            engine::Log::ErrorOnce(std::string(TEMPLATE_PATH) + ": no gem icon to copy (gemPrefab)");
            // Nothing can fly: let the counters catch up at once.
            while (gemsAvatarsArrived < gemsAvatarsToCollect) GemArrived();
            gemsAvatarsToCreate = 0;
        } else {
            engine::GameObject* icon = gemPrefab->gameObject();
            engine::GameObject* copy = engine::Instantiate(icon, icon->transform()->parent(), false);
            copy->transform()->SetLocalScale(engine::Vector3::one());
            copy->SetActive(true);
            if (auto* gem = copy->GetComponent<GemRewardEffectGem>()) {
                // The link has to be in place before Init, which reads the effect's origin through
                // it to choose the launch point.
                gem->gemRewardEffect = this;
                gem->Init();
            }
            --gemsAvatarsToCreate;
            lastGemCreated = now;
        }
    }
    if (gemsAvatarsArrived > 0 && !soundPlayed) {
        PlayUiSound("GemsDestroy");
        soundPlayed = true;
    }
    if (gemsAvatarsArrived >= gemsAvatarsToCollect) {
        if (gemsText) gemsText->SetText(std::to_string(endGems));
        // Cleared along with the destruction, so a further Update cannot finish the effect a
        // second time.
        hasInit = false;
        engine::Object::Destroy(gameObject());
    }
}

void GemRewardEffect::GemArrived() {
    // Stops surplus landings from raising the count beyond the grant, and keeps the divisions
    // below from running with a count of 0.
    if (gemsAvatarsArrived >= gemsAvatarsToCollect) return;
    ++gemsAvatarsArrived;
    // Each landing brings about gemIncrementPerGem, in whole gems: counters show whole numbers, and
    // after the last one they stand exactly at the grant, which a sum of fractions would miss.
    const std::int64_t difference = static_cast<std::int64_t>(endGems) - startGems;
    // Both are running totals rounded down, so the remainders spread over the landings. With 500
    // gems and 39 icons, the first landing brings 12 and the second 25 - 12 = 13, and all 39 add
    // up to 500. The 64-bit product keeps large grants from overflowing.
    const std::int64_t before = difference * (gemsAvatarsArrived - 1) / gemsAvatarsToCollect;
    const std::int64_t after = difference * gemsAvatarsArrived / gemsAvatarsToCollect;
    const float increment = static_cast<float>(after - before);
    ShopData::gemsToDisplay += increment;
    if (shopGemsArrived) shopGemsArrived(increment);
}

void GemRewardEffect::ResetForTests() { shopGemsArrived = nullptr; }

// ---------------------------------------------------------------- one gem

void GemRewardEffectGem::Reflect(engine::Reflector<GemRewardEffectGem>& r) {
    r.field("gemRewardEffect", &GemRewardEffectGem::gemRewardEffect);
}

engine::Image* GemRewardEffectGem::IconImage() const { return GetComponentInChildren<engine::Image>(true); }

void GemRewardEffectGem::Init() {
    rectTransform = dynamic_cast<engine::RectTransform*>(transform());
    GemRewardEffect* effect = gemRewardEffect.Get();
    const bool fromOrigin = effect && effect->origin;
    engine::Transform* parent = transform()->parent();
    engine::Vector3 anchor = parent ? parent->position() : engine::Vector3{};
    if (fromOrigin) anchor = effect->gemsOrigin;
    // Icons that come out of an object start close to it and burst less widely, 20 to 120 points
    // against 50 to 300 without an origin.
    flight.Launch(anchor, fromOrigin ? 2.0f : 5.0f, fromOrigin ? 1.0f : 4.0f);
    flight.delay = DELAY;
    transform()->SetPosition(flight.startPosition);
    // The icon already sits at its start but stays unseen until the delay runs out in Update.
    if (engine::Image* image = IconImage()) image->SetEnabled(false);
}

void GemRewardEffectGem::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    if (dt > RewardIconFlight::MAX_FRAME_SECONDS) return;
    if (flight.delay > 0.0f) {
        flight.delay -= dt;
        if (flight.delay <= 0.0f)
            if (engine::Image* image = IconImage()) image->SetEnabled(true);
        // The frame that ends the delay only shows the icon; flight time starts counting on the
        // next one.
        return;
    }
    GemRewardEffect* effect = gemRewardEffect.Get();
    const engine::Vector3 landing = effect ? effect->gemsLandingPad : engine::Vector3{};
    flight.t += dt;
    const engine::Vector3 position = flight.PositionAt(landing);
    transform()->SetPosition({position.x, position.y, transform()->position().z});
    if (!RewardIconFlight::HasArrived(position, landing)) return;
    SoundManager::PlayRandomSound("GemDestroy", transform()->position(), 1.0f, false, 200,
                                  SoundManager::MIXER_GROUP::DUCK1);
    if (effect) effect->GemArrived();
    // Switched off at once so that this icon cannot report a second landing before it is
    // destroyed.
    SetEnabled(false);
    engine::Object::Destroy(gameObject());
}
