#pragma once
// The on-screen panel that steers the player's controlled unit: a joystick in the lower-left
// quarter of the screen, an attack button and a block button (for a miner: mine and attack; for
// a vudarero: attack and summon), and W, A, S, D, Q, Space and F on a keyboard. A quarter circle
// of the stick with the attack button held throws a revorazo's spear or makes a zazuvevero jump.
// The HUD holds one panel per unit kind and shows the one for the controlled unit's type;
// ArcherControls replaces the three callbacks for the archer's drawn bow.
//
// The two input paths exclude each other: the stick and the buttons on the mobile platform, the
// keyboard elsewhere. The knob drifts back to rest through UserInterface when no finger holds it.

#include <string>

#include "engine/core/Core.hpp"

namespace engine {
class Image;
class RectTransform;
struct Touch;
}  // namespace engine

class Unit;

class Controls : public engine::Behaviour {
    ENGINE_TYPE(Controls, engine::Behaviour)

public:
    // Interface units the knob travels from its rest position at most.
    static constexpr float JOYSTICK_RANGE = 75.0f;
    // How close to a direction (degrees) the stick must point to stamp it.
    static constexpr float STAMP_TOLERANCE = 15.0f;
    // A quarter circle counts when its first stamp is younger than this (seconds).
    static constexpr float FIREBALL_WINDOW = 0.7f;
    // The keyboard asks for more force than the run cap allows, so every pressed axis runs flat out.
    static constexpr float KEYBOARD_RUN_FACTOR = 100.0f;

    // ---------------------------------------------------------------- fields, in declaration order
    engine::Handle<engine::GameObject> joystick;      // the knob
    engine::Handle<engine::GameObject> attackButton;  // held while its state is "Pressed"
    engine::Handle<engine::GameObject> blockButton;
    engine::Vector3 joystickOrigin;  // the knob's rest local position
    engine::Vector3 joystickCurrentTouchOrigin;
    bool primaryButtonIsDown = false;
    bool secondaryButtonIsDown = false;
    engine::Handle<engine::Image> primaryCooldown;
    engine::Handle<engine::Image> secondaryCooldown;
    float lastJoystickDownRightTime = 0.0f;
    float lastJoystickRightTime = 0.0f;
    float lastJoystickDownLeftTime = 0.0f;
    float lastJoystickLeftTime = 0.0f;
    bool isTouchingJoystick = false;

    // Button handlers content may bind; the held state is read from the buttons instead.
    void PrimaryButton(bool isDown);
    void SecondaryButton(bool isDown);
    // A quarter circle (down-right then right, or down-left then left) with the attack held;
    // consumes the stamps of the side that matched.
    bool IsFireBall();
    // Stamps the time the stick pointed down-right, down-left, left or right.
    void DetectJoystickPositions(engine::Vector2 dir);

    // The living unit the player steers, or null.
    static Unit* ControlledUnit();
    // Whether a button object is held (its selectable's state is "Pressed").
    static bool IsHeld(engine::GameObject* button);

    static void Reflect(engine::Reflector<Controls>& r);

    // The engine's callbacks; public so that tests and tools can drive a panel step by step.
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;

    void OnDisable() override;

protected:
    // What the panel asked of its unit while it was up, for the log when it goes down.
    struct Tally {
        engine::Handle<Unit> unit;
        std::string kind;
        int moves = 0;
        int attacks = 0;
        int blocks = 0;
        int shots = 0;
    };
    Tally tally;
    void Count(Unit& unit, int Tally::*what);
    void ReportTally();

    // The keyboard's steering: D then A on x, W then S on y, normalised.
    static engine::Vector2 KeyboardVector();
    // The knob's offset from its rest position, shortened to length 1 when longer.
    engine::Vector2 JoystickVector() const;
    // Puts the knob under a finger in the joystick zone, at most JOYSTICK_RANGE from rest.
    // Returns the offset from rest before the shortening.
    engine::Vector2 MoveJoystick(const engine::Touch& touch);
    // A unit at or in front of its own wall (behind it, the unit base pushes it out).
    static bool IsAtOrInFrontOfOwnWall(const Unit& unit);

private:
    // The miner's mine action with its AI's current mine; false when it has none.
    static bool MineCurrentMine(Unit& unit);
};
