/*
 * Hangs its work on being enabled rather than on Start, so each reuse from the pool restarts both
 * animation and timer.
 */
#include "game/units/Blood.hpp"

#include "engine/anim/Animator.hpp"

ENGINE_REGISTER(Blood);

void Blood::Reflect(engine::Reflector<Blood>& r) { r.method("SetInActive", &Blood::SetInActive); }

void Blood::OnEnable() {
    if (auto* animator = GetComponent<engine::Animator>())
        animator->Play("Blood", 0, engine::Random::NextFloat());
    Invoke("SetInActive", LIFE_TIME);
}

void Blood::SetInActive() { gameObject()->SetActive(false); }
