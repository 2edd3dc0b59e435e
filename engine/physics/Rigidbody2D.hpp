#pragma once
// A body moved by the 2D physics world. Its colliders are those on its object and below it
// (down to the next Rigidbody2D). Position and rotation come from the transform when the
// body enters the world, and the transform follows the body after every fixed step; moving
// the transform from game code teleports the body before the next step.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Reflection.hpp"

namespace engine {

namespace detail {
class PhysicsWorld;
struct BodyRecord;
}  // namespace detail

// DYNAMIC bodies feel forces, gravity and collisions; KINEMATIC ones move only by their
// velocity; STATIC ones never move.
ENGINE_ENUM(RigidbodyType2D, DYNAMIC, KINEMATIC, STATIC)

// FORCE acts over the next step (mass x acceleration); IMPULSE changes the velocity at once.
ENGINE_ENUM(ForceMode2D, FORCE, IMPULSE)

class Rigidbody2D final : public Behaviour {
    ENGINE_TYPE(Rigidbody2D, Behaviour)

public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    // Content fields. A value assigned from code takes effect before the next step or query;
    // bad values (negative drag, a mass that is not positive, NaN) are reported and made safe.
    RigidbodyType2D bodyType = RigidbodyType2D::DYNAMIC;
    // A body that is not simulated stays where it is, and its colliders touch nothing.
    bool simulated = true;
    // Kept whatever colliders the body has, also while they are disabled.
    float mass = 1.0f;
    // Linear damping: each step v *= 1 / (1 + dt * drag).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    float gravityScale = 1.0f;
    bool freezeRotation = false;

    bool isKinematic() const { return bodyType == RigidbodyType2D::KINEMATIC; }
    // True makes the body kinematic, false dynamic.
    void SetKinematic(bool value);

    Vector2 velocity() const;
    void SetVelocity(Vector2 value);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // World position and rotation (degrees) of the body.
    Vector2 position() const;
    // Teleports the body and its transform at once.
    void SetPosition(Vector2 value);
    float rotation() const;
    void SetRotation(float degrees);

    // Only dynamic, simulated bodies respond; forces added outside a fixed step act in the next.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::FORCE);
    // Moves the body to the target during the next step (a kinematic body sweeps there,
    // pushing what it meets; a dynamic one is placed there).
    void MovePosition(Vector2 target);
    void MoveRotation(float degrees);

    static void Reflect(Reflector<Rigidbody2D>& r);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::PhysicsWorld;
    detail::BodyRecord* physicsRecord = nullptr;  // owned by the physics world while in it
    // The motion kept while the body is out of the world, given back when it returns.
    Vector2 restingVelocity;
    float restingAngularVelocity = 0.0f;
};

}  // namespace engine
