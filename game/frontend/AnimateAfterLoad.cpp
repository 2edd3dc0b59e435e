/*
 * Switches the object's animator off on enabling and back on in the next update, looking it up
 * each time and doing nothing without one.
 */
#include "game/frontend/AnimateAfterLoad.hpp"

#include "engine/anim/Animator.hpp"

ENGINE_REGISTER(AnimateAfterLoad);

void AnimateAfterLoad::Reflect(engine::Reflector<AnimateAfterLoad>& /*r*/) {}

void AnimateAfterLoad::OnEnable() {
    if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->SetEnabled(false);
}

void AnimateAfterLoad::Update() {
    auto* animator = gameObject()->GetComponent<engine::Animator>();
    if (animator && !animator->enabled()) animator->SetEnabled(true);
}
