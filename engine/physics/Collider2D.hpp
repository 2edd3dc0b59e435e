#pragma once
// 2D colliders: a box or a circle in the object's local space, following its transform
// (position, rotation and lossy scale; a negative x scale mirrors the offset). A collider
// belongs to the nearest enabled Rigidbody2D on its object or above it; without one it is
// static. It is in the world only while it is enabled on an active object.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

class Rigidbody2D;

namespace detail {

class PhysicsWorld;
struct ColliderRecord;

// What a collider describes in its own local space, before the transform.
struct LocalShape2D {
    bool circle = false;
    Vector2 offset;
    Vector2 size;         // box
    float radius = 0.0f;  // circle
    bool operator==(const LocalShape2D&) const = default;
};

// A collider's outline in some frame: a parallelogram (centre and two half axes) or a circle.
struct Outline2D {
    bool circle = false;
    Vector2 center;
    Vector2 halfX, halfY;
    float radius = 0.0f;
};

Outline2D OutlineIn(const LocalShape2D& shape, const Affine2D& localToFrame);

}  // namespace detail

class Collider2D : public Behaviour {
    ENGINE_TYPE(Collider2D, Behaviour)

public:
    Collider2D();
    ~Collider2D() override;

    // Reports overlaps (OnTriggerEnter2D / OnTriggerExit2D) instead of colliding.
    bool isTrigger = false;
    Vector2 offset;

    // World-space box around the collider, computed from the transform: valid while the
    // collider is disabled or its object inactive too. z is the object's depth, extent 0.
    Bounds bounds() const;
    // The body the collider moves with, or null when it is static.
    Rigidbody2D* attachedRigidbody() const;

    static void Reflect(Reflector<Collider2D>& r);

protected:
    // The shape in local space with bad values made safe (reported once per object).
    virtual detail::LocalShape2D LocalShape() const = 0;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::PhysicsWorld;
    detail::ColliderRecord* physicsRecord = nullptr;  // owned by the physics world while in it
};

class BoxCollider2D final : public Collider2D {
    ENGINE_TYPE(BoxCollider2D, Collider2D)

public:
    Vector2 size{1.0f, 1.0f};

    static void Reflect(Reflector<BoxCollider2D>& r);

protected:
    detail::LocalShape2D LocalShape() const override;
};

class CircleCollider2D final : public Collider2D {
    ENGINE_TYPE(CircleCollider2D, Collider2D)

public:
    // Scaled by the larger of the absolute x and y lossy scales.
    float radius = 0.5f;

    static void Reflect(Reflector<CircleCollider2D>& r);

protected:
    detail::LocalShape2D LocalShape() const override;
};

}  // namespace engine
