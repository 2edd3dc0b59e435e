/*
 * Forwards game code's queries to the current physics world; with no world they return null, an
 * empty list or a hit that tests false. Gravity is just stored here, and the world picks it up in
 * its next Sync.
 */
#include "engine/physics/Physics2D.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/physics/internal/PhysicsSystem.hpp"
#include "engine/physics/internal/PhysicsWorld.hpp"

namespace engine {

void Physics2D::SetGravity(Vector2 value) {
    // One bad component rejects the whole vector.
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) {
        Log::Error("Physics2D: gravity must be finite numbers; it stays as it was");
        return;
    }
    gravityValue = value;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point) {
    auto* world = PhysicsSystem::World();
    return world ? world->OverlapPoint(point) : nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius) {
    auto* world = PhysicsSystem::World();
    return world ? world->OverlapCircleAll(center, radius) : std::vector<Collider2D*>{};
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance) {
    auto* world = PhysicsSystem::World();
    return world ? world->Raycast(origin, direction, distance) : RaycastHit2D{};
}

}  // namespace engine
