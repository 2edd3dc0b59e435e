#pragma once
// The HUD's pointing arrow for hints. PointAt shows it short of a point, pointing there from
// its origin; it hides itself once timeToLive has passed since the last PointAt, so callers
// that keep pointing call it each step with a short timeToLive.

#include "engine/core/Core.hpp"

namespace engine {
class RectTransform;
}  // namespace engine

class TutorialArrow : public engine::Behaviour {
    ENGINE_TYPE(TutorialArrow, engine::Behaviour)

public:
    static engine::Handle<TutorialArrow> instance;

    engine::Handle<engine::RectTransform> rectTransform;  // its own, taken on the first frame
    float timeOfLastPoint = 0.0f;                         // scaled time
    float timeToLive = 0.0f;
    engine::Handle<engine::RectTransform> originTransform;  // the point it points away from

    // Shows the arrow `distance` short of `position` on the origin's side, rotated toward it.
    void PointAt(engine::Vector3 position, float distance, float timeToLive);

    static void Reflect(engine::Reflector<TutorialArrow>& r);

protected:
    void Start() override;
    void FixedUpdate() override;
};
