/*
 * Decides for the computer side what to train and which stance to hold, on standard levels only.
 * Update first tries to queue units, then checks the stance by comparing both sides' military
 * population, the distances to the own wall and recent fire. The limits for entering and leaving a
 * stance mostly differ, which keeps the side from flipping back and forth on small changes. Team
 * carries out the decisions and still applies its own price and population checks.
 */
#include "game/battle/TeamAi.hpp"

#include <algorithm>
#include <cmath>

#include "game/battle/Game.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Statue.hpp"
#include "game/battle/Team.hpp"

namespace {

// Position of a kind in Unit::buyOrder; kinds not listed come first.
int BuyRank(Unit::Type type) {
    const auto& order = Unit::buyOrder;
    auto it = std::find(order.begin(), order.end(), type);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

Level* RunningLevel() { return Level::instance.Get(); }

}  // namespace

TeamAi::TeamAi(Team* team_) : team(team_) {
    if (!team || !team->teamVariables) return;
    auto& kinds = team->teamVariables->unitTypes;
    // The list is the level's own, so the new order remains there. Unlisted kinds all rank -1 and
    // keep the level's order among themselves.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](Unit::Type a, Unit::Type b) { return BuyRank(a) < BuyRank(b); });
}

void TeamAi::Update() {
    Level* level = RunningLevel();
    if (!team || !level || level->levelType != Level::LEVEL_TYPE::STANDARD) return;
    UpdateBuild();
    UpdateStance();
}

void TeamAi::UpdateBuild() {
    const float now = engine::Time::time();
    // At least 2 seconds pass between rounds, and a new one waits until the queue has run empty.
    if (!(now - lastBuildUpdate > 2.0f) || !team->buildQueue.empty() || !team->teamVariables) return;
    const auto kinds = team->teamVariables->unitTypes;  // QueueUnit never changes it, but stay safe
    bool queued = false;
    bool wantedButUnaffordable = false;
    for (Unit::Type kind : kinds) {
        if (team->NumberOfUnitsOfType(kind) >= Level::GetTeamAiBuildTargetForUnit(*team, kind)) continue;
        Unit* data = Unit::GetUnitData(kind);
        // The first affordable kind below its target is queued. A kind that costs too much is
        // passed over for later ones, but its flag blocks the spending below, so gold can build up
        // for it.
        if (data && team->gold >= data->cost) {
            team->QueueUnit(kind);
            queued = true;
            break;
        }
        wantedButUnaffordable = true;
    }
    if (!queued && !wantedButUnaffordable) {
        // With all targets met, one of each non-miner kind is requested in buy order, and
        // QueueUnit refuses whatever the remaining gold or population cannot cover.
        for (Unit::Type kind : kinds)
            if (kind != Unit::Type::MINER) team->QueueUnit(kind);
    }
    lastBuildUpdate = now;
}

void TeamAi::UpdateStance() {
    switch (team->stance) {
        case Team::Stance::DEFEND:
        case Team::Stance::ATTACK:
            // Garrisoning is tested before attack or defence. The way out leads through DEFEND, so
            // an attack needs a later update. lastGarrisonTime marks the entry, and the 6 second
            // pause counts from there.
            if (ShouldGarrison()) {
                team->Garrison();
                lastGarrisonTime = engine::Time::time();
            } else if (team->stance == Team::Stance::DEFEND) {
                if (ShouldAttack()) team->Attack();
            } else if (ShouldDefend()) {
                team->Defend();
            }
            break;
        case Team::Stance::GARRISON:
            if (ShouldUnGarrison()) team->Defend();
            break;
    }
}

float TeamAi::BalanceOfPowersRatio() const {
    const int enemy = team->enemyTeam ? team->enemyTeam->militaryPopulation : 0;
    // A value of 1 passes the ratio tests for attacking, which leaves the population target to
    // decide.
    if (enemy == 0) return 1.0f;
    return static_cast<float>(team->militaryPopulation) / static_cast<float>(enemy);
}

float TeamAi::BalanceOfPowers() const {
    const int enemy = team->enemyTeam ? team->enemyTeam->militaryPopulation : 0;
    return static_cast<float>(team->militaryPopulation - enemy);
}

int TeamAi::Giants() const {
    return team->NumberOfUnitsOfType(Unit::Type::GIANT) + team->NumberOfUnitsOfType(Unit::Type::GIANT_BOSS);
}

bool TeamAi::IsUnderFire() const {
    const float now = engine::Time::time();
    const Team* enemy = team->enemyTeam;
    // Both must have happened in the last 10 seconds: an enemy shot and damage to this side. The
    // first 10 seconds after loading never count.
    return engine::Time::timeSinceLevelLoad() > 10.0f && enemy &&
           now - enemy->lastProjectileLaunchTime < 10.0f && now - team->lastTeamDamagedTime < 10.0f;
}

float TeamAi::DistanceFromWall(float x) const {
    const float wallX = team->wall ? team->wall->transform()->position().x : 0.0f;
    return std::fabs(x - wallX);
}

namespace {
bool StatueIsLow(const Team& team) {
    Statue* statue = team.statue.Get();
    return statue && statue->health < 300.0f;
}
}  // namespace

bool TeamAi::ShouldGarrison() {
    const Team* enemy = team->enemyTeam;
    // A living giant or a statue below 300 health keeps the army in the field; the same conditions
    // end a garrison in ShouldUnGarrison.
    if (Giants() > 0 || StatueIsLow(*team) || !enemy || !enemy->mostForwardUnit) return false;
    const float front = enemy->mostForwardUnit->Position().x;
    // This test precedes the 6 second pause, so a side without an army shelters at once when the
    // enemy's front is within 16 units of the wall.
    if (enemy->militaryPopulation > 0 && team->militaryPopulation == 0 && DistanceFromWall(front) < 16.0f)
        return true;
    if (team->stance != Team::Stance::GARRISON && engine::Time::time() - lastGarrisonTime < 6.0f)
        return false;
    const float enemyAverage = DistanceFromWall(enemy->averageMilitaryPositionX);
    // Under fire, 5 against 10 gives 0.5 and garrisons. Without fire, an enemy within 16 units
    // needs a lead of more than 3: 6 against 10 garrisons, 7 against 10 does not.
    if (IsUnderFire() && enemyAverage < 30.0f && BalanceOfPowersRatio() < 0.6f) return true;
    if (enemyAverage < 16.0f) return BalanceOfPowers() < -3.0f;
    return false;
}

bool TeamAi::ShouldUnGarrison() {
    const Team* enemy = team->enemyTeam;
    if (Giants() > 0 || StatueIsLow(*team) || !enemy || !enemy->mostForwardUnit) return true;
    // Leaving needs more than 0.65 where entering needed less than 0.6. Without fire, the enemy's
    // front must be beyond 20 units or the own army at least as large.
    if (IsUnderFire()) return BalanceOfPowersRatio() > 0.65f;
    return DistanceFromWall(enemy->mostForwardUnit->Position().x) > 20.0f ||
           (team->militaryPopulation != 0 && BalanceOfPowers() > -1.0f);
}

bool TeamAi::ShouldAttack() {
    Level* level = RunningLevel();
    if (level && (level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH ||
                  level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::NONE))
        return true;
    if (Giants() > 0) return true;
    if (IsUnderFire()) return BalanceOfPowersRatio() > 0.7f;
    const int target = team->teamVariables ? team->teamVariables->aiAttackMilitaryPopulationTarget : 0;
    // With a target of 20, the attack starts at 20 population and a ratio above 0.8. ShouldDefend
    // calls it off at 11, below 0.6 of the target, or when the ratio drops under 0.8.
    return team->militaryPopulation >= target && BalanceOfPowersRatio() > 0.8f;
}

bool TeamAi::ShouldDefend() {
    Level* level = RunningLevel();
    if (level && (level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH ||
                  level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::NONE))
        return false;
    if (Giants() > 0) return false;
    if (IsUnderFire()) return BalanceOfPowersRatio() < 0.3f;
    const int target = team->teamVariables ? team->teamVariables->aiAttackMilitaryPopulationTarget : 0;
    return 0.6f * static_cast<float>(target) > static_cast<float>(team->militaryPopulation) ||
           BalanceOfPowersRatio() < 0.8f;
}
