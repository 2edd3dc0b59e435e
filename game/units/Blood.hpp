#pragma once
// The pooled "Blood" splash on a soldier struck by an inflictor: plays its animation from a random
// point and goes back to its pool 4 s later.

#include "engine/core/Core.hpp"

class Blood : public engine::Behaviour {
    ENGINE_TYPE(Blood, engine::Behaviour)

public:
    static constexpr float LIFE_TIME = 4.0f;

    void SetInActive();

    static void Reflect(engine::Reflector<Blood>& r);

protected:
    void OnEnable() override;
};
