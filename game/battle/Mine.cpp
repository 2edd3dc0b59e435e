/*
 * Holds the gold heap and the list of miners admitted to it. A miner joins through
 * ReserveSpotForMiner, learns where to stand from GetMiningSpotForMiner, takes gold through
 * ExtractGold and leaves through RelinquishSpotForMiner. The list is pruned whenever space is
 * asked for or a spot is given up, so a place held by a dead or reassigned miner frees itself.
 */
#include "game/battle/Mine.hpp"

#include <algorithm>

#include "engine/render/Renderer.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Team.hpp"
#include "game/units/Miner.hpp"
#include "game/units/MinerAi.hpp"

ENGINE_REGISTER(Mine);

void Mine::Reflect(engine::Reflector<Mine>& r) {
    r.field("gold", &Mine::gold);
    r.field("rocksSprite", &Mine::rocksSprite);
    r.field("goldSprite", &Mine::goldSprite);
    r.field("goldToScale", &Mine::goldToScale);
}

void Mine::Start() {
    for (auto* picture : {rocksSprite.Get(), goldSprite.Get()})
        if (picture) picture->SetSortingLayerName("Stage");
    const float y = transform()->position().y;
    Game::SetRenderLayer(gameObject(), y);
    startingGold = gold;
    startingScale = goldToScale ? goldToScale->transform()->localScale().x : 1.0f;
    miners.clear();
    // Multiplies the authored scale, so a second run would apply the battlefield factor twice.
    const float s = Game::BattlefieldScale(y);
    const engine::Vector3 scale = transform()->localScale();
    transform()->SetLocalScale({scale.x * s, scale.y * s, scale.z * s});
    // HasSpaceForMiner refuses until this is set, because a reservation made earlier would be lost
    // when the list is cleared above.
    started = true;
}

void Mine::UpdateMiners() {
    std::erase_if(miners, [this](const engine::Handle<Miner>& h) {
        Miner* miner = h.Get();
        if (!miner || !miner->ai || !miner->gameObject()->activeInHierarchy() || miner->IsDead()) return true;
        auto* ai = dynamic_cast<MinerAi*>(miner->ai.get());
        // Reserving alone does not keep a spot: the miner's AI must have currentMine on this mine
        // by the next prune, or the miner is dropped.
        return !ai || ai->currentMine.Get() != this;
    });
}

bool Mine::HasSpaceForMiner(Miner* miner) {
    if (!started) return false;
    UpdateMiners();
    if (static_cast<int>(miners.size()) < MAX_MINERS_PER_MINE) return true;
    return MinerAlreadyHasSpot(miner);
}

bool Mine::ReserveSpotForMiner(Miner* miner) {
    // HasSpaceForMiner prunes first and also says yes to a miner already listed, so the last test
    // is what prevents a duplicate entry.
    if (!miner || !HasSpaceForMiner(miner) || MinerAlreadyHasSpot(miner)) return false;
    miners.emplace_back(miner);
    return true;
}

bool Mine::MinerAlreadyHasSpot(Miner* miner) const {
    return std::any_of(miners.begin(), miners.end(),
                       [&](const engine::Handle<Miner>& h) { return h.Get() == miner; });
}

engine::Vector3 Mine::GetMiningSpotForMiner(Miner* miner) const {
    // The index is the miner's present place in the list, so when the first miner is removed the
    // second one answers as first. With the mine at x 10 and direction 1, index 0 stands at 9; any
    // other index, or -1 for an unlisted miner, gives 11.
    int index = -1;
    for (std::size_t i = 0; i < miners.size(); ++i) {
        Miner* listed = miners[i].Get();
        if (listed && miner && listed->id == miner->id) {
            index = static_cast<int>(i);
            break;
        }
    }
    const float d = miner && miner->team ? static_cast<float>(miner->team->direction) : 1.0f;
    const engine::Vector3 p = transform()->position();
    // The first miner digs on the side of its own end of the field.
    const float x = index == 0 ? p.x - d * MINING_OFFSET : p.x + d * MINING_OFFSET;
    return {x, p.y, p.z};
}

void Mine::RelinquishSpotForMiner(Miner* miner) {
    UpdateMiners();
    std::erase_if(miners, [&](const engine::Handle<Miner>& h) { return h.Get() == miner; });
}

int Mine::ExtractGold(int amount) {
    // Never a negative take: that would put gold back and grow the heap past its start.
    const int taken = std::clamp(amount, 0, std::max(gold, 0));
    // With 30 gold left and 50 asked for, 30 is taken, the scale becomes 0 and the mine is
    // deactivated.
    gold -= taken;
    if (goldToScale) {
        // In float: an integer share would empty the heap at once; a mine authored with no gold
        // has nothing to show.
        const float s = startingGold > 0
                            ? static_cast<float>(gold) / static_cast<float>(startingGold) * startingScale
                            : 0.0f;
        goldToScale->transform()->SetLocalScale({s, s, 1.0f});
    }
    if (gold <= 0) gameObject()->SetActive(false);
    return taken;
}
