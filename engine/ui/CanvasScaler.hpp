#pragma once
// Sets the scale factor of the root canvas on its object (screen pixels per canvas unit).
//   CONSTANT_PIXEL_SIZE     the factor is scaleFactor, whatever the screen.
//   SCALE_WITH_SCREEN_SIZE  the UI is authored for referenceResolution; the factor scales it to
//                           the screen by its width (matchWidthOrHeight 0), its height (1), or a
//                           blend of the two in log space (0.5 keeps the area on other aspects).
// Bad values (a non-positive reference or factor) fall back to 1, logged once.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Reflection.hpp"

namespace engine {

ENGINE_ENUM(ScaleMode, CONSTANT_PIXEL_SIZE, SCALE_WITH_SCREEN_SIZE)

class CanvasScaler : public Behaviour {
    ENGINE_TYPE(CanvasScaler, Behaviour)

public:
    ScaleMode uiScaleMode = ScaleMode::CONSTANT_PIXEL_SIZE;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.0f;

    // The factor for a screen of this size in pixels.
    float ComputeScaleFactor(Vector2 screenSize) const;

    static void Reflect(Reflector<CanvasScaler>& r);
};

}  // namespace engine
