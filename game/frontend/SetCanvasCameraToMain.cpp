/*
 * Assigns the current main camera to this object's canvas on every update, so a replaced camera is
 * picked up without any notification.
 */
#include "game/frontend/SetCanvasCameraToMain.hpp"

#include "engine/render/Camera.hpp"

ENGINE_REGISTER(SetCanvasCameraToMain);

void SetCanvasCameraToMain::Reflect(engine::Reflector<SetCanvasCameraToMain>& /*r*/) {}

void SetCanvasCameraToMain::Start() { canvas = gameObject()->GetComponent<engine::Canvas>(); }

void SetCanvasCameraToMain::Update() {
    if (canvas) canvas->worldCamera = engine::Camera::main();
}
