#pragma once
// The 2D physics settings and queries game code uses. Queries see every collider in the
// world, triggers included, at the places their transforms have now.

#include <limits>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

class Collider2D;

struct RaycastHit2D {
    // Valid until something destroys it: use it at once, keep a Handle otherwise.
    Collider2D* collider = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    // Share of the cast distance at the hit, in [0, 1].
    float fraction = 0.0f;

    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    static constexpr Vector2 DEFAULT_GRAVITY{0.0f, -9.81f};

    static Vector2 gravity() { return gravityValue; }
    static void SetGravity(Vector2 value);

    // The collider containing the point, or null. Of several, the one made first.
    static Collider2D* OverlapPoint(Vector2 point);
    // Every collider touching the circle, in the order they were made.
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius);
    // The first collider the ray enters. A ray that starts inside a collider does not hit it.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity());

    // Back to the defaults; every engine start does this, so tests begin from them too.
    static void ResetToDefaults() { gravityValue = DEFAULT_GRAVITY; }

private:
    static inline Vector2 gravityValue = DEFAULT_GRAVITY;
};

}  // namespace engine
