#pragma once
// Holds the animator on its object back for one frame each time the object is shown, so the
// animation starts on the frame after the object appears (after the scene or panel has laid out).

#include "engine/core/Core.hpp"

class AnimateAfterLoad : public engine::Behaviour {
    ENGINE_TYPE(AnimateAfterLoad, engine::Behaviour)

public:
    static void Reflect(engine::Reflector<AnimateAfterLoad>& r);

protected:
    void OnEnable() override;
    void Update() override;
};
