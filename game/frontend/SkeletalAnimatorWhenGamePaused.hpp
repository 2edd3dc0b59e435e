#pragma once
// Keeps a world skeleton moving on a paused screen: every frame it advances the skeleton by the
// real frame time as well, so it moves while the time scale is 0.

#include "engine/core/Core.hpp"
#include "engine/skeleton/SkeletonAnimation.hpp"

class SkeletalAnimatorWhenGamePaused : public engine::Behaviour {
    ENGINE_TYPE(SkeletalAnimatorWhenGamePaused, engine::Behaviour)

public:
    engine::Handle<engine::SkeletonAnimation> skeletonAnimation;  // taken from its object when it starts

    static void Reflect(engine::Reflector<SkeletalAnimatorWhenGamePaused>& r);

protected:
    void Start() override;
    void Update() override;
};
