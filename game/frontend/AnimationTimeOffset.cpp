/*
 * Two components replay an animation at irregular intervals, one through an animator state and the
 * other through a legacy clip player. Each keeps itself going with a named timer: OnEnable clears
 * and arms it, and SetAnimation plays and arms it again. The periods are read at each arming, so a
 * changed value counts from the next wait onwards.
 */
#include "game/frontend/AnimationTimeOffset.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/anim/LegacyAnimation.hpp"

ENGINE_REGISTER(AnimationTimeOffset);
ENGINE_REGISTER(AnimationTimeOffsetForAnimations);

namespace {

// With a random period of 4 and a constant one of 2, a draw of 0.5 gives 0.5 * 4 + 2 = 4 seconds.
float NextWait(float randomPeriod, float constantPeriod) {
    return engine::Random::value() * randomPeriod + constantPeriod;
}

}  // namespace

void AnimationTimeOffset::Reflect(engine::Reflector<AnimationTimeOffset>& r) {
    r.field("animation", &AnimationTimeOffset::animation);
    r.field("randomPeriodToWaitFor", &AnimationTimeOffset::randomPeriodToWaitFor);
    r.field("constantPeriodToWaitFor", &AnimationTimeOffset::constantPeriodToWaitFor);
    r.method("SetAnimation", &AnimationTimeOffset::SetAnimation);
}

void AnimationTimeOffset::OnEnable() {
    if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->StopPlayback();
    // Timers outlive a hidden object: showing it again must not leave two replays armed.
    CancelInvoke("SetAnimation");
    Invoke("SetAnimation", NextWait(randomPeriodToWaitFor, constantPeriodToWaitFor));
}

void AnimationTimeOffset::SetAnimation() {
    if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play(animation, 0, 0.0f);
    // Armed even when no animator was found, so the cycle goes on and one added later is picked up
    // at the next firing.
    Invoke("SetAnimation", NextWait(randomPeriodToWaitFor, constantPeriodToWaitFor));
}

void AnimationTimeOffsetForAnimations::Reflect(engine::Reflector<AnimationTimeOffsetForAnimations>& r) {
    r.field("randomPeriodToWaitFor", &AnimationTimeOffsetForAnimations::randomPeriodToWaitFor);
    r.field("constantPeriodToWaitFor", &AnimationTimeOffsetForAnimations::constantPeriodToWaitFor);
    r.method("SetAnimation", &AnimationTimeOffsetForAnimations::SetAnimation);
}

void AnimationTimeOffsetForAnimations::OnEnable() {
    if (auto* player = gameObject()->GetComponent<engine::LegacyAnimation>()) player->Stop();
    CancelInvoke("SetAnimation");
    Invoke("SetAnimation", NextWait(randomPeriodToWaitFor, constantPeriodToWaitFor));
}

void AnimationTimeOffsetForAnimations::SetAnimation() {
    if (auto* player = gameObject()->GetComponent<engine::LegacyAnimation>()) {
        // Play() keeps a clip that is still playing where it is; a replay starts from the top.
        player->Stop();
        player->Play();
    }
    Invoke("SetAnimation", NextWait(randomPeriodToWaitFor, constantPeriodToWaitFor));
}
