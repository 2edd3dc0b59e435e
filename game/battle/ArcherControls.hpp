#pragma once
// The controlled archer's panel. Instead of attack and block buttons the player pulls the bow
// string by dragging on the right part of the screen: the drag's length sets the power, its
// direction the aim, and letting go shoots; a line shows the pull. The left 35 % of the screen
// is the joystick's. While an arrow flies, holding the follow button keeps the camera on it, and
// a draw let go meanwhile waits for the button's release. With a mouse, holding the left button
// draws toward the pointer and releasing it shoots.

#include "engine/core/Core.hpp"
#include "game/battle/Controls.hpp"

namespace engine {
class LineRenderer;
}

class Archer;

class ArcherControls : public Controls {
    ENGINE_TYPE(ArcherControls, Controls)

public:
    // Share of the screen width, from the left, that belongs to the joystick.
    static constexpr float SCREEN_DIVIDE_RATIO = 0.35f;
    // The top tenth of the screen is left to the HUD.
    static constexpr float DRAW_AREA_TOP = 0.9f;
    // A pull of a fifth of the screen width is full power.
    static constexpr float FULL_POWER_SHARE = 0.2f;
    // Shorter drags (pixels) keep the archer's facing.
    static constexpr float FACING_DRAG = 10.0f;
    static constexpr float LINE_Z = -5.0f;
    static constexpr float BUTTON_RETURN = 0.1f;  // of the way back per physics step

    // ---------------------------------------------------------------- fields, in declaration order
    engine::Handle<engine::LineRenderer> pullBackLine;
    engine::Vector3 attackButtonOrigin;           // world position on the first frame
    engine::Vector2 startDrawPosition;            // screen pixels
    engine::Handle<engine::GameObject> arrowCam;  // the follow-the-arrow button
    engine::Handle<engine::GameObject> arrow;     // the controlled unit's last projectile
    bool arrowMouseDown = false;
    bool isABowDraw = false;

    // The follow button's pointer-down and pointer-up.
    void OnPointerDown();
    void OnPointerUp();
    // The projectile the camera follows: the last one while the follow button is held, else null.
    engine::GameObject* ArrowToFollow() const;
    // Shows the pull from the drag's start to the finger and moves the attack button there.
    void UpdatePullBack(engine::Vector2 startPosition, engine::Vector2 position);

    // Whether a screen point lies where a drag draws the bow.
    static bool IsInDrawingArea(engine::Vector2 position);
    // The living archer the player steers, or null.
    static Archer* ControlledArcher();

    static void Reflect(engine::Reflector<ArcherControls>& r);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    void UpdateMouse(Archer& archer);
    void UpdateTouches(Archer& archer);
    void DrawFromDrag(Archer& archer, engine::Vector2 position);
    // The knob under a finger, as the base panel does but without the direction stamps.
    void FollowFinger(const engine::Touch& touch);
    void SetPullBackShown(bool shown);
};
