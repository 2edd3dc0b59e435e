#pragma once
// A heap of gold that miners of either side dig out. It admits at most two miners at a time, gives
// each a fixed spot beside it, shrinks as gold is taken and is deactivated when empty (it stays in
// Game::mines). The battle root places the mines at the start.
//
// A listed miner also loses its spot once its AI digs at another mine; that test comes with the
// miner's own AI.

#include <vector>

#include "engine/core/Core.hpp"

namespace engine {
class Renderer;
}

class Unit;

class Mine : public engine::Behaviour {
    ENGINE_TYPE(Mine, engine::Behaviour)

public:
    static constexpr int MAX_MINERS_PER_MINE = 2;
    static constexpr float MINING_OFFSET = 1.0f;

    // ---------------------------------------------------------------- fields, in declaration order
    int gold = 2500;
    int startingGold = 0;
    float startingScale = 1.0f;
    engine::Handle<engine::Renderer> rocksSprite;
    engine::Handle<engine::Renderer> goldSprite;
    engine::Handle<engine::GameObject> goldToScale;
    std::vector<engine::Handle<Unit>> miners;  // in the order they reserved

    // ---------------------------------------------------------------- operations (used by miners)
    bool HasSpaceForMiner(Unit* miner);
    bool ReserveSpotForMiner(Unit* miner);
    bool MinerAlreadyHasSpot(Unit* miner) const;
    // The first listed miner stands on the side of its own screen edge, any other on the far side.
    engine::Vector3 GetMiningSpotForMiner(Unit* miner) const;
    void RelinquishSpotForMiner(Unit* miner);
    // Takes up to `amount`; returns what was actually taken.
    int ExtractGold(int amount);
    bool HasGold() const { return gold > 0; }

    // Drops miners that are gone, have no AI, are dead or dig elsewhere.
    void UpdateMiners();

    static void Reflect(engine::Reflector<Mine>& r);

    void Start() override;

private:
    bool started = false;
};
