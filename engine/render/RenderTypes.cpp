/*
 * Converts float colours to bytes and reads single pixels from an RGBA byte buffer, with
 * out-of-range input giving a defined result.
 */
#include "engine/render/RenderTypes.hpp"

#include <cmath>

namespace engine {
namespace {

std::uint8_t Channel(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

Color32 Color32::FromColor(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

Color32 PixelBuffer::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    // Covers a buffer whose width and height promise more bytes than rgba holds.
    if (i + 3 >= rgba.size()) return {};
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

}  // namespace engine
