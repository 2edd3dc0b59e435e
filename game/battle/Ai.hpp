#pragma once
// The per-unit decision object, run once per physics step for every unit the player does not
// steer: pick a target, attack it, walk to an attack spot, keep behind the unit ahead in the
// formation, walk to the formation waypoint, retreat, raise the guard. Unit::Init makes a new one
// for every life; the kinds replace it with their own subclass.

#include "engine/core/Core.hpp"

class Unit;

class Ai {
public:
    explicit Ai(Unit* unit);
    virtual ~Ai();
    Ai(const Ai&) = delete;
    Ai& operator=(const Ai&) = delete;

    // ---------------------------------------------------------------- fields, in declaration order
    Unit* unit = nullptr;  // the owner: the AI lives inside its unit
    engine::Handle<Unit> target;
    engine::Vector2 waypoint;
    bool reachedWaypoint = true;
    engine::Handle<Unit> unitToFollowInFormation;
    int rowInFormation = 0;
    int colInFormation = 0;
    int unitsInColumn = 0;
    engine::Handle<Unit> unitToStayBehind;
    float formationY = 0.0f;
    bool isAtFrontOfFormation = false;
    float safetyOffset = 0.0f;  // random in [0, 3): a personal margin on the threat distance
    bool hasMadeItToFormationAfterSpawn = false;
    bool neededToRunAway = false;  // retreat hysteresis
    float lastDirectionChangeTime = 0.0f;
    float lastFollowUpdate = 0.0f;
    float personalityControlledY = 0.0f;
    float personalityNextYControlShift = 0.0f;

    static inline float AGRO_RANGE = 5.0f;
    static inline float FIGHTING_RANGE = 12.0f;
    static constexpr float DIRECTION_CHANGE_FREQUENCY = 1.0f;

    // ---------------------------------------------------------------- virtual operations, in slot order
    // The decision of one physics step.
    virtual void Update();
    virtual void UpdateBlock();
    virtual bool NeedsToRunAway();
    virtual void UpdateTarget();
    virtual engine::Vector2 GetTargetAttackSpot(Unit* target, Unit* unit);
    virtual void RunToTarget(Unit* unit, engine::Vector2 target, bool adjustYEarly);
    virtual bool InAgroRange(Unit* target, Unit* unit);
    virtual bool CanAttack(Unit* target, Unit* unit);
    virtual float AiDistance(Unit* target, Unit* unit);

    // ---------------------------------------------------------------- other operations
    // Turns the unit at most once per DIRECTION_CHANGE_FREQUENCY.
    void FaceDirection(float direction);
    static bool AtWaypoint(Unit* unit, engine::Vector2 waypoint);
    void SetWaypoint(engine::Vector2 point);
    bool IsInTheFormation() const { return hasMadeItToFormationAfterSpawn; }
    bool IsUnderThreat();
    bool IsBeingUserControlledByPro();

protected:
    // The leader to keep behind, or null (the rules of formation keeping).
    Unit* FormationLeader();
};
