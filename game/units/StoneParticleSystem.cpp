/*
 * Publishes the scene's debris emitter through a static handle from Start on, and empties that
 * handle on destruction and on the engine's static reset.
 */
#include "game/units/StoneParticleSystem.hpp"

ENGINE_REGISTER(StoneParticleSystem);
ENGINE_STATIC_RESET("game.StoneParticleSystem", [] { StoneParticleSystem::instance = nullptr; });

void StoneParticleSystem::Reflect(engine::Reflector<StoneParticleSystem>& r) {
    r.field("particleSystem", &StoneParticleSystem::particleSystem);
}

void StoneParticleSystem::Start() {
    particleSystem = GetComponent<engine::ParticleSystem>();
    instance = this;
}

void StoneParticleSystem::OnDestroy() { instance = nullptr; }
