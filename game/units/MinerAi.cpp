/*
 * Steers one miner, choosing a single action per Update. UpdateMineTarget first refreshes the held
 * mine; then a miner with gold to deliver runs home, one with a usable mine goes to its spot and
 * calls MineGold, and otherwise it fights or heads for the waypoint. Delivery itself happens in
 * Miner::FixedUpdate, which empties the bag and so lets a later Update return to mining.
 */
#include "game/units/MinerAi.hpp"

#include <cmath>

#include "game/battle/Game.hpp"
#include "game/battle/Mine.hpp"
#include "game/battle/Team.hpp"
#include "game/units/Miner.hpp"

using engine::Vector2;
using engine::Vector3;
using engine::Mathf::Sign;

MinerAi::MinerAi(Unit* owner) : Ai(owner) {}

// Only Miner::Init makes this AI, so its unit is always a miner.
Miner* MinerAi::miner() const { return static_cast<Miner*>(unit); }

void MinerAi::UpdateMineTarget() {
    Miner* m = miner();
    Mine* current = currentMine.Get();
    if (current && current->gold <= 0) {
        currentMine = nullptr;
        current = nullptr;
    }
    // A mine out of reach is reconsidered on each call, so a miner still on its way can change its
    // choice.
    if (current && m->CanMine(current)) return;

    Game* game = Game::instance.Get();
    if (!game) return;
    const Vector2 p = m->Position().xy();
    Mine* pick = nullptr;
    float pickDistance = 0.0f;
    for (const auto& handle : game->mines) {
        Mine* mine = handle.Get();
        if (!mine || !mine->HasGold()) continue;
        const float distance = Vector2::Distance(p, mine->transform()->position().xy());
        // With a first pick at 10, a later mine at 11.5 replaces it, since 11.5 < 1.2 x 10. The
        // limit then grows to 13.8, so the order of the list matters.
        if ((!pick || distance < MINE_PREFERENCE * pickDistance) && mine->HasSpaceForMiner(m)) {
            pick = mine;
            pickDistance = distance;
        }
    }
    if (!pick || pick->MinerAlreadyHasSpot(m)) return;
    pick->ReserveSpotForMiner(m);
    currentMine = pick;
}

void MinerAi::Update() {
    UpdateMineTarget();
    Miner* m = miner();
    Team* team = m->team;
    if (!team) return;
    const float d = static_cast<float>(team->direction);
    const Vector3 p = m->Position();
    const float wallX = team->wall ? team->wall->transform()->position().x : p.x;

    // Home with a full bag, or with any gold once near the wall; the drop-off is in the physics step.
    if (m->IsBagFull() || (m->goldInBag > 0 && std::fabs(p.x - wallX) < HOME_DISTANCE)) {
        m->Run(-m->runPower * d, 0.0f, true);
        return;
    }

    if (isAbleToMine && currentMine && team->stance != Team::Stance::GARRISON) {
        UpdateMineTarget();
        Mine* mine = currentMine.Get();
        if (!mine) return;
        const Vector3 spot = mine->GetMiningSpotForMiner(m);
        if (Vector2::Distance(p.xy(), spot.xy()) < 0.1f)
            m->MineGold(mine);
        else
            RunToTarget(m, spot.xy(), false);
        return;
    }

    // No mining: fight like any unit, or keep to the waypoint.
    UpdateTarget();
    Unit* tgt = target.Get();
    if (CanAttack(tgt, m)) {
        m->Attack();
    } else if (InAgroRange(tgt, m)) {
        RunToTarget(m, GetTargetAttackSpot(tgt, m), false);
    } else if (!reachedWaypoint) {
        RunToTarget(m, waypoint, true);
        if (AtWaypoint(m, waypoint)) reachedWaypoint = true;
    }
}

void MinerAi::RunToTarget(Unit* u, Vector2 goal, bool adjustYEarly) {
    const Vector3 p = u->Position();
    const float dx = goal.x - p.x;
    // Unless adjustYEarly is set, the vertical move waits until the goal is less than 7 away in x.
    const float vertical = (adjustYEarly || std::fabs(dx) < 7.0f) ? (goal.y - p.y) * u->runPower : 0.0f;
    // Full power beyond 0.5, then easing off to limit overshoot: 0.4 away gives 0.4 of runPower.
    const float horizontal = std::fabs(dx) > 0.5f ? Sign(dx) * u->runPower : dx * u->runPower;
    u->Run(horizontal, vertical, true);
}
