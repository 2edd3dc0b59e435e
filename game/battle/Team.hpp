#pragma once
// One side of a battle: the player's army on the left (direction +1) or the computer's on the
// right (-1). Owns the side's gold, its population against the cap of 40, the build queue, the
// units with the statue, the formations, the stance, the castle archers and the spells in force.
// A plain object made twice by the battle root; Team::Update runs once per physics step.
//
// The battle spells (Team.spells, IsSpellActive, GetSpell) come with the spell classes.

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/battle/Formation.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Unit.hpp"

namespace engine {
class Canvas;
}

class CastleArchers;
class Statue;

class Team {
public:
    ENGINE_NESTED_ENUM(Stance, "Team.Stance", GARRISON = 0, DEFEND = 1, ATTACK = 2)

    // A unit paid for and waiting to be trained.
    struct UnitBuildQueue {
        Unit::Type type = Unit::Type::MINION;
        float timeRemaining = 0.0f;
        float buildTime = 0.0f;  // the adjusted build time the entry started with
    };

    // `teamVariables` belongs to the running level, which outlives the side.
    Team(engine::GameObject* castle, engine::GameObject* wall, int direction, Statue* statue,
         Level::TeamVariables* teamVariables);
    ~Team();
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // ---------------------------------------------------------------- fields
    engine::Handle<engine::GameObject> castle;
    engine::Handle<engine::GameObject> wall;
    std::vector<engine::Handle<Unit>> units;  // the statue included, sorted by unit type after each build
    std::map<Formation::Group, Formation> formations;
    std::unique_ptr<CastleArchers> castleArchers;
    int population = 0;  // built plus queued
    int militaryPopulation = 0;
    int direction = 1;
    Team* enemyTeam = nullptr;
    int gold = 0;
    engine::Handle<Statue> statue;
    float timeOfStanceChange = 0.0f;
    float lastProjectileLaunchTime = Unit::NEG_INFINITY;
    float lastTeamDamagedTime = Unit::NEG_INFINITY;
    std::vector<UnitBuildQueue> buildQueue;
    std::map<Unit::Type, int> numberOfUnitsInBuildQueues;
    Stance stance = Stance::DEFEND;
    Level::TeamVariables* teamVariables = nullptr;
    engine::Handle<Unit> mostForwardUnit;
    std::array<engine::Handle<Unit>, Formation::UNITS_PER_COLUMN> rowLeaders;
    engine::Handle<engine::Canvas> dropOffGoldCanvas;
    float lastFormationUpdate = 0.0f;
    float nextFormationUpdateDelay = 1.0f;
    float lastAttackX = 0.0f;
    float averageMilitaryPositionX = 0.0f;
    int unitsLost = 0;
    engine::Handle<Unit> unitSelected;

    // ---------------------------------------------------------------- operations
    void SetEnemy(Team* team);

    // Pays for a unit and appends it to the build queue, or refuses (silently for the computer).
    void QueueUnit(Unit::Type unitType);
    // Cancels the last queued unit of the type with a refund.
    void DeQueueUnit(Unit::Type unitType);
    // Makes a unit of this side now, near the castle.
    Unit* BuildUnit(Unit::Type unitType, bool includePopulation);
    // Takes a dead or removed unit off the side.
    void RemoveUnit(Unit* unit);

    // Stance changes; false when the side already holds that stance.
    bool Attack();
    bool Defend();
    bool Garrison();

    // Once per physics step.
    void Update();
    void UpdateBuildQueues();

    // Living units of a type (queued ones are not counted).
    int NumberOfUnitsOfType(Unit::Type type) const;
    int GetPopulation() const { return population; }

    Unit* UnitSelected() const { return unitSelected.Get(); }
    // Unmarks the previous unit and marks the new one.
    void SetUnitSelected(Unit* unit);
    float AverageMilitaryPositionX() const { return averageMilitaryPositionX; }

    bool IsFriendly() const { return direction > 0; }

    // Formation placement.
    float GetDefendPositionX() const;
    float GetFormationPositionX() const;
    void UpdateFormation();
    void MoveInFormation(float goalX, bool garrison, bool isFollowTheLeader);

    // The field's slant at depth y for this side: 0 at the bottom line, one BOTTOM_X_OFFSET in
    // the side's direction at the top line, linear and unclamped.
    float GetXOffsetFromY(float x, float y) const;
    // Centre of band `row` (0 at the top) when the depth is cut into `unitsInColumn` bands.
    static float GetYPositionFromRow(int row, int unitsInColumn);

    void SetWallRenderOrders();

    // Units built and killed over the battle, for the end-of-run report.
    int unitsBuilt = 0;

private:
    float CastleX() const;
};
