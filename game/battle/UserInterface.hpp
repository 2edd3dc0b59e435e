#pragma once
// The player's hands on the battlefield. While no unit is controlled, a tap on the field takes
// the nearest own unit within 2 world units; a double tap on the background switches control to
// the unit under the finger or ends it; the HUD's release button ends it. A fast horizontal
// finger movement is a swipe (the view scrolls) and selects nothing. It keeps the two selection
// markers over both sides' controlled units, makes the camera follow the controlled unit (or the
// arrow it shot, while the archer panel's follow button is held), shows that unit's control
// panel, and offers the developer keys while no unit is controlled. Units do nothing per frame
// until the scene's instance exists (its first frame). One per battle scene.
//
// A touch that began on the HUD is the HUD's for its whole life: it never selects or releases,
// even when it ends over the field. On the desktop a mouse press counts as a field touch unless
// it went down over the HUD. The background scroll view is the field, not the HUD.

#include <set>

#include "engine/core/Core.hpp"

namespace engine {
struct Touch;
}

class Hud;
class Team;
class Unit;

class UserInterface : public engine::Behaviour {
    ENGINE_TYPE(UserInterface, engine::Behaviour)

public:
    static constexpr float MARKER_HEALTH_BAR_RAISE = 0.5f;
    static constexpr float MARKER_UNIT_RAISE = 1.9f;
    static constexpr float MARKER_FOLLOW = 0.5f;  // of the way to its goal per frame
    static constexpr float CAMERA_FOLLOW = 0.1f;  // of the way to the followed x per frame
    static constexpr float CAMERA_SET_LERP = 0.6f;
    static constexpr float ARCHER_CAMERA_LEAD = 2.2f;
    static constexpr float JOYSTICK_RETURN = 0.1f;  // of the way back to rest per frame
    static constexpr float SELECTION_RANGE = 2.0f;  // world units, depth ignored
    static constexpr float SWIPE_SPEED = 5.0f;      // world units per second along x
    static constexpr float DOUBLE_TAP_TIME = 0.6f;  // seconds between two pointer-ups
    static constexpr int DEVELOPER_GOLD = 500;

    static engine::Handle<UserInterface> instance;

    bool isJoystickTouch = false;
    engine::Handle<Unit> unitSelected;
    bool isScreenMoveSwipe = false;
    float lastTapTime = 0.0f;
    bool debugKeyDown = false;
    bool isUnitSelectionEnabled = true;
    bool isCameraMovementEnabled = true;
    bool isNonUiTouch = false;

    // The player's controlled unit, or null.
    Unit* UnitSelected() const { return unitSelected.Get(); }
    // Sets the friendly side's controlled unit first (which moves its marker), then this one.
    void SetUnitSelected(Unit* unit);
    // The HUD's release button.
    void DeselectUnit();
    // The background's pointer-up: a second one within 0.6 s switches or ends control.
    void PointerUpOnScrollView();
    // With a tap or click this frame and no unit controlled: takes the nearest own unit under it.
    void CheckForTouchOnUnit();
    // Places a side's marker over its controlled unit, or hides it.
    void UpdateStar(engine::GameObject* star, Team* team);

    // Whether a touch's finger is over the HUD (the background scroll view does not count).
    static bool WasJustADamnedButton(const engine::Touch& touch);

    static void Reflect(engine::Reflector<UserInterface>& r);

    // The engine's callbacks; public so that tests and tools can drive them step by step.
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    static void PlacePanelsUnderScreens(Hud& hud);
    void FieldTouchStep();
    void DeveloperKeys();
    // Every unit of the side but its statue dies, and its build queue is emptied.
    static void KillAll(Team& team);
    // Whether the pointer is over an interface object other than the background.
    static bool IsOverInterface(int pointerId);

    // Fingers whose touch began over the HUD, until they are lifted.
    std::set<int> hudFingers;
    // The mouse button went down over the HUD and is still held.
    bool mouseOnHud = false;
};
