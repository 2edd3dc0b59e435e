#pragma once
// The bowman's decisions: it aims by the low arc with a lead on the target's speed, draws
// gradually, releases when drawn and aimed, walks to a spot within range in front of its wall
// and, when a strong tournament opponent steers it, keeps its distance. Castle archers shoot
// from one step behind their wall while the castle archers have them come forward.
//
// The static AimAngle serves the zombies' throws too.

#include "engine/core/Core.hpp"
#include "game/battle/Ai.hpp"

class Archer;

class ArcherAi : public Ai {
public:
    explicit ArcherAi(Unit* unit);

    bool isAiming = false;
    float lastNotAimingTime = 0.0f;

    // AI arrows fly at this speed.
    static constexpr float ARROW_SPEED = 15.0f;

    // Low-arc angle in degrees to hit a target `distance` away at the same height with speed v
    // under the world's gravity; 0 and not able when the target is beyond reach.
    static float AimAngle(float distance, bool& isAbleToHitTarget, float v);

    void Update() override;
    engine::Vector2 GetTargetAttackSpot(Unit* target, Unit* unit) override;
    void RunToTarget(Unit* unit, engine::Vector2 target, bool adjustYEarly) override;
    bool InAgroRange(Unit* target, Unit* unit) override;
    bool CanAttack(Unit* target, Unit* unit) override;
    float AiDistance(Unit* target, Unit* unit) override;

    float GetRange();
    // One unit behind the own wall: where a castle archer shoots from.
    float WallPositionX();
    bool ShouldAim(Unit* target, Unit* unit);
    bool ShouldKite();
    void RunToTargetCastleArcher(Unit* unit, engine::Vector2 target, bool adjustYEarly);

private:
    Archer* archer() const;
    float WallX() const;
    // Not a castle archer.
    bool IsOrdinary() const;
};
