#pragma once
// The worker: walks to a gold mine, swings its pickaxe, takes gold into its bag on each "Mine"
// animation event, carries a full bag to its own wall and adds it to its side's gold. The bag and
// the pickaxe grow with the campaign upgrades on the player's side and with the level's overrides
// on the computer's. A miner steered by the player mines through its control panel (MineGold with
// its AI's current mine).
//
// Least real for now: the battle spells and the tournament avatars do not exist yet, so no side's
// Gold Rush is ever active (the bag keeps its size and the swing its speed, the hustle particles
// stay off) and no miner is paid the tournament's miner bonus.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/battle/Unit.hpp"

namespace engine {
class Image;
}

class Mine;

class Miner : public Unit {
    ENGINE_TYPE(Miner, Unit)

public:
    // ---------------------------------------------------------------- fields, in declaration order
    engine::Handle<::Mine> targetMine;  // the mine last given to MineGold; a swing does nothing without it
    int amountMinedPerHit = 25;
    int bagSize = 100;
    int goldInBag = 0;
    float userControlledMiningMultiplier = 1.5f;
    float minerBagUpgradePercentagePerLevel = 0.3f;
    float minerMiningRateUpgradePercentagePerLevel = 0.3f;
    engine::Handle<engine::GameObject> hustleParticleEffect;
    float miningRate = 1.0f;
    std::vector<std::string> mineAnimations;
    int originalBagSize = 0;
    float originalMiningRate = 0.0f;
    std::vector<std::string> bagUpgrades;      // not read by the battle
    std::vector<std::string> pickAxeUpgrades;  // not read by the battle
    engine::Handle<engine::GameObject> goldCollectedBar;
    engine::Handle<engine::Image> goldBar;

    // A swing reaches a mine this far from the skeleton's picture.
    static constexpr float MINING_REACH = 1.5f;
    // A miner carrying gold empties its bag this close to its wall (in x).
    static constexpr float DROP_OFF_DISTANCE = 1.0f;

    // ---------------------------------------------------------------- mining
    // Faces the mine and keeps the mining animation going; nothing for a null mine or a full bag.
    void MineGold(::Mine* mine);
    // Whether the skeleton's picture is within reach of the mine's position (all three axes).
    bool CanMine(::Mine* mine) const;
    // bagSize, or the larger Gold Rush bag while the side's Gold Rush is active.
    int BagCapacity() const;
    bool IsBagFull() const { return goldInBag >= BagCapacity(); }
    // Track 0 plays one of mineAnimations and is before 0.9 of its end.
    bool IsMining() const;
    // Empties the bag into the side's gold (the drop-off at the wall).
    void DropOffGold();
    bool IsGoldRushActive() const;

    // ---------------------------------------------------------------- unit overrides, in slot order
    // The "Mine" animation event: gold from the nearest mine in reach into the bag.
    void Mine() override;
    void Init(Team* team) override;
    // The base step, then the Gold Rush particles, the bag gauge and the drop-off at the wall.
    void FixedUpdate() override;
    void UpdateDrag() override;
    void Kill(bool isHeadShot = false, int dir = 0, bool isSpearHeadShot = false) override;
    bool CanRun() override;
    void SetSlotsFromCampaignData(engine::rig::Skeleton& skeleton) override;
    void SetSlotsForSkinSelect(engine::SkeletonGraphic& skeleton, const std::shared_ptr<Vornhal::Skin>& skin,
                               int level) override;

    static void Reflect(engine::Reflector<Miner>& r);

private:
    bool hasCapturedOriginals = false;
};
