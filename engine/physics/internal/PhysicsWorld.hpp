#pragma once
// Engine-internal: the Box2D world behind PhysicsSystem and the records that tie its bodies
// and fixtures to components. It includes Box2D, so only the physics sources include it.
//
// Components register when they are enabled on an active object and leave when disabled,
// deactivated or destroyed. Sync() brings the world up to date with transforms and component
// fields (teleports, changed sizes, new attachments) and never calls game code, so it is safe
// from inside any callback; every step and query begins with it.

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/physics/internal/TriggerContacts.hpp"

namespace engine::detail {

struct BodyRecord {
    Rigidbody2D* owner = nullptr;
    b2Body* body = nullptr;
    // The transform's version once the body and the transform last agreed.
    std::uint64_t syncedVersion = 0;

    // Settings as last given to Box2D.
    RigidbodyType2D type = RigidbodyType2D::DYNAMIC;
    bool simulated = true;
    bool freezeRotation = false;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    float gravityScale = 1.0f;
    float mass = 1.0f;
    bool massDirty = true;
    // Mass distribution of the colliders last seen, kept while they are all disabled.
    b2Vec2 massCenter{0.0f, 0.0f};
    float inertiaPerMass = 0.0f;  // about the centre of mass

    // Pose before the current step, and the last pose known to be finite.
    b2Vec2 stepStartPosition{0.0f, 0.0f};
    float stepStartAngle = 0.0f;
    b2Vec2 goodPosition{0.0f, 0.0f};
    float goodAngle = 0.0f;

    // MovePosition / MoveRotation waiting for the next step.
    bool movePending = false;
    bool rotatePending = false;
    b2Vec2 moveTarget{0.0f, 0.0f};
    float rotateTarget = 0.0f;
    // A kinematic move sweeps by velocity for one step; its own velocity comes back after.
    bool sweeping = false;
    b2Vec2 sweepTargetPosition{0.0f, 0.0f};
    float sweepTargetAngle = 0.0f;
    b2Vec2 sweepSavedVelocity{0.0f, 0.0f};
    float sweepSavedAngularVelocity = 0.0f;
};

struct ColliderRecord {
    Collider2D* owner = nullptr;
    int id = 0;                  // the collider's instance id
    BodyRecord* host = nullptr;  // null: the collider is static and has `ownBody`
    b2Body* ownBody = nullptr;
    b2Fixture* fixture = nullptr;
    // What the last Sync saw; an unchanged collider is skipped.
    bool seen = false;
    std::uint64_t seenVersion = 0;
    LocalShape2D seenShape;
    bool seenTrigger = false;
    // What the fixture was built from, in its body's frame.
    Outline2D builtOutline;
    bool builtTrigger = false;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step: sync, step, write transforms back, find trigger overlaps.
    void Step(float dt);
    // Delivers the trigger events found by the last step.
    void DispatchTriggers() { triggers.Dispatch(); }

    void Sync();
    void SyncBody(BodyRecord& record);

    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void AddCollider(Collider2D& collider);
    // With `notify`, trigger exits of its pairs are delivered before this returns.
    void RemoveCollider(Collider2D& collider, bool notify);

    Collider2D* OverlapPoint(Vector2 point);
    std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius);
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance);

    int bodyCount() const { return world.GetBodyCount(); }

    // The Rigidbody2D a collider belongs to: the nearest enabled one on its object or above.
    static BodyRecord* HostOf(const Collider2D& collider);

private:
    void ApplySettings(BodyRecord& record);
    void ApplyMass(BodyRecord& record);
    void SyncCollider(ColliderRecord& record);
    void DropFixture(ColliderRecord& record);
    void BuildFixture(ColliderRecord& record, b2Body* body, const Outline2D& outline, bool trigger);
    void ApplyPendingMoves(float dt);
    void FinishSweeps();
    void WriteBack();
    void FindTriggerOverlaps();

    // Keeps sensors out of Box2D's contact solver: trigger overlaps are found by our own pass,
    // which also covers kinematic and static partners.
    class ContactFilter : public b2ContactFilter {
    public:
        bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    };

    b2World world;
    ContactFilter filter;
    Vector2 appliedGravity;
    std::vector<std::unique_ptr<BodyRecord>> bodies;         // in the order they entered
    std::vector<std::unique_ptr<ColliderRecord>> colliders;  // in the order they entered
    bool attachmentsDirty = false;
    TriggerContacts triggers;
};

}  // namespace engine::detail
