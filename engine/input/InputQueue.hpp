#pragma once
// The one way input enters the engine. The SDL event pump, the input script and tests post here;
// what is posted is applied at the start of the next frame, in the order it was posted, so the rest
// of the engine cannot tell where it came from. Positions are screen points (pixels, origin
// bottom-left, y up).
//
// On the mobile platform the mouse is finger 0: MouseDown(0) begins touch 0, MouseMove while the
// button is held moves it and MouseUp(0) ends it; other buttons, hover and the wheel do nothing
// there.
//
// Bad arguments (an unknown button, a negative finger id, a position that is not finite) are
// logged and dropped.

#include "engine/core/Math.hpp"
#include "engine/input/KeyCode.hpp"

namespace engine {

class InputQueue {
public:
    // Finger ids run from 0 to this.
    static constexpr int MAX_FINGER_ID = 63;

    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    // Down now and up right after: Down in one frame, Up in the next.
    static void KeyTap(KeyCode key);

    static void MouseMove(Vector2 position);
    static void MouseDown(int button, Vector2 position);
    static void MouseUp(int button, Vector2 position);
    // Down and up at one place: Down in one frame, Up in the next.
    static void MouseClick(int button, Vector2 position);
    static void MouseScroll(Vector2 delta);

    static void TouchBegan(int fingerId, Vector2 position);
    static void TouchMoved(int fingerId, Vector2 position);
    static void TouchEnded(int fingerId, Vector2 position);
    static void TouchCanceled(int fingerId);
    // Began now and ended right after: BEGAN in one frame, ENDED in the next.
    static void TouchTap(int fingerId, Vector2 position);
};

}  // namespace engine
