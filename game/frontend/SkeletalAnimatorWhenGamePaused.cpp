/*
 * Finds the skeleton component once, then each frame advances its animation state by unscaled time
 * and poses the skeleton from the result.
 */
#include "game/frontend/SkeletalAnimatorWhenGamePaused.hpp"

ENGINE_REGISTER(SkeletalAnimatorWhenGamePaused);

void SkeletalAnimatorWhenGamePaused::Reflect(engine::Reflector<SkeletalAnimatorWhenGamePaused>& /*r*/) {}

void SkeletalAnimatorWhenGamePaused::Start() {
    skeletonAnimation = gameObject()->GetComponent<engine::SkeletonAnimation>();
}

void SkeletalAnimatorWhenGamePaused::Update() {
    if (!skeletonAnimation || !skeletonAnimation->valid()) return;
    engine::rig::AnimationState* state = skeletonAnimation->state();
    state->Update(engine::Time::unscaledDeltaTime());
    // Apply comes second because it poses the skeleton from the time Update has just set.
    state->Apply(*skeletonAnimation->skeleton());
}
