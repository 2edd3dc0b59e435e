/*
 * Checks posted input and passes it on as InputEvents, which take effect when the next input frame
 * begins; a call with a bad argument is logged and posts nothing. On desktop, mouse calls become
 * mouse events. On the mobile platform button 0 becomes touches of finger 0, and the other
 * buttons, the wheel and moves without a press are dropped. The one piece of state kept here is
 * whether that mouse finger is pressed.
 */
#include "engine/input/InputQueue.hpp"

#include <cmath>
#include <string>

#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/internal/InputInternal.hpp"

namespace engine {
namespace {

using detail::InputEvent;
using detail::InputEventType;

// Whether the mouse, acting as finger 0 on the mobile platform, is pressed: decided as events are
// posted, as a device would, not when the frame applies them.
bool mouseFingerDown = false;

constexpr int MOUSE_FINGER = 0;

bool Finite(Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::string Text(Vector2 p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// what is the public method's name for the log line. The frame code skips bad codes silently, so
// this is where a wrong key gets noticed.
bool CheckKey(KeyCode key, const char* what) {
    int k = static_cast<int>(key);
    if (k > 0 && k < KEY_CODE_COUNT) return true;
    Log::Error(std::string("InputQueue: ") + what + ": no key with code " + std::to_string(k));
    return false;
}

// Also used for wheel movement. A NaN or infinite value would carry on into the touch deltas and
// tap distances worked out from it.
bool CheckPosition(Vector2 p, const char* what) {
    if (Finite(p)) return true;
    Log::Error(std::string("InputQueue: ") + what + ": the position " + Text(p) + " is not finite");
    return false;
}

bool CheckButton(int button, const char* what) {
    if (button >= 0 && button < Input::MOUSE_BUTTON_COUNT) return true;
    Log::Error(std::string("InputQueue: ") + what + ": no mouse button " + std::to_string(button) +
               " (0 left, 1 right, 2 middle)");
    return false;
}

// The upper bound is included: the frame code keeps MAX_FINGER_ID + 1 slots, one per id.
bool CheckFinger(int fingerId, const char* what) {
    if (fingerId >= 0 && fingerId <= InputQueue::MAX_FINGER_ID) return true;
    Log::Error(std::string("InputQueue: ") + what + ": finger id " + std::to_string(fingerId) +
               " is outside 0.." + std::to_string(InputQueue::MAX_FINGER_ID));
    return false;
}

// Fields that a type does not use keep their defaults; a wheel event carries its movement in
// position.
void Post(InputEventType type, Vector2 position = {}, KeyCode key = KeyCode::NONE, int button = 0,
          int fingerId = 0) {
    InputEvent e;
    e.type = type;
    e.position = position;
    e.key = key;
    e.button = button;
    e.fingerId = fingerId;
    detail::PostInputEvent(e);
}

void PostTouch(InputEventType type, int fingerId, Vector2 position) {
    Post(type, position, KeyCode::NONE, 0, fingerId);
}

}  // namespace

namespace detail {
// Belongs with a reset of the input state. Were the flag left true, the next mobile MouseDown
// would be taken for a repeat and dropped.
void ResetInputQueue() { mouseFingerDown = false; }
}  // namespace detail

void InputQueue::KeyDown(KeyCode key) {
    if (CheckKey(key, "KeyDown")) Post(InputEventType::KEY_DOWN, {}, key);
}

void InputQueue::KeyUp(KeyCode key) {
    if (CheckKey(key, "KeyUp")) Post(InputEventType::KEY_UP, {}, key);
}

// Both events go out at once; the frame code holds the release back, so the key reads down in one
// frame and up in the next.
void InputQueue::KeyTap(KeyCode key) {
    if (!CheckKey(key, "KeyTap")) return;
    Post(InputEventType::KEY_DOWN, {}, key);
    Post(InputEventType::KEY_UP, {}, key);
}

void InputQueue::MouseMove(Vector2 position) {
    if (!CheckPosition(position, "MouseMove")) return;
    if (!Application::isMobilePlatform()) {
        Post(InputEventType::MOUSE_MOVE, position);
    } else if (mouseFingerDown) {
        PostTouch(InputEventType::TOUCH_MOVED, MOUSE_FINGER, position);
    }
}

// On the mobile platform a second press before the release is dropped, so the mouse finger starts
// once per press.
void InputQueue::MouseDown(int button, Vector2 position) {
    if (!CheckButton(button, "MouseDown") || !CheckPosition(position, "MouseDown")) return;
    if (!Application::isMobilePlatform()) {
        Post(InputEventType::MOUSE_DOWN, position, KeyCode::NONE, button);
    } else if (button == 0 && !mouseFingerDown) {
        mouseFingerDown = true;
        PostTouch(InputEventType::TOUCH_BEGAN, MOUSE_FINGER, position);
    }
}

// On the mobile platform a release without a press before it posts nothing.
void InputQueue::MouseUp(int button, Vector2 position) {
    if (!CheckButton(button, "MouseUp") || !CheckPosition(position, "MouseUp")) return;
    if (!Application::isMobilePlatform()) {
        Post(InputEventType::MOUSE_UP, position, KeyCode::NONE, button);
    } else if (button == 0 && mouseFingerDown) {
        mouseFingerDown = false;
        PostTouch(InputEventType::TOUCH_ENDED, MOUSE_FINGER, position);
    }
}

// Checks the arguments itself, so a bad one is logged once as MouseClick and not twice by the
// calls below. Going through those calls also gives the click its mobile form.
void InputQueue::MouseClick(int button, Vector2 position) {
    if (!CheckButton(button, "MouseClick") || !CheckPosition(position, "MouseClick")) return;
    MouseDown(button, position);
    MouseUp(button, position);
}

void InputQueue::MouseScroll(Vector2 delta) {
    if (!CheckPosition(delta, "MouseScroll")) return;
    if (!Application::isMobilePlatform()) Post(InputEventType::MOUSE_SCROLL, delta);
}

void InputQueue::TouchBegan(int fingerId, Vector2 position) {
    if (CheckFinger(fingerId, "TouchBegan") && CheckPosition(position, "TouchBegan"))
        PostTouch(InputEventType::TOUCH_BEGAN, fingerId, position);
}

// Whether the finger is down is not checked here; the frame code ignores moves and ends of fingers
// it has no touch for.
void InputQueue::TouchMoved(int fingerId, Vector2 position) {
    if (CheckFinger(fingerId, "TouchMoved") && CheckPosition(position, "TouchMoved"))
        PostTouch(InputEventType::TOUCH_MOVED, fingerId, position);
}

void InputQueue::TouchEnded(int fingerId, Vector2 position) {
    if (CheckFinger(fingerId, "TouchEnded") && CheckPosition(position, "TouchEnded"))
        PostTouch(InputEventType::TOUCH_ENDED, fingerId, position);
}

void InputQueue::TouchCanceled(int fingerId) {
    if (CheckFinger(fingerId, "TouchCanceled")) PostTouch(InputEventType::TOUCH_CANCELED, fingerId, {});
}

// The touch begins in one frame and ends in the next, which counts as a tap as long as no more
// than TAP_MAX_DURATION passes between the two.
void InputQueue::TouchTap(int fingerId, Vector2 position) {
    if (!CheckFinger(fingerId, "TouchTap") || !CheckPosition(position, "TouchTap")) return;
    PostTouch(InputEventType::TOUCH_BEGAN, fingerId, position);
    PostTouch(InputEventType::TOUCH_ENDED, fingerId, position);
}

}  // namespace engine
