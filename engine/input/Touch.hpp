#pragma once
// One finger on the screen, as Input::GetTouch reports it for the current frame.

#include "engine/core/Math.hpp"

namespace engine {

enum class TouchPhase { BEGAN, MOVED, STATIONARY, ENDED, CANCELED };

struct Touch {
    // Stable while the finger is down. On the mobile platform the mouse is finger 0 and real
    // fingers take the lowest free id from 1.
    int fingerId = -1;
    TouchPhase phase = TouchPhase::CANCELED;
    // Screen pixels, origin bottom-left, y up.
    Vector2 position;
    // Movement since the previous frame; zero in the frame the touch began.
    Vector2 deltaPosition;
    // Unscaled seconds since the touch last moved (or began); zero in the frame it began.
    float deltaTime = 0.0f;
    // 1 for a single tap; 2, 3, ... for quick taps at the same place.
    int tapCount = 0;
};

}  // namespace engine
