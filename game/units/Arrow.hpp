#pragma once
// The one projectile of the battle, behind the pooled effects "Arrow", "Spear", "VolleyArrow" and
// "Guts". A spawner fills in damage, team and launch depth, places the object and calls Init with
// a direction; gravity then carries it. It turns along its flight, lands when it falls below the
// depth it was launched from, and on touching an enemy's hit box decides by depth band and wall
// whether it hits: the blow may be a head shot and may poison, then the projectile sticks in the
// target for a moment and goes back to its pool.
//
// A unit's hit box is a trigger collider on a direct child of the unit's object: the contact goes
// collider -> its parent -> Unit.

#include "engine/core/Core.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"

class Team;
class Unit;

class Arrow : public engine::Behaviour {
    ENGINE_TYPE(Arrow, engine::Behaviour)

public:
    // ---------------------------------------------------------------- fields, in declaration order
    float launchY = 0.0f;  // the battlefield depth it belongs to; set by the spawner before Init
    engine::Handle<engine::Rigidbody2D> rigidbody2d;
    float damage = 0.0f;
    Team* team = nullptr;  // the side that launched it; null for none
    bool hasStopped = false;
    engine::Handle<Unit> inflictor;
    float projectileSpeed = 15.0f;  // at full draw
    bool hasEffect = false;         // a flame rides on it
    engine::Handle<engine::GameObject> ArrowEffect;
    engine::Vector3 originalScale;  // the template's scale, taken at the first launch
    bool doesStickIn = true;
    bool causesHeadShotAnimation = true;
    int poisonAmount = 0;
    bool hasReducedDamageToStatue = false;
    float DAMAGE_REDUCTION_TO_STATUE = 0.3f;

    // A hit in this top share of the hit box is a head shot.
    static constexpr float HEAD_SHOT_SHARE = 0.45f;
    // Depth band around the launch depth: wide for the shooter's own target, narrow for the rest.
    static constexpr float TARGET_DEPTH_BAND = 1.0f;
    static constexpr float DEPTH_BAND = 0.4f;
    static constexpr float STUCK_IN_GROUND_TIME = 6.0f;
    static constexpr float STUCK_IN_UNIT_TIME = 0.3f;

    // Launches along arrowVector at drawPower x projectileSpeed.
    void Init(engine::Vector2 arrowVector, float drawPower, Unit* inflictor);
    // Ends the flight: sticks in `stuckInto` (null: the ground) or goes back to its pool.
    void StopProjectile(engine::Transform* stuckInto, Unit* unit, bool shouldStick);
    // Back to the pool (also the timer "SetInActive").
    void SetInActive();
    // Turns the projectile along its velocity.
    void UpdateRotation();
    // Switches the emission of a flame effect's particles: its own and its first child's.
    static void SetEffectEmission(engine::GameObject* effect, bool on);

    static void Reflect(engine::Reflector<Arrow>& r);

    // The engine's callbacks; public so that tests can drive a flight step by step.
    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    engine::Collider2D* Collider();
    bool hasOriginalScale = false;
    engine::Handle<engine::Collider2D> collider;
};
