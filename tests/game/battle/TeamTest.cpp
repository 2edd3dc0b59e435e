// A side: paying for units, the population cap, the build queue, building, removal and stances.

#include "game/progression/AchievementsData.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

// Runs on a real level with its starting units, spawn groups and gold income removed, so a change
// in gold, population or unit count comes from the test's own calls or from the build queue.
class TeamTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        // The lists are emptied before StartBattle, so that no unit is on the field when a test
        // begins to count.
        LoadBattle("Levels/Skirmish", [](Level& l) {
            l.friendlyTeam.startingUnits.clear();
            l.enemyTeam.startingUnits.clear();
            l.enemyTeam.spawnGroups.clear();
            l.goldDistrubtionType = Level::GOLD_DISTRIBUTION_TYPE::NONE;
        });
        // The enemy's computer side stays out of these tests.
        level->enemyAi.reset();
        StartBattle();
    }

    // The plain price from the unit data. What a side really pays can differ: the enemy's price is
    // multiplied by the difficulty.
    static int Cost(Unit::Type type) { return Unit::GetUnitData(type)->cost; }
    static int BuildTime(Unit::Type type) { return Unit::GetUnitData(type)->buildTime; }
};

TEST_F(TeamTest, ThePopulationCapAllowsExactlyForty) {
    Team& team = Friendly();
    team.gold = 100000;
    // The count is set by hand and no units exist. The cap check looks at this number and not at
    // the unit list.
    team.population = 40;
    team.QueueUnit(Unit::Type::ZAZUVEVERO);
    EXPECT_TRUE(team.buildQueue.empty());
    EXPECT_EQ(team.gold, 100000) << "a refusal takes nothing";
    EXPECT_FALSE(AchievementsData::IsUnlocked("MAX_POPULATION"));

    team.population = 39;
    // 39 + 1 is exactly 40 and still allowed. The population rises when the unit is paid for, not
    // when it is built, so the achievement unlocks with the unit still in the queue.
    team.QueueUnit(Unit::Type::ZAZUVEVERO);
    ASSERT_EQ(team.buildQueue.size(), 1u);
    EXPECT_EQ(team.population, 40);
    EXPECT_EQ(team.gold, 100000 - Cost(Unit::Type::ZAZUVEVERO));
    EXPECT_TRUE(AchievementsData::IsUnlocked("MAX_POPULATION"));

    team.QueueUnit(Unit::Type::MINER);
    EXPECT_EQ(team.buildQueue.size(), 1u) << "every further queue is refused";
    // Cancelling gives back the population place and empties the queue, so the one entry found at
    // the end is the miner that was refused just before.
    team.DeQueueUnit(Unit::Type::ZAZUVEVERO);
    EXPECT_EQ(team.population, 39);
    team.QueueUnit(Unit::Type::MINER);
    EXPECT_EQ(team.buildQueue.size(), 1u);
}

TEST_F(TeamTest, GoldEqualToThePriceIsEnough) {
    Team& team = Friendly();
    const int price = Unit::GetUnitData(Unit::Type::ARCHER)->GetCost(true);
    // One gold short, to place the limit exactly: the price itself must be accepted and leave 0.
    team.gold = price - 1;
    team.QueueUnit(Unit::Type::ARCHER);
    EXPECT_TRUE(team.buildQueue.empty());
    team.gold = price;
    team.QueueUnit(Unit::Type::ARCHER);
    EXPECT_EQ(team.buildQueue.size(), 1u);
    EXPECT_EQ(team.gold, 0);
    EXPECT_EQ(team.numberOfUnitsInBuildQueues[Unit::Type::ARCHER], 1);
}

TEST_F(TeamTest, TheEnemyPaysTheDifficultysUnitCostFloored) {
    Team& team = Enemy();
    // An odd cost times 1.5 ends in a half. A cost of 25, for example, makes 37.5.
    game->difficultyModifers.unitCost = 1.5f;
    const int cost = Cost(Unit::Type::ZAZUVEVERO);
    const float price = 1.5f * static_cast<float>(cost);
    ASSERT_NE(price, std::floor(price)) << "the case needs an odd cost";
    // A fraction short is refused, and silently.
    team.gold = static_cast<int>(std::floor(price));
    team.QueueUnit(Unit::Type::ZAZUVEVERO);
    EXPECT_TRUE(team.buildQueue.empty());
    EXPECT_EQ(team.gold, static_cast<int>(std::floor(price)));
    team.gold = 1000;
    team.QueueUnit(Unit::Type::ZAZUVEVERO);
    ASSERT_EQ(team.buildQueue.size(), 1u);
    EXPECT_EQ(team.gold, 1000 - static_cast<int>(std::floor(price)));

    // The player's side never pays the difficulty factor.
    Friendly().gold = 1000;
    // The factor of 1.5 is still set, so the lower price paid here is due to the side alone.
    Friendly().QueueUnit(Unit::Type::ZAZUVEVERO);
    EXPECT_EQ(Friendly().gold, 1000 - Unit::GetUnitData(Unit::Type::ZAZUVEVERO)->GetCost(true));
}

TEST_F(TeamTest, OnlyTheHeadOfTheQueueCountsDownAndOneUnitIsBuiltPerStep) {
    Team& team = Friendly();
    team.gold = 10000;
    team.QueueUnit(Unit::Type::MINER);
    team.QueueUnit(Unit::Type::ZAZUVEVERO);
    // The second entry must keep its full time for as long as the miner is ahead of it.
    const float before = team.buildQueue[1].timeRemaining;
    Steps(10);
    EXPECT_FLOAT_EQ(team.buildQueue[1].timeRemaining, before);
    // Ten steps of 0.02 s make 0.2 s. The tolerance allows for the rounding of ten separate
    // subtractions.
    EXPECT_NEAR(team.buildQueue[0].timeRemaining, static_cast<float>(BuildTime(Unit::Type::MINER)) - 0.2f,
                1e-3f);

    // Built on the first step that takes the head below 0.
    const int steps = static_cast<int>(std::ceil(static_cast<float>(BuildTime(Unit::Type::MINER)) / 0.02f));
    // Ten steps have already run, so this stops one short of the total: with 250 steps, 249 have
    // passed and about 0.02 s is left.
    Steps(steps - 10 - 1);
    EXPECT_EQ(team.NumberOfUnitsOfType(Unit::Type::MINER), 0);
    // Two steps and not one, because the head is built only below 0 and rounding can leave it at
    // or just above 0 after the exact count.
    Steps(2);
    EXPECT_EQ(team.NumberOfUnitsOfType(Unit::Type::MINER), 1);
    EXPECT_EQ(team.buildQueue.size(), 1u);
    // The count per type falls as the unit leaves the queue, while the soldier behind it is still
    // counted.
    EXPECT_EQ(team.numberOfUnitsInBuildQueues[Unit::Type::MINER], 0);
    EXPECT_EQ(team.numberOfUnitsInBuildQueues[Unit::Type::ZAZUVEVERO], 1);
}

TEST_F(TeamTest, InstantBuildCountsDownFiveTimesFaster) {
    level->hasInstantBuild = true;
    Team& team = Friendly();
    team.gold = 10000;
    team.QueueUnit(Unit::Type::ZAZUVEVERO);
    const float seconds = static_cast<float>(BuildTime(Unit::Type::ZAZUVEVERO)) / 5.0f;
    // Stops one step before the shortened time is over. A build time of 10 s, for example, becomes
    // 2 s or 100 steps: 99 must not be enough, and the two further steps must be.
    Steps(static_cast<int>(seconds / 0.02f) - 1);
    EXPECT_EQ(team.NumberOfUnitsOfType(Unit::Type::ZAZUVEVERO), 0);
    Steps(2);
    EXPECT_EQ(team.NumberOfUnitsOfType(Unit::Type::ZAZUVEVERO), 1);
}

TEST_F(TeamTest, ADebugLevelBuildsOneQueuedUnitEveryStep) {
    level->isDebugLevel = true;
    Team& team = Friendly();
    team.gold = 10000;
    // Three of the same kind wait together. The countdown is skipped on a debug level, yet each
    // step takes just one unit from the queue.
    for (int i = 0; i < 3; ++i) team.QueueUnit(Unit::Type::MINER);
    Steps(1);
    EXPECT_EQ(team.NumberOfUnitsOfType(Unit::Type::MINER), 1);
    Steps(1);
    EXPECT_EQ(team.NumberOfUnitsOfType(Unit::Type::MINER), 2);
    Steps(1);
    EXPECT_EQ(team.NumberOfUnitsOfType(Unit::Type::MINER), 3);
    EXPECT_TRUE(team.buildQueue.empty());
}

TEST_F(TeamTest, CancellingTakesTheLastQueuedUnitOfTheTypeWithARefund) {
    Team& team = Friendly();
    team.gold = 10000;
    team.QueueUnit(Unit::Type::ZAZUVEVERO);
    team.QueueUnit(Unit::Type::ZAZUVEVERO);
    team.QueueUnit(Unit::Type::ARCHER);
    // Lets the head lose some time, so that the two soldiers differ and it shows which of them was
    // cancelled.
    Steps(5);
    const float headLeft = team.buildQueue[0].timeRemaining;
    const int gold = team.gold;
    const int population = team.population;
    // The queue is soldier, soldier, archer. The search takes the last soldier, at index 1, so the
    // progress already made on the head is not lost.
    team.DeQueueUnit(Unit::Type::ZAZUVEVERO);
    ASSERT_EQ(team.buildQueue.size(), 2u);
    EXPECT_EQ(team.buildQueue[0].type, Unit::Type::ZAZUVEVERO);
    EXPECT_FLOAT_EQ(team.buildQueue[0].timeRemaining, headLeft) << "the head keeps its countdown";
    EXPECT_EQ(team.buildQueue[1].type, Unit::Type::ARCHER);
    // The refund is the full price paid, and the population place comes back with it.
    EXPECT_EQ(team.gold, gold + Unit::GetUnitData(Unit::Type::ZAZUVEVERO)->GetCost(true));
    EXPECT_EQ(team.population, population - 1);
    EXPECT_EQ(team.numberOfUnitsInBuildQueues[Unit::Type::ZAZUVEVERO], 1);

    // Without a match nothing may be removed.
    team.DeQueueUnit(Unit::Type::GIANT);  // nothing of that type queued
    EXPECT_EQ(team.buildQueue.size(), 2u);
}

TEST_F(TeamTest, BuildingAndRemovingKeepThePopulationsHonest) {
    Team& team = Friendly();
    // With false, BuildUnit leaves the population alone, because QueueUnit has already added it.
    // Passing true on the queue's path would count the unit twice.
    Unit* miner = team.BuildUnit(Unit::Type::MINER, false);
    Unit* revorazo = team.BuildUnit(Unit::Type::REVORAZO, false);
    // Built from the queue: the population was counted when paid for.
    EXPECT_EQ(team.population, 0);
    // The military count is different: it is raised when the unit is built, whichever flag is
    // passed, and the miner adds nothing to it.
    EXPECT_EQ(team.militaryPopulation, revorazo->population);
    // With true the unit was never queued, so its population is added here.
    Unit* giant = team.BuildUnit(Unit::Type::GIANT, true);
    EXPECT_EQ(team.population, giant->population);
    EXPECT_EQ(team.militaryPopulation, revorazo->population + giant->population);

    // Sorted by unit type number, the statue included.
    for (std::size_t i = 1; i < team.units.size(); ++i)
        EXPECT_LE(static_cast<int>(team.units[i - 1]->type), static_cast<int>(team.units[i]->type));

    // Removal takes the giant's own population from both counts, which brings each back to its
    // value before the giant was built.
    team.RemoveUnit(giant);
    EXPECT_EQ(team.population, 0);
    EXPECT_EQ(team.militaryPopulation, revorazo->population);
    EXPECT_EQ(team.unitsLost, 1);
    team.RemoveUnit(miner);
    EXPECT_EQ(team.militaryPopulation, revorazo->population) << "a miner is no military";
    EXPECT_EQ(team.unitsLost, 2);
    // The miner must also leave its formation, or the group would go on holding a unit that the
    // team has removed.
    EXPECT_EQ(team.formations[Formation::Group::MINERS].units.size(), 0u);
}

TEST_F(TeamTest, UnitsFromSpawnsCountEvenBeyondTheCap) {
    Team& team = Enemy();
    // The cap belongs to QueueUnit. BuildUnit does not check it, so a spawn at 40 goes through and
    // makes 41.
    team.population = 40;
    team.BuildUnit(Unit::Type::ZAZUVEVERO, true);
    EXPECT_EQ(team.population, 41);
}

TEST_F(TeamTest, TheTwelfthLivingArcherIsAnAchievement) {
    Team& team = Friendly();
    // Eleven are built first to show that the achievement waits for the twelfth.
    for (int i = 0; i < 11; ++i) team.BuildUnit(Unit::Type::ARCHER, true);
    EXPECT_FALSE(AchievementsData::IsUnlocked("ARCHER_CLAN"));
    team.BuildUnit(Unit::Type::ARCHER, true);
    EXPECT_TRUE(AchievementsData::IsUnlocked("ARCHER_CLAN"));
    // The computer's archers never count.
    EXPECT_FALSE(AchievementsData::IsUnlocked("EIGHT_MINERS"));
    // The enemy gets eight miners, the number in the achievement's name, and it must stay locked.
    for (int i = 0; i < 8; ++i) Enemy().BuildUnit(Unit::Type::MINER, true);
    EXPECT_FALSE(AchievementsData::IsUnlocked("EIGHT_MINERS"));
}

TEST_F(TeamTest, EnemyUnitsTakeTheLevelsOverrides) {
    // One override with its default values, of which only the kind and two multipliers are then
    // changed. A unit picks up an override when its type matches.
    level->enemyTeam.customUnits = {Level::UnitOverrides{}};
    level->enemyTeam.customUnits[0].unit = Unit::Type::ZAZUVEVERO;
    level->enemyTeam.customUnits[0].healthMultiplier = 2.0f;
    level->enemyTeam.customUnits[0].damageMultiplier = 3.0f;
    Unit* enemy = Enemy().BuildUnit(Unit::Type::ZAZUVEVERO, true);
    EXPECT_FLOAT_EQ(enemy->healthMutliplier, 2.0f);
    EXPECT_FLOAT_EQ(enemy->damageMultiplier, 3.0f);
    // No override names the archer, so its multiplier stays at 1.
    Unit* archer = Enemy().BuildUnit(Unit::Type::ARCHER, true);
    EXPECT_FLOAT_EQ(archer->damageMultiplier, 1.0f);
}

TEST_F(TeamTest, AStanceAlreadyHeldIsNoChange) {
    Team& team = Friendly();
    // Moves the clock on from the moment of the last stance change, so that a wrongly renewed
    // stamp would differ from the old one.
    Steps(10);
    const float stamped = team.timeOfStanceChange;
    // The side already starts in DEFEND, so the call reports no change and must leave the stamp
    // alone.
    EXPECT_FALSE(team.Defend());
    EXPECT_FLOAT_EQ(team.timeOfStanceChange, stamped);
    EXPECT_TRUE(team.Attack());
    EXPECT_EQ(team.stance, Team::Stance::ATTACK);
    EXPECT_FLOAT_EQ(team.timeOfStanceChange, engine::Time::time());
    EXPECT_TRUE(team.Garrison());
    EXPECT_TRUE(team.Defend());
}

TEST_F(TeamTest, TheSlantIsOneUnitForwardAtTheTopLine) {
    struct Case {
        float y;
        float friendly;
    };
    // The offset grows evenly from 0 at the bottom line to 1 at the top and is not held at 1
    // beyond it: a whole field height above the top gives 2. DepthY counts the other way, so a
    // depth of 0.2 gives 0.8.
    const Case cases[] = {{Game::BATTLEFIELD_BOTTOM, 0.0f},
                          {Game::BATTLEFIELD_TOP, 1.0f},
                          {Game::DepthY(0.2f), 0.8f},
                          {Game::DepthY(0.5f), 0.5f},
                          {Game::BATTLEFIELD_TOP + (Game::BATTLEFIELD_TOP - Game::BATTLEFIELD_BOTTOM), 2.0f}};
    for (const Case& c : cases) {
        // The two sides are asked with different x values, 123 and 0, and give the same size of
        // offset, so x does not enter into it. The enemy's sign is reversed because its forward is
        // to the left.
        EXPECT_NEAR(Friendly().GetXOffsetFromY(123.0f, c.y), c.friendly, 1e-4f) << c.y;
        EXPECT_NEAR(Enemy().GetXOffsetFromY(0.0f, c.y), -c.friendly, 1e-4f) << c.y;
    }
}

TEST_F(TeamTest, TheSidesControlledUnitCarriesTheStar) {
    Unit* a = Friendly().BuildUnit(Unit::Type::ZAZUVEVERO, true);
    Unit* b = Friendly().BuildUnit(Unit::Type::ZAZUVEVERO, true);
    // Reads the star off the skeleton: it is the attachment in the slot "root". An empty name
    // means that the slot shows nothing.
    auto star = [](Unit* u) {
        const engine::rig::RegionAttachment* shown = u->GetSkeleton()->FindSlot("root")->GetAttachment();
        return shown ? shown->name : std::string();
    };
    Friendly().SetUnitSelected(a);
    EXPECT_EQ(star(a), "Starwdropshadow");
    // Selecting another unit must also clear the first one, so that a side never shows two stars.
    Friendly().SetUnitSelected(b);
    EXPECT_EQ(star(a), "");
    EXPECT_EQ(star(b), "Starwdropshadow");
    Friendly().SetUnitSelected(nullptr);
    EXPECT_EQ(star(b), "");
    EXPECT_EQ(Friendly().UnitSelected(), nullptr);
}

}  // namespace
