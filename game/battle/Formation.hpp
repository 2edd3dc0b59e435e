#pragma once
// One role group of a side's army (generals, giants, melee, casters, archers, miners) as an
// ordered list: slot i stands in row i % 4 and column i / 4 of the group. Team::MoveInFormation
// turns the six lists of a side into rows, columns, depths and waypoints for the units' AIs.
//
// Unit.hpp includes this header for Formation::Group, so Unit is only forward-declared here.

#include <array>
#include <vector>

#include "engine/core/Handle.hpp"
#include "engine/core/Reflection.hpp"

class Unit;

class Formation {
public:
    ENGINE_NESTED_ENUM(Group, "Formation.Group", GIANTS = 0, MEELEE = 1, CASTERS = 2, ARCHERS = 3, MINERS = 4,
                       GENERALS = 5)

    static constexpr int UNITS_PER_COLUMN = 4;
    static constexpr float ROW_GAP = 0.9f;          // x gap between groups, per column of the group in front
    static constexpr float BOTTOM_X_OFFSET = 1.0f;  // slant of the field from the bottom line to the top
    // The groups from the front of the army toward its own end.
    static constexpr std::array<Group, 6> formationOrder{Group::GENERALS, Group::GIANTS,  Group::MEELEE,
                                                         Group::CASTERS,  Group::ARCHERS, Group::MINERS};

    std::vector<engine::Handle<Unit>> units;

    // Inserts by kind rank (Unit::formationOrder), pushing the displaced units one column back.
    void Add(Unit* unit);
    // Takes a unit out and closes the gap along its row; nothing when it is not listed.
    void Remove(Unit* unit);
    // ceil(count / 4).
    int FormationCols() const;
    // Once per physics step: one swap pass per row lets units that ran ahead move to the front.
    void Update();

    // The rank of a kind in Unit::formationOrder; -1 for kinds not listed (they rank first).
    static int Rank(int unitType);
};
