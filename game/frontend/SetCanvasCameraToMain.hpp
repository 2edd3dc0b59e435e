#pragma once
// Keeps a canvas drawn by whichever camera is the main one now, so a canvas that outlives a
// scene change (or a scene that swaps cameras) stays on screen.

#include "engine/core/Core.hpp"
#include "engine/ui/Canvas.hpp"

class SetCanvasCameraToMain : public engine::Behaviour {
    ENGINE_TYPE(SetCanvasCameraToMain, engine::Behaviour)

public:
    engine::Handle<engine::Canvas> canvas;  // the canvas on this object, taken when it starts

    static void Reflect(engine::Reflector<SetCanvasCameraToMain>& r);

protected:
    void Start() override;
    void Update() override;
};
