/*
 * Shows an arrow that points at a position and hides it when its time runs out. Start publishes
 * the arrow as instance, PointAt places it and stamps the time, and FixedUpdate checks that stamp
 * against timeToLive.
 */
#include "game/battle/TutorialArrow.hpp"

#include <cmath>

#include "engine/core/StaticReset.hpp"
#include "engine/ui/RectTransform.hpp"

ENGINE_REGISTER(TutorialArrow);
ENGINE_STATIC_RESET("game.TutorialArrow", [] { TutorialArrow::instance.Reset(); });

engine::Handle<TutorialArrow> TutorialArrow::instance;

void TutorialArrow::Reflect(engine::Reflector<TutorialArrow>& r) {
    r.field("timeOfLastPoint", &TutorialArrow::timeOfLastPoint);
    r.field("timeToLive", &TutorialArrow::timeToLive);
    r.field("originTransform", &TutorialArrow::originTransform);
}

void TutorialArrow::Start() {
    gameObject()->SetActive(false);
    instance = this;
    rectTransform = dynamic_cast<engine::RectTransform*>(transform());
}

void TutorialArrow::PointAt(engine::Vector3 position, float distance, float timeToLive_) {
    timeToLive = timeToLive_;
    gameObject()->SetActive(true);
    engine::Transform* own = transform();
    const engine::Vector3 origin = originTransform ? originTransform->position() : own->position();
    // The target's depth is taken as 0, so an origin off that plane shortens the x and y parts
    // after normalising.
    engine::Vector3 d{position.x - origin.x, position.y - origin.y, -origin.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Pointing at the origin itself has no direction: the arrow keeps its rotation and sits on the point.
    if (length > 0.0f) {
        d = {d.x / length, d.y / length, d.z / length};
        own->SetRotation(std::atan2(d.y, d.x) * engine::Rad2Deg);
    } else {
        d = {};
    }
    // The arrow stops short of the point: from (0, 0, 0) towards (3, 4) with distance 1 it sits at
    // (2.4, 3.2).
    own->SetPosition({position.x - d.x * distance, position.y - d.y * distance, own->position().z});
    // Pointing again restarts the countdown.
    timeOfLastPoint = engine::Time::time();
}

void TutorialArrow::FixedUpdate() {
    if (engine::Time::time() - timeOfLastPoint > timeToLive) gameObject()->SetActive(false);
}
