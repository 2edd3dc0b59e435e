// Gold mines: taking gold, the shrinking heap, and the two mining spots.

#include <functional>
#include <memory>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Core.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Mine.hpp"
#include "game/battle/Team.hpp"
#include "game/units/Miner.hpp"
#include "game/units/MinerAi.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

// Puts a mine on an otherwise empty field with bare miners of two sides, and checks its gold, its
// heap and who may hold its two spots. A mine starts on the first Step after it is made, so a test
// that wants another amount of gold sets it before that step, and no spot can be reserved until
// then. Taking a spot has two halves, the mine's list and the miner AI's current mine, and the
// Reserve helper keeps them in agreement. A holder stops counting when it dies, is deactivated,
// loses its AI or turns to another mine.
class MineTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* castle = engine::GameObject::Create("Castle");
        auto* wall = engine::GameObject::Create("Wall");
        // Both sides share one castle and wall here. The 1 and -1 are what tells them apart, and
        // they decide on which side of a mine the first miner digs.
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
    ::Miner* Miner(Team& team) {
        auto* go = engine::GameObject::Create("Miner");
        auto* u = go->AddComponent<::Miner>();
        u->type = Unit::Type::MINER;
        u->team = &team;
        u->ai = std::make_unique<MinerAi>(u);
        // Each miner gets its own id, so no two in a test can be mistaken for each other.
        u->id = nextId++;
        return u;
    }

    static MinerAi* AiOf(::Miner* m) { return static_cast<MinerAi*>(m->ai.get()); }

    // As the miner's AI takes a spot: reserve, then hold the mine as its current one.
    bool Reserve(Mine* at, ::Miner* m) {
        if (!at->ReserveSpotForMiner(m)) return false;
        // Without this the two halves would disagree: the mine would list a miner whose AI does
        // not name it as its current mine.
        AiOf(m)->currentMine = at;
        return true;
    }
    bool Reserve(::Miner* m) { return Reserve(mine, m); }

    float HeapScale() const { return mine->goldToScale->transform()->localScale().x; }

    std::unique_ptr<Team> friendly;
    std::unique_ptr<Team> enemy;
    Mine* mine = nullptr;
    int nextId = 0;
};

TEST_F(MineTest, BeforeItStartsAMineHasNoSpace) {
    ::Miner* a = Miner(*friendly);
    EXPECT_FALSE(mine->HasSpaceForMiner(a));
    EXPECT_FALSE(mine->ReserveSpotForMiner(a));
    Step(1);
    EXPECT_TRUE(Reserve(a));
}

TEST_F(MineTest, AtStartTheMineSitsAtItsDepthAndScale) {
    const float y = Game::DepthY(0.5f);
    // Read before the first step, because starting multiplies the authored scale by the
    // battlefield scale.
    const float before = mine->transform()->localScale().x;
    Step(1);
    // The depth is copied from y to z when the mine starts; MakeMine leaves z at 0.
    EXPECT_FLOAT_EQ(mine->transform()->position().z, y);
    EXPECT_NEAR(mine->transform()->localScale().x, before * Game::BattlefieldScale(y), 1e-5f);
    EXPECT_EQ(mine->startingGold, 2500);

    Mine* top = MakeMine(Game::BATTLEFIELD_TOP);
    Mine* bottom = MakeMine(Game::BATTLEFIELD_BOTTOM);
    Step(1);
    // A mine at the top of the battlefield is farther away, so it is drawn smaller.
    EXPECT_LT(top->transform()->localScale().x, bottom->transform()->localScale().x);
}

TEST_F(MineTest, TakingGoldShrinksTheHeapAndAnEmptyMineGoesAway) {
    // Has to come before the step: the heap is measured against the gold the mine starts with,
    // here 100.
    mine->gold = 100;
    Step(1);
    const float start = HeapScale();
    EXPECT_EQ(mine->ExtractGold(40), 40);
    EXPECT_EQ(mine->gold, 60);
    // 60 of 100 left gives 0.6 of the full scale.
    EXPECT_NEAR(HeapScale(), 0.6f * start, 1e-5f);
    EXPECT_TRUE(mine->HasGold());
    EXPECT_EQ(mine->ExtractGold(100), 60) << "no more than is left";
    EXPECT_FALSE(mine->HasGold());
    EXPECT_FALSE(mine->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(HeapScale(), 0.0f);
}

TEST_F(MineTest, ANegativeTakePutsNothingBack) {
    mine->gold = 100;
    Step(1);
    ASSERT_EQ(mine->ExtractGold(40), 40);
    const float shrunk = HeapScale();
    // The take is held at 0. Subtracting -50 as it stands would raise the gold from 60 to 110 and
    // let the heap grow.
    EXPECT_EQ(mine->ExtractGold(-50), 0);
    EXPECT_EQ(mine->gold, 60);
    EXPECT_FLOAT_EQ(HeapScale(), shrunk) << "the heap never grows";
    EXPECT_EQ(mine->ExtractGold(0), 0);
    EXPECT_TRUE(mine->gameObject()->activeSelf());
}

TEST_F(MineTest, AMineAuthoredWithoutGoldIsEmptyAtOnce) {
    // The share of gold left would be 0 / 0 here, so the scale has to come out as a plain 0.
    mine->gold = 0;
    Step(1);
    EXPECT_EQ(mine->ExtractGold(10), 0);
    EXPECT_FALSE(mine->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(HeapScale(), 0.0f);
}

TEST_F(MineTest, AThirdMinerWaitsUntilAHolderDiesMovesOnLeavesOrGoesBackToThePool) {
    Step(1);
    Mine* other = MakeMine(Game::DepthY(0.2f));
    Step(1);
    ::Miner* a = Miner(*friendly);
    ::Miner* b = Miner(*enemy);
    ::Miner* c = Miner(*friendly);
    ASSERT_TRUE(Reserve(a));
    // The two spots are not split by side: one friendly and one enemy miner fill the mine
    // together.
    ASSERT_TRUE(Reserve(b));
    EXPECT_FALSE(mine->ReserveSpotForMiner(a)) << "already holds a spot";
    // The two questions differ for a holder: it has space, since its own spot counts, but it
    // cannot reserve a second one.
    EXPECT_TRUE(mine->HasSpaceForMiner(a));
    EXPECT_FALSE(mine->HasSpaceForMiner(c));
    EXPECT_FALSE(Reserve(c));

    struct Case {
        const char* how;
        std::function<void(::Miner*)> free;
    };
    // Each way frees the first spot only, and the second stays held throughout. The waiting miner
    // can therefore get in only if the mine notices that this holder is gone.
    const Case cases[] = {
        {"dies", [](::Miner* u) { u->health = 0.0f; }},
        {"digs at another mine", [&](::Miner* u) { ASSERT_TRUE(Reserve(other, u)); }},
        {"is deactivated", [](::Miner* u) { u->gameObject()->SetActive(false); }},
        {"loses its AI", [](::Miner* u) { u->ai.reset(); }},
        {"leaves", [this](::Miner* u) { mine->RelinquishSpotForMiner(u); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        ::Miner* holder = mine->miners[0].Get();
        ASSERT_NE(holder, nullptr);
        EXPECT_FALSE(mine->HasSpaceForMiner(c)) << "both spots held";
        k.free(holder);
        EXPECT_TRUE(mine->HasSpaceForMiner(c));
        EXPECT_TRUE(Reserve(c));
        EXPECT_FALSE(mine->MinerAlreadyHasSpot(holder));
        // The miner that just got in holds the first spot and is the one removed in the next
        // round, so a fresh one has to wait behind it.
        c = Miner(*friendly);  // the next one in line
    }
}

TEST_F(MineTest, TheFirstMinerDigsOnTheSideOfItsOwnEdge) {
    Step(1);
    const float x = mine->transform()->position().x;
    ::Miner* a = Miner(*friendly);
    ::Miner* b = Miner(*friendly);
    ASSERT_TRUE(Reserve(a));
    ASSERT_TRUE(Reserve(b));
    // The player's edge is on the left. With the mine at x = 10, the first miner digs at 9 and the
    // second at 11.
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(a).x, x - 1.0f);
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(b).x, x + 1.0f);
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(b).x - mine->GetMiningSpotForMiner(a).x, 2.0f);
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(a).y, mine->transform()->position().y);
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(a).z, mine->transform()->position().z);

    // Mirrored for the enemy: its own edge is on the right.
    mine->RelinquishSpotForMiner(a);
    // Both spots must be given back first, or the enemy miners would find the mine full.
    mine->RelinquishSpotForMiner(b);
    ::Miner* e1 = Miner(*enemy);
    ::Miner* e2 = Miner(*enemy);
    ASSERT_TRUE(Reserve(e1));
    ASSERT_TRUE(Reserve(e2));
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(e1).x, x + 1.0f);
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(e2).x, x - 1.0f);
    // A miner without a spot is sent to the far side.
    EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(Miner(*friendly)).x, x + 1.0f);
}

}  // namespace
