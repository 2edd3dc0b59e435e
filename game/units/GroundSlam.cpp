/*
 * Looks up the particle system once in Start and publishes the object through a static handle,
 * emptied on destruction or static reset.
 */
#include "game/units/GroundSlam.hpp"

ENGINE_REGISTER(GroundSlam);
ENGINE_STATIC_RESET("game.GroundSlam", [] { GroundSlam::instance = nullptr; });

void GroundSlam::Reflect(engine::Reflector<GroundSlam>& r) {
    r.field("particleSystem", &GroundSlam::particleSystem);
}

void GroundSlam::Start() {
    particleSystem = GetComponent<engine::ParticleSystem>();
    instance = this;
}

void GroundSlam::OnDestroy() { instance = nullptr; }
