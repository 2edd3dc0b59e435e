#pragma once
// Engine-internal links between the input queue, the frame state, the script player and the input
// system. Game code uses Input, InputQueue and InputScript instead.

#include <string>

#include "engine/core/Math.hpp"
#include "engine/input/KeyCode.hpp"

namespace engine {

struct EngineOptions;

namespace detail {

enum class InputEventType {
    KEY_DOWN,
    KEY_UP,
    MOUSE_MOVE,
    MOUSE_DOWN,
    MOUSE_UP,
    MOUSE_SCROLL,
    TOUCH_BEGAN,
    TOUCH_MOVED,
    TOUCH_ENDED,
    TOUCH_CANCELED,
};

// A device event in screen points, after the mobile platform turned the mouse into finger 0.
struct InputEvent {
    InputEventType type = InputEventType::KEY_DOWN;
    KeyCode key = KeyCode::NONE;
    int button = 0;
    int fingerId = 0;
    Vector2 position;  // a scroll event keeps its delta here
};

// Frame state (Input.cpp).
void ResetInputState(const EngineOptions& options);
void PostInputEvent(const InputEvent& event);
void BeginInputFrame();
// Whether the screen size was set by the render layer (then the pump leaves it alone).
bool InputScreenSizeIsSet();
void SetInputScreenSizeFromWindow(int width, int height);

// Posting (InputQueue.cpp).
void ResetInputQueue();

// The script player (InputScript.cpp).
void StartInputScript(const std::string& path);
void PlayInputScript();
// The press handler goes only at shutdown: the UI installs it while the engine starts.
void ResetInputScript(bool removeHandler);

}  // namespace detail
}  // namespace engine
