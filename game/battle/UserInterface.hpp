#pragma once
// The player's hands on the battlefield: which friendly unit is under direct control, the
// selection markers over both sides' controlled units, the camera following the controlled
// unit, and that unit's control panel on the HUD. Units do nothing per frame until the scene's
// instance exists (its first frame). One per battle scene.
//
// Taps, swipes, double taps on the background and the developer keys come with the
// direct-control step; until then control changes only through UnitSelected's setter and
// DeselectUnit.

#include "engine/core/Core.hpp"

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
    // Places a side's marker over its controlled unit, or hides it.
    void UpdateStar(engine::GameObject* star, Team* team);

    static void Reflect(engine::Reflector<UserInterface>& r);

    // The engine's callbacks; public so that tests and tools can drive them step by step.
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
};
