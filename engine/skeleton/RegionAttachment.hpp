#pragma once
// An image placed in a bone's space: the only kind of attachment the format has.

#include <array>
#include <string>

#include "engine/core/Math.hpp"

namespace engine::rig {

struct RegionAttachment {
    std::string name;
    std::string image;  // image file relative to the skeleton's folder; the renderer resolves it
    // Placement of the image's centre in the bone's space.
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;  // degrees, counter-clockwise
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float width = 0.0f;
    float height = 0.0f;
    Color color;

    // Corners in the bone's space, in the order bottom-left, bottom-right, top-right, top-left of the
    // image. Filled by UpdateOffsets from the placement above.
    std::array<Vector2, 4> offsets{};

    // Texture coordinates of those corners: the whole image, v running down it.
    static constexpr std::array<Vector2, 4> UVS{Vector2{0.0f, 1.0f}, Vector2{1.0f, 1.0f}, Vector2{1.0f, 0.0f},
                                                Vector2{0.0f, 0.0f}};

    // Call after changing the placement.
    void UpdateOffsets();
};

}  // namespace engine::rig
