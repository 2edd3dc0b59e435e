#pragma once
// Scenery and effects drawn among the units: "Stage" layer and z = y once at start.

#include "engine/core/Core.hpp"

class SortingOrder : public engine::Behaviour {
    ENGINE_TYPE(SortingOrder, engine::Behaviour)

public:
    static void Reflect(engine::Reflector<SortingOrder>& r);

    void Start() override;
};
