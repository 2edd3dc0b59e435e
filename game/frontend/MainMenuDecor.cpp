/*
 * Three independent parts of the menu that decide what is visible: one when remote variables are
 * updated, one at its start and one by checking the current language every frame.
 */
#include "game/frontend/MainMenuDecor.hpp"

#include "engine/i18n/Localization.hpp"
#include "engine/ui/Text.hpp"
#include "game/services/GoogleAnalyticsVornhal.hpp"
#include "game/services/RemoteTuningVariables.hpp"

ENGINE_REGISTER(DeadsThemeForMainMenu);
ENGINE_REGISTER(VersionDisplay);
ENGINE_REGISTER(ShowOrHideEnglish);

void DeadsThemeForMainMenu::Reflect(engine::Reflector<DeadsThemeForMainMenu>& /*r*/) {}

void DeadsThemeForMainMenu::RemoteVariablesUpdated() {
    const RemoteTuningVariables* tuning = RemoteTuningVariables::instance.Get();
    // While there is no tuning instance the decoration counts as off.
    gameObject()->SetActive(tuning && tuning->deadsThemeOnMainMenu);
}

void VersionDisplay::Reflect(engine::Reflector<VersionDisplay>& /*r*/) {}

void VersionDisplay::Start() {
    if (!GoogleAnalyticsVornhal::instance) {
        // Destroying the object takes this component with it, hence the return right after. The
        // label stays only if the instance is set before this Start runs.
        engine::Object::DestroyImmediate(gameObject());
        return;
    }
    if (engine::Text* text = GetComponentInChildren<engine::Text>(true))
        text->SetText("v " + engine::Application::version());
}

void ShowOrHideEnglish::Reflect(engine::Reflector<ShowOrHideEnglish>& r) {
    r.field("english", &ShowOrHideEnglish::english);
    r.field("alternate", &ShowOrHideEnglish::alternate);
}

void ShowOrHideEnglish::Update() {
    // Any name containing "English" counts, such as "English (UK)".
    const bool isEnglish = engine::Localization::currentLanguage().find("English") != std::string::npos;
    engine::GameObject* en = english.Get();
    engine::GameObject* other = alternate.Get();
    // Acts only while the wrong picture is up, so a settled pair is left alone.
    if (isEnglish && other && other->activeSelf()) {
        if (en) en->SetActive(true);
        other->SetActive(false);
    } else if (!isEnglish && en && en->activeSelf()) {
        if (other) other->SetActive(true);
        en->SetActive(false);
    }
}
