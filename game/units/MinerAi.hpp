#pragma once
// The miner's decisions: hold a spot at a mine with gold (at most two miners a mine, a later mine
// up to a fifth farther is preferred), mine there, run home with a full bag (or with gold when
// already near the wall), and only fight or follow the waypoint when it cannot mine. A garrison
// order takes miners off the mines.

#include "engine/core/Core.hpp"
#include "game/battle/Ai.hpp"

class Mine;
class Miner;

class MinerAi : public Ai {
public:
    explicit MinerAi(Unit* unit);

    // ---------------------------------------------------------------- fields, in declaration order
    bool isMining = true;              // not read
    engine::Handle<Mine> currentMine;  // the mine whose spot the miner holds
    bool isAbleToMine = true;

    // Home is this close to the wall (in x) for a miner carrying any gold.
    static constexpr float HOME_DISTANCE = 4.0f;
    // A later mine wins when it is nearer than this factor times the current pick.
    static constexpr float MINE_PREFERENCE = 1.2f;

    // Keeps or chooses currentMine and reserves a spot there.
    void UpdateMineTarget();

    void Update() override;
    // The miner's steering: no hold after a change of direction.
    void RunToTarget(Unit* unit, engine::Vector2 target, bool adjustYEarly) override;

private:
    Miner* miner() const;
};
