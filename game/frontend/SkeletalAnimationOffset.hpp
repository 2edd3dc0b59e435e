#pragma once
// Starts its skeleton's track 0 some seconds into the animation, so neighbouring copies of one
// figure are not in step.

#include "engine/core/Core.hpp"

class SkeletalAnimationOffset : public engine::Behaviour {
    ENGINE_TYPE(SkeletalAnimationOffset, engine::Behaviour)

public:
    float offset = 0.0f;  // seconds into the animation

    static void Reflect(engine::Reflector<SkeletalAnimationOffset>& r);

protected:
    void Start() override;
};
