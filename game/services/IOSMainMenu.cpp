/*
 * Runs sign-in from the menu's button and switches the two buttons by its result. Login gets the
 * services from GooglePlayManager but stores the outcome under this class's own key. The answer
 * arrives in a callback that holds the menu by handle, so it can be handled after the menu is
 * destroyed.
 */
#include "game/services/IOSMainMenu.hpp"

#include "engine/data/PlayerPrefs.hpp"
#include "game/services/GooglePlayManager.hpp"

ENGINE_REGISTER(IOSMainMenu);

void IOSMainMenu::Reflect(engine::Reflector<IOSMainMenu>& r) {
    r.field("leaderboardButton", &IOSMainMenu::leaderboardButton);
    r.field("signinButton", &IOSMainMenu::signinButton);
    r.method("Login", &IOSMainMenu::Login);
}

void IOSMainMenu::Start() {
    if (engine::GameObject* button = signinButton.Get()) button->SetActive(false);
}

void IOSMainMenu::Login() {
    engine::Log::Info("Attempt to login to gamecenter");
    engine::IGameServices* services = GooglePlayManager::GameServices();
    // Without services no preference is written and the buttons stay as they are.
    if (!services) return;
    engine::Handle<IOSMainMenu> self = this;
    services->Authenticate([self](bool success) {
        engine::Log::Info(success ? "Is authenticated" : "Problem authenticating");
        // Saved before the menu is looked up, so the outcome is kept even when the menu is gone.
        engine::PlayerPrefs::SetInt(LOGIN_KEY, success ? 1 : 0);
        engine::PlayerPrefs::Save();
        // The menu may be gone by the time the answer comes.
        IOSMainMenu* menu = self.Get();
        if (!menu) return;
        if (success) {
            if (engine::GameObject* button = menu->leaderboardButton.Get()) button->SetActive(true);
            if (engine::GameObject* button = menu->signinButton.Get()) button->SetActive(false);
        } else if (engine::GameObject* button = menu->signinButton.Get()) {
            button->SetActive(true);
        }
    });
}
