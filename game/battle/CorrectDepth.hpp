#pragma once
// Keeps an object drawn at the depth of another (its own y while no target is set).

#include "engine/core/Core.hpp"

class CorrectDepth : public engine::Behaviour {
    ENGINE_TYPE(CorrectDepth, engine::Behaviour)

public:
    engine::Handle<engine::GameObject> target;

    static void Reflect(engine::Reflector<CorrectDepth>& r);

    void Update() override;
};
