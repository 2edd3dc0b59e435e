#include "game/battle/UserInterface.hpp"

#include "engine/core/StaticReset.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/Hud.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"

ENGINE_REGISTER(UserInterface);
ENGINE_STATIC_RESET("game.UserInterface", [] { UserInterface::instance.Reset(); });

engine::Handle<UserInterface> UserInterface::instance;

namespace {

bool Paused() { return engine::Time::timeScale() == 0.0f; }

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// A unit the player can no longer steer: destroyed, back in its pool, or dead.
bool IsGone(Unit* unit) { return !unit || !unit->gameObject()->activeInHierarchy() || unit->IsDead(); }

}  // namespace

void UserInterface::Reflect(engine::Reflector<UserInterface>& r) {
    r.field("isJoystickTouch", &UserInterface::isJoystickTouch);
    r.field("isUnitSelectionEnabled", &UserInterface::isUnitSelectionEnabled);
    r.field("isCameraMovementEnabled", &UserInterface::isCameraMovementEnabled);
    r.method("DeselectUnit", &UserInterface::DeselectUnit);
}

void UserInterface::SetUnitSelected(Unit* unit) {
    Game* game = Game::instance.Get();
    if (game && game->friendlyTeam) game->friendlyTeam->SetUnitSelected(unit);
    unitSelected = unit;
}

void UserInterface::DeselectUnit() { SetUnitSelected(nullptr); }

void UserInterface::Start() {
    instance = this;
    engine::Input::SetSimulateMouseWithTouches(false);
    if (Game* game = Game::instance.Get()) {
        SetShown(game->star, false);
        SetShown(game->enemyStar, false);
    }
}

void UserInterface::Update() {
    if (Paused()) return;
    Game* game = Game::instance.Get();
    if (!game) return;
    if (game->winningTeam && UnitSelected()) SetUnitSelected(nullptr);
    if (!UnitSelected()) {
        // Taps and swipes on the field come with the direct-control step.
        if (Hud* hud = Hud::instance.Get()) hud->HideUnitControls();
    }
    UpdateStar(game->star.Get(), game->friendlyTeam.get());
    UpdateStar(game->enemyStar.Get(), game->enemyTeam.get());
}

void UserInterface::UpdateStar(engine::GameObject* star, Team* team) {
    if (!star) return;
    Unit* unit = team ? team->UnitSelected() : nullptr;
    if (!unit) {
        star->SetActive(false);
        star->transform()->SetPosition({0.0f, 10.0f, 0.0f});
        return;
    }
    star->SetActive(true);
    const engine::Vector3 at = unit->transform()->position();
    if (auto* renderer = star->GetComponentInChildren<engine::Renderer>(true))
        renderer->sortingOrder = Game::layerOrder(at.y);
    engine::Vector3 goal;
    if (HealthBar* bar = unit->healthBar.Get()) {
        const engine::Vector3 p = bar->transform()->position();
        goal = {p.x, p.y + MARKER_HEALTH_BAR_RAISE, at.y};
    } else {
        goal = {at.x, at.y + MARKER_UNIT_RAISE, at.y};
    }
    const engine::Vector3 p = star->transform()->position();
    star->transform()->SetPosition({p.x + (goal.x - p.x) * MARKER_FOLLOW,
                                    p.y + (goal.y - p.y) * MARKER_FOLLOW,
                                    p.z + (goal.z - p.z) * MARKER_FOLLOW});
}

void UserInterface::LateUpdate() {
    if (Paused()) return;
    Unit* unit = UnitSelected();
    Game* game = Game::instance.Get();
    engine::Camera* camera = engine::Camera::main();
    if (!unit || !game || !camera) return;
    // The archer's arrow is followed while its panel's follow button is held, once that panel exists.
    float x = unit->transform()->position().x;
    const int d = game->friendlyTeam ? game->friendlyTeam->direction : 1;
    if (unit->type == Unit::Type::ARCHER && (unit->directionFacing >= 0.0f ? 1 : -1) == d)
        x += ARCHER_CAMERA_LEAD * static_cast<float>(d);
    const float cameraX = camera->transform()->position().x;
    game->SetCameraPosition(cameraX + (x - cameraX) * CAMERA_FOLLOW, CAMERA_SET_LERP);
}

void UserInterface::FixedUpdate() {
    Unit* unit = UnitSelected();
    Hud* hud = Hud::instance.Get();
    if (hud) SetShown(hud->selectedUnit, unit != nullptr);
    if (!unit) return;  // the developer keys come with the direct-control step
    if (IsGone(unit))
        SetUnitSelected(nullptr);
    else if (hud)
        hud->ActivateUnitControls(unit->type);
}
