#pragma once
// Stone debris of the battle scene: moved to a struck statue or barricade and made to emit a few
// particles. Callers test `instance` before use: a scene may have none.

#include "engine/core/Core.hpp"
#include "engine/render/ParticleSystem.hpp"

class StoneParticleSystem : public engine::Behaviour {
    ENGINE_TYPE(StoneParticleSystem, engine::Behaviour)

public:
    engine::Handle<engine::ParticleSystem> particleSystem;
    // The last one that started; cleared when that object is destroyed.
    static inline engine::Handle<StoneParticleSystem> instance;

    static void Reflect(engine::Reflector<StoneParticleSystem>& r);

protected:
    void Start() override;
    void OnDestroy() override;
};
