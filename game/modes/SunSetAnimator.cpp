/*
 * Keeps a copy of the renderer's material and each frame sets its texture offset and scale by
 * linear interpolation over the elapsed time. Start must take the copy before Update writes it
 * back, or the renderer would receive a default material.
 */
#include "game/modes/SunSetAnimator.hpp"

#include <algorithm>

#include "engine/render/Renderer.hpp"

ENGINE_REGISTER(SunSetAnimator);

void SunSetAnimator::Reflect(engine::Reflector<SunSetAnimator>& r) {
    r.field("animationLengthInSeconds", &SunSetAnimator::animationLengthInSeconds);
    r.field("initialOffsetY", &SunSetAnimator::initialOffsetY);
    r.field("goalOffsetY", &SunSetAnimator::goalOffsetY);
    r.field("initialYScale", &SunSetAnimator::initialYScale);
    r.field("goalYScale", &SunSetAnimator::goalYScale);
    r.field("timePassed", &SunSetAnimator::timePassed);
}

float SunSetAnimator::Progress() const {
    // Written as a negation so that a NaN length also counts as finished.
    if (!(animationLengthInSeconds > 0.0f)) return 1.0f;
    return std::clamp(timePassed / animationLengthInSeconds, 0.0f, 1.0f);
}

void SunSetAnimator::Start() {
    if (auto* renderer = gameObject()->GetComponent<engine::Renderer>()) material = renderer->material;
}

void SunSetAnimator::Update() {
    timePassed += engine::Time::deltaTime();
    const float f = Progress();
    // With a length of 10, 2.5 seconds passed and offsets from 0.4 to 0.8, f is 0.25 and the
    // offset 0.5.
    material.mainTextureOffset = {OFFSET_X, initialOffsetY + (goalOffsetY - initialOffsetY) * f};
    material.mainTextureScale = {SCALE_X, initialYScale + (goalYScale - initialYScale) * f};
    if (auto* renderer = gameObject()->GetComponent<engine::Renderer>()) renderer->material = material;
}
