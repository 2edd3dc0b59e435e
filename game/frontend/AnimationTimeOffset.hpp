#pragma once
// Replays an animation at random intervals: once shown, the player is stopped and the timer
// "SetAnimation" fires after r x randomPeriodToWaitFor + constantPeriodToWaitFor seconds (r drawn
// uniformly from 0..1), plays the animation from its start and re-arms itself with a new r.
// AnimationTimeOffset drives an animator state on layer 0; AnimationTimeOffsetForAnimations drives
// the default clip of the clip player on its object.

#include <string>

#include "engine/core/Core.hpp"

class AnimationTimeOffset : public engine::Behaviour {
    ENGINE_TYPE(AnimationTimeOffset, engine::Behaviour)

public:
    std::string animation;  // animator state name
    float randomPeriodToWaitFor = 0.0f;
    float constantPeriodToWaitFor = 0.0f;

    void SetAnimation();

    static void Reflect(engine::Reflector<AnimationTimeOffset>& r);

protected:
    void OnEnable() override;
};

class AnimationTimeOffsetForAnimations : public engine::Behaviour {
    ENGINE_TYPE(AnimationTimeOffsetForAnimations, engine::Behaviour)

public:
    float randomPeriodToWaitFor = 0.0f;
    float constantPeriodToWaitFor = 0.0f;

    void SetAnimation();

    static void Reflect(engine::Reflector<AnimationTimeOffsetForAnimations>& r);

protected:
    void OnEnable() override;
};
