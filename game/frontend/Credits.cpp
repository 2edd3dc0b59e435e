/*
 * Leaves for the guide scene on the button or ESCAPE, and hands the privacy address to the browser
 * once its scheme has been checked.
 */
#include "game/frontend/Credits.hpp"

#include "engine/input/Input.hpp"
#include "game/frontend/LoadingScreen.hpp"

ENGINE_REGISTER(Credits);

void Credits::Reflect(engine::Reflector<Credits>& r) {
    r.field("privacyPolicyUrl", &Credits::privacyPolicyUrl);
    r.method("BackButton", &Credits::BackButton);
    r.method("PrivacyPolicyButton", &Credits::PrivacyPolicyButton);
}

void Credits::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) BackButton();
}

void Credits::BackButton() {
    StartCoroutine(LoadingScreen::LoadLevel("GameGuide", false, LoadingScreen::MINIMUM_LOADING_TIME));
}

void Credits::PrivacyPolicyButton() {
    if (privacyPolicyUrl.rfind("https://", 0) != 0 && privacyPolicyUrl.rfind("http://", 0) != 0) {
        engine::Log::Error("Credits: the privacy page address is not a web address");
        return;
    }
    engine::Application::OpenURL(privacyPolicyUrl);
}
