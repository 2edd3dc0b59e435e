/*
 * Chooses the canvas's camera anew each frame by comparing the animator's state on layer 0 with a
 * list of names.
 */
#include "game/modes/IntroCameraSwitcher.hpp"

#include <algorithm>

#include "engine/ui/Canvas.hpp"

ENGINE_REGISTER(IntroCameraSwitcher);

void IntroCameraSwitcher::Reflect(engine::Reflector<IntroCameraSwitcher>& r) {
    r.field("mainCamera", &IntroCameraSwitcher::mainCamera);
    r.field("animator", &IntroCameraSwitcher::animator);
    r.field("exceptionScenes", &IntroCameraSwitcher::exceptionScenes);
}

void IntroCameraSwitcher::Update() {
    auto* canvas = gameObject()->GetComponent<engine::Canvas>();
    if (!canvas || !animator) return;
    const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    const bool excepted = std::any_of(exceptionScenes.begin(), exceptionScenes.end(),
                                      [&](const std::string& name) { return state.IsName(name); });
    // Camera::main() is asked each frame, not cached, so the canvas follows when another camera
    // becomes the main one. An empty list matches nothing and leaves it on the main camera.
    canvas->worldCamera = excepted ? mainCamera : engine::Handle<engine::Camera>(engine::Camera::main());
}
