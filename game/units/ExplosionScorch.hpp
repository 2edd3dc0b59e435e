#pragma once
// The scorch mark inside the pooled "ExplosionGroundScorch" effect of the vudarero's stun blast.

#include "engine/core/Core.hpp"

class ExplosionScorch : public engine::Behaviour {
    ENGINE_TYPE(ExplosionScorch, engine::Behaviour)

public:
    // The last one that started; cleared when that object is destroyed.
    static inline engine::Handle<ExplosionScorch> instance;

protected:
    void Start() override;
    void OnDestroy() override;
};
