#pragma once
// A heap of gold that miners of either side dig out. It admits at most two miners at a time, gives
// each a fixed spot beside it, shrinks as gold is taken and is deactivated when empty (it stays in
// Game::mines). The battle root places the mines at the start.

#include <vector>

#include "engine/core/Core.hpp"

namespace engine {
class Renderer;
}

class Miner;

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
    std::vector<engine::Handle<Miner>> miners;  // in the order they reserved

    // ---------------------------------------------------------------- operations (used by miners)
    bool HasSpaceForMiner(Miner* miner);
    bool ReserveSpotForMiner(Miner* miner);
    bool MinerAlreadyHasSpot(Miner* miner) const;
    // The first listed miner stands on the side of its own screen edge, any other on the far side.
    engine::Vector3 GetMiningSpotForMiner(Miner* miner) const;
    void RelinquishSpotForMiner(Miner* miner);
    // Takes up to `amount` (nothing for a negative amount); returns what was actually taken.
    int ExtractGold(int amount);
    bool HasGold() const { return gold > 0; }

    // Drops miners that are gone, have no AI, are dead, are back in the pool or whose AI now holds
    // another mine.
    void UpdateMiners();

    static void Reflect(engine::Reflector<Mine>& r);

    void Start() override;

private:
    bool started = false;
};
