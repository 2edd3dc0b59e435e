#pragma once
// The ground-slam object of a giant's blow. The giant's hit event takes the pooled "GroundSlam"
// effect and places it; this remembers the effect's particle system.

#include "engine/core/Core.hpp"
#include "engine/render/ParticleSystem.hpp"

class GroundSlam : public engine::Behaviour {
    ENGINE_TYPE(GroundSlam, engine::Behaviour)

public:
    engine::Handle<engine::ParticleSystem> particleSystem;
    // The last slam that started; cleared when that object is destroyed.
    static inline engine::Handle<GroundSlam> instance;

    static void Reflect(engine::Reflector<GroundSlam>& r);

protected:
    void Start() override;
    void OnDestroy() override;
};
