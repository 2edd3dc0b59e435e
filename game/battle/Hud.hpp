#pragma once
// The battle's heads-up display: the gold and population counters, the six build buttons (by
// index 0 MINER, 1 ZAZUVEVERO, 2 ARCHER, 3 REVORAZO, 4 VUDARERO, 5 GIANT), the three stance
// toggles, the unit control panels, and the screens and prompts other parts of the battle
// show (pause menu, win and defeat screens, unit-unlocked popup, start scroll, inventory,
// tutorial prompts). One per battle scene, reached through `instance` after its first frame.

#include <array>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/battle/Unit.hpp"

namespace engine {
class Animator;
class Button;
class Text;
class Toggle;
}  // namespace engine

class ArcherControls;
class Controls;
class StartOfGameScroll;

class Hud : public engine::Behaviour {
    ENGINE_TYPE(Hud, engine::Behaviour)

public:
    static constexpr int BUILD_BUTTON_COUNT = 6;

    static engine::Handle<Hud> instance;

    engine::Handle<engine::Text> gold;
    engine::Handle<engine::Text> population;
    engine::Handle<Controls> zazuveveroControls;  // also steers every kind without a panel of its own
    engine::Handle<Controls> minerControls;
    engine::Handle<Controls> revorazoControls;
    engine::Handle<ArcherControls> archerControls;  // the drawn bow
    engine::Handle<Controls> vudareroControls;
    engine::Handle<Controls> currentControls;  // the panel shown, or none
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
    // Shows the one panel for the kind (the zazuvevero panel for kinds without their own) and
    // hides the others. A panel already shown stays as it is, so its enabling work runs only when
    // it comes up.
    void ActivateUnitControls(Unit::Type type);
    void HideUnitControls();
    void UnitBuildSound();

    // Build button handlers: they queue only while time runs at exactly 1 (not during the start
    // scroll, the pause menu, the shop, the end screens or slow motion), and then always sound,
    // even when the side refuses the unit with its own feedback.
    void BuildMiner();
    void BuildZazuvevero();
    void BuildArcher();
    void BuildRevorazo();
    void BuildVudarero();
    void BuildGiant();

    // Stance toggle handlers: each acts when its toggle is on and the side's stance really
    // changed, and only then sounds. The argument is the toggle's new state; the toggle itself
    // is what is read.
    void Defend(bool isDefend);
    void Attack(bool isAttack);
    void Garrison(bool isGarrison);

    // The button index for a kind, or -1 for a kind without a build button.
    static int BuildButtonIndex(Unit::Type type);

    static void Reflect(engine::Reflector<Hud>& r);

    // The first frame; public so that tests and tools can set up a HUD built in code.
    void Start() override;

protected:
    // The counters follow the side every physics step.
    void FixedUpdate() override;

private:
    void Build(Unit::Type type);
    // The five panels in field order; missing ones are null.
    std::array<Controls*, 5> Panels() const;
};
