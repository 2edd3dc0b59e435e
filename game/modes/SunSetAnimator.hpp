#pragma once
// Level decor: slides a sky texture toward its sunset look over a length of scaled time, through
// the vertical offset and scale of its renderer's main texture. The horizontal offset (0.2) and
// scale (0.5) are fixed.

#include "engine/core/Core.hpp"
#include "engine/render/Material.hpp"

class SunSetAnimator : public engine::Behaviour {
    ENGINE_TYPE(SunSetAnimator, engine::Behaviour)

public:
    static constexpr float OFFSET_X = 0.2f;
    static constexpr float SCALE_X = 0.5f;

    float animationLengthInSeconds = 0.0f;
    float initialOffsetY = 0.0f;
    float goalOffsetY = 0.0f;
    float initialYScale = 1.0f;
    float goalYScale = 1.0f;
    // The renderer's own material, copied when it starts and written back every frame.
    engine::Material material;
    float timePassed = 0.0f;  // seconds of scaled time

    // How far along the change is, 0..1 (a length of 0 or less is at its goal at once).
    float Progress() const;

    static void Reflect(engine::Reflector<SunSetAnimator>& r);

protected:
    void Start() override;
    void Update() override;
};
