#pragma once
// Small value types shared by the render device, the batch and everything that draws.
// Device space is output pixels with the origin at the top-left and y running down, as the
// backends want it; screen space (Screen, Camera, input) has the origin at the bottom-left
// and y running up.

#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Reflection.hpp"

namespace engine {

// How a draw mixes with what is already there: ALPHA is the usual "over", ADDITIVE adds the
// source (times its alpha) for glows and sparks.
ENGINE_ENUM(BlendMode, ALPHA, ADDITIVE)

// Texture sampling when a texture is drawn at another size than its own.
ENGINE_ENUM(FilterMode, POINT, BILINEAR)

// A rectangle of whole pixels; x, y is the minimum corner.
struct RectInt {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr RectInt() = default;
    constexpr RectInt(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}

    constexpr int xMax() const { return x + width; }
    constexpr int yMax() const { return y + height; }
    constexpr bool empty() const { return width <= 0 || height <= 0; }
    constexpr bool Contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    static constexpr RectInt Intersect(const RectInt& a, const RectInt& b) {
        int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        int x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    constexpr bool operator==(const RectInt&) const = default;
};

// An 8-bit RGBA colour, as pixels are stored.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr bool operator==(const Color32&) const = default;
    // Channels clamped to [0, 1] and rounded; NaN reads as 0.
    static Color32 FromColor(Color c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

// One vertex as the backends take it: device pixels, an 8-bit colour that multiplies the
// texture, and texture coordinates (0..1, v running down the image).
struct RenderVertex {
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    float u = 0.0f;
    float v = 0.0f;
};

// RGBA pixels, 4 bytes each, rows from the top.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The pixel at (x, y) from the top-left; transparent black outside the buffer.
    Color32 GetPixel(int x, int y) const;
};

// A backend texture; 0 means none (and draws untextured).
using TextureHandle = std::uint32_t;

}  // namespace engine
