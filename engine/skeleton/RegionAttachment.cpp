/*
 * Turns a region's placement into four corners in bone space by scaling about the image's centre,
 * rotating, then translating.
 */
#include "engine/skeleton/RegionAttachment.hpp"

#include <cmath>

namespace engine::rig {

void RegionAttachment::UpdateOffsets() {
    const float halfWidth = width * 0.5f * scaleX;
    const float halfHeight = height * 0.5f * scaleY;
    const float radians = rotation * Deg2Rad;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const Vector2 local[4] = {{-halfWidth, -halfHeight},
                              {halfWidth, -halfHeight},
                              {halfWidth, halfHeight},
                              {-halfWidth, halfHeight}};
    for (int i = 0; i < 4; ++i) {
        const Vector2 p = local[i];
        // With width 20, height 10, rotation 90 and x = y = 0, corner (-10, -5) lands at (5, -10).
        offsets[static_cast<std::size_t>(i)] = {x + p.x * cosine - p.y * sine, y + p.x * sine + p.y * cosine};
    }
}

}  // namespace engine::rig
