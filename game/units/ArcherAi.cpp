/*
 * Each tick steers an archer in two passes. The first aims and draws at the current target,
 * leading it by its speed, and notes whether a shot is allowed. The second refreshes the target
 * and picks one course: shoot or back off, walk to an attack spot, or return to the formation
 * waypoint. Wall comparisons multiply x by the team's direction, so that larger means farther
 * forward for either side.
 */
#include "game/units/ArcherAi.hpp"

#include <cmath>
#include <limits>

#include "engine/physics/Physics2D.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"
#include "game/units/Archer.hpp"

using engine::Time;
using engine::Vector2;
using engine::Vector3;
using engine::Mathf::Sign;

ArcherAi::ArcherAi(Unit* owner) : Ai(owner) {}

// Only Archer::Init makes this AI, so its unit is always an archer.
Archer* ArcherAi::archer() const { return static_cast<Archer*>(unit); }

bool ArcherAi::IsOrdinary() const { return !archer()->isCastleArcher; }

// Under downward gravity the result is negative for a positive distance, and Update flips the
// sign. With g = -10, v = 15 and distance 10, c is 50625 - 10000 = 40625, and atan2(-100, 225 +
// 201.6) gives about -13.2 degrees.
float ArcherAi::AimAngle(float distance, bool& isAbleToHitTarget, float v) {
    const float g = engine::Physics2D::gravity().y;
    isAbleToHitTarget = true;
    if (distance == 0.0f) return 0.0f;
    const float v2 = v * v;
    const float c = v2 * v2 - g * g * distance * distance;
    // Written as a negated test so that a NaN also counts as out of reach.
    if (!(c >= 0.0f)) {
        isAbleToHitTarget = false;
        return 0.0f;
    }
    return std::atan2(g * distance, v2 + std::sqrt(c)) * 57.29578f;
}

// Without a team or a wall object, the wall counts as standing at x = 0.
float ArcherAi::WallX() const {
    Team* team = unit->team;
    engine::GameObject* wall = team ? team->wall.Get() : nullptr;
    return wall ? wall->transform()->position().x : 0.0f;
}

float ArcherAi::GetRange() {
    return archer()->isCastleArcher ? archer()->castleArcherRange : archer()->range;
}

float ArcherAi::WallPositionX() {
    const float d = unit->team ? static_cast<float>(unit->team->direction) : 1.0f;
    return WallX() - d;
}

// ---------------------------------------------------------------- the tick

void ArcherAi::Update() {
    Archer* a = archer();
    Team* team = unit->team;
    if (!team) return;
    const float now = Time::time();
    const float d = static_cast<float>(team->direction);
    bool isShotAllowed = false;

    Unit* tgt = target.Get();
    if (tgt && ShouldAim(tgt, unit)) {
        const Vector3 p = unit->Position();
        const Vector3 t = tgt->Position();
        const float s = Sign(t.x - p.x);
        isAiming = true;
        const auto* body = tgt->rigidbody2d.Get();
        // Flight time is taken as distance over arrow speed. A target 9 units to the right,
        // closing at 2 units per second, gives 9 / 15 * -2 = -1.2, so the aim is for 7.8 units.
        const float lead = std::fabs(t.x - p.x) / ARROW_SPEED * (body ? body->velocity().x : 0.0f);
        bool isAbleToHitTarget = false;
        const float angle = AimAngle(std::fabs(lead + t.x - p.x), isAbleToHitTarget, ARROW_SPEED);
        a->targetAim = a->directionFacing == 1.0f ? -(s * angle) : s * angle;
        a->FaceDirection(s);
        if (isAbleToHitTarget && std::fabs(t.y - p.y) < 1.0f) {
            a->DrawBowGradually(1.0f);
            isShotAllowed = true;
        } else {
            a->UnDrawBow();
        }
    } else {
        isAiming = false;
        // Refreshed on every tick without an aim, so it marks the start of the current one;
        // ShouldAim measures its hold from here.
        lastNotAimingTime = now;
        a->targetAim = 0.0f;
        a->UnDrawBow();
    }

    UpdateTarget();
    // Read again because UpdateTarget may have changed the target since the aiming pass.
    tgt = target.Get();

    if (CanAttack(tgt, unit)) {
        // Until the bow is fully drawn and within 3 degrees of its aim, the archer waits here
        // without a new run order, unless it should back off.
        if (isShotAllowed && a->IsAttacking(false) && a->IsBowDrawn() && a->IsAimed() && !ShouldKite())
            a->ReleaseAttack();
        else if (ShouldKite())
            RunToTarget(unit, GetTargetAttackSpot(tgt, unit), false);
        return;
    }

    if (InAgroRange(tgt, unit) && (IsOrdinary() || a->isCastleArcherActivated)) {
        Vector2 spot = GetTargetAttackSpot(tgt, unit);
        if (IsOrdinary()) {
            // An archer never takes a spot behind its own wall.
            const float wallX = WallX();
            if (spot.x * d < wallX * d) spot.x = wallX + 0.1f * d;
            RunToTarget(unit, spot, false);
        } else {
            RunToTargetCastleArcher(unit, spot, false);
            a->FaceDirection(d);
        }
        const Vector3 p = unit->Position();
        if (std::fabs(spot.x - p.x) < 0.2f) a->FaceDirection(tgt->Position().x < p.x ? -1.0f : 1.0f);
        return;
    }

    if (AtWaypoint(unit, waypoint)) {
        if (tgt) a->FaceDirection(tgt->Position().x < unit->Position().x ? -1.0f : 1.0f);
        hasMadeItToFormationAfterSpawn = true;
    } else {
        RunToTarget(unit, waypoint, true);
    }
}

// ---------------------------------------------------------------- tests

bool ArcherAi::ShouldAim(Unit* tgt, Unit* u) {
    if (!tgt) return false;
    // An aim once begun lasts at least 2 s.
    if (isAiming && Time::time() - lastNotAimingTime < 2.0f) return true;
    if (IsOrdinary() && ((u->team && u->team->stance == Team::Stance::GARRISON) || NeedsToRunAway()))
        return false;
    // The 2 extra units start the draw before the target can be shot: with range 15, aiming begins
    // under 17.
    return std::fabs(tgt->Position().x - u->Position().x) < GetRange() + 2.0f;
}

bool ArcherAi::InAgroRange(Unit* tgt, Unit* u) {
    if (!tgt) return false;
    if (IsOrdinary() && ((u->team && u->team->stance == Team::Stance::GARRISON) || NeedsToRunAway()))
        return false;
    return std::fabs(tgt->Position().x - u->Position().x) < GetRange();
}

bool ArcherAi::CanAttack(Unit* tgt, Unit* u) {
    if (!tgt || !u->team) return false;
    Archer* a = archer();
    const float d = static_cast<float>(u->team->direction);
    const Vector3 p = u->Position();
    const Vector3 t = tgt->Position();
    if (IsOrdinary()) {
        if (u->team->stance == Team::Stance::GARRISON || NeedsToRunAway()) return false;
        if (WallX() * d > p.x * d) return false;
    } else {
        if (!a->isCastleArcherActivated) return false;
        // A castle archer shoots only from its post, give or take 0.2.
        if (std::fabs(p.x - WallPositionX()) >= 0.2f) return false;
    }
    const float dx = std::fabs(p.x - t.x);
    if (dx < 0.8f) return false;
    if (tgt->type != Unit::Type::BARRICADE) {
        const auto* body = tgt->rigidbody2d.Get();
        // A target moving quickly in depth would rarely be within 0.1, so it gets a wider band.
        const float tolerance = (body && std::fabs(body->velocity().y) > 1.0f) ? 0.6f : 0.1f;
        if (std::fabs(t.y - p.y) >= tolerance) return false;
    }
    return dx < GetRange();
}

bool ArcherAi::ShouldKite() {
    Unit* tgt = target.Get();
    if (!IsBeingUserControlledByPro() || !tgt) return false;
    const float x = unit->Position().x;
    if (std::fabs(x - WallX()) < 3.0f) return false;
    const float dx = std::fabs(tgt->Position().x - x);
    // Backs off from a target nearer than 4, or while reloading from one nearer than 0.9 * 15 =
    // 13.5.
    return dx < 4.0f || (archer()->IsReloading() && dx < 0.9f * archer()->range);
}

// ---------------------------------------------------------------- places and steering

Vector2 ArcherAi::GetTargetAttackSpot(Unit* tgt, Unit* u) {
    const Vector3 p = u->Position();
    const Vector3 t = tgt->Position();
    const float s = Sign(p.x - t.x);
    float x;
    if (!IsOrdinary()) {
        x = WallPositionX();
    } else if (ShouldKite()) {
        x = t.x + s * 0.9f * GetRange();
    } else {
        x = t.x + 3.0f * s;
        const float d = u->team ? static_cast<float>(u->team->direction) : 1.0f;
        const float dx = std::fabs(p.x - t.x);
        // Stay put once in range, not too close and not behind the wall. Against a target 20 away
        // with range 15, the archer heads for 3 units from it but stops as soon as the gap drops
        // below 15.
        if (dx < GetRange() && dx > 0.9f && p.x * d >= WallX() * d) x = p.x;
    }
    const float y = tgt->type == Unit::Type::BARRICADE ? p.y : t.y;
    return {x, y};
}

void ArcherAi::RunToTarget(Unit* u, Vector2 tgt, bool adjustYEarly) {
    const Vector3 p = u->Position();
    const float dx = tgt.x - p.x;
    const float vy = (adjustYEarly || std::fabs(dx) < 7.0f) ? (tgt.y - p.y) * u->runPower : 0.0f;
    // Full power until 0.5 away, then proportional to the gap, so the archer slows into the spot
    // instead of overshooting: 0.2 away gives a fifth of runPower.
    const float vx = std::fabs(dx) > 0.5f ? Sign(dx) * u->runPower : dx * u->runPower;
    u->Run(vx, vy, true);
}

void ArcherAi::RunToTargetCastleArcher(Unit* u, Vector2 tgt, bool adjustYEarly) {
    const Vector3 p = u->Position();
    const float dx = tgt.x - p.x;
    const float vy = (adjustYEarly || std::fabs(dx) < 7.0f) ? (tgt.y - p.y) * u->runPower : 0.0f;
    const float vx = std::fabs(dx) > 0.5f ? Sign(dx) * u->runPower : dx * u->runPower;
    u->Run(vx, vy, false);
}

float ArcherAi::AiDistance(Unit* tgt, Unit* u) {
    if (!tgt || !u) return std::numeric_limits<float>::infinity();
    const float dx = tgt->Position().x - u->Position().x;
    // Depth is measured from the unit's formation row, not from where it stands now, and weighs
    // ten times as much: 3 along and 0.4 in depth make a distance of 5.
    const float dy = tgt->Position().y - Team::GetYPositionFromRow(rowInFormation, unitsInColumn);
    return std::sqrt(dx * dx + (10.0f * dy) * (10.0f * dy));
}
