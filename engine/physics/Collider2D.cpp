/*
 * Turns a collider's fields into geometry and keeps it registered with the physics world.
 * LocalShape replaces bad values and reports them, and OutlineIn carries the result through a
 * matrix into the frame the caller wants. bounds() does this with the world matrix and so needs no
 * physics world. A non-null physicsRecord marks a collider that is in the world.
 */
#include "engine/physics/Collider2D.hpp"

#include <cmath>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/physics/internal/PhysicsSystem.hpp"
#include "engine/physics/internal/PhysicsWorld.hpp"

namespace engine {

ENGINE_REGISTER(Collider2D);
ENGINE_REGISTER(BoxCollider2D);
ENGINE_REGISTER(CircleCollider2D);

namespace {

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void ReportShape(const Collider2D& c, const std::string& problem) {
    Log::ErrorOnce(c.GetType().name + " on '" + c.name() + "': " + problem);
}

// One bad component discards both: (NaN, 2) gives (0, 0), not (0, 2). The field itself keeps its
// value.
Vector2 SafeOffset(const Collider2D& c) {
    if (Finite(c.offset)) return c.offset;
    ReportShape(c, "offset is not a number; using (0, 0)");
    return {};
}

}  // namespace

detail::Outline2D detail::OutlineIn(const LocalShape2D& shape, const Affine2D& m) {
    Outline2D out;
    out.circle = shape.circle;
    Vector3 c = m.Apply(Vector3{shape.offset.x, shape.offset.y, 0.0f});
    out.center = {c.x, c.y};
    if (shape.circle) {
        // The larger axis scale, as a circle cannot stretch into an ellipse.
        float sx = std::sqrt(m.a * m.a + m.b * m.b);
        float sy = std::sqrt(m.c * m.c + m.d * m.d);
        // The matrix columns hold the scaled axes, so their lengths drop rotation and sign: a
        // scale of (2, -3) gives 2 and 3, and a radius of 0.5 becomes 1.5.
        out.radius = shape.radius * std::max(sx, sy);
    } else {
        out.halfX = m.ApplyVector({shape.size.x * 0.5f, 0.0f});
        out.halfY = m.ApplyVector({0.0f, shape.size.y * 0.5f});
    }
    return out;
}

// ---------------------------------------------------------------- Collider2D

Collider2D::Collider2D() = default;

Collider2D::~Collider2D() {
    // Normally OnDisable took it out already; a collider torn down without it leaves quietly,
    // since its object is half gone and must not be handed to anyone.
    if (physicsRecord)
        if (auto* world = PhysicsSystem::World()) world->RemoveCollider(*this, false);
}

void Collider2D::Reflect(Reflector<Collider2D>& r) {
    r.field("isTrigger", &Collider2D::isTrigger);
    r.field("offset", &Collider2D::offset);
}

void Collider2D::OnEnable() {
    if (auto* world = PhysicsSystem::World()) world->AddCollider(*this);
}

// Passes true for notify, unlike the destructor, since the object is still whole here and can take
// part in callbacks.
void Collider2D::OnDisable() {
    if (physicsRecord)
        if (auto* world = PhysicsSystem::World()) world->RemoveCollider(*this, true);
}

Bounds Collider2D::bounds() const {
    const Transform* t = transform();
    detail::Outline2D o = detail::OutlineIn(LocalShape(), t->localToWorld());
    float ex = o.radius, ey = o.radius;
    // Corners lie at the centre plus or minus both half axes, so the reach along an axis is the
    // sum of the absolute parts. A 2 by 2 box turned 45 degrees has half axes (0.71, 0.71) and
    // (-0.71, 0.71), so ex is 1.41.
    if (!o.circle) {
        ex = std::fabs(o.halfX.x) + std::fabs(o.halfY.x);
        ey = std::fabs(o.halfX.y) + std::fabs(o.halfY.y);
    }
    return Bounds(Vector3{o.center.x, o.center.y, t->position().z}, Vector3{ex * 2.0f, ey * 2.0f, 0.0f});
}

// Goes by the enabled state and not by physics records, so it gives an answer without a world too.
Rigidbody2D* Collider2D::attachedRigidbody() const {
    for (const Transform* t = transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->Components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

// ---------------------------------------------------------------- BoxCollider2D

void BoxCollider2D::Reflect(Reflector<BoxCollider2D>& r) { r.field("size", &BoxCollider2D::size); }

detail::LocalShape2D BoxCollider2D::LocalShape() const {
    detail::LocalShape2D s;
    s.offset = SafeOffset(*this);
    s.size = size;
    // Runs before the sign check because a NaN compares false with 0 and would slip through it. A
    // size of (NaN, -2) ends as (0, 2), with both problems reported.
    if (!std::isfinite(s.size.x) || !std::isfinite(s.size.y)) {
        ReportShape(*this, "size is not a number; using 0 for it");
        if (!std::isfinite(s.size.x)) s.size.x = 0.0f;
        if (!std::isfinite(s.size.y)) s.size.y = 0.0f;
    }
    if (s.size.x < 0.0f || s.size.y < 0.0f) {
        ReportShape(*this, "size is negative; using its absolute value");
        s.size = {std::fabs(s.size.x), std::fabs(s.size.y)};
    }
    return s;
}

// ---------------------------------------------------------------- CircleCollider2D

void CircleCollider2D::Reflect(Reflector<CircleCollider2D>& r) {
    r.field("radius", &CircleCollider2D::radius);
}

detail::LocalShape2D CircleCollider2D::LocalShape() const {
    detail::LocalShape2D s;
    s.circle = true;
    s.offset = SafeOffset(*this);
    s.radius = radius;
    if (!std::isfinite(s.radius)) {
        ReportShape(*this, "radius is not a number; using 0");
        s.radius = 0.0f;
    } else if (s.radius < 0.0f) {
        ReportShape(*this, "radius is negative; using its absolute value");
        s.radius = -s.radius;
    }
    return s;
}

}  // namespace engine
