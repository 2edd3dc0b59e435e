#pragma once
// A sample for trying sprites out: press the left mouse button on the sprite and drag it about.

#include "engine/core/Core.hpp"
#include "engine/render/SpriteRenderer.hpp"

class Example_move : public engine::Behaviour {
    ENGINE_TYPE(Example_move, engine::Behaviour)

public:
    engine::Handle<engine::SpriteRenderer> sr;  // taken from its object when it starts
    bool isSelect = false;

    static void Reflect(engine::Reflector<Example_move>& r);

protected:
    void Start() override;
    void Update() override;
};
