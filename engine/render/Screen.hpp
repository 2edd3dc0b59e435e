#pragma once
// The game view in pixels. The view keeps the design aspect ratio (1280x720 by default): in
// an output of another shape it is letterboxed, centred between black bars, and width and
// height are those of the view, not of the window. Screen points have their origin at the
// bottom-left of the view with y up (as pointer input and Camera use them).

#include "engine/core/Math.hpp"
#include "engine/render/RenderTypes.hpp"

namespace engine {

class Screen {
public:
    static int width() { return viewWidth; }
    static int height() { return viewHeight; }
    static float dpi() { return displayDpi; }

    // The reference resolution content is authored for (UI scalers read it).
    static int designWidth() { return designW; }
    static int designHeight() { return designH; }
    // Ignored (with a log line) unless both are positive.
    static void SetDesignResolution(int width, int height);

    // The whole output (window drawable or offscreen surface) in pixels.
    static int outputWidth() { return outW; }
    static int outputHeight() { return outH; }
    // The view inside the output, in device pixels (origin top-left).
    static RectInt viewport() { return view; }

    // A window position (window points, origin top-left, as SDL mouse events report it) as a
    // screen point. Points in the bars fall outside [0, width) x [0, height).
    static Vector2 WindowToScreenPoint(Vector2 windowPoint);
    // A screen point as device pixels (origin top-left of the output).
    static Vector2 ScreenToDevicePoint(Vector2 screenPoint);

    // Set by the render system from its device: output size, window-to-output scale and dpi.
    static void SetOutput(int outputWidth, int outputHeight, float windowToOutputScale, float dotsPerInch);
    // Back to the defaults (1280x720 output and design).
    static void ResetForTests();

private:
    static void UpdateViewport();

    static inline int designW = 1280;
    static inline int designH = 720;
    static inline int outW = 1280;
    static inline int outH = 720;
    static inline float windowScale = 1.0f;
    static inline float displayDpi = 96.0f;
    static inline RectInt view{0, 0, 1280, 720};
    static inline int viewWidth = 1280;
    static inline int viewHeight = 720;
};

}  // namespace engine
