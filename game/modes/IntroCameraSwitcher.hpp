#pragma once
// Keeps the intro's canvas on the right camera while the sequence switches cameras: during the
// animator states named in exceptionScenes the canvas on this object uses mainCamera, otherwise
// the scene's main camera.

#include <string>
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/core/Core.hpp"
#include "engine/render/Camera.hpp"

class IntroCameraSwitcher : public engine::Behaviour {
    ENGINE_TYPE(IntroCameraSwitcher, engine::Behaviour)

public:
    engine::Handle<engine::Camera> mainCamera;
    engine::Handle<engine::Animator> animator;
    std::vector<std::string> exceptionScenes{"Scene7", "Scene8"};

    static void Reflect(engine::Reflector<IntroCameraSwitcher>& r);

protected:
    void Update() override;
};
