/*
 * Turns the battlefield around a unit into one movement or attack per step. Update refreshes the
 * target and then takes the first course that applies: strike, close in, keep behind a leader, or
 * walk to the waypoint. NeedsToRunAway blocks both combat courses from inside CanAttack and
 * InAgroRange, so a retreating unit falls through to the walking ones. Most walking goes through
 * RunToTarget, which shares its turn timer with FaceDirection. Comparisons along x are multiplied
 * by the team's direction, so that "further forward" means "greater" for either side.
 */
#include "game/battle/Ai.hpp"

#include <cmath>
#include <limits>

#include "game/battle/Formation.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Statue.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"
#include "game/battle/UserInterface.hpp"

using engine::Time;
using engine::Vector2;
using engine::Vector3;
using engine::Mathf::Sign;

namespace {

float Now() { return Time::time(); }

Game* TheGame() { return Game::instance.Get(); }

// Gives 0 for a missing team or wall, and callers compare against that like any other x.
float WallX(const Team* team) { return team && team->wall ? team->wall->transform()->position().x : 0.0f; }

bool IsPlayerControlled(const Unit* u) {
    auto* ui = UserInterface::instance.Get();
    return u && ui && ui->UnitSelected() == u;
}

}  // namespace

// Spreads the threat distance in IsUnderThreat between 13 and 16, so that neighbours don't all
// raise their guard at the same moment.
Ai::Ai(Unit* owner) : unit(owner) { safetyOffset = engine::Random::NextFloat() * 3.0f; }

Ai::~Ai() = default;

// A turn asked for too early is dropped, not queued; callers simply ask again on a later step. The
// timer restarts even if the unit already faced that way, which can also hold up a turn in
// RunToTarget.
void Ai::FaceDirection(float direction) {
    const float now = Now();
    if (now - lastDirectionChangeTime > DIRECTION_CHANGE_FREQUENCY) {
        unit->FaceDirection(direction);
        lastDirectionChangeTime = now;
    }
}

bool Ai::AtWaypoint(Unit* u, Vector2 point) { return Vector2::Distance(u->Position().xy(), point) < 0.1f; }

void Ai::SetWaypoint(Vector2 point) {
    waypoint = point;
    reachedWaypoint = false;
}

// The unit to follow comes first, the one to stay behind second. A leader must have reached the
// formation itself, or its followers would trail a unit still walking in from its spawn, and one
// steered by the player is passed over so that the rank doesn't copy the player's moves. In
// garrison there is no leader and the waypoint decides.
Unit* Ai::FormationLeader() {
    Team* team = unit->team;
    if (!team || team->stance == Team::Stance::GARRISON) return nullptr;
    Unit* follow = unitToFollowInFormation.Get();
    if (follow && !IsPlayerControlled(follow) && !follow->IsBeingReaped() && follow->ai &&
        follow->ai->hasMadeItToFormationAfterSpawn)
        return follow;
    Unit* behind = unitToStayBehind.Get();
    if (behind && !IsPlayerControlled(behind) && behind->ai && behind->ai->hasMadeItToFormationAfterSpawn)
        return behind;
    return nullptr;
}

void Ai::Update() {
    if (unit->hasBeenFrozen) return;
    UpdateTarget();
    Team* team = unit->team;
    if (!team) return;
    const float d = static_cast<float>(team->direction);
    const Vector3 p = unit->Position();
    Unit* tgt = target.Get();

    if (CanAttack(tgt, unit)) {
        unit->Attack();
        unit->ReleaseAttack();
    } else if (InAgroRange(tgt, unit) && (isAtFrontOfFormation || tgt->type == Unit::Type::STATUE ||
                                          (tgt->type == Unit::Type::GIANT && colInFormation == 1))) {
        // InAgroRange refuses a null target, so tgt can be used from the condition onwards. A unit
        // that isn't at the front gets here only for a statue, or for a giant when it stands in
        // column 1; otherwise it keeps its place.
        Vector2 spot = GetTargetAttackSpot(tgt, unit);
        const float wallX = WallX(team);
        // Keeps the spot in front of the own wall. With direction -1 and the wall at 40, a spot at
        // 42 gives -42 < -40 and becomes 39.9.
        if (spot.x * d < wallX * d) spot.x = wallX + 0.1f * d;
        RunToTarget(unit, spot, false);
        const Vector3 now = unit->Position();
        if (Vector3::Distance(now, Vector3(spot.x, spot.y, 0.0f)) < 1.0f)
            FaceDirection(spot.x - now.x <= 0.0f ? -1.0f : 1.0f);
    } else if (Unit* leader = FormationLeader()) {
        const float rowY = Team::GetYPositionFromRow(rowInFormation, unitsInColumn);
        const Vector3 lp = leader->Position();
        // Aims one row gap behind where the leader will be in half a second: at x 10 with speed 2
        // and direction 1, that is 11 minus the gap.
        const float px = lp.x - Formation::ROW_GAP * d + leader->Velocity().x / 2.0f;
        // The x offset depends on y, so the leader's own offset is taken out and that of this
        // unit's row put in.
        const float spotX = px - team->GetXOffsetFromY(p.x, lp.y) + team->GetXOffsetFromY(p.x, rowY);
        if (tgt && Vector3::Distance(p, Vector3(spotX, rowY, lp.z)) < 0.1f) {
            if (unit->type == Unit::Type::ZUVUV)
                FaceDirection(d);
            else
                FaceDirection(Sign(tgt->Position().x - p.x));
        }
        // Four units or more out of place: catch up, and return before the unit counts as in
        // formation or may block.
        if (std::fabs(spotX - p.x) >= 4.0f) {
            RunToTarget(unit, Vector2(spotX, rowY), false);
            lastFollowUpdate = Now();
            return;
        }
        // Within 0.7 of its place, a unit whose leader is taking damage stands still instead of
        // copying each small shove, apart from one correction when 5 seconds have passed since the
        // last.
        if (!leader->IsStunned() &&
            (std::fabs(spotX - p.x) > 0.7f || !leader->IsBeingDamaged() || Now() - lastFollowUpdate > 5.0f)) {
            RunToTarget(unit, Vector2(spotX, rowY), false);
            lastFollowUpdate = Now();
        }
    } else {
        if (AtWaypoint(unit, waypoint)) {
            FaceDirection(d);
            hasMadeItToFormationAfterSpawn = true;
            UpdateBlock();
            return;
        }
        Vector2 goal = waypoint;
        Game* game = TheGame();
        if (IsBeingUserControlledByPro() && game && game->barricades.empty()) {
            const float now = Now();
            if (now > personalityNextYControlShift) {
                personalityControlledY =
                    Game::BATTLEFIELD_TOP +
                    (Game::BATTLEFIELD_BOTTOM - Game::BATTLEFIELD_TOP) * engine::Random::NextFloat();
                personalityNextYControlShift = now + engine::Random::NextFloat() * 7.0f;
            }
            Team* enemy = team->enemyTeam;
            const float statueX = enemy && enemy->statue ? enemy->statue->transform()->position().x : goal.x;
            goal = Vector2(statueX, personalityControlledY);
        }
        // Adjusts y from the start, so the unit drifts into its row during the whole walk. The
        // return leaves the formation flag unset and skips the guard.
        RunToTarget(unit, goal, true);
        return;
    }
    // Attacking and closing in also end here, so a unit that met the enemy on its way counts as in
    // formation and can lead others.
    hasMadeItToFormationAfterSpawn = true;
    UpdateBlock();
}

// Drops a target that is dead, garrisoned or no longer among the enemy's units, then tests one
// random enemy, then the barricades. Spreading the search over steps keeps each step cheap: with
// 10 enemies, a given one is looked at about every tenth step.
void Ai::UpdateTarget() {
    Team* team = unit->team;
    if (!team) return;
    Team* enemy = team->enemyTeam;
    Unit* tgt = target.Get();
    auto onEnemySide = [enemy](const Unit* u) {
        if (!enemy) return false;
        for (const auto& h : enemy->units)
            if (h.Get() == u) return true;
        return false;
    };
    if (tgt && (tgt->IsDead() || tgt->IsGarrisoned() || !onEnemySide(tgt))) {
        target = nullptr;
        tgt = nullptr;
    }
    const float a = tgt ? AiDistance(tgt, unit) : std::numeric_limits<float>::infinity();
    // A target already in agro range is given up only for one clearly closer, which stops flicker
    // between equals. At distance 6, a candidate at 5.5 fails (6.6) and one at 4 wins (4.8).
    // Without a target the distance is infinite, so any finite one wins.
    const float k = (!tgt || InAgroRange(tgt, unit)) ? 1.2f : 1.0f;
    if (enemy && !enemy->units.empty()) {
        const int index = engine::Random::Range(0, static_cast<int>(enemy->units.size()));
        Unit* candidate = enemy->units[static_cast<std::size_t>(index)].Get();
        if (candidate && !candidate->IsDead() && !candidate->IsGarrisoned() &&
            a > k * AiDistance(candidate, unit)) {
            target = candidate;
            tgt = candidate;
        }
    }
    Game* game = TheGame();
    if (game && team->stance == Team::Stance::ATTACK) {
        const float x = unit->Position().x;
        for (const auto& bh : game->barricades) {
            Unit* b = bh.Get();
            if (!b) continue;
            if (!tgt) {
                target = b;
                tgt = b;
                continue;
            }
            // A barricade wins if it stands nearer than the target on the same side: with the unit
            // at 0 and the target at 10, one at 6 is taken and one at -6 isn't. As tgt moves
            // along, the nearest such barricade is left at the end.
            const float bx = b->Position().x - x, tx = tgt->Position().x - x;
            if (std::fabs(bx) < std::fabs(tx) && Sign(bx) == Sign(tx)) {
                target = b;
                tgt = b;
            }
        }
    }
}

// A weighted distance for ranking targets, not a length in the world. The y gap counts ten times
// and is measured from the formation row, so units prefer enemies in their own lane: a soldier 4
// ahead scores 4, one also 1 off in y about 10.8, a statue 4 ahead 60.
float Ai::AiDistance(Unit* tgt, Unit* u) {
    if (!tgt || !u) return std::numeric_limits<float>::infinity();
    const Vector3 t = tgt->Position();
    const float dx = t.x - u->Position().x;
    const float dy = t.y - u->ai->formationY;
    float w = 3.0f;
    if (tgt->type == Unit::Type::STATUE)
        w = 15.0f;
    else if (tgt->IsMilitaryUnit())
        w = 1.0f;
    float d2 = (10.0f * dy) * (10.0f * dy) + (w * dx) * (w * dx);
    Game* game = TheGame();
    if (u->IsTeamControlled() && game && u->team == game->enemyTeam.get()) {
        if (u->type == Unit::Type::VUDARERO)
            d2 *= 0.4f;
        else if (u->type == Unit::Type::ARCHER)
            d2 *= 0.5f;
    }
    return std::sqrt(d2);
}

// Open towards the rear: enemies behind the unit count at any distance, those ahead up to
// AGRO_RANGE. With direction -1 and the unit at 20, targets at 16 and 30 are in range and one at
// 14 isn't.
bool Ai::InAgroRange(Unit* tgt, Unit* u) {
    if (!tgt || NeedsToRunAway()) return false;
    const float d = static_cast<float>(u->team->direction);
    return (u->Position().x + AGRO_RANGE * d) * d > tgt->Position().x * d;
}

bool Ai::CanAttack(Unit* tgt, Unit* u) {
    if (!tgt || NeedsToRunAway()) return false;
    float r = colInFormation == 1 ? u->attackRangeSecondLine : u->attackRange * u->attackRangeMultiplier;
    const float d = static_cast<float>(u->team->direction);
    const Vector3 p = u->Position();
    // A unit still behind its own wall doesn't attack.
    if (WallX(u->team) * d > p.x * d) return false;
    if (IsBeingUserControlledByPro()) {
        const Vector2 spot = GetTargetAttackSpot(tgt, u);
        return std::fabs(spot.x - p.x) < 0.15f * r && std::fabs(spot.y - p.y) < 0.1f;
    }
    const Vector3 t = tgt->Position();
    const bool barricade = tgt->type == Unit::Type::BARRICADE;
    const float tx = barricade ? t.x - 1.5f * d : t.x;
    const auto* body = tgt->rigidbody2d.Get();
    const float vx = body ? body->velocity().x : 0.0f;
    // A target moving away faster than 1 must be much closer before a blow is started: a reach of
    // 4 shrinks to 1, against 3.2 otherwise. The 0.8 also leaves room for a unit standing at the
    // 0.7 that GetTargetAttackSpot uses.
    if (body && Sign(vx) == Sign(t.x - p.x) && std::fabs(vx) > 1.0f)
        r *= 0.25f;
    else
        r *= 0.8f;
    return std::fabs(tx - p.x) < r && (std::fabs(t.y - p.y) < 0.2f || barricade);
}

// Picks a place at 70 % of the reach on the unit's side of the target, leading one that moves away
// by 0.8 seconds. With the unit at 2, range 4 and multiplier 1, a target resting at 10 gives 7.2;
// moving off at speed 2 it counts as 11.6 and gives 8.8. At a barricade the unit keeps its own y.
Vector2 Ai::GetTargetAttackSpot(Unit* tgt, Unit* u) {
    Vector3 t = tgt->Position();
    const float ux = u->Position().x;
    if (const auto* body = tgt->rigidbody2d.Get()) {
        const float vx = body->velocity().x;
        if (Sign(vx) == Sign(t.x - ux)) t.x += 0.8f * vx;
    }
    const float s = Sign(ux - t.x);
    const float y = tgt->type == Unit::Type::BARRICADE ? u->Position().y : t.y;
    return Vector2(t.x + u->attackRangeMultiplier * s * u->attackRange * 0.7f, y);
}

void Ai::RunToTarget(Unit* u, Vector2 tgt, bool adjustYEarly) {
    const Vector3 p = u->Position();
    float v = 0.0f;
    // Unless asked to adjust early, the unit keeps its row until it is within 7 in x. The speed
    // follows the remaining gap, so it eases into the row.
    if (adjustYEarly || std::fabs(tgt.x - p.x) < 7.0f) v = (tgt.y - p.y) * u->runPower;
    const float toward = Sign(tgt.x - p.x);
    const float d = static_cast<float>(u->team->direction);
    const bool behindWall = p.x * d < WallX(u->team) * d;
    // Too soon after the last turn the unit moves only in y. Behind its own wall this wait doesn't
    // apply.
    if (u->directionFacing != toward && Now() - lastDirectionChangeTime < DIRECTION_CHANGE_FREQUENCY &&
        !behindWall) {
        u->Run(0.0f, v, false);
        return;
    }
    const float dx = tgt.x - p.x;
    // Inside the last 0.5 the speed shrinks with the gap, a fifth of runPower at 0.2, so the unit
    // doesn't swing back and forth over its goal.
    const float h = std::fabs(dx) > 0.5f ? Sign(dx) : dx;
    u->Run(h * u->runPower, v, true);
    if (u->directionFacing != Sign(tgt.x - u->Position().x)) lastDirectionChangeTime = Now();
}

// Called several times in a step, and it updates neededToRunAway as it answers.
bool Ai::NeedsToRunAway() {
    if (IsPlayerControlled(unit)) return false;
    Team* team = unit->team;
    if (!team) return false;
    if (team->stance == Team::Stance::GARRISON && unit->formationGroup != Formation::Group::GIANTS)
        return true;
    const float castleX = team->castle ? team->castle->transform()->position().x : 0.0f;
    float line = 21.0f;
    Level* level = Level::instance.Get();
    if (level && level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH)
        line = std::fabs(castleX - team->GetDefendPositionX()) + 7.0f;
    // Once retreating, the limit moves 4 closer to the castle: with the castle at 0 and direction
    // 1, retreat starts beyond 21 and ends at 17, so a unit at the edge doesn't switch to and fro.
    if (neededToRunAway) line -= 4.0f;
    const float d = static_cast<float>(team->direction);
    if (team->stance == Team::Stance::DEFEND && unit->Position().x * d > (castleX + line * d) * d &&
        !unit->IsTeamControlled()) {
        neededToRunAway = true;
        return true;
    }
    neededToRunAway = false;
    return false;
}

bool Ai::IsUnderThreat() {
    Team* team = unit->team;
    if (!team || !team->enemyTeam) return false;
    Team* enemy = team->enemyTeam;
    if (team->stance == Team::Stance::DEFEND && Now() - enemy->lastProjectileLaunchTime < 5.0f) return true;
    Unit* front = enemy->mostForwardUnit.Get();
    return front && std::fabs(front->Position().x - unit->Position().x) < 13.0f + safetyOffset;
}

void Ai::UpdateBlock() {
    if (!unit->IsRunning() && IsUnderThreat() && !NeedsToRunAway()) unit->Block();
}

bool Ai::IsBeingUserControlledByPro() {
    if (!unit->IsTeamControlled()) return false;
    Level* level = Level::instance.Get();
    if (!level || level->GetGameType() != Level::GAME_TYPE::TOURNAMENT) return false;
    // The opponents' control skill comes with the tournament's personalities; until then no
    // opponent plays at the PRO skill.
    return false;
}
