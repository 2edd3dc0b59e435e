/*
 * Connects the battle's on-screen controls to the friendly team. Counters are pulled from the team
 * on each physics step, while build buttons and stance toggles push requests to it and play a
 * sound at the camera. Start publishes the instance and hides the screens and panels, so code that
 * goes through Hud::instance has to run after it. UpdateHudForLockedUnits reads the current
 * level's unit list, so it has to be called again when that list changes. Object handles are
 * checked before use, so a scene may leave out a widget.
 */
#include "game/battle/Hud.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/battle/ArcherControls.hpp"
#include "game/battle/Controls.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/HudUnitButton.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/StartOfGameScroll.hpp"
#include "game/battle/Team.hpp"
#include "game/progression/CampaignData.hpp"

ENGINE_REGISTER(Hud);
// Empties the static handle; instance then stays null until the Start of a Hud fills it again.
ENGINE_STATIC_RESET("game.Hud", [] { Hud::instance.Reset(); });

engine::Handle<Hud> Hud::instance;

namespace {

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// Interface sounds are placed at the camera, or at the origin when there is no main camera.
engine::Vector3 CameraPosition() {
    engine::Camera* camera = engine::Camera::main();
    return camera ? camera->transform()->position() : engine::Vector3{};
}

// Null while there is no game or the game has no friendly team yet, so callers have to test the
// result.
Team* FriendlyTeam() {
    Game* game = Game::instance.Get();
    return game ? game->friendlyTeam.get() : nullptr;
}

bool IsOn(const engine::Handle<engine::Toggle>& toggle) {
    const engine::Toggle* t = toggle.Get();
    return t && t->isOn;
}

// A stance toggle: the side's own answer says whether the stance changed, and only a change sounds.
void ChangeStance(const engine::Handle<engine::Toggle>& toggle, bool (Team::*change)(), const char* sound) {
    Team* team = FriendlyTeam();
    // The order of the tests matters: the stance method is called last, and only for a toggle that
    // is on. A toggle that has just gone off therefore never reaches the team.
    if (!team || !IsOn(toggle) || !(team->*change)()) return;
    SoundManager::PlayRandomSound(sound, CameraPosition(), 1.0f, false, 0, SoundManager::MIXER_GROUP::UI);
}

}  // namespace

// The strings are separate from the C++ names. Renaming a member here does not rename its string,
// and data or callbacks that use the old string depend on it staying the same.
void Hud::Reflect(engine::Reflector<Hud>& r) {
    r.field("gold", &Hud::gold);
    r.field("population", &Hud::population);
    r.field("zazuveveroControls", &Hud::zazuveveroControls);
    r.field("minerControls", &Hud::minerControls);
    r.field("revorazoControls", &Hud::revorazoControls);
    r.field("archerControls", &Hud::archerControls);
    r.field("vudareroControls", &Hud::vudareroControls);
    r.field("currentControls", &Hud::currentControls);
    r.field("startOfGameScroll", &Hud::startOfGameScroll);
    r.field("pauseMenu", &Hud::pauseMenu);
    r.field("unitUnlockedMenu", &Hud::unitUnlockedMenu);
    r.field("winScreen", &Hud::winScreen);
    r.field("defeatScreen", &Hud::defeatScreen);
    r.field("vudazizEridoDefeatScreen", &Hud::vudazizEridoDefeatScreen);
    r.field("unitBuildButtons", &Hud::unitBuildButtons);
    r.field("deselectButton", &Hud::deselectButton);
    r.field("selectedUnit", &Hud::selectedUnit);
    r.field("attackButton", &Hud::attackButton);
    r.field("defendButton", &Hud::defendButton);
    r.field("garrisonButton", &Hud::garrisonButton);
    r.field("goldAnimator", &Hud::goldAnimator);
    r.field("populationAnimator", &Hud::populationAnimator);
    r.field("inventoryHud", &Hud::inventoryHud);
    r.field("swipeAnimation", &Hud::swipeAnimation);
    r.field("skipTutorialButton", &Hud::skipTutorialButton);
    r.field("tapPrompt", &Hud::tapPrompt);
    r.field("personalityMessage", &Hud::personalityMessage);
    r.field("restartButton", &Hud::restartButton);
    // The handlers are registered by name as well, so a button or toggle can be bound to them
    // through a string.
    r.method("BuildMiner", &Hud::BuildMiner);
    r.method("BuildZazuvevero", &Hud::BuildZazuvevero);
    r.method("BuildArcher", &Hud::BuildArcher);
    r.method("BuildRevorazo", &Hud::BuildRevorazo);
    r.method("BuildVudarero", &Hud::BuildVudarero);
    r.method("BuildGiant", &Hud::BuildGiant);
    r.method("Defend", &Hud::Defend);
    r.method("Attack", &Hud::Attack);
    r.method("Garrison", &Hud::Garrison);
}

void Hud::Start() {
    instance = this;
    SetShown(pauseMenu, false);
    SetShown(winScreen, false);
    SetShown(unitUnlockedMenu, false);
    SetShown(defeatScreen, false);
    SetShown(vudazizEridoDefeatScreen, false);
    SetShown(tapPrompt, false);
    // Also empties currentControls, so the battle begins with no panel counted as shown.
    HideUnitControls();
    if (CampaignData::IsInTournamentMode()) SetShown(restartButton, false);
    Level* level = Level::instance.Get();
    // Index 1 is the ZAZUVEVERO button in the order of BuildButtonIndex. The swap happens once,
    // here, so it takes effect only if the level instance already exists when the HUD starts.
    if (level && level->clubManSprite && unitBuildButtons.size() > 1)
        if (engine::Button* button = unitBuildButtons[1].Get()) {
            // The picture the button shows is its target graphic (its own image without one).
            auto* image = dynamic_cast<engine::Image*>(button->targetGraphic.Get());
            if (!image) image = button->GetComponent<engine::Image>();
            if (image) image->sprite = level->clubManSprite;
        }
}

void Hud::FixedUpdate() { UpdateHud(); }

// These numbers are positions in unitBuildButtons, so the list in the scene has to keep the same
// order. Start relies on index 1 as well.
int Hud::BuildButtonIndex(Unit::Type type) {
    switch (type) {
        case Unit::Type::MINER:
            return 0;
        case Unit::Type::ZAZUVEVERO:
            return 1;
        case Unit::Type::ARCHER:
            return 2;
        case Unit::Type::REVORAZO:
            return 3;
        case Unit::Type::VUDARERO:
            return 4;
        case Unit::Type::GIANT:
            return 5;
        default:
            return -1;
    }
}

void Hud::UpdateHud() {
    Team* team = FriendlyTeam();
    // Without a team the counters keep their last text.
    if (!team) return;
    if (engine::Text* text = gold.Get()) text->SetText(std::to_string(team->gold));
    if (engine::Text* text = population.Get())
        text->SetText(std::to_string(team->population) + "/" + std::to_string(Game::POPULATION_LIMIT));
}

// Works in two passes: first every button is locked and hidden together with its cancel button,
// then the kinds in the level's list are opened again. Kinds dropped since the last call therefore
// stay hidden, and a kind listed twice does no harm.
void Hud::UpdateHudForLockedUnits() {
    for (auto& handle : unitBuildButtons) {
        engine::Button* button = handle.Get();
        if (!button) continue;
        button->interactable = false;
        button->gameObject()->SetActive(false);
        if (auto* unitButton = button->GetComponent<HudUnitButton>())
            if (engine::Button* cancel = unitButton->cancelButton.Get())
                cancel->gameObject()->SetActive(false);
    }
    Level* level = Level::instance.Get();
    // Without a level the method ends here with all build buttons hidden.
    if (!level) return;
    for (Unit::Type type : level->friendlyTeam.unitTypes) {
        const int index = BuildButtonIndex(type);
        // Skips kinds that have no button (-1) and kinds whose index lies past the end of a
        // shorter button list.
        if (index < 0 || index >= static_cast<int>(unitBuildButtons.size())) continue;
        engine::Button* button = unitBuildButtons[static_cast<std::size_t>(index)].Get();
        if (!button) continue;
        button->interactable = true;
        button->gameObject()->SetActive(true);
        auto* unitButton = button->GetComponent<HudUnitButton>();
        engine::Text* cost = unitButton ? unitButton->cost.Get() : nullptr;
        Unit* data = Unit::GetUnitData(type);
        // The price is written only if the button has a cost text and the kind has unit data;
        // otherwise the text stays as the scene set it.
        if (cost && data) cost->SetText(std::to_string(data->GetCost(true)));
    }
}

std::array<Controls*, 5> Hud::Panels() const {
    return {zazuveveroControls.Get(), minerControls.Get(), revorazoControls.Get(), archerControls.Get(),
            vudareroControls.Get()};
}

// Starts from the zazuvevero panel and replaces it for the four kinds with a panel of their own,
// so a GIANT, for example, gets the zazuvevero panel through the default case.
void Hud::ActivateUnitControls(Unit::Type type) {
    Controls* shown = zazuveveroControls.Get();
    switch (type) {
        case Unit::Type::ARCHER:
            shown = archerControls.Get();
            break;
        case Unit::Type::REVORAZO:
            shown = revorazoControls.Get();
            break;
        case Unit::Type::VUDARERO:
            shown = vudareroControls.Get();
            break;
        case Unit::Type::MINER:
            shown = minerControls.Get();
            break;
        default:
            break;
    }
    // The other panels go off before the chosen one comes on, so two are never left active
    // together. If the chosen handle is empty, all panels end up hidden and currentControls is
    // empty.
    for (Controls* panel : Panels())
        if (panel && panel != shown) panel->gameObject()->SetActive(false);
    // Showing a panel that already shows does not repeat its enabling work.
    if (shown) shown->gameObject()->SetActive(true);
    currentControls = shown;
}

// The counterpart of ActivateUnitControls: it hides the panels and clears currentControls, so the
// two always agree.
void Hud::HideUnitControls() {
    for (Controls* panel : Panels())
        if (panel) panel->gameObject()->SetActive(false);
    currentControls.Reset();
}

void Hud::UnitBuildSound() {
    SoundManager::PlayRandomSound("UnitCreate", CameraPosition(), 0.25f, false, 0,
                                  SoundManager::MIXER_GROUP::UI);
}

void Hud::Build(Unit::Type type) {
    // Exactly 1: slow motion counts as not running, as do the paused and scripted stops at 0.
    if (engine::Time::timeScale() != 1.0f) return;
    // The result of queueing is not looked at, so the sound below plays whether or not the team
    // took the unit.
    if (Team* team = FriendlyTeam()) team->QueueUnit(type);
    UnitBuildSound();
}

// One handler for each kind, without arguments, since each is registered by its own name in
// Reflect; the shared rules are in Build.
void Hud::BuildMiner() { Build(Unit::Type::MINER); }
void Hud::BuildZazuvevero() { Build(Unit::Type::ZAZUVEVERO); }
void Hud::BuildArcher() { Build(Unit::Type::ARCHER); }
void Hud::BuildRevorazo() { Build(Unit::Type::REVORAZO); }
void Hud::BuildVudarero() { Build(Unit::Type::VUDARERO); }
void Hud::BuildGiant() { Build(Unit::Type::GIANT); }

// The bool is ignored because ChangeStance reads the toggle itself. The three handlers differ only
// in the toggle, the team method and the sound name they pass.
void Hud::Defend(bool /*isDefend*/) { ChangeStance(defendButton, &Team::Defend, "Defend"); }
void Hud::Attack(bool /*isAttack*/) { ChangeStance(attackButton, &Team::Attack, "Attack"); }
void Hud::Garrison(bool /*isGarrison*/) { ChangeStance(garrisonButton, &Team::Garrison, "ManTheFort"); }
