// Gold mines: taking gold, the shrinking heap, and the two mining spots.

#include <functional>
#include <memory>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Core.hpp"
#include "game/battle/Ai.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Mine.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

class MineTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* castle = engine::GameObject::Create("Castle");
        auto* wall = engine::GameObject::Create("Wall");
        friendly = std::make_unique<Team>(castle, wall, 1, nullptr, nullptr);
        enemy = std::make_unique<Team>(castle, wall, -1, nullptr, nullptr);
        mine = MakeMine(Game::DepthY(0.5f));
    }

    Mine* MakeMine(float y) {
        auto t = engine::Resources::Load("Mine");
        EXPECT_TRUE(t);
        return engine::Instantiate(t, engine::Vector3{10.0f, y, 0.0f})->GetComponent<Mine>();
    }

    // A living miner of a side; only its AI, life and id count for the mine.
    Unit* Miner(Team& team) {
        auto* go = engine::GameObject::Create("Miner");
        Unit* u = go->AddComponent<Unit>();
        u->type = Unit::Type::MINER;
        u->team = &team;
        u->ai = std::make_unique<Ai>(u);
        u->id = nextId++;
        return u;
    }

    float HeapScale() const { return mine->goldToScale->transform()->localScale().x; }

    std::unique_ptr<Team> friendly;
    std::unique_ptr<Team> enemy;
    Mine* mine = nullptr;
    int nextId = 0;
};

TEST_F(MineTest, BeforeItStartsAMineHasNoSpace) {
    Unit* a = Miner(*friendly);
    EXPECT_FALSE(mine->HasSpaceForMiner(a));
    EXPECT_FALSE(mine->ReserveSpotForMiner(a));
    Step(1);
    EXPECT_TRUE(mine->ReserveSpotForMiner(a));
}

TEST_F(MineTest, AtStartTheMineSitsAtItsDepthAndScale) {
    const float y = Game::DepthY(0.5f);
    const float before = mine->transform()->localScale().x;
    Step(1);
    EXPECT_FLOAT_EQ(mine->transform()->position().z, y);
    EXPECT_NEAR(mine->transform()->localScale().x, before * Game::BattlefieldScale(y), 1e-5f);
    EXPECT_EQ(mine->startingGold, 2500);

    Mine* top = MakeMine(Game::BATTLEFIELD_TOP);
    Mine* bottom = MakeMine(Game::BATTLEFIELD_BOTTOM);
    Step(1);
    EXPECT_LT(top->transform()->localScale().x, bottom->transform()->localScale().x);
}

TEST_F(MineTest, TakingGoldShrinksTheHeapAndAnEmptyMineGoesAway) {
    mine->gold = 100;
    Step(1);
    const float start = HeapScale();
    EXPECT_EQ(mine->ExtractGold(40), 40);
    EXPECT_EQ(mine->gold, 60);
    EXPECT_NEAR(HeapScale(), 0.6f * start, 1e-5f);
    EXPECT_TRUE(mine->HasGold());
    EXPECT_EQ(mine->ExtractGold(100), 60) << "no more than is left";
    EXPECT_FALSE(mine->HasGold());
    EXPECT_FALSE(mine->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(HeapScale(), 0.0f);
}

TEST_F(MineTest, AMineAuthoredWithoutGoldIsEmptyAtOnce) {
    mine->gold = 0;
    Step(1);
    EXPECT_EQ(mine->ExtractGold(10), 0);
    EXPECT_FALSE(mine->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(HeapScale(), 0.0f);
}

TEST_F(MineTest, AThirdMinerWaitsUntilAHolderDiesLeavesOrGoesBackToThePool) {
    Step(1);
    Unit* a = Miner(*friendly);
    Unit* b = Miner(*enemy);
    Unit* c = Miner(*friendly);
    ASSERT_TRUE(mine->ReserveSpotForMiner(a));
    ASSERT_TRUE(mine->ReserveSpotForMiner(b));
    EXPECT_FALSE(mine->ReserveSpotForMiner(a)) << "already holds a spot";
    EXPECT_TRUE(mine->HasSpaceForMiner(a));
    EXPECT_FALSE(mine->HasSpaceForMiner(c));

    struct Case {
        const char* how;
        std::function<void(Unit*)> free;
    };
    const Case cases[] = {
        {"dies", [](Unit* u) { u->health = 0.0f; }},
        {"is deactivated", [](Unit* u) { u->gameObject()->SetActive(false); }},
        {"leaves", [this](Unit* u) { mine->RelinquishSpotForMiner(u); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        Unit* holder = mine->miners[0].Get();
        k.free(holder);
        EXPECT_TRUE(mine->HasSpaceForMiner(c));
        EXPECT_TRUE(mine->ReserveSpotForMiner(c));
        EXPECT_FALSE(mine->MinerAlreadyHasSpot(holder));
        c = Miner(*friendly);  // the next one in line
    }
}

TEST_F(MineTest, TheFirstMinerDigsOnTheSideOfItsOwnEdge) {
    Step(1);
    const float x = mine->transform()->position().x;
    Unit* a = Miner(*friendly);
    Unit* b = Miner(*friendly);
    ASSERT_TRUE(mine->ReserveSpotForMiner(a));
    ASSERT_TRUE(mine->ReserveSpotForMiner(b));
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(a).x, x - 1.0f);
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(b).x, x + 1.0f);
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(a).y, mine->transform()->position().y);

    // Mirrored for the enemy: its own edge is on the right.
    mine->RelinquishSpotForMiner(a);
    mine->RelinquishSpotForMiner(b);
    Unit* e1 = Miner(*enemy);
    Unit* e2 = Miner(*enemy);
    ASSERT_TRUE(mine->ReserveSpotForMiner(e1));
    ASSERT_TRUE(mine->ReserveSpotForMiner(e2));
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(e1).x, x + 1.0f);
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(e2).x, x - 1.0f);
    // A miner without a spot is sent to the far side.
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(Miner(*friendly)).x, x + 1.0f);
}

}  // namespace
