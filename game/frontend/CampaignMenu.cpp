/*
 * Switches between the save-slot screen and the new-campaign screen, and leaves for the main menu
 * or a battle. The two screens are toggled as a pair, one on and the other off. Picking a
 * difficulty prepares CampaignData and Game::levelToLoad first and only then starts the battle
 * scene; scene changes run as coroutines on this menu.
 */
#include "game/frontend/CampaignMenu.hpp"

#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "game/battle/Game.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(CampaignMenu);

engine::Handle<CampaignMenu> CampaignMenu::instance;

ENGINE_STATIC_RESET("game.CampaignMenu", [] { CampaignMenu::ResetForTests(); });

void CampaignMenu::ResetForTests() { instance = nullptr; }

void CampaignMenu::Reflect(engine::Reflector<CampaignMenu>& r) {
    r.field("pickSaveSlotsScreen", &CampaignMenu::pickSaveSlotsScreen);
    r.field("startNewGameScreen", &CampaignMenu::startNewGameScreen);
    r.field("backButton", &CampaignMenu::backButton);
    r.field("backToMainMenuButton", &CampaignMenu::backToMainMenuButton);
    r.method("StartNewCampaignButton", &CampaignMenu::StartNewCampaignButton);
    r.method("BackButton", &CampaignMenu::BackButton);
    r.method("BackToMainMenuButton", &CampaignMenu::BackToMainMenuButton);
    r.method("StartNewCampaignWithDifficulty", &CampaignMenu::StartNewCampaignWithDifficulty);
    r.method("ShowPlaue", &CampaignMenu::ShowPlaue);
}

void CampaignMenu::Start() {
    instance = this;
    if (engine::GameObject* screen = startNewGameScreen.Get()) screen->SetActive(false);
    if (engine::GameObject* screen = pickSaveSlotsScreen.Get()) screen->SetActive(true);
    // Has to follow the two lines above, because StartNewCampaignButton reverses what they set. No
    // slot card is pressed on this path, so the slot is chosen here.
    if (!CampaignData::DoesACampaignSaveExist()) {
        StartNewCampaignButton();
        CampaignData::SetSaveSlot(0);
    }
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->GetAllAudio();
}

void CampaignMenu::Update() {
    // GetKeyDown is true only in the frame of the press, so holding the key does not start the
    // load again. It leaves the menu from either screen, without stepping back to the slots first.
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) BackToMainMenuButton();
}

void CampaignMenu::StartNewCampaignButton() {
    if (engine::GameObject* screen = startNewGameScreen.Get()) screen->SetActive(true);
    if (engine::GameObject* screen = pickSaveSlotsScreen.Get()) screen->SetActive(false);
}

void CampaignMenu::BackButton() {
    if (engine::GameObject* screen = pickSaveSlotsScreen.Get()) screen->SetActive(true);
    if (engine::GameObject* screen = startNewGameScreen.Get()) screen->SetActive(false);
}

void CampaignMenu::BackToMainMenuButton() {
    StartCoroutine(LoadingScreen::LoadLevel("MainMenu", false, LoadingScreen::MINIMUM_LOADING_TIME));
}

void CampaignMenu::StartNewCampaignWithDifficulty(int difficulty) {
    // Only the way into a battle ends the menu music; BackToMainMenuButton leaves it alone.
    MainMenu::DestroyMenuMusic();
    CampaignData::SetDifficulty(difficulty);
    CampaignData::Load();
    CampaignData::isTrackingTotalPlayTime = true;
    CampaignData::Save();
    // Built after Load, so the name follows the level CampaignData holds by then: 1 gives
    // "Level1". It is set before the scene load starts, so the battle can find it.
    Game::levelToLoad = "Level" + std::to_string(CampaignData::level);
    StartCoroutine(LoadingScreen::LoadLevel("Game", true, LoadingScreen::MINIMUM_LOADING_TIME));
}

void CampaignMenu::ShowPlaue() {
    // Without a TamseyManager the button does nothing.
    if (TamseyManager* bridge = TamseyManager::instance.Get())
        bridge->OnShowAdPlaque("game_fail", 1, nullptr);
}
