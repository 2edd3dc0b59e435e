/*
 * Runs one side of a battle, from paying for units to spawning them, placing them and striking
 * them off when lost. Gold and population are charged when a unit is queued; UpdateBuildQueues
 * trains the front entry and hands it to BuildUnit, which adds the unit to units and to a
 * formation. Building, losing a unit and changing stance all lead to fresh waypoints through
 * UpdateFormation. Update also measures the army's average position, which the enemy side reads as
 * its attack goal.
 */
#include "game/battle/Team.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "game/battle/Ai.hpp"
#include "game/battle/CastleArchers.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Hud.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/Statue.hpp"
#include "game/battle/UserInterface.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/shared/Skin.hpp"

namespace {

constexpr float T = Game::BATTLEFIELD_TOP;
constexpr float B = Game::BATTLEFIELD_BOTTOM;

// The level's flags for the build queue, false without a running level.
bool LevelFlag(bool Level::*flag) {
    Level* level = Level::instance.Get();
    return level && level->*flag;
}

// Refusal feedback for the player: the counter shakes and the "Error" sound plays.
void RefuseForPlayer(bool gold) {
    if (Hud* hud = Hud::instance.Get()) {
        auto& animator = gold ? hud->goldAnimator : hud->populationAnimator;
        if (animator) animator->SetTrigger("NotEnough");
    }
    engine::Camera* camera = engine::Camera::main();
    const engine::Vector3 at = camera ? camera->transform()->position() : engine::Vector3{};
    SoundManager::PlayRandomSound("Error", at, 0.25f, false, 0, SoundManager::MIXER_GROUP::UI);
}

}  // namespace

Team::Team(engine::GameObject* castle_, engine::GameObject* wall_, int direction_, Statue* statue_,
           Level::TeamVariables* teamVariables_) {
    rowLeaders.fill(nullptr);
    nextFormationUpdateDelay = 1.0f;
    direction = direction_;
    castle = castle_;
    wall = wall_;
    statue = statue_;
    gold = Game::STARTING_GOLD;
    if (statue_) {
        // Init receives a side that is still being built: direction, castle, wall, statue and gold
        // are set, while teamVariables, formations and castleArchers are not. The statue joins
        // units but no formation here, so MoveInFormation does not place it.
        statue_->Init(this);
        units.emplace_back(statue_);
    }
    teamVariables = teamVariables_;
    unitsLost = 0;
    for (const auto& [name, value] : engine::EnumInfoOf<Unit::Type>().members)
        numberOfUnitsInBuildQueues[static_cast<Unit::Type>(value)] = 0;
    for (const auto& [name, value] : engine::EnumInfoOf<Formation::Group>().members)
        formations[static_cast<Formation::Group>(value)] = Formation{};
    castleArchers = std::make_unique<CastleArchers>(this);
    if (wall_) {
        if (auto* canvas = wall_->GetComponentInChildren<engine::Canvas>(true)) {
            dropOffGoldCanvas = canvas;
            canvas->gameObject()->SetActive(false);
        }
    }
    SetWallRenderOrders();
}

Team::~Team() = default;

void Team::SetEnemy(Team* team) { enemyTeam = team; }

float Team::CastleX() const { return castle ? castle->transform()->position().x : 0.0f; }

void Team::QueueUnit(Unit::Type unitType) {
    Unit* data = Unit::GetUnitData(unitType);
    if (!data) return;
    const bool friendly = IsFriendly();
    float price = static_cast<float>(data->GetCost(friendly));
    if (!friendly && Game::instance) price *= Game::instance->difficultyModifers.unitCost;

    // The check uses the unrounded price and the charge rounds down: at 187.5, a side with 187
    // gold is refused and one with 188 pays 187. Population already includes queued units, so
    // under a cap of 40 a unit of 2 fits at 38 but not at 39.
    const bool tooDear = price > static_cast<float>(gold);
    const bool overCap = population + data->population > Game::POPULATION_LIMIT;
    if (tooDear || overCap) {
        // When both limits fail, the gold counter is the one that shakes.
        if (friendly) RefuseForPlayer(tooDear);
        return;
    }

    gold -= engine::Mathf::FloorToInt(price);
    population += data->population;
    // Equality is enough, since the cap check above keeps the sum from passing the limit.
    if (friendly && population == Game::POPULATION_LIMIT)
        AchievementsData::Unlock(AchievementsData::AchievementType::MAX_POPULATION);

    float b = static_cast<float>(data->buildTime);
    if (friendly) {
        auto skin = data->GetCurrentSkin();
        if (skin && skin->hasIncreasedBuildSpeed) b *= 0.5f;
    }
    buildQueue.push_back(UnitBuildQueue{unitType, b, b});
    ++numberOfUnitsInBuildQueues[unitType];
}

void Team::DeQueueUnit(Unit::Type unitType) {
    // Walking from the back cancels the newest entry, so the one in training goes only when no
    // other of its type waits behind it.
    for (auto it = buildQueue.rbegin(); it != buildQueue.rend(); ++it) {
        Unit* data = Unit::GetUnitData(it->type);
        if (!data || data->type != unitType) continue;
        gold += data->GetCost(IsFriendly());
        population -= data->population;
        // A reverse iterator's base() lies one element further on, hence std::next: for the last
        // of three entries it.base() is end(), while std::next(it).base() is index 2. The erase
        // invalidates the loop's iterators, so the method returns without another step.
        buildQueue.erase(std::next(it).base());
        --numberOfUnitsInBuildQueues[unitType];
        return;
    }
}

void Team::UpdateBuildQueues() {
    if (buildQueue.empty()) return;
    UnitBuildQueue& head = buildQueue.front();
    const float dt = engine::Time::deltaTime();
    // Only the front entry counts down, five times as fast with hasInstantBuild. On a debug level
    // it finishes on its first step whatever time is left.
    head.timeRemaining -= LevelFlag(&Level::hasInstantBuild) ? 5.0f * dt : dt;
    if (head.timeRemaining < 0.0f || LevelFlag(&Level::isDebugLevel)) {
        // The type is copied first because head refers into the vector and dangles after the
        // erase. BuildUnit gets false because QueueUnit has already counted the population.
        const Unit::Type type = head.type;
        --numberOfUnitsInBuildQueues[type];
        buildQueue.erase(buildQueue.begin());
        BuildUnit(type, false);
    }
}

Unit* Team::BuildUnit(Unit::Type unitType, bool includePopulation) {
    engine::GameObject* object = Unit::CreateUnit(unitType);
    Unit* unit = object ? object->GetComponent<Unit>() : nullptr;
    if (!unit) {
        engine::Log::Error("No unit on the pooled object of " + engine::EnumToString(unitType));
        return nullptr;
    }
    units.emplace_back(unit);
    formations[unit->formationGroup].Add(unit);

    const float d = static_cast<float>(direction);
    const engine::Vector2 r = engine::Random::insideUnitCircle() * 2.0f;
    // The spawn point is random within 2 units of a centre half a unit behind the castle: with the
    // castle at -50 and direction +1, x falls between -52.5 and -48.5.
    const engine::Vector3 position{CastleX() + r.x - 0.5f * d, Game::MIDDLE_LINE + r.y, 0.0f};
    unit->SetPosition(position);

    if (engine::rig::Skeleton* skeleton = unit->GetSkeleton()) {
        if (!IsFriendly() && !unit->enemySkin.empty())
            skeleton->SetSkin(unit->enemySkin);
        else if (!unit->skin.empty())
            skeleton->SetSkin(unit->skin);
    }

    unit->Init(this);
    // A first goal 3 units ahead of the spawn point; UpdateFormation below replaces it once the
    // unit's group is placed.
    if (unit->ai) unit->ai->SetWaypoint({position.x + 3.0f * d, position.y});

    Game* game = Game::instance.Get();
    // The game's counter is shared by both sides, so ids differ across the battle. Without a game
    // the side's own build count is used.
    unit->id = game ? game->unitId++ : unitsBuilt;
    std::string name = object->name();
    // Only the word is replaced, not the brackets around it: with id 7, a name like
    // "Archer(Clone)" becomes "Archer(7)".
    if (auto at = name.find("Clone"); at != std::string::npos) name.replace(at, 5, std::to_string(unit->id));
    object->SetName(name);

    // Stable, so that ties keep their build order and the walk over units stays reproducible.
    std::stable_sort(
        units.begin(), units.end(), [](const engine::Handle<Unit>& a, const engine::Handle<Unit>& b) {
            // Handles that no longer resolve rank as -1 and gather at the front.
            Unit* ua = a.Get();
            Unit* ub = b.Get();
            return (ua ? static_cast<int>(ua->type) : -1) < (ub ? static_cast<int>(ub->type) : -1);
        });
    UpdateFormation();

    // True is for units that never went through the queue; this path checks neither gold nor the
    // cap. Military population is added here and not in QueueUnit, so units still in training do
    // not count as strength for TeamAi.
    if (includePopulation) population += unit->population;
    if (unit->type != Unit::Type::MINER) militaryPopulation += unit->population;

    if (!IsFriendly()) {
        if (teamVariables) {
            // The loop does not stop at the first match, so several overrides for one type are
            // applied in list order.
            for (const auto& overrides : teamVariables->customUnits) {
                if (overrides.unit != unitType) continue;
                if (engine::rig::Skeleton* skeleton = unit->GetSkeleton())
                    unit->SetCustomSlots(*skeleton, overrides);
                unit->SetMultipliers(overrides.healthMultiplier, overrides.damageMultiplier);
            }
        }
    } else {
        unit->SetMultipliers(1.0f, 1.0f);
        auto reached = [&](Unit::Type type, int count) {
            // The new unit is already in units and counts itself, so the twelfth living archer
            // gives exactly 12. The test can succeed again after losses and rebuilding.
            return unitType == type && NumberOfUnitsOfType(type) == count;
        };
        if (reached(Unit::Type::ARCHER, 12))
            AchievementsData::Unlock(AchievementsData::AchievementType::ARCHER_CLAN);
        if (reached(Unit::Type::REVORAZO, 8))
            AchievementsData::Unlock(AchievementsData::AchievementType::PHALANX);
        if (reached(Unit::Type::MINER, 8))
            AchievementsData::Unlock(AchievementsData::AchievementType::EIGHT_MINERS);
    }
    ++unitsBuilt;
    return unit;
}

void Team::RemoveUnit(Unit* unit) {
    if (!unit) return;
    engine::Log::Info("Unit lost: " + unit->gameObject()->name() +
                      (IsFriendly() ? " (friendly)" : " (enemy)"));
    // Handles that no longer resolve do not match and stay in the list, which is why the walks
    // over units test for null.
    std::erase_if(units, [&](const engine::Handle<Unit>& h) { return h.Get() == unit; });
    auto group = formations.find(unit->formationGroup);
    if (group != formations.end()) group->second.Remove(unit);
    UpdateFormation();
    // The population is given back at once, so QueueUnit can use the room straight away.
    population -= unit->population;
    if (unit->type != Unit::Type::MINER) militaryPopulation -= unit->population;
    UpdateFormation();
    ++unitsLost;
}

namespace {
// The stance must be stored before UpdateFormation, which reads it to choose the goal. Repeating
// the current stance changes nothing, so timeOfStanceChange keeps the moment of the real switch.
bool ChangeStance(Team& team, Team::Stance stance) {
    if (team.stance == stance) return false;
    team.stance = stance;
    team.timeOfStanceChange = engine::Time::time();
    team.UpdateFormation();
    return true;
}
}  // namespace

bool Team::Attack() { return ChangeStance(*this, Stance::ATTACK); }
bool Team::Defend() { return ChangeStance(*this, Stance::DEFEND); }
bool Team::Garrison() { return ChangeStance(*this, Stance::GARRISON); }

int Team::NumberOfUnitsOfType(Unit::Type type) const {
    int n = 0;
    for (const auto& h : units)
        if (Unit* u = h.Get(); u && u->type == type && !u->IsDead()) ++n;
    return n;
}

void Team::SetUnitSelected(Unit* unit) {
    // The old star goes off before the new one goes on, so selecting the same unit again leaves it
    // marked. Null just clears the selection.
    if (Unit* previous = unitSelected.Get()) previous->SetStar(false);
    unitSelected = unit;
    if (unit) unit->SetStar(true);
}

float Team::GetDefendPositionX() const {
    Level* level = Level::instance.Get();
    Game* game = Game::instance.Get();
    // In a gold rush the side holds 10 units on its own half of the midpoint between the statues:
    // with statues at -60 and 60, the player waits at -10 and the computer at 10. Otherwise the
    // line is 15 units in front of the castle.
    if (level && game && level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH &&
        game->friendlyStatue && game->enemyStatue) {
        const float mid =
            (game->friendlyStatue->transform()->position().x + game->enemyStatue->transform()->position().x) /
            2.0f;
        return mid - 10.0f * static_cast<float>(direction);
    }
    return CastleX() + 15.0f * static_cast<float>(direction);
}

float Team::GetFormationPositionX() const {
    // The enemy's average falls back to its wall when it has no living army, so an attack then
    // heads for the wall.
    if (stance == Stance::ATTACK && enemyTeam) return enemyTeam->averageMilitaryPositionX;
    return GetDefendPositionX();
}

void Team::UpdateFormation() {
    if (stance == Stance::GARRISON) {
        // The garrison goal is one unit behind the castle. lastAttackX is left alone because
        // Update does not compare it during a garrison.
        MoveInFormation(CastleX() - static_cast<float>(direction), true, false);
    } else {
        const float goal = GetFormationPositionX();
        MoveInFormation(goal, false, false);
        lastAttackX = goal;
    }
    lastFormationUpdate = engine::Time::time();
}

// Places the groups one behind another in formationOrder, filling columns from the front. With 4
// units per column, say, 10 units form columns of 4, 4 and 2, and unit 9 stands in column 2, row
// 1. rowLeaders starts empty, which marks the first unit placed in a row as its front, and ends up
// holding the last one placed there.
void Team::MoveInFormation(float goalX, bool garrison, bool /*isFollowTheLeader*/) {
    const float d = static_cast<float>(direction);
    for (auto& leader : rowLeaders) leader = nullptr;
    bool generalsSeen = false;
    int columnOffset = 0;
    Unit* behind = nullptr;
    for (Formation::Group g : Formation::formationOrder) {
        Formation& formation = formations[g];
        const auto& list = formation.units;
        const int count = static_cast<int>(list.size());
        const int cols = formation.FormationCols();
        Unit* last = nullptr;
        for (int n = 0; n < count; ++n) {
            Unit* u = list[n].Get();
            // The index still advances, so a handle that no longer resolves leaves its slot open
            // instead of shifting the others.
            if (!u) continue;
            const bool isGiant = u->formationGroup == Formation::Group::GIANTS;
            // Giants stay outside in a garrison and line up 15 units in front of the castle.
            if (garrison && !isGiant)
                u->Garrison();
            else
                u->UnGarrison();
            const int col = n / Formation::UNITS_PER_COLUMN;
            const int row = n % Formation::UNITS_PER_COLUMN;
            int k = Formation::UNITS_PER_COLUMN;
            // A last column that is not full spreads its units over the whole depth. A remainder
            // of 0 means the column is full.
            if (col + 1 == cols) {
                k = count % Formation::UNITS_PER_COLUMN;
                if (k == 0) k = Formation::UNITS_PER_COLUMN;
            }
            Ai* ai = u->ai.get();
            if (ai && ai->IsInTheFormation()) last = u;
            const float y = GetYPositionFromRow(row, k);
            // s runs from 0 at the bottom line to -1 at the top line, so subtracting it moves
            // upper rows forward, up to one BOTTOM_X_OFFSET.
            const float s = (y - B) / (B - T);
            const float start = garrison && isGiant ? CastleX() + 15.0f * d : goalX;
            const float x = start - static_cast<float>(col) * d - s * Formation::BOTTOM_X_OFFSET * d;
            if (ai) {
                ai->unitToFollowInFormation = col > 0 ? list[n - Formation::UNITS_PER_COLUMN].Get() : nullptr;
                ai->rowInFormation = row;
                ai->colInFormation = col + columnOffset;
                ai->unitsInColumn = k;
                ai->formationY = y;
                ai->isAtFrontOfFormation = !rowLeaders[row];
                ai->unitToStayBehind = behind;
                // Once one general is placed, everyone after it, later generals included, stands 2
                // units further back.
                ai->SetWaypoint(generalsSeen ? engine::Vector2{x - 2.0f * d, y} : engine::Vector2{x, y});
            }
            rowLeaders[row] = u;
            if (g == Formation::Group::GENERALS) generalsSeen = true;
        }
        // The next group stays behind the last unit here that is in the formation. A group with no
        // such unit, or an empty one, passes on null.
        behind = last;
        columnOffset += cols;
        goalX -= Formation::ROW_GAP * static_cast<float>(cols) * d;
    }
}

float Team::GetXOffsetFromY(float /*x*/, float y) const {
    return Formation::BOTTOM_X_OFFSET * static_cast<float>(direction) * (B - y) / (B - T);
}

float Team::GetYPositionFromRow(int row, int unitsInColumn) {
    if (unitsInColumn <= 0) return Game::MIDDLE_LINE;
    // Half a band is added to reach its centre: two units stand at a quarter and three quarters of
    // the depth, a single one in the middle.
    return T + (B - T) * (static_cast<float>(row) + 0.5f) / static_cast<float>(unitsInColumn);
}

void Team::SetWallRenderOrders() {
    if (!wall) return;
    for (engine::Renderer* renderer : wall->GetComponentsInChildren<engine::Renderer>(true)) {
        renderer->sortingLayerName = "Stage";
        Game::SetRenderLayer(renderer->gameObject(), renderer->transform()->position().y);
    }
}

void Team::Update() {
    for (auto& [group, formation] : formations) formation.Update();

    float sum = 0.0f;
    int n = 0;
    for (const auto& h : units) {
        Unit* u = h.Get();
        // Miners and the statue would drag the average towards home, so they are left out.
        if (!u || u->IsDead() || u->type == Unit::Type::MINER || u->type == Unit::Type::STATUE) continue;
        sum += u->Position().x;
        ++n;
    }
    averageMilitaryPositionX =
        n > 0 ? sum / static_cast<float>(n) : (wall ? wall->transform()->position().x : 0.0f);

    // Building comes before the AI walk, so a unit finished now is updated in this same step, but
    // it enters the average in the next one.
    UpdateBuildQueues();
    if (castleArchers) castleArchers->Update();

    mostForwardUnit = nullptr;
    Game* game = Game::instance.Get();
    // With a winner decided the unit AIs stop and mostForwardUnit stays null; the build queue and
    // the formations keep running.
    if (!game || !game->winningTeam) {
        Level* level = Level::instance.Get();
        Unit* controlled = UserInterface::instance ? UserInterface::instance->UnitSelected() : nullptr;
        const float d = static_cast<float>(direction);
        float best = 0.0f;
        // A unit's AI may kill or build and so change the list: walk a copy.
        const std::vector<engine::Handle<Unit>> snapshot = units;
        for (const auto& h : snapshot) {
            Unit* u = h.Get();
            if (!u) continue;
            const bool held = level && (level->ShouldUnitCheer(u) || level->ShouldUnitStandStill(u));
            if (u != controlled && !held && u->ai) u->ai->Update();
            const float forward = u->Position().x * d;
            // The first unit is taken without comparing, since forward can be negative and would
            // lose to the initial 0. Held and player-controlled units skip their AI but still
            // count here.
            if (!mostForwardUnit || forward > best) {
                mostForwardUnit = u;
                best = forward;
            }
        }
    }

    if (stance != Stance::GARRISON) {
        const float now = engine::Time::time();
        // Formations are renewed at random intervals of 1 to 6 seconds, or at once when the goal
        // has moved more than 2 units since the last placement, as when the enemy army being
        // attacked shifts.
        if (now - lastFormationUpdate > nextFormationUpdateDelay ||
            std::fabs(GetFormationPositionX() - lastAttackX) > 2.0f) {
            UpdateFormation();
            nextFormationUpdateDelay = 1.0f + 5.0f * engine::Random::value();
        }
    }
}
