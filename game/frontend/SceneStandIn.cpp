/*
 * Leads on from a scene through one continue action, which the escape key triggers too. The target
 * is worked out at the moment of the press, from this object's settings and the previous scene
 * recorded by LoadingScreen.
 */
#include "game/frontend/SceneStandIn.hpp"

#include "engine/input/Input.hpp"
#include "game/frontend/LoadingScreen.hpp"

ENGINE_REGISTER(SceneStandIn);

void SceneStandIn::Reflect(engine::Reflector<SceneStandIn>& r) {
    r.field("nextScene", &SceneStandIn::nextScene);
    r.field("backToPreviousScene", &SceneStandIn::backToPreviousScene);
    r.field("redirectFrom", &SceneStandIn::redirectFrom);
    r.field("redirectTo", &SceneStandIn::redirectTo);
    r.method("ContinueButton", &SceneStandIn::ContinueButton);
}

std::string SceneStandIn::Destination() const {
    const std::optional<std::string>& previous = LoadingScreen::previousLevel;
    if (backToPreviousScene && previous && !previous->empty()) {
        // Both redirect names must be set for this to apply. With a redirect from A to B, arriving
        // from A leads to B, while arriving from C leads back to C.
        if (!redirectFrom.empty() && *previous == redirectFrom && !redirectTo.empty()) return redirectTo;
        return *previous;
    }
    return nextScene;
}

void SceneStandIn::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) ContinueButton();
}

void SceneStandIn::ContinueButton() {
    StartCoroutine(LoadingScreen::LoadLevel(Destination(), false, LoadingScreen::MINIMUM_LOADING_TIME));
}
