/*
 * Forwards a component's motion calls to its body in the Box2D world, or to the transform and two
 * resting fields while it has no body there. A non-null physicsRecord marks which case holds.
 * Calls that touch the body run SyncBody first, so transform moves and field edits made since the
 * last sync are taken in before the body is read or changed. Angles are degrees here and radians
 * in Box2D, converted at each crossing. Non-finite input is reported and dropped before it changes
 * anything.
 */
#include "engine/physics/Rigidbody2D.hpp"

#include <cmath>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/internal/PhysicsSystem.hpp"
#include "engine/physics/internal/PhysicsWorld.hpp"

namespace engine {

ENGINE_REGISTER(Rigidbody2D);

namespace {

// One bad component rejects the whole vector: (3, NaN) is refused, x included.
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Far beyond anything a game moves at, and still safe to square in float.
constexpr float MAX_SPEED = 1e18f;

void Refuse(const Rigidbody2D& rb, const char* what) {
    Log::ErrorOnce("Rigidbody2D on '" + rb.name() + "': " + what + " is not a number; ignored");
}

}  // namespace

Rigidbody2D::Rigidbody2D() = default;

// A component destroyed while still registered is taken out here, since the record's owner pointer
// would otherwise dangle. World() is null once the engine is not running.
Rigidbody2D::~Rigidbody2D() {
    if (physicsRecord)
        if (auto* world = PhysicsSystem::World()) world->RemoveBody(*this);
}

// Only the content fields are registered; the resting motion and the record pointer are runtime
// state.
void Rigidbody2D::Reflect(Reflector<Rigidbody2D>& r) {
    r.field("bodyType", &Rigidbody2D::bodyType);
    r.field("simulated", &Rigidbody2D::simulated);
    r.field("mass", &Rigidbody2D::mass);
    r.field("drag", &Rigidbody2D::drag);
    r.field("angularDrag", &Rigidbody2D::angularDrag);
    r.field("gravityScale", &Rigidbody2D::gravityScale);
    r.field("freezeRotation", &Rigidbody2D::freezeRotation);
}

void Rigidbody2D::OnEnable() {
    if (auto* world = PhysicsSystem::World()) world->AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (physicsRecord)
        if (auto* world = PhysicsSystem::World()) world->RemoveBody(*this);
}

// Passing false also turns a STATIC body DYNAMIC. The sync hands the new type to Box2D now instead
// of at the next step.
void Rigidbody2D::SetKinematic(bool value) {
    bodyType = value ? RigidbodyType2D::KINEMATIC : RigidbodyType2D::DYNAMIC;
    if (physicsRecord) PhysicsSystem::World()->SyncBody(*physicsRecord);
}

Vector2 Rigidbody2D::velocity() const {
    if (!physicsRecord) return restingVelocity;
    PhysicsSystem::World()->SyncBody(*physicsRecord);
    b2Vec2 v = physicsRecord->body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 value) {
    if (!Finite(value)) return Refuse(*this, "velocity");
    // Stored even while a body exists, but velocity() reads the body whenever there is one.
    restingVelocity = value;
    if (!physicsRecord) return;
    PhysicsSystem::World()->SyncBody(*physicsRecord);
    physicsRecord->body->SetLinearVelocity(b2Vec2(value.x, value.y));
}

float Rigidbody2D::angularVelocity() const {
    if (!physicsRecord) return restingAngularVelocity;
    PhysicsSystem::World()->SyncBody(*physicsRecord);
    return physicsRecord->body->GetAngularVelocity() * Rad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) return Refuse(*this, "angular velocity");
    // With rotation frozen the stored spin is zero, so none is kept for later.
    restingAngularVelocity = freezeRotation ? 0.0f : degreesPerSecond;
    if (!physicsRecord) return;
    PhysicsSystem::World()->SyncBody(*physicsRecord);
    // Box2D would still turn a body with fixed rotation by a velocity set directly.
    if (physicsRecord->freezeRotation) return;
    physicsRecord->body->SetAngularVelocity(degreesPerSecond * Deg2Rad);
}

Vector2 Rigidbody2D::position() const {
    if (!physicsRecord) return transform()->position().xy();
    PhysicsSystem::World()->SyncBody(*physicsRecord);
    b2Vec2 p = physicsRecord->body->GetPosition();
    return {p.x, p.y};
}

void Rigidbody2D::SetPosition(Vector2 value) {
    if (!Finite(value)) return Refuse(*this, "position");
    Transform* t = transform();
    // Only x and y change: (3, 4) on a transform at depth 5 gives (3, 4, 5).
    t->SetPosition(Vector3{value.x, value.y, t->position().z});
    // The transform is where the body must be; Sync moves the body there.
    if (physicsRecord) PhysicsSystem::World()->SyncBody(*physicsRecord);
}

float Rigidbody2D::rotation() const {
    if (!physicsRecord) return transform()->rotation();
    PhysicsSystem::World()->SyncBody(*physicsRecord);
    return physicsRecord->body->GetAngle() * Rad2Deg;
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!std::isfinite(degrees)) return Refuse(*this, "rotation");
    transform()->SetRotation(degrees);
    if (physicsRecord) PhysicsSystem::World()->SyncBody(*physicsRecord);
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!Finite(force)) return Refuse(*this, "force");
    if (!physicsRecord) return;
    PhysicsSystem::World()->SyncBody(*physicsRecord);
    // Tests the record, not the public fields, because it holds the settings Box2D was last given.
    if (physicsRecord->type != RigidbodyType2D::DYNAMIC || !physicsRecord->simulated) return;
    b2Body* body = physicsRecord->body;
    // A push that would send the body beyond any sensible speed would overflow inside the
    // solver and spread NaN into the world: refuse it here, where it can be named.
    float scale = mode == ForceMode2D::FORCE ? Time::fixedDeltaTime() : 1.0f;
    // Predicts the velocity after the push: with mass 2 and a 0.02 s step, a FORCE of 10 adds 0.1,
    // while an IMPULSE of 10 adds 5.
    b2Vec2 v = body->GetLinearVelocity() + (scale / physicsRecord->mass) * b2Vec2(force.x, force.y);
    // Written as a negated <= because comparisons with NaN are false, so a NaN result is refused
    // as well.
    if (!(std::fabs(v.x) <= MAX_SPEED && std::fabs(v.y) <= MAX_SPEED)) {
        Log::ErrorOnce("Rigidbody2D on '" + name() + "': a force too large for its mass was ignored");
        return;
    }
    // The true arguments wake a sleeping body, which would otherwise ignore the push. Both cases
    // return, so only a value outside the enum reaches the error below.
    switch (mode) {
        case ForceMode2D::FORCE:
            body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
            return;
        case ForceMode2D::IMPULSE:
            body->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
            return;
    }
    Log::ErrorOnce("Rigidbody2D on '" + name() + "': unknown force mode; the force was ignored");
}

// Without a body the transform moves at once. With one, only the target is recorded, and a later
// call before the step replaces it.
void Rigidbody2D::MovePosition(Vector2 target) {
    if (!Finite(target)) return Refuse(*this, "move target");
    if (!physicsRecord) {
        Transform* t = transform();
        t->SetPosition(Vector3{target.x, target.y, t->position().z});
        return;
    }
    PhysicsSystem::World()->SyncBody(*physicsRecord);
    physicsRecord->movePending = true;
    physicsRecord->moveTarget = b2Vec2(target.x, target.y);
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!std::isfinite(degrees)) return Refuse(*this, "move rotation");
    if (!physicsRecord) {
        transform()->SetRotation(degrees);
        return;
    }
    PhysicsSystem::World()->SyncBody(*physicsRecord);
    physicsRecord->rotatePending = true;
    // Kept in radians like Box2D's own angles: 90 degrees is stored as about 1.571.
    physicsRecord->rotateTarget = degrees * Deg2Rad;
}

}  // namespace engine
