/*
 * Fits the game view into the output at the design aspect and converts points between window,
 * screen and device coordinates. A change to the design size or the output recomputes the
 * viewport, which both conversions then read from shared static state.
 */
#include "engine/render/Screen.hpp"

#include <cmath>

#include "engine/core/Log.hpp"

namespace engine {

void Screen::SetDesignResolution(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Screen: the design resolution must be positive, not " + std::to_string(width) + "x" +
                   std::to_string(height));
        return;
    }
    designW = width;
    designH = height;
    UpdateViewport();
}

void Screen::SetOutput(int outputWidth, int outputHeight, float windowToOutputScale, float dotsPerInch) {
    // Bad sizes, scales and dpi are replaced with usable values, so the aspect division below
    // never meets a zero height.
    outW = outputWidth > 0 ? outputWidth : 1;
    outH = outputHeight > 0 ? outputHeight : 1;
    windowScale =
        windowToOutputScale > 0.0f && std::isfinite(windowToOutputScale) ? windowToOutputScale : 1.0f;
    displayDpi = dotsPerInch > 0.0f && std::isfinite(dotsPerInch) ? dotsPerInch : 96.0f;
    UpdateViewport();
}

void Screen::UpdateViewport() {
    // The largest rectangle of the design aspect that fits, centred; whole pixels.
    const double design = static_cast<double>(designW) / static_cast<double>(designH);
    const double output = static_cast<double>(outW) / static_cast<double>(outH);
    int w = outW, h = outH;
    if (output > design) {
        // Wider than the design, so the bars go left and right: a 1920x720 output with a 1280x720
        // design gives w 1280 and x 320.
        w = static_cast<int>(std::lround(outH * design));
    } else if (output < design) {
        h = static_cast<int>(std::lround(outW / design));
    }
    // Rounding can reach 0 when the design and output shapes are extremely different.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    view = RectInt{(outW - w) / 2, (outH - h) / 2, w, h};
    viewWidth = w;
    viewHeight = h;
}

Vector2 Screen::WindowToScreenPoint(Vector2 windowPoint) {
    const float dx = windowPoint.x * windowScale - static_cast<float>(view.x);
    const float dy = windowPoint.y * windowScale - static_cast<float>(view.y);
    // Measured up from the view's bottom edge: in a view 720 high, a point 20 pixels below its top
    // gives y 700.
    return {dx, static_cast<float>(view.height) - dy};
}

Vector2 Screen::ScreenToDevicePoint(Vector2 screenPoint) {
    return {static_cast<float>(view.x) + screenPoint.x,
            static_cast<float>(view.y) + static_cast<float>(view.height) - screenPoint.y};
}

void Screen::ResetForTests() {
    designW = 1280;
    designH = 720;
    windowScale = 1.0f;
    displayDpi = 96.0f;
    outW = 1280;
    outH = 720;
    UpdateViewport();
}

}  // namespace engine
