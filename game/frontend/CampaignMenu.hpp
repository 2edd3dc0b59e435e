#pragma once
// The campaign menu: the three save-slot cards, and the new-campaign screen whose difficulty
// buttons start level 1 at once. With no campaign saved at all it opens on the new-campaign
// screen for slot 0. The back key returns to the main menu.

#include "engine/core/Core.hpp"

namespace engine {
class Button;
}  // namespace engine

class CampaignMenu : public engine::Behaviour {
    ENGINE_TYPE(CampaignMenu, engine::Behaviour)

public:
    static engine::Handle<CampaignMenu> instance;

    engine::Handle<engine::GameObject> pickSaveSlotsScreen;
    engine::Handle<engine::GameObject> startNewGameScreen;
    engine::Handle<engine::Button> backButton;
    engine::Handle<engine::Button> backToMainMenuButton;

    void StartNewCampaignButton();
    void BackButton();
    void BackToMainMenuButton();
    // 0 Normal, 1 Hard, 2 Insane.
    void StartNewCampaignWithDifficulty(int difficulty);
    void ShowPlaue();

    static void ResetForTests();
    static void Reflect(engine::Reflector<CampaignMenu>& r);

protected:
    void Start() override;
    void Update() override;
};
