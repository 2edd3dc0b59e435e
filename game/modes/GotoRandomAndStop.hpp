#pragma once
// Level decor: freezes its animator on a random frame of the state it starts in, so each copy of
// an animated prop shows a different still.

#include "engine/core/Core.hpp"

class GotoRandomAndStop : public engine::Behaviour {
    ENGINE_TYPE(GotoRandomAndStop, engine::Behaviour)

public:
    static void Reflect(engine::Reflector<GotoRandomAndStop>& r);

protected:
    void Start() override;
};
