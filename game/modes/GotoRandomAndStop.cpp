/*
 * Replays the animator's current state on layer 0 from a random point, then sets the speed to zero
 * so that pose holds.
 */
#include "game/modes/GotoRandomAndStop.hpp"

#include "engine/anim/Animator.hpp"

ENGINE_REGISTER(GotoRandomAndStop);

void GotoRandomAndStop::Reflect(engine::Reflector<GotoRandomAndStop>& /*r*/) {}

void GotoRandomAndStop::Start() {
    auto* animator = gameObject()->GetComponent<engine::Animator>();
    if (!animator) return;
    const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    if (!state.name.empty()) animator->Play(state.name, 0, engine::Random::value());
    animator->speed = 0.0f;
}
