/*
 * Turns pointer and key input into aiming, drawing, shooting and running for the controlled
 * archer. Update reads the mouse or the touches every frame and drives the bow; FixedUpdate moves
 * the archer, keeps the follow button in step with the flying arrow and eases the attack button
 * home. isABowDraw and startDrawPosition carry a drag from frame to frame, and isTouchingJoystick
 * passes from Update to FixedUpdate.
 */
#include "game/battle/ArcherControls.hpp"

#include <cmath>

#include "engine/core/Application.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/battle/UserInterface.hpp"
#include "game/units/Archer.hpp"

ENGINE_REGISTER(ArcherControls);

using engine::Input;
using engine::Vector2;
using engine::Vector3;

namespace {

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// The aim for a pull: degrees above the facing direction, from the direction the arrow would
// take (already turned to the facing side), clamped to straight up and straight down.
float AimFor(Vector2 toward, float facing) {
    // With the pointer up and to the left at (-1, 1), the caller passes (1, -1); atan2 gives -45
    // and the flip for facing left returns 45, still upwards.
    const Vector2 d = toward.normalized();
    const float angle = engine::Mathf::Clamp(std::atan2(d.y, d.x) * engine::Rad2Deg, -90.0f, 90.0f);
    return facing > 0.0f ? angle : -angle;
}

// Replaces the depth with z, so callers choose the plane. Without a camera the pixel values pass
// through unchanged.
Vector3 ScreenToWorld(Vector2 screen, float z) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return {screen.x, screen.y, z};
    Vector3 p = camera->ScreenToWorldPoint(Vector3(screen));
    p.z = z;
    return p;
}

}  // namespace

void ArcherControls::Reflect(engine::Reflector<ArcherControls>& r) {
    r.field("pullBackLine", &ArcherControls::pullBackLine);
    r.field("arrowCam", &ArcherControls::arrowCam);
    r.method("OnPointerDown", &ArcherControls::OnPointerDown);
    r.method("OnPointerUp", &ArcherControls::OnPointerUp);
}

Archer* ArcherControls::ControlledArcher() {
    Unit* unit = ControlledUnit();
    return unit && unit->type == Unit::Type::ARCHER ? dynamic_cast<Archer*>(unit) : nullptr;
}

// On a 1000 by 500 screen this means x above 350 and y below 450.
bool ArcherControls::IsInDrawingArea(Vector2 p) {
    return p.x > SCREEN_DIVIDE_RATIO * static_cast<float>(Input::screenWidth()) &&
           p.y < DRAW_AREA_TOP * static_cast<float>(Input::screenHeight());
}

void ArcherControls::OnPointerDown() { arrowMouseDown = true; }
void ArcherControls::OnPointerUp() { arrowMouseDown = false; }

engine::GameObject* ArcherControls::ArrowToFollow() const { return arrowMouseDown ? arrow.Get() : nullptr; }

void ArcherControls::SetPullBackShown(bool shown) {
    if (engine::LineRenderer* line = pullBackLine.Get()) line->SetEnabled(shown);
}

// ---------------------------------------------------------------- callbacks

void ArcherControls::Start() {
    // Both home positions must be read before anything moves the controls; the attack button's is
    // what FixedUpdate and OnDisable bring it back to.
    if (engine::GameObject* knob = joystick.Get()) joystickOrigin = knob->transform()->localPosition();
    if (engine::GameObject* button = attackButton.Get()) attackButtonOrigin = button->transform()->position();
    SetPullBackShown(false);
    SetShown(attackButton, false);
    arrowMouseDown = false;
}

void ArcherControls::OnEnable() {
    tally = {};
    SetPullBackShown(false);
    arrowMouseDown = false;
    if (engine::GameObject* button = arrowCam.Get()) {
        // The image is switched on while the object stays hidden, so FixedUpdate has only the
        // object to toggle.
        if (auto* image = button->GetComponent<engine::Image>()) image->SetEnabled(true);
        button->SetActive(false);
    }
}

void ArcherControls::OnDisable() {
    ReportTally();
    SetPullBackShown(false);
    // Put back at once, because the easing in FixedUpdate doesn't run while the panel is disabled.
    if (engine::GameObject* button = attackButton.Get()) button->transform()->SetPosition(attackButtonOrigin);
}

void ArcherControls::FixedUpdate() {
    Archer* archer = ControlledArcher();
    if (!archer) return;

    if (arrow) {
        SetShown(arrowCam, true);
        // An arrow that has gone inactive is let go. The next step then hides the button and
        // clears arrowMouseDown, and a shot that was waiting for the camera can go.
        if (!arrow->activeInHierarchy()) arrow.Reset();
    } else {
        SetShown(arrowCam, false);
        arrowMouseDown = false;
    }

    // Only while no draw is under way, since UpdatePullBack puts the button under the finger
    // during one.
    if (archer->hasReleased || !archer->IsAttacking(false)) {
        SetPullBackShown(false);
        if (engine::GameObject* button = attackButton.Get()) {
            engine::Transform* t = button->transform();
            const Vector3 p = t->position();
            // Covers a tenth of what is left each step: 100 away becomes 90, then 81.
            t->SetPosition(p + (attackButtonOrigin - p) * BUTTON_RETURN);
        }
    }

    // Movement as the base panel's, without the own-wall test and the action keys.
    if (engine::Application::isMobilePlatform()) {
        // Set by UpdateTouches. Without a finger on the joystick, Run isn't called at all, whereas
        // the keyboard path below also passes on a zero vector.
        if (!isTouchingJoystick) return;
        const Vector2 v = JoystickVector();
        archer->Run(v.x * archer->runPower, v.y * archer->runPower, true);
        if (v.sqrMagnitude() > 0.0f) Count(*archer, &Tally::moves);
        return;
    }
    const Vector2 v = KeyboardVector();
    archer->Run(v.x * KEYBOARD_RUN_FACTOR * archer->runPower, v.y * KEYBOARD_RUN_FACTOR * archer->runPower,
                true);
    if (v.sqrMagnitude() > 0.0f) Count(*archer, &Tally::moves);
}

void ArcherControls::Update() {
    // While the game is paused nothing is drawn or shot.
    if (engine::Time::timeScale() == 0.0f || !UserInterface::instance) return;
    Archer* archer = ControlledArcher();
    if (!archer) return;
    if (engine::Application::isMobilePlatform())
        UpdateTouches(*archer);
    else
        UpdateMouse(*archer);
}

// ---------------------------------------------------------------- drawing

void ArcherControls::UpdateMouse(Archer& archer) {
    // Tested first, so that the frame of the release shoots before the test below can take the
    // button as up and level the aim.
    if (Input::GetMouseButtonUp(0)) {
        archer.ReleaseAttack();
        Count(archer, &Tally::shots);
        return;
    }
    if (!Input::GetMouseButton(0)) {
        archer.targetAim = 0.0f;
        return;
    }
    archer.DrawBowGradually(1.0f);
    const Vector3 pointer = ScreenToWorld(Vector2(Input::mousePosition().x, Input::mousePosition().y), 0.0f);
    const Vector3 at = archer.Position();
    Vector2 d{pointer.x - at.x, pointer.y - at.y};
    archer.directionFacing = engine::Mathf::Sign(d.x);
    // Mirrors the direction for an archer facing left, as AimFor expects.
    if (archer.directionFacing < 0.0f) d = -d;
    archer.targetAim = AimFor(d, archer.directionFacing);
}

void ArcherControls::UpdateTouches(Archer& archer) {
    // Cleared every frame and set again by a finger in the joystick's area, so lifting it stops
    // the joystick's input.
    isTouchingJoystick = false;
    bool drawing = false;
    // While the camera is held on an arrow, no draw can begin or go on.
    const bool canDraw = ArrowToFollow() == nullptr;
    const auto width = static_cast<float>(Input::screenWidth());
    const auto height = static_cast<float>(Input::screenHeight());
    const int count = Input::touchCount();
    for (int i = 0; i < count; ++i) {
        const engine::Touch touch = Input::GetTouch(i);
        const bool began = touch.phase == engine::TouchPhase::BEGAN;
        if (began && canDraw && IsInDrawingArea(touch.position)) {
            drawing = true;
            isABowDraw = true;
            startDrawPosition = touch.position;
        } else if (isABowDraw && !began && canDraw && IsInDrawingArea(touch.position)) {
            DrawFromDrag(archer, touch.position);
            drawing = true;
        }
        // The joystick takes only the lower half of its strip, so it never overlaps the drawing
        // area.
        if (touch.position.x < SCREEN_DIVIDE_RATIO * width && touch.position.y < height / 2.0f) {
            FollowFinger(touch);
            isTouchingJoystick = true;
        }
    }

    if (isABowDraw && !drawing) {
        // The finger was lifted or left the area. While the camera is on an arrow, the shot waits.
        if (ArrowToFollow()) return;
        // The return above leaves isABowDraw and targetAim as they were, so a waiting shot keeps
        // its aim and goes on the first frame after the follow button is let go or the arrow is
        // gone.
        archer.ReleaseAttack();
        Count(archer, &Tally::shots);
        isABowDraw = false;
    }
    if (!drawing) archer.targetAim = 0.0f;
}

// On a screen 1000 wide, a pull of (-100, -50) turns the archer right and is flipped to (100, 50):
// an aim of about 27 degrees up. Its length of 112 against 200 for full power gives 0.56.
void ArcherControls::DrawFromDrag(Archer& archer, Vector2 position) {
    Vector2 drag = position - startDrawPosition;
    // The archer faces away from the pull.
    if (drag.magnitude() > FACING_DRAG) archer.directionFacing = engine::Mathf::Sign(-drag.x);
    if (archer.directionFacing > 0.0f) drag = -drag;
    const float width = static_cast<float>(Input::screenWidth());
    const float power =
        width > 0.0f ? engine::Mathf::Clamp01(drag.magnitude() / (FULL_POWER_SHARE * width)) : 0.0f;
    archer.targetAim = AimFor(drag, archer.directionFacing);
    archer.DrawBow(power);
    UpdatePullBack(startDrawPosition, position);
}

void ArcherControls::FollowFinger(const engine::Touch& touch) { MoveJoystick(touch); }

void ArcherControls::UpdatePullBack(Vector2 startPosition, Vector2 position) {
    if (engine::LineRenderer* line = pullBackLine.Get()) {
        if (!line->enabled()) line->SetEnabled(true);
        // The line needs its two points before their positions can be set.
        line->SetPositionCount(2);
        line->SetPosition(0, ScreenToWorld(startPosition, LINE_Z));
        line->SetPosition(1, ScreenToWorld(position, LINE_Z));
    }
    engine::GameObject* button = attackButton.Get();
    if (!button) return;
    engine::Transform* t = button->transform();
    // The button is placed in its parent's space, so the screen point is converted first. If the
    // parent isn't a RectTransform or the conversion fails, the button stays where it is.
    const auto* parent = dynamic_cast<const engine::RectTransform*>(t->parent());
    Vector2 local;
    if (parent && parent->ScreenPointToLocalPoint(position, local))
        t->SetLocalPosition({local.x, local.y, t->localPosition().z});
}
