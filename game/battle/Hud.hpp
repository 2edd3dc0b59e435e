#pragma once
// The battle's heads-up display: the gold and population counters, the six build buttons (by
// index 0 MINER, 1 ZAZUVEVERO, 2 ARCHER, 3 REVORAZO, 4 VUDARERO, 5 GIANT), the three stance
// toggles, the unit control panels, and the screens and prompts other parts of the battle
// show (pause menu, win and defeat screens, unit-unlocked popup, start scroll, inventory,
// tutorial prompts). One per battle scene, reached through `instance` after its first frame.
//
// The control panels are held as their objects until the direct-control panels exist; the
// build buttons' and stance toggles' handlers come with them.

#include <vector>

#include "engine/core/Core.hpp"
#include "game/battle/Unit.hpp"

namespace engine {
class Animator;
class Button;
class Text;
class Toggle;
}  // namespace engine

class StartOfGameScroll;

class Hud : public engine::Behaviour {
    ENGINE_TYPE(Hud, engine::Behaviour)

public:
    static constexpr int BUILD_BUTTON_COUNT = 6;

    static engine::Handle<Hud> instance;

    engine::Handle<engine::Text> gold;
    engine::Handle<engine::Text> population;
    engine::Handle<engine::GameObject> zazuveveroControls;
    engine::Handle<engine::GameObject> minerControls;
    engine::Handle<engine::GameObject> revorazoControls;
    engine::Handle<engine::GameObject> archerControls;
    engine::Handle<engine::GameObject> vudareroControls;
    engine::Handle<engine::GameObject> currentControls;  // the panel shown, or none
    engine::Handle<StartOfGameScroll> startOfGameScroll;
    engine::Handle<engine::GameObject> pauseMenu;
    engine::Handle<engine::GameObject> unitUnlockedMenu;
    engine::Handle<engine::GameObject> winScreen;
    engine::Handle<engine::GameObject> defeatScreen;
    engine::Handle<engine::GameObject> vudazizEridoDefeatScreen;
    std::vector<engine::Handle<engine::Button>> unitBuildButtons;  // each carries a HudUnitButton
    engine::Handle<engine::Button> deselectButton;
    engine::Handle<engine::GameObject> selectedUnit;  // shown while a unit is controlled
    engine::Handle<engine::Toggle> attackButton;
    engine::Handle<engine::Toggle> defendButton;
    engine::Handle<engine::Toggle> garrisonButton;
    engine::Handle<engine::Animator> goldAnimator;        // "NotEnough" on a refusal for gold
    engine::Handle<engine::Animator> populationAnimator;  // "NotEnough" on a refusal for room
    engine::Handle<engine::GameObject> inventoryHud;
    engine::Handle<engine::GameObject> swipeAnimation;
    engine::Handle<engine::GameObject> skipTutorialButton;
    engine::Handle<engine::GameObject> tapPrompt;
    engine::Handle<engine::GameObject> personalityMessage;
    engine::Handle<engine::GameObject> restartButton;

    // Gold as a whole number and population against the cap ("12/40").
    void UpdateHud();
    // Shows exactly the build buttons of the level's friendly kinds, with the player's price.
    void UpdateHudForLockedUnits();
    // Shows the one panel for the kind (the zazuvevero panel for kinds without their own).
    void ActivateUnitControls(Unit::Type type);
    void HideUnitControls();
    void UnitBuildSound();

    // The button index for a kind, or -1 for a kind without a build button.
    static int BuildButtonIndex(Unit::Type type);

    static void Reflect(engine::Reflector<Hud>& r);

    // The first frame; public so that tests and tools can set up a HUD built in code.
    void Start() override;

protected:
    // The counters follow the side every physics step.
    void FixedUpdate() override;
};
