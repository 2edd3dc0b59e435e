/*
 * Turns a screen size in pixels into the scale that Canvas::UpdatePlacement applies to a root
 * canvas. No result is stored between calls, so changed settings count from the next call.
 */
#include "engine/ui/CanvasScaler.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {

ENGINE_REGISTER(CanvasScaler);

void CanvasScaler::Reflect(Reflector<CanvasScaler>& r) {
    r.field("uiScaleMode", &CanvasScaler::uiScaleMode);
    r.field("scaleFactor", &CanvasScaler::scaleFactor);
    r.field("referenceResolution", &CanvasScaler::referenceResolution);
    r.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (detail::KnownEnum(this, "uiScaleMode", uiScaleMode, ScaleMode::CONSTANT_PIXEL_SIZE) ==
        ScaleMode::CONSTANT_PIXEL_SIZE) {
        if (std::isfinite(scaleFactor) && scaleFactor > 0.0f) return scaleFactor;
        Log::ErrorOnce("CanvasScaler on '" + gameObject()->name() +
                       "': scaleFactor must be above 0; using 1");
        return 1.0f;
    }
    const Vector2 ref = referenceResolution;
    // Written as a negated test so that NaN, which fails every such comparison, is refused too.
    if (!(ref.x > 0.0f && ref.y > 0.0f && std::isfinite(ref.x) && std::isfinite(ref.y))) {
        Log::ErrorOnce("CanvasScaler on '" + gameObject()->name() +
                       "': referenceResolution must be positive; using a scale of 1");
        return 1.0f;
    }
    // A screen not yet sized (or minimised) keeps the UI at its authored size.
    if (!(screen.x > 0.0f && screen.y > 0.0f)) return 1.0f;
    const float match = std::isfinite(matchWidthOrHeight) ? Mathf::Clamp01(matchWidthOrHeight) : 0.0f;
    const float logWidth = std::log2(screen.x / ref.x);
    const float logHeight = std::log2(screen.y / ref.y);
    // For a 1920 by 1440 screen and a 1280 by 720 reference the ratios are 1.5 and 2; match 0
    // gives 1.5, match 1 gives 2, and 0.5 gives their geometric mean, about 1.73.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace engine
