/*
 * Turns touches, mouse presses and taps on the scroll view into control of one friendly unit, and
 * keeps markers, camera and panels in step with that choice. Everything hangs on unitSelected:
 * Update looks for a field touch while it is empty, LateUpdate moves the camera while it is set,
 * and FixedUpdate either shows the matching panel or reads the developer keys. Changes of
 * selection here go through SetUnitSelected, so that the friendly team and this object name the
 * same unit. Within a frame, FieldTouchStep sorts fingers into HUD and field before it lets
 * CheckForTouchOnUnit pick a unit.
 */
#include "game/battle/UserInterface.hpp"

#include <cmath>
#include <vector>

#include "engine/core/StaticReset.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "game/battle/ArcherControls.hpp"
#include "game/battle/Controls.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/Hud.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"

ENGINE_REGISTER(UserInterface);
ENGINE_STATIC_RESET("game.UserInterface", [] { UserInterface::instance.Reset(); });

engine::Handle<UserInterface> UserInterface::instance;

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector3;

namespace {

// Only a time scale of exactly zero counts, so slow motion still runs Update and LateUpdate in
// full.
bool Paused() { return engine::Time::timeScale() == 0.0f; }

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// A unit the player can no longer steer: destroyed, back in its pool, or dead.
bool IsGone(Unit* unit) { return !unit || !unit->gameObject()->activeInHierarchy() || unit->IsDead(); }

// A canceled touch counts as over, so its finger also leaves hudFingers. Selection tests for ENDED
// alone, so a canceled touch takes no unit.
bool HasEnded(const engine::Touch& t) {
    return t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED;
}

// The HUD's panels, whether it holds them as their objects or as the panels themselves.
template <class Panel>
Controls* PanelOf(const engine::Handle<Panel>& panel) {
    // Relies on the implicit conversion to Controls*: a Panel not derived from Controls fails to
    // compile, and an empty handle gives null.
    return panel.Get();
}

// The screen point as the main camera sees it, on the battlefield's plane.
engine::Vector2 ScreenToWorld(engine::Vector2 screen) {
    engine::Camera* camera = engine::Camera::main();
    // With no main camera the point comes back unconverted, still in screen units.
    if (!camera) return screen;
    const Vector3 p = camera->ScreenToWorldPoint(Vector3(screen));
    return {p.x, p.y};
}

// Ties a key to the unit type that DeveloperKeys has the enemy side build.
struct DeveloperBuild {
    KeyCode key;
    Unit::Type type;
};
constexpr DeveloperBuild DEVELOPER_BUILDS[] = {
    {KeyCode::ALPHA1, Unit::Type::ZAZUVEVERO}, {KeyCode::ALPHA2, Unit::Type::ARCHER},
    {KeyCode::ALPHA3, Unit::Type::REVORAZO},   {KeyCode::ALPHA4, Unit::Type::VUDARERO},
    {KeyCode::ALPHA5, Unit::Type::GIANT},      {KeyCode::ALPHA6, Unit::Type::GIANT_BOSS},
};

}  // namespace

void UserInterface::Reflect(engine::Reflector<UserInterface>& r) {
    r.field("isJoystickTouch", &UserInterface::isJoystickTouch);
    r.field("isUnitSelectionEnabled", &UserInterface::isUnitSelectionEnabled);
    r.field("isCameraMovementEnabled", &UserInterface::isCameraMovementEnabled);
    r.method("DeselectUnit", &UserInterface::DeselectUnit);
    r.method("PointerUpOnScrollView", &UserInterface::PointerUpOnScrollView);
}

void UserInterface::SetUnitSelected(Unit* unit) {
    Game* game = Game::instance.Get();
    if (game && game->friendlyTeam) game->friendlyTeam->SetUnitSelected(unit);
    // The log tells a run's story: who the player steered, and when control ended.
    Unit* previous = unitSelected.Get();
    // Only a real change is logged, so releasing when nothing is held, as FieldTouchStep does
    // before each pick, adds no line.
    if (previous != unit) {
        if (previous) engine::Log::Info("Release control: " + engine::EnumToString(previous->type));
        if (unit) engine::Log::Info("Take control: " + engine::EnumToString(unit->type));
    }
    unitSelected = unit;
}

void UserInterface::DeselectUnit() { SetUnitSelected(nullptr); }

bool UserInterface::IsOverInterface(int pointerId) {
    engine::EventSystem* events = engine::EventSystem::current();
    engine::GameObject* over = events ? events->PointerOverObject(pointerId) : nullptr;
    if (!over) return false;
    // The background scroll view is a canvas too, but it is the field the player taps.
    const Game* game = Game::instance.Get();
    const engine::ScrollRect* background = game ? game->backgroundScrollRect.Get() : nullptr;
    if (!background) return true;
    const engine::Transform* root = background->transform();
    // The object hit may lie deep inside the scroll view, so the walk climbs its parents. Meeting
    // the background's transform means the field was hit; running out of parents means a real
    // interface element.
    for (const engine::Transform* t = over->transform(); t; t = t->parent())
        if (t == root) return false;
    return true;
}

bool UserInterface::WasJustADamnedButton(const engine::Touch& touch) {
    return IsOverInterface(touch.fingerId);
}

// ---------------------------------------------------------------- callbacks

void UserInterface::Start() {
    instance = this;
    // Touches are touches: the mouse must not follow the first finger.
    Input::SetSimulateMouseWithTouches(false);
    if (Game* game = Game::instance.Get()) {
        SetShown(game->star, false);
        SetShown(game->enemyStar, false);
    }
    if (Hud* hud = Hud::instance.Get()) PlacePanelsUnderScreens(*hud);
}

void UserInterface::PlacePanelsUnderScreens(Hud& hud) {
    // The scene adds the panels after the HUD's own children; they belong under its pause menu
    // and end screens, which must cover them.
    engine::GameObject* pause = hud.pauseMenu.Get();
    if (!pause) return;
    engine::Transform* screens = pause->transform();
    for (Controls* panel :
         {PanelOf(hud.zazuveveroControls), PanelOf(hud.minerControls), PanelOf(hud.revorazoControls),
          PanelOf(hud.archerControls), PanelOf(hud.vudareroControls)}) {
        if (!panel) continue;
        engine::Transform* t = panel->transform();
        // Sibling indices compare only under the same parent, so a panel elsewhere is left alone.
        // One already below the pause menu is skipped too, which makes a second run harmless.
        if (t->parent() != screens->parent() || t->GetSiblingIndex() < screens->GetSiblingIndex()) continue;
        // The menu's index is read afresh for each panel, because putting a panel in its place can
        // shift the menu itself.
        t->SetSiblingIndex(screens->GetSiblingIndex());
    }
}

void UserInterface::Update() {
    if (Paused()) return;
    Game* game = Game::instance.Get();
    // Runs before the selection test below, so the frame that ends control already goes through
    // the field-touch step.
    if (game && game->winningTeam && UnitSelected()) SetUnitSelected(nullptr);
    if (!UnitSelected()) FieldTouchStep();

    Hud* hud = Hud::instance.Get();
    if (!isJoystickTouch && hud) {
        if (Controls* panel = PanelOf(hud->currentControls)) {
            if (engine::GameObject* knob = panel->joystick.Get()) {
                engine::Transform* t = knob->transform();
                const Vector3 p = t->localPosition();
                // Covers a tenth of the remaining distance per update: a knob 50 units from rest
                // goes to 45, then 40.5. It waits while isJoystickTouch is set, or it would pull
                // against the finger.
                t->SetLocalPosition(p + (panel->joystickOrigin - p) * JOYSTICK_RETURN);
            }
        }
    }

    if (game) {
        UpdateStar(game->star.Get(), game->friendlyTeam.get());
        UpdateStar(game->enemyStar.Get(), game->enemyTeam.get());
    }
}

// Runs only while no unit is controlled. The order matters: fingers are sorted and swipes detected
// first, then a tap is acted on, and only then is the swipe flag cleared.
void UserInterface::FieldTouchStep() {
    if (Hud* hud = Hud::instance.Get()) hud->HideUnitControls();

    const int count = Input::touchCount();
    bool firstIsHud = false;
    for (int i = 0; i < count; ++i) {
        const engine::Touch touch = Input::GetTouch(i);
        if (touch.phase == TouchPhase::BEGAN && WasJustADamnedButton(touch))
            hudFingers.insert(touch.fingerId);
        // Read before the finger is erased below, so the frame in which a HUD finger lifts still
        // counts as the HUD's. With camera movement disabled, every finger is treated this way and
        // none can select.
        const bool onHud = hudFingers.count(touch.fingerId) > 0 || !isCameraMovementEnabled;
        if (HasEnded(touch)) hudFingers.erase(touch.fingerId);
        if (onHud) {
            isNonUiTouch = false;
            if (i == 0) firstIsHud = true;
            continue;
        }
        // A lifting finger leaves the flag as its earlier frames set it, and the tap test below
        // relies on that value.
        if (!HasEnded(touch)) isNonUiTouch = true;
        if (touch.phase == TouchPhase::MOVED && touch.deltaTime > 0.0f) {
            // deltaPosition is an offset, not a point, so the world position of the screen's
            // origin is subtracted to cancel the camera's own place. If 100 pixels span one world
            // unit, 10 pixels in 0.01 seconds give 0.1 / 0.01 = 10 units per second, above
            // SWIPE_SPEED. The deltaTime test above keeps the division from meeting zero.
            const float worldDelta = ScreenToWorld(touch.deltaPosition).x - ScreenToWorld({0.0f, 0.0f}).x;
            // Either way along the field: a fast swipe to the left scrolls as much as one to the right.
            if (std::fabs(worldDelta / touch.deltaTime) > SWIPE_SPEED) isScreenMoveSwipe = true;
        }
    }

    // The mouse on the desktop: a press that did not go down over the HUD is a field touch.
    const bool mouseDown = Input::GetMouseButtonDown(0);
    if (mouseDown)
        isNonUiTouch =
            isCameraMovementEnabled && !IsOverInterface(engine::PointerEventData::MOUSE_POINTER_ID);

    const bool firstEnded = count > 0 && Input::GetTouch(0).phase == TouchPhase::ENDED && !firstIsHud;
    // A finger selects when it lifts, since only then is it known not to be a swipe; the mouse
    // selects on the press.
    if (isNonUiTouch && !isScreenMoveSwipe && (firstEnded || mouseDown)) {
        // CheckForTouchOnUnit returns at once while a unit is held, so the release must come
        // first. It also clears the friendly team's own selection.
        SetUnitSelected(nullptr);
        CheckForTouchOnUnit();
    }

    // Cleared only after the tap test: the lift that ends a swipe must still find the flag set, or
    // it would select a unit.
    for (int i = 0; i < count; ++i) {
        const TouchPhase phase = Input::GetTouch(i).phase;
        if (phase == TouchPhase::BEGAN || phase == TouchPhase::ENDED) isScreenMoveSwipe = false;
    }
}

void UserInterface::CheckForTouchOnUnit() {
    if (!isUnitSelectionEnabled || UnitSelected()) return;
    const int count = Input::touchCount();
    // PointerUpOnScrollView also calls this method without going through FieldTouchStep, so the
    // tap or click is checked again here.
    const bool firstEnded = count > 0 && Input::GetTouch(0).phase == TouchPhase::ENDED;
    if (!firstEnded && !Input::GetMouseButtonDown(0)) return;
    Game* game = Game::instance.Get();
    Team* team = game ? game->friendlyTeam.get() : nullptr;
    if (!team) return;

    const engine::Vector2 screen = count > 0
                                       ? Input::GetTouch(0).position
                                       : engine::Vector2{Input::mousePosition().x, Input::mousePosition().y};
    const engine::Vector2 point = ScreenToWorld(screen);
    Unit* candidate = nullptr;
    // Starting at the limit makes range and nearness one test. With units 1.5 and 0.8 away the
    // second wins; one exactly 2.0 away is not taken, and at equal distances the earlier in the
    // list stays.
    float nearest = SELECTION_RANGE;
    for (const auto& handle : team->units) {
        Unit* unit = handle.Get();
        if (!unit || unit->type == Unit::Type::STATUE) continue;
        const Vector3 at = unit->Position();
        const float distance = engine::Vector2::Distance(point, {at.x, at.y});
        if (distance < nearest) {
            nearest = distance;
            candidate = unit;
        }
    }
    if (!candidate) return;
    SetUnitSelected(candidate);
    candidate->SelectedUnit();
}

void UserInterface::PointerUpOnScrollView() {
    if (!UnitSelected()) return;
    const float now = engine::Time::time();
    // Pointer-ups at 10.0 and 10.4 seconds make a double tap; at 10.0 and 10.7 the second only
    // starts a new wait. Taps made while no unit is controlled return above and are not
    // remembered.
    if (now - lastTapTime < DOUBLE_TAP_TIME) {
        SetUnitSelected(nullptr);
        CheckForTouchOnUnit();
    }
    lastTapTime = now;
}

void UserInterface::UpdateStar(engine::GameObject* star, Team* team) {
    if (!star) return;
    Unit* unit = team ? team->UnitSelected() : nullptr;
    if (!unit) {
        star->SetActive(false);
        // The hidden marker is parked at a fixed point, so at the next selection it glides in from
        // there.
        star->transform()->SetPosition({0.0f, 10.0f, 0.0f});
        return;
    }
    star->SetActive(true);
    const Vector3 at = unit->transform()->position();
    // The order comes from the unit's y, not the marker's raised one, so the marker sorts by where
    // the unit stands.
    if (auto* renderer = star->GetComponentInChildren<engine::Renderer>(true))
        renderer->sortingOrder = Game::layerOrder(at.y);
    Vector3 goal;
    if (HealthBar* bar = unit->healthBar.Get()) {
        const Vector3 p = bar->transform()->position();
        // The unit's y serves as depth. A bar at x 3, y 4 over a unit at y 1 gives the goal (3,
        // 4.5, 1); without a bar, the height would be 1 + 1.9 = 2.9.
        goal = {p.x, p.y + MARKER_HEALTH_BAR_RAISE, at.y};
    } else {
        goal = {at.x, at.y + MARKER_UNIT_RAISE, at.y};
    }
    const Vector3 p = star->transform()->position();
    star->transform()->SetPosition(p + (goal - p) * MARKER_FOLLOW);
}

void UserInterface::LateUpdate() {
    if (Paused()) return;
    Unit* unit = UnitSelected();
    Game* game = Game::instance.Get();
    engine::Camera* camera = engine::Camera::main();
    if (!unit || !game || !camera) return;

    engine::GameObject* followedArrow = nullptr;
    // A missing archer panel passes through the cast as null, which leaves followedArrow empty and
    // the camera on the unit.
    if (Hud* hud = Hud::instance.Get())
        if (auto* archerPanel = dynamic_cast<ArcherControls*>(PanelOf(hud->archerControls)))
            followedArrow = archerPanel->ArrowToFollow();

    float x = 0.0f;
    if (followedArrow) {
        x = followedArrow->transform()->position().x;
    } else {
        x = unit->transform()->position().x;
        const int d = game->friendlyTeam ? game->friendlyTeam->direction : 1;
        // An archer facing its side's way of advance is viewed off centre: at x 10 the target
        // becomes 12.2. Turned the other way, it stays at 10.
        if (unit->type == Unit::Type::ARCHER &&
            engine::Mathf::Sign(unit->directionFacing) == static_cast<float>(d))
            x += ARCHER_CAMERA_LEAD;
    }
    const float cameraX = camera->transform()->position().x;
    // Passes a point a tenth of the way to the target: with the camera at 0 and the target at 10,
    // that is 1.
    game->SetCameraPosition(cameraX + (x - cameraX) * CAMERA_FOLLOW, CAMERA_SET_LERP);
}

void UserInterface::FixedUpdate() {
    Unit* unit = UnitSelected();
    Hud* hud = Hud::instance.Get();
    if (hud) SetShown(hud->selectedUnit, unit != nullptr);
    if (!unit) {
        DeveloperKeys();
        return;
    }
    // A dead or pooled unit can still be reached through the handle, so it is tested here at each
    // fixed step. After the release, FieldTouchStep hides the panel on a later Update.
    if (IsGone(unit))
        SetUnitSelected(nullptr);
    else if (hud)
        hud->ActivateUnitControls(unit->type);
}

// ---------------------------------------------------------------- developer keys

void UserInterface::DeveloperKeys() {
    // Any held key keeps the latch closed, not just a developer key. The step that finds all keys
    // up only opens it, so a new press acts from the following step at the earliest.
    if (debugKeyDown) {
        // One action per press: nothing acts again until every key is up.
        if (!Input::anyKey()) debugKeyDown = false;
        return;
    }
    Game* game = Game::instance.Get();
    if (!game || !game->friendlyTeam || !game->enemyTeam) return;
    Team& friendly = *game->friendlyTeam;
    Team& enemy = *game->enemyTeam;
    bool acted = false;
    // Keys held together all act in the same pass, and the latch closes once at the end.
    for (const DeveloperBuild& build : DEVELOPER_BUILDS) {
        if (!Input::GetKey(build.key)) continue;
        enemy.BuildUnit(build.type, true);
        acted = true;
    }
    if (Input::GetKey(KeyCode::G)) {
        friendly.gold += DEVELOPER_GOLD;
        acted = true;
    }
    // The stance field only: no formation or stance-change bookkeeping.
    if (Input::GetKey(KeyCode::U)) {
        enemy.stance = Team::Stance::ATTACK;
        acted = true;
    }
    if (Input::GetKey(KeyCode::I)) {
        enemy.stance = Team::Stance::DEFEND;
        acted = true;
    }
    if (Input::GetKey(KeyCode::O)) {
        enemy.stance = Team::Stance::GARRISON;
        acted = true;
    }
    if (Input::GetKey(KeyCode::K)) {
        KillAll(friendly);
        acted = true;
    }
    if (Input::GetKey(KeyCode::L)) {
        KillAll(enemy);
        acted = true;
    }
    if (Input::GetKey(KeyCode::N)) {
        game->Win();
        acted = true;
    }
    if (acted) debugKeyDown = true;
}

void UserInterface::KillAll(Team& team) {
    // A copy: a death may take the unit off the side's list.
    std::vector<engine::Handle<Unit>> units = team.units;
    for (const auto& handle : units) {
        Unit* unit = handle.Get();
        if (!unit || unit->type == Unit::Type::STATUE || unit->IsDead()) continue;
        unit->Kill(false, 1);
    }
    // The queue goes without a refund, but the room it held is given back.
    for (const Team::UnitBuildQueue& entry : team.buildQueue) {
        // Each entry gives back its own share: two queued units of population 3 take a population
        // of 20 down to 14 and their type's count down by 2. Without unit data only the count
        // changes.
        if (const Unit* data = Unit::GetUnitData(entry.type)) team.population -= data->population;
        --team.numberOfUnitsInBuildQueues[entry.type];
    }
    // Emptied only after the loop, which needs the entries to work out what to give back.
    team.buildQueue.clear();
}
