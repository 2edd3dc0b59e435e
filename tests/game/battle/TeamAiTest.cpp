// The computer side's strategy: the order it buys in, what it queues, and when it garrisons,
// defends or attacks.

#include <memory>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Core.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Statue.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/TeamAi.hpp"
#include "game/battle/Unit.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

// Two sides 100 apart and a level that never runs on its own: the test drives the AI.
class TeamAiTest : public testsupport::EngineTest {
protected:
    // The level object is switched off before the Level is added, and Level::instance is set by
    // hand, so the teams and the AI find a current level without a battle running. Everything a
    // Team's constructor is given has to exist first: the walls, the two edge objects and the
    // statue.
    void SetUp() override {
        EngineTest::SetUp();
        AssetCache::Init(true);
        auto* levelObject = engine::GameObject::Create("Level");
        levelObject->SetActive(false);
        level = levelObject->AddComponent<Level>();
        Level::instance = level;

        // The walls stand at x = 48 and -48, and the garrison tests measure from the enemy one: a
        // unit at x = 40 is 8 away, one at 30 is 18 away.
        enemyWall = engine::GameObject::Create("EnemyWall");
        enemyWall->transform()->SetPosition({48.0f, Game::MIDDLE_LINE, -1.0f});
        auto* friendlyWall = engine::GameObject::Create("FriendlyWall");
        friendlyWall->transform()->SetPosition({-48.0f, Game::MIDDLE_LINE, -1.0f});
        auto* left = engine::GameObject::Create("Left");
        left->transform()->SetPosition({-50.0f, 0.0f, 0.0f});
        auto* right = engine::GameObject::Create("Right");
        right->transform()->SetPosition({50.0f, 0.0f, 0.0f});

        // A statue of the enemy side, for its health rule; it draws nothing here.
        auto statueTemplate = engine::Resources::Load("Statues/EnemyStatue");
        ASSERT_TRUE(statueTemplate);
        statue = engine::Instantiate(statueTemplate, engine::Vector3{43.0f, Game::MIDDLE_LINE, 0.0f})
                     ->GetComponent<Statue>();
        statue->SetHealth(1000);

        // These are only defaults. The teams receive the address of the level's own records, so a
        // test can still overwrite the lists before its first call to Ai().
        level->enemyTeam.unitTypes = {Unit::Type::MINER, Unit::Type::ZAZUVEVERO};
        level->enemyTeam.aiAttackMilitaryPopulationTarget = 10;
        enemy = std::make_unique<Team>(right, enemyWall, -1, statue, &level->enemyTeam);
        friendly = std::make_unique<Team>(left, friendlyWall, 1, nullptr, &level->friendlyTeam);
        // Each side needs a pointer to the other, so the link can only be made once both teams
        // exist.
        enemy->SetEnemy(friendly.get());
        friendly->SetEnemy(enemy.get());
    }

    // The AI holds a raw pointer to the enemy team, so it goes first. The teams in turn point at
    // scene objects and must go before the base class tears the scene down.
    void TearDown() override {
        ai.reset();
        enemy.reset();
        friendly.reset();
        EngineTest::TearDown();
    }

    // Creates the AI on first use and returns the same one afterwards. The delay matters because
    // construction already sorts the level's unit kinds: a test has to set unitTypes before its
    // first call here.
    TeamAi& Ai() {
        if (!ai) ai = std::make_unique<TeamAi>(enemy.get());
        return *ai;
    }

    // A living unit standing at x, listed on `team`: only its kind, health and place matter here.
    Unit* Place(Team& team, Unit::Type type, float x) {
        // Adds the unit straight to the team's list and goes round BuildUnit, so
        // militaryPopulation, averageMilitaryPositionX and mostForwardUnit stay as they were.
        // Tests that depend on those set them by hand, which lets them pair any head count with
        // any position.
        auto* go = engine::GameObject::Create("Placed");
        go->transform()->SetPosition({x, Game::MIDDLE_LINE, 0.0f});
        Unit* u = go->AddComponent<Unit>();
        u->type = type;
        u->health = 100.0f;
        team.units.emplace_back(u);
        return u;
    }

    // Lets game time pass with nothing else in the scene.
    void Wait(float seconds) { StepSeconds(seconds); }

    // Reduces the queue to its kinds, in queue order, so that a test can compare the whole
    // purchase with one expected list.
    std::vector<Unit::Type> Queued() const {
        std::vector<Unit::Type> out;
        for (const auto& q : enemy->buildQueue) out.push_back(q.type);
        return out;
    }

    Level* level = nullptr;
    Statue* statue = nullptr;
    engine::GameObject* enemyWall = nullptr;
    std::unique_ptr<Team> enemy;
    std::unique_ptr<Team> friendly;
    // Null until the first call to Ai().
    std::unique_ptr<TeamAi> ai;
};

TEST_F(TeamAiTest, KindsAreSortedInPlaceByBuyOrderWithUnlistedKindsFirst) {
    // ZUVUV has no place in the buy order, so it comes out in front. The other three are given in
    // the reverse of their buy order, so a list left unsorted would fail.
    level->enemyTeam.unitTypes = {Unit::Type::MINER, Unit::Type::ARCHER, Unit::Type::ZUVUV,
                                  Unit::Type::GIANT};
    // Constructing the AI is enough to sort the list; no Update is needed.
    Ai();
    EXPECT_EQ(level->enemyTeam.unitTypes, (std::vector<Unit::Type>{Unit::Type::ZUVUV, Unit::Type::GIANT,
                                                                   Unit::Type::ARCHER, Unit::Type::MINER}));
}

TEST_F(TeamAiTest, AnUnaffordableKindIsSkippedForACheaperOneBelowItsTarget) {
    level->enemyTeam.unitTypes = {Unit::Type::MINER, Unit::Type::GIANT};
    // Both kinds are short of their targets: three of five miners are alive and none of three
    // giants. Only the price can then explain why the giant is passed over.
    level->enemyTeam.buildTargets = {{Unit::Type::MINER, 5}, {Unit::Type::GIANT, 3}};
    for (int i = 0; i < 3; ++i) Place(*enemy, Unit::Type::MINER, 40.0f);
    const int minerCost = Unit::GetUnitData(Unit::Type::MINER)->cost;
    // Prices come from the unit data. These two checks stop the test if new prices put 300 gold on
    // the wrong side of either one, since the case would then prove nothing.
    ASSERT_GT(Unit::GetUnitData(Unit::Type::GIANT)->cost, 300);
    ASSERT_LE(minerCost, 300);
    enemy->gold = 300;
    // Build decisions are at least 2 s apart, so 2.1 s is just enough for the next Update to make
    // one.
    Wait(2.1f);
    Ai().Update();
    EXPECT_EQ(Queued(), (std::vector<Unit::Type>{Unit::Type::MINER}));

    // With less than a miner's price nothing is queued; the decision waits another 2 s.
    enemy->buildQueue.clear();
    enemy->gold = minerCost - 1;
    Wait(2.1f);
    Ai().Update();
    EXPECT_TRUE(Queued().empty());
    // The gold is enough again, but no time has passed since the previous Update. A decision that
    // bought nothing still starts a new 2 s wait.
    enemy->gold = 300;
    Ai().Update();
    EXPECT_TRUE(Queued().empty()) << "no new decision within 2 s of the last";
}

TEST_F(TeamAiTest, WithEveryTargetMetOneOfEachMilitaryKindIsQueuedInBuyOrder) {
    level->enemyTeam.unitTypes = {Unit::Type::MINER, Unit::Type::ZAZUVEVERO, Unit::Type::ARCHER,
                                  Unit::Type::REVORAZO};
    // The one miner placed below meets its target, and targets of 0 are met with nobody alive. No
    // kind is short, so the AI falls back to one of each military kind and leaves the miner out.
    level->enemyTeam.buildTargets = {{Unit::Type::MINER, 1},
                                     {Unit::Type::ZAZUVEVERO, 0},
                                     {Unit::Type::ARCHER, 0},
                                     {Unit::Type::REVORAZO, 0}};
    Place(*enemy, Unit::Type::MINER, 40.0f);
    enemy->gold = 2000;
    Wait(2.1f);
    Ai().Update();
    // The order differs from the one in unitTypes above, which shows that the queue follows the
    // buy order and not the level's listing.
    EXPECT_EQ(Queued(),
              (std::vector<Unit::Type>{Unit::Type::REVORAZO, Unit::Type::ZAZUVEVERO, Unit::Type::ARCHER}));
}

TEST_F(TeamAiTest, ABuildDecisionWaitsForAnEmptyQueue) {
    level->enemyTeam.buildTargets = {{Unit::Type::MINER, 5}};
    enemy->gold = 1000;
    Wait(2.1f);
    Ai().Update();
    ASSERT_EQ(Queued().size(), 1u);
    // The second wait rules out the 2 s gap as the reason. One queued miner of the five wanted is
    // still in the queue, and that alone holds back the next purchase.
    Wait(2.1f);
    Ai().Update();
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(TeamAiTest, ALivingGiantSendsTheSideToAttackAndNeverToGarrison) {
    // Place leaves the enemy's militaryPopulation at 0, far below the attack target of 10, so the
    // attack can only come from the living giant.
    Place(*enemy, Unit::Type::GIANT, 30.0f);
    // At x = 40 this unit is 8 from the enemy wall, close enough to cause a garrison in
    // AnUndefendedWallWithTheEnemyCloseIsGarrisoned.
    Place(*friendly, Unit::Type::ZAZUVEVERO, 40.0f);
    friendly->militaryPopulation = 10;
    friendly->mostForwardUnit = friendly->units.back().Get();
    EXPECT_FALSE(Ai().ShouldGarrison());
    ASSERT_EQ(enemy->stance, Team::Stance::DEFEND);
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::ATTACK);
    // A population of 0 is below 0.6 of the target, which would send a side without giants back to
    // defend.
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::ATTACK) << "giants never go back to defend";
}

TEST_F(TeamAiTest, OnAGoldRushLevelTheSideAttacksAtOnceAndStaysOnTheAttack) {
    level->goldDistrubtionType = Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH;
    // The enemy has no military at all here, so the usual population target of 10 cannot be what
    // starts the attack.
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::ATTACK);
    friendly->militaryPopulation = 30;  // a ratio that would send it home elsewhere
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::ATTACK);
}

TEST_F(TeamAiTest, AWeakStatueNeverGarrisonsAndComesOutAtOnce) {
    // The unit is 3 from the enemy wall and the military count is 5 against 0, so apart from the
    // statue's health everything speaks for a garrison.
    Place(*friendly, Unit::Type::ZAZUVEVERO, 45.0f);
    friendly->mostForwardUnit = friendly->units.back().Get();
    friendly->militaryPopulation = 5;
    friendly->averageMilitaryPositionX = 45.0f;
    // The fixture gave the statue 1000 health. The field is written directly, so no damage is
    // recorded and the side does not count as under fire.
    statue->health = 299.0f;
    EXPECT_FALSE(Ai().ShouldGarrison());
    // Puts the team in garrison without asking the AI, which has just declined to do so. Update
    // then has a garrison to leave.
    ASSERT_TRUE(enemy->Garrison());
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::DEFEND) << "out of garrison, to defend, never straight to attack";
}

TEST_F(TeamAiTest, AnUndefendedWallWithTheEnemyCloseIsGarrisoned) {
    Place(*friendly, Unit::Type::ZAZUVEVERO, 40.0f);  // 8 from the enemy wall
    friendly->mostForwardUnit = friendly->units.back().Get();
    friendly->militaryPopulation = 1;
    friendly->averageMilitaryPositionX = 40.0f;
    // No time passes before this Update, so an undefended wall is garrisoned without the 6 s wait
    // that ASecondGarrisonWithinSixSecondsIsRefused shows for a defended one.
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::GARRISON);
    // The garrison is stamped with the current time, and the 6 s refusal of the next one is
    // counted from that stamp.
    EXPECT_FLOAT_EQ(Ai().lastGarrisonTime, engine::Time::time());
}

TEST_F(TeamAiTest, UnderFireAFarEnemyIsEnoughToGarrisonWhenOutnumbered) {
    Place(*friendly, Unit::Type::ARCHER, 20.0f);
    friendly->mostForwardUnit = friendly->units.back().Get();
    // The average position is 25 from the wall at 48, beyond the 16 that counts as close when the
    // side is not under fire.
    friendly->averageMilitaryPositionX = 48.0f - 25.0f;
    friendly->militaryPopulation = 10;
    enemy->militaryPopulation = 5;  // ratio 0.5
    // One defender keeps the wall from counting as undefended, which would be a reason to garrison
    // of its own.
    Place(*enemy, Unit::Type::ZAZUVEVERO, 44.0f);
    Wait(10.5f);  // underFire needs more than 10 s since the scene loaded
    // Both stamps are 1 s old: the other side has just fired and this side has just been hurt.
    friendly->lastProjectileLaunchTime = engine::Time::time() - 1.0f;
    enemy->lastTeamDamagedTime = engine::Time::time() - 1.0f;
    EXPECT_TRUE(Ai().ShouldGarrison());

    // Not under fire, the same field is no reason: the enemy is more than 16 away.
    enemy->lastTeamDamagedTime = engine::Time::time() - 11.0f;
    EXPECT_FALSE(Ai().ShouldGarrison());
}

TEST_F(TeamAiTest, ASecondGarrisonWithinSixSecondsIsRefused) {
    Place(*friendly, Unit::Type::ZAZUVEVERO, 30.0f);
    friendly->mostForwardUnit = friendly->units.back().Get();
    friendly->averageMilitaryPositionX = 38.0f;  // 10 from the wall
    friendly->militaryPopulation = 8;
    enemy->militaryPopulation = 2;  // balance -6
    // A unit by the wall rules out the undefended case, which would garrison without waiting for
    // the 6 s.
    Place(*enemy, Unit::Type::ZAZUVEVERO, 44.0f);
    Wait(1.0f);
    EXPECT_FALSE(Ai().ShouldGarrison()) << "the first 6 s count from the AI's start";
    // The two waits add up to 6.1 s, just past the gap.
    Wait(5.1f);
    Ai().Update();
    ASSERT_EQ(enemy->stance, Team::Stance::GARRISON);
    // Called on the team and not through the AI, so the stance returns to DEFEND while the time of
    // the last garrison stays as stamped.
    ASSERT_TRUE(enemy->Defend());
    Wait(3.0f);
    EXPECT_FALSE(Ai().ShouldGarrison());
    // 3.0 and 3.1 make 6.1 s since the garrison. The populations and positions are unchanged, so
    // time alone turns the answer.
    Wait(3.1f);
    EXPECT_TRUE(Ai().ShouldGarrison());
}

TEST_F(TeamAiTest, AttackAndDefendFollowTheMilitaryPopulationTarget) {
    // The target is 10; not under fire, no giants, a standard level.
    struct Case {
        int own, other;
        bool attack, defend;
    };
    // A row with both answers false is the band in which the side keeps the stance it has. Without
    // it, a single loss at the target would send an attacking army straight home.
    const Case cases[] = {
        {10, 12, true, false},  // at the target and the ratio 0.83 above 0.8
        {10, 0, true, false},   // nobody to fight counts as an even ratio of 1
        {10, 13, false, true},  // ratio 0.77: too weak to attack, weak enough to pull back
        {9, 1, false, false},   // below the target, but above 0.6 of it
        {6, 1, false, false},   // 0.6 x 10 is not above 6
        {5, 1, false, true},    // below 0.6 of the target
    };
    for (const Case& c : cases) {
        enemy->militaryPopulation = c.own;
        friendly->militaryPopulation = c.other;
        EXPECT_EQ(Ai().ShouldAttack(), c.attack) << c.own << " against " << c.other;
        EXPECT_EQ(Ai().ShouldDefend(), c.defend) << c.own << " against " << c.other;
    }

    // The stance machine: out to attack once the army is big enough, back when it has shrunk.
    enemy->militaryPopulation = 9;
    // With 4 opponents the ratio stays well above 0.8 in all the steps below (5 against 4 is still
    // 1.25), so only the population target moves the stance.
    friendly->militaryPopulation = 4;
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::DEFEND);
    enemy->militaryPopulation = 10;
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::ATTACK);
    enemy->militaryPopulation = 7;
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::ATTACK) << "between 0.6 of the target and the target it holds on";
    enemy->militaryPopulation = 5;
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::DEFEND);
}

TEST_F(TeamAiTest, AGarrisonEndsWhenTheEnemyFallsBackOrTheSidesAreEven) {
    Unit* front = Place(*friendly, Unit::Type::ZAZUVEVERO, 40.0f);  // 8 from the enemy wall
    friendly->mostForwardUnit = front;
    friendly->militaryPopulation = 6;
    enemy->militaryPopulation = 4;  // balance -2
    ASSERT_TRUE(enemy->Garrison());
    EXPECT_FALSE(Ai().ShouldUnGarrison());
    Ai().Update();
    EXPECT_EQ(enemy->stance, Team::Stance::GARRISON);

    enemy->militaryPopulation = 6;  // balance 0
    EXPECT_TRUE(Ai().ShouldUnGarrison());
    // Back to a balance of -2, so that the distance alone decides the next two checks.
    enemy->militaryPopulation = 4;
    front->transform()->SetPosition({27.9f, Game::MIDDLE_LINE, 0.0f});  // 20.1 from the wall
    EXPECT_TRUE(Ai().ShouldUnGarrison());
    // This is 19.9 from the wall. Together with the 20.1 above it places the limit at which the
    // enemy counts as fallen back between the two.
    front->transform()->SetPosition({28.1f, Game::MIDDLE_LINE, 0.0f});
    EXPECT_FALSE(Ai().ShouldUnGarrison());
    enemy->militaryPopulation = 0;  // an empty army comes out only for a far enemy
    // The balance is 0 again, which was reason enough at 6 against 6. With no army of its own the
    // side stays in while the front unit is 19.9 away.
    friendly->militaryPopulation = 0;
    EXPECT_FALSE(Ai().ShouldUnGarrison());
}

TEST_F(TeamAiTest, OutsideStandardLevelsTheAiDoesNothing) {
    level->levelType = Level::LEVEL_TYPE::ARENA;
    level->goldDistrubtionType = Level::GOLD_DISTRIBUTION_TYPE::NONE;
    // Gold, an empty queue and 2.1 s are what the buying tests need for a purchase, so an empty
    // queue here comes from the level type.
    enemy->gold = 5000;
    Wait(2.1f);
    Ai().Update();
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(enemy->stance, Team::Stance::DEFEND);
}

TEST_F(TeamAiTest, TheBalanceOfPowersComparesMilitaryPopulations) {
    struct Case {
        int own, other;
        float ratio, balance;
    };
    // Against nobody the ratio is 1 and not a division by zero, while the balance is still the
    // plain difference: 4 against 0 gives 1 and 4.
    const Case cases[] = {{6, 3, 2.0f, 3.0f}, {3, 6, 0.5f, -3.0f}, {4, 0, 1.0f, 4.0f}, {0, 0, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        enemy->militaryPopulation = c.own;
        friendly->militaryPopulation = c.other;
        EXPECT_FLOAT_EQ(Ai().BalanceOfPowersRatio(), c.ratio);
        EXPECT_FLOAT_EQ(Ai().BalanceOfPowers(), c.balance);
    }
}

}  // namespace
