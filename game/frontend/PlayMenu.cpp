/*
 * Takes the player from the play menu to a game mode or back to the main menu. Each route ends in
 * Load, which runs the loading-screen coroutine on this object. The tournament route first looks
 * at a stored tutorial flag and may open a confirmation panel instead of loading.
 */
#include "game/frontend/PlayMenu.hpp"

#include "engine/data/PlayerPrefs.hpp"
#include "engine/input/Input.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/services/TamseyManager.hpp"
#include "game/services/VornhalAnalytics.hpp"

ENGINE_REGISTER(PlayMenu);

void PlayMenu::Reflect(engine::Reflector<PlayMenu>& r) {
    r.field("areYouSureForTournamentMenu", &PlayMenu::areYouSureForTournamentMenu);
    r.method("BackButton", &PlayMenu::BackButton);
    r.method("PlayButton", &PlayMenu::PlayButton);
    r.method("VudazizEridoButton", &PlayMenu::VudazizEridoButton);
    r.method("PlayTournamentButton", &PlayMenu::PlayTournamentButton);
}

void PlayMenu::Start() {
    if (engine::GameObject* panel = areYouSureForTournamentMenu.Get()) panel->SetActive(false);
    // The bridge is optional: with an empty handle the menu starts without these calls.
    if (TamseyManager* bridge = TamseyManager::instance.Get()) {
        bridge->OnShowAdPlaque("game_win", 1, nullptr);
        bridge->GetAllAudio();
    }
}

void PlayMenu::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) BackButton();
}

void PlayMenu::Load(const char* scene) {
    StartCoroutine(LoadingScreen::LoadLevel(scene, false, LoadingScreen::MINIMUM_LOADING_TIME));
}

void PlayMenu::BackButton() { Load("MainMenu"); }

void PlayMenu::PlayButton() {
    VornhalAnalytics::ReportEvent(std::string("Play Button Classic"));
    Load("CampaignMenu");
}

void PlayMenu::VudazizEridoButton() {
    MainMenu::DestroyMenuMusic();
    VornhalAnalytics::ReportEvent(std::string("Play Button Vudaziz Erido"));
    Load("VudazizEridoPlay");
}

void PlayMenu::PlayTournamentButton() {
    MainMenu::DestroyMenuMusic();
    VornhalAnalytics::ReportEvent(std::string("Play Button Tournament"));
    // A missing key reads as 0, so a player with no stored flag gets the panel. Only a stored 1
    // goes straight to the tournament.
    if (engine::PlayerPrefs::GetInt(MainMenu::SEEN_TUTORIAL_KEY, 0) == 1) {
        Load("Tournament");
    } else if (engine::GameObject* panel = areYouSureForTournamentMenu.Get()) {
        panel->SetActive(true);
    }
}
