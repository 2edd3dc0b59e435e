/*
 * Turns posted events into one steady picture of keys, mouse and touches per frame. PostInputEvent
 * appends to a pending queue; BeginInputFrame clears the last frame's changes, applies the queue
 * in order, holds back events that would change a button or finger twice, then settles the touches
 * and, on the mobile platform, derives the mouse from them. The queries read that result from one
 * static InputState, and most pass through the gate, which hides input unless an UngatedScope is
 * open.
 */
#include "engine/input/Input.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/input/internal/InputInternal.hpp"

namespace engine {
namespace {

using detail::InputEvent;
using detail::InputEventType;

// Quick taps at about the same place count up tapCount, as a double tap does on a phone.
constexpr double TAP_INTERVAL = 0.5;          // seconds between one tap's end and the next one's start
constexpr double TAP_MAX_DURATION = 0.5;      // a longer press is not a tap
constexpr float TAP_RADIUS_FRACTION = 0.05f;  // of the smaller screen side

// held lasts from frame to frame, while down, up and changed are cleared when a frame begins.
// Since a button changes once per frame at most, down and up are not both true.
struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
    // Changed this frame: a second change waits for the next frame.
    bool changed = false;
};

struct TouchRecord {
    Touch touch;
    // Where the touch stood when the frame began; several moves in one frame add up to a single
    // delta from here.
    Vector2 frameStartPosition;
    // Time of the last frame in which the touch moved, or of its start; deltaTime counts from it.
    double lastMoveTime = 0.0;
    double beganTime = 0.0;
};

struct InputState {
    std::array<ButtonState, KEY_CODE_COUNT> keys{};
    std::array<ButtonState, Input::MOUSE_BUTTON_COUNT> mouse{};
    Vector2 mousePosition;
    Vector2 scroll;
    std::vector<TouchRecord> touches;
    std::deque<InputEvent> pending;
    // Kept between frames so that sorting the events allocates nothing once warmed up.
    std::deque<InputEvent> scratchEvents;
    std::deque<InputEvent> scratchLater;
    bool simulateMouse = true;
    int primaryFinger = -1;  // the touch that drives the mouse on the mobile platform

    int screenWidth = 1280;
    int screenHeight = 720;
    // True once SetScreenSize has been called. SetInputScreenSizeFromWindow does not look at it,
    // so its caller has to ask InputScreenSizeIsSet first.
    bool screenSizeSet = false;
    Input::WindowToScreenMapping windowToScreen;

    // False until a tap has ended, and again after a long press, so the next touch counts from 1.
    bool hasLastTap = false;
    double lastTapEndTime = 0.0;
    Vector2 lastTapPosition;
    int lastTapCount = 0;

    bool gateClosed = false;
    // Number of open UngatedScopes; a count and not a flag, so scopes can nest.
    int ungatedDepth = 0;
};

InputState& State() {
    static InputState state;
    return state;
}

// Whether the reader in hand is kept out by the gate.
bool Gated() {
    const auto& s = State();
    return s.gateClosed && s.ungatedDepth == 0;
}

// What readers get while the gate keeps them out: a real state with nothing set, unlike null,
// which means there is no such key or button.
const ButtonState NOTHING_DOWN{};

// Code 0 has a slot in the array but does not count as a key.
bool ValidKey(KeyCode key) {
    int k = static_cast<int>(key);
    return k > 0 && k < KEY_CODE_COUNT;
}

const ButtonState* Key(KeyCode key) {
    if (!ValidKey(key)) return nullptr;
    return Gated() ? &NOTHING_DOWN : &State().keys[static_cast<std::size_t>(key)];
}

const ButtonState* KeyByName(std::string_view name) {
    auto key = KeyCodeFromName(name);
    if (!key) {
        Log::ErrorOnce("Input: unknown key name '" + std::string(name) + "'");
        return nullptr;
    }
    return Key(*key);
}

const ButtonState* MouseButton(int button) {
    if (button < 0 || button >= Input::MOUSE_BUTTON_COUNT) {
        Log::ErrorOnce("Input: no mouse button " + std::to_string(button) + " (0 left, 1 right, 2 middle)");
        return nullptr;
    }
    return Gated() ? &NOTHING_DOWN : &State().mouse[static_cast<std::size_t>(button)];
}

// The pointer leads into the touches vector, so do not keep it across a push_back or an erase.
TouchRecord* FindTouch(int fingerId) {
    for (auto& t : State().touches)
        if (t.touch.fingerId == fingerId) return &t;
    return nullptr;
}

bool HasEnded(const Touch& t) { return t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED; }

// The outcome of applying one event in this frame.
enum class Applied { DONE, LATER };

// A press or release; a second change of the same button in one frame waits for the next frame.
Applied ApplyButton(ButtonState& b, bool down) {
    if (b.held == down) return Applied::DONE;  // a repeat, or a release of what was not held
    // Tested after the repeat check, so repeats are dropped and not queued: down, down, up in one
    // frame applies the first, drops the second and holds back the up.
    if (b.changed) return Applied::LATER;
    b.held = down;
    (down ? b.down : b.up) = true;
    b.changed = true;
    return Applied::DONE;
}

// The count for a touch starting now, measured from where and when the last tap ended. On a
// 1280x720 screen the radius is 0.05 * 720 = 36 pixels: after a tap of count 1, a touch 0.3 s
// later and 20 pixels away gets 2, one 40 pixels away gets 1.
int TapCountFor(Vector2 position, double now) {
    auto& s = State();
    if (!s.hasLastTap || now - s.lastTapEndTime > TAP_INTERVAL) return 1;
    float radius = TAP_RADIUS_FRACTION * static_cast<float>(std::min(s.screenWidth, s.screenHeight));
    return Vector2::Distance(position, s.lastTapPosition) <= radius ? s.lastTapCount + 1 : 1;
}

Applied ApplyTouch(const InputEvent& e, double now) {
    auto& s = State();
    TouchRecord* rec = FindTouch(e.fingerId);
    switch (e.type) {
        case InputEventType::TOUCH_BEGAN: {
            // A finger that ended in this frame still has its record, so its new touch waits until
            // the record is erased; a second start of a finger that is down is dropped.
            if (rec) return HasEnded(rec->touch) ? Applied::LATER : Applied::DONE;  // already down
            TouchRecord r;
            r.touch.fingerId = e.fingerId;
            r.touch.phase = TouchPhase::BEGAN;
            r.touch.position = e.position;
            r.touch.tapCount = TapCountFor(e.position, now);
            r.frameStartPosition = e.position;
            r.lastMoveTime = now;
            r.beganTime = now;
            s.touches.push_back(r);
            return Applied::DONE;
        }
        case InputEventType::TOUCH_MOVED:
            // Stores the position alone; FinishTouches works out the phase and delta from the sum
            // of the moves.
            if (rec && !HasEnded(rec->touch)) rec->touch.position = e.position;
            return Applied::DONE;
        case InputEventType::TOUCH_ENDED:
        case InputEventType::TOUCH_CANCELED: {
            if (!rec || HasEnded(rec->touch)) return Applied::DONE;
            // A touch that began this frame ends in the next, so its BEGAN is seen.
            if (rec->touch.phase == TouchPhase::BEGAN) return Applied::LATER;
            bool canceled = e.type == InputEventType::TOUCH_CANCELED;
            // A cancel is posted without a real position, so the touch keeps its last one.
            if (!canceled) rec->touch.position = e.position;
            rec->touch.phase = canceled ? TouchPhase::CANCELED : TouchPhase::ENDED;
            return Applied::DONE;
        }
        default:
            return Applied::DONE;
    }
}

// Settles phases, deltas and tap bookkeeping once every event of the frame is in.
void FinishTouches(double now) {
    auto& s = State();
    for (auto& r : s.touches) {
        Touch& t = r.touch;
        if (t.phase == TouchPhase::BEGAN) {
            // A move in the same frame as the start has already changed position, but it is
            // reported in no delta: the next frame measures from the new position.
            t.deltaPosition = Vector2::zero();
            t.deltaTime = 0.0f;
            continue;
        }
        // Net movement over the frame: x going 10, 15, 12 gives a delta of 2, and a touch that
        // returns to where it began the frame is STATIONARY.
        t.deltaPosition = t.position - r.frameStartPosition;
        bool moved = t.deltaPosition != Vector2::zero();
        if (!HasEnded(t)) t.phase = moved ? TouchPhase::MOVED : TouchPhase::STATIONARY;
        // Taken before lastMoveTime is updated. Moved at 1.00, still at 1.02 and moved at 1.04
        // gives 0.02 and then 0.04, the time the movement is spread over.
        t.deltaTime = static_cast<float>(now - r.lastMoveTime);
        if (moved) r.lastMoveTime = now;
        if (t.phase == TouchPhase::ENDED) {
            bool wasTap = now - r.beganTime <= TAP_MAX_DURATION;
            // A press that was too long breaks a row of taps; a canceled touch does not come here
            // and leaves the last tap as it was.
            s.hasLastTap = wasTap;
            if (wasTap) {
                s.lastTapEndTime = now;
                s.lastTapPosition = t.position;
                s.lastTapCount = t.tapCount;
            }
        }
    }
}

// On the mobile platform the mouse is what a phone makes of touches: the first finger down is
// button 0, while the switch is on.
void SimulateMouseFromTouches() {
    auto& s = State();
    // Rebuilt from nothing in each mobile frame, so buttons 1 and 2 read false here and button 0
    // follows the primary finger alone.
    for (auto& b : s.mouse) b = ButtonState{};
    if (!s.simulateMouse) {
        // Forgotten, so turning the switch back on waits for a new finger and does not pick up one
        // already down.
        s.primaryFinger = -1;
        return;
    }
    // An ended touch is still found in its last frame, which is how button 0 gets its up; a frame
    // later the record is gone and another finger can become primary.
    const TouchRecord* primary = s.primaryFinger >= 0 ? FindTouch(s.primaryFinger) : nullptr;
    if (!primary) {
        s.primaryFinger = -1;
        for (const auto& r : s.touches) {
            // Only a finger that starts in this frame qualifies. When the first finger lifts, a
            // second one already resting on the screen does not take over the mouse.
            if (r.touch.phase == TouchPhase::BEGAN) {
                primary = &r;
                s.primaryFinger = r.touch.fingerId;
                break;
            }
        }
    }
    if (!primary) return;
    const Touch& t = primary->touch;
    s.mousePosition = t.position;
    ButtonState& left = s.mouse[0];
    left.down = t.phase == TouchPhase::BEGAN;
    left.up = HasEnded(t);
    left.held = !HasEnded(t);
}

}  // namespace

// ---------------------------------------------------------------- engine side

namespace detail {

// Drops everything: pending events, touches, the gate, the window mapping and the count of open
// scopes. Mouse simulation goes back to on, and without a positive size in the options the screen
// is 1280x720.
void ResetInputState(const EngineOptions& options) {
    auto& s = State();
    s = InputState{};
    if (options.width > 0 && options.height > 0) {
        s.screenWidth = options.width;
        s.screenHeight = options.height;
    }
}

// Nothing the queries read changes until the next BeginInputFrame.
void PostInputEvent(const InputEvent& event) { State().pending.push_back(event); }

void BeginInputFrame() {
    auto& s = State();
    const double now = Time::unscaledTimeAsDouble();
    const bool mobile = Application::isMobilePlatform();

    // held is left alone: a button stays down over as many frames as pass without a release.
    for (auto& k : s.keys) k.down = k.up = k.changed = false;
    for (auto& b : s.mouse) b.down = b.up = b.changed = false;
    s.scroll = Vector2::zero();
    // Ended touches have had their one frame of being seen. They go before the new events are
    // applied, so the same finger can start again now.
    std::erase_if(s.touches, [](const TouchRecord& r) { return HasEnded(r.touch); });
    for (auto& r : s.touches) {
        // Also takes BEGAN away, without which ApplyTouch would hold back a waiting end for good.
        r.touch.phase = TouchPhase::STATIONARY;
        r.frameStartPosition = r.touch.position;
    }

    // Events wait for the next frame when their button or finger already changed in this one;
    // everything after them on the same key, finger or mouse waits too, so order is kept.
    std::array<bool, KEY_CODE_COUNT> keyWaits{};
    std::array<bool, InputQueue::MAX_FINGER_ID + 1> fingerWaits{};
    // One flag for all buttons and moves. With down at A, up at A and a move to B in one frame,
    // the up and the move both wait, so the mouse does not reach B while the button still reads as
    // held.
    bool mouseWaits = false;
    std::deque<InputEvent>& later = s.scratchLater;
    std::deque<InputEvent>& events = s.scratchEvents;
    later.clear();
    events.clear();
    // Takes the whole queue and leaves pending empty; what has to wait is collected in later and
    // becomes pending after the loop.
    events.swap(s.pending);
    for (const InputEvent& e : events) {
        switch (e.type) {
            case InputEventType::KEY_DOWN:
            case InputEventType::KEY_UP: {
                if (!ValidKey(e.key)) break;
                auto k = static_cast<std::size_t>(e.key);
                // The flag is tested first, so nothing overtakes a waiting event. Down, up, down
                // on one key takes three frames: the first applies down, the second up, the third
                // down again.
                if (keyWaits[k] ||
                    ApplyButton(s.keys[k], e.type == InputEventType::KEY_DOWN) == Applied::LATER) {
                    keyWaits[k] = true;
                    later.push_back(e);
                }
                break;
            }
            case InputEventType::MOUSE_MOVE:
            case InputEventType::MOUSE_DOWN:
            case InputEventType::MOUSE_UP: {
                if (mouseWaits) {
                    later.push_back(e);
                    break;
                }
                if (e.type != InputEventType::MOUSE_MOVE) {
                    if (e.button < 0 || e.button >= Input::MOUSE_BUTTON_COUNT) break;
                    auto& b = s.mouse[static_cast<std::size_t>(e.button)];
                    if (ApplyButton(b, e.type == InputEventType::MOUSE_DOWN) == Applied::LATER) {
                        mouseWaits = true;
                        later.push_back(e);
                        break;
                    }
                }
                // Presses and releases carry a position too; one that is held back has left the
                // loop body by now and does not move the mouse yet.
                s.mousePosition = e.position;
                break;
            }
            // For the wheel, position holds the movement. It adds up over the frame and does not
            // wait behind held-back mouse events.
            case InputEventType::MOUSE_SCROLL:
                s.scroll += e.position;
                break;
            case InputEventType::TOUCH_BEGAN:
            case InputEventType::TOUCH_MOVED:
            case InputEventType::TOUCH_ENDED:
            case InputEventType::TOUCH_CANCELED: {
                if (e.fingerId < 0 || e.fingerId >= static_cast<int>(fingerWaits.size())) break;
                auto f = static_cast<std::size_t>(e.fingerId);
                if (fingerWaits[f] || ApplyTouch(e, now) == Applied::LATER) {
                    fingerWaits[f] = true;
                    later.push_back(e);
                }
                break;
            }
        }
    }
    // Events that wait become the next frame's; the processed ones are done with.
    s.pending.swap(later);
    events.clear();

    FinishTouches(now);
    if (mobile) SimulateMouseFromTouches();
}

bool InputScreenSizeIsSet() { return State().screenSizeSet; }

// Sizes that are not positive are ignored without a log line, unlike in SetScreenSize.
void SetInputScreenSizeFromWindow(int width, int height) {
    if (width <= 0 || height <= 0) return;
    State().screenWidth = width;
    State().screenHeight = height;
}

}  // namespace detail

// ---------------------------------------------------------------- queries

bool Input::GetKey(KeyCode key) {
    auto* k = Key(key);
    return k && k->held;
}
bool Input::GetKeyDown(KeyCode key) {
    auto* k = Key(key);
    return k && k->down;
}
bool Input::GetKeyUp(KeyCode key) {
    auto* k = Key(key);
    return k && k->up;
}
bool Input::GetKey(std::string_view name) {
    auto* k = KeyByName(name);
    return k && k->held;
}
bool Input::GetKeyDown(std::string_view name) {
    auto* k = KeyByName(name);
    return k && k->down;
}
bool Input::GetKeyUp(std::string_view name) {
    auto* k = KeyByName(name);
    return k && k->up;
}

bool Input::anyKey() {
    if (Gated()) return false;
    const auto& s = State();
    auto held = [](const ButtonState& b) { return b.held; };
    return std::any_of(s.keys.begin(), s.keys.end(), held) ||
           std::any_of(s.mouse.begin(), s.mouse.end(), held);
}

bool Input::anyKeyDown() {
    if (Gated()) return false;
    const auto& s = State();
    auto down = [](const ButtonState& b) { return b.down; };
    return std::any_of(s.keys.begin(), s.keys.end(), down) ||
           std::any_of(s.mouse.begin(), s.mouse.end(), down);
}

bool Input::GetMouseButton(int button) {
    auto* b = MouseButton(button);
    return b && b->held;
}
bool Input::GetMouseButtonDown(int button) {
    auto* b = MouseButton(button);
    return b && b->down;
}
bool Input::GetMouseButtonUp(int button) {
    auto* b = MouseButton(button);
    return b && b->up;
}

Vector3 Input::mousePosition() { return Vector3(State().mousePosition); }
Vector2 Input::mouseScrollDelta() { return Gated() ? Vector2::zero() : State().scroll; }

int Input::touchCount() { return Gated() ? 0 : static_cast<int>(State().touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& touches = State().touches;
    // The count respects the gate, so while it is closed even index 0 is out of range.
    const int count = touchCount();
    if (index < 0 || index >= count) {
        Log::ErrorOnce("Input: no touch at index " + std::to_string(index) + " (touchCount is " +
                       std::to_string(count) + ")");
        return Touch{};
    }
    return touches[static_cast<std::size_t>(index)].touch;
}

bool Input::touchSupported() { return Application::isMobilePlatform(); }

bool Input::simulateMouseWithTouches() { return State().simulateMouse; }
void Input::SetSimulateMouseWithTouches(bool value) { State().simulateMouse = value; }

int Input::screenWidth() { return State().screenWidth; }
int Input::screenHeight() { return State().screenHeight; }

void Input::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Input: the screen size must be positive, not " + std::to_string(width) + "x" +
                   std::to_string(height));
        return;
    }
    auto& s = State();
    s.screenWidth = width;
    s.screenHeight = height;
    s.screenSizeSet = true;
}

// On a 1280x720 screen (0.5, 0.5) gives (640, 360).
Vector2 Input::ViewportToScreenPoint(Vector2 viewport) {
    const auto& s = State();
    return {viewport.x * static_cast<float>(s.screenWidth), viewport.y * static_cast<float>(s.screenHeight)};
}

void Input::SetWindowToScreenMapping(WindowToScreenMapping mapping) {
    State().windowToScreen = std::move(mapping);
}

Vector2 Input::WindowToScreenPoint(Vector2 windowPoint) {
    const auto& s = State();
    // An installed mapping replaces the flip below entirely. Without one and with a height of 720,
    // window row 0 becomes 719 and row 719 becomes 0.
    if (s.windowToScreen) return s.windowToScreen(windowPoint);
    // Pixel rows: the top row of the window (0) is the top row of the screen (height - 1).
    return {windowPoint.x, static_cast<float>(s.screenHeight - 1) - windowPoint.y};
}

void Input::SetGateClosed(bool closed) { State().gateClosed = closed; }
bool Input::isGateClosed() { return State().gateClosed; }

Input::UngatedScope::UngatedScope() { ++State().ungatedDepth; }
// The depth must not go below zero: Gated() compares it with 0, so -1 would leave the gate without
// effect while no scope is open.
Input::UngatedScope::~UngatedScope() {
    // The engine may have reset the input state while the scope was open.
    if (State().ungatedDepth > 0) --State().ungatedDepth;
}

}  // namespace engine
