// The miner's decisions: which mine it takes, when it goes home, when it fights instead, and a
// whole round from its wall to a mine and back.

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "game/battle/Mine.hpp"
#include "game/units/Miner.hpp"
#include "game/units/MinerAi.hpp"
#include "tests/game/battle/UnitFixture.hpp"

namespace {

// Checks the miner's decisions by calling its AI directly on hand-placed mines and miners, then
// lets the last test play a full trip. UpdateMineTarget picks a mine and reserves a spot in it;
// Update turns that choice, the bag and the team's stance into a run command or a swing. The mines
// on offer are those in game->mines, so a test controls the choice through that list, the
// distances and the gold left.
class MinerAiTest : public unittest::UnitFixture {
protected:
    Miner* MakeMiner(Team* team, float x, float y = ROW_Y) {
        auto* m = dynamic_cast<Miner*>(Spawn(Unit::Type::MINER, team, {x, y, 0.0f}));
        // EXPECT records a failure but does not stop the test, so a null miner would still be
        // returned to the caller.
        EXPECT_NE(m, nullptr);
        return m;
    }

    Mine* MakeMine(float x, float y = ROW_Y) {
        auto t = engine::Resources::Load("Mine");
        EXPECT_TRUE(t);
        Mine* mine = engine::Instantiate(t, engine::Vector3{x, y, 0.0f})->GetComponent<Mine>();
        game->mines.emplace_back(mine);
        // The step lets the new mine start before a miner is asked to choose it.
        Step(1);
        return mine;
    }

    // The cast is unchecked and holds only for a miner whose ai is a MinerAi.
    static MinerAi* AiOf(Miner* m) { return static_cast<MinerAi*>(m->ai.get()); }
};

TEST_F(MinerAiTest, ALaterMineUpToAFifthFartherReplacesThePick) {
    struct Case {
        const char* what;
        float first;
        float second;
        int picked;  // index into the two mines
    };
    // With the first mine at 10 the limit is 10 + 2 = 12: a later one at 11 replaces it, one at
    // 12.5 does not. A nearer later mine wins in either case, so the order of the list matters
    // only for near ties.
    const Case cases[] = {
        {"10 then 11", 10.0f, 11.0f, 1},
        {"10 then 12.5", 10.0f, 12.5f, 0},
        {"11 then 10", 11.0f, 10.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mines of the previous case must leave the list, or they would compete at the same
        // distances.
        game->mines.clear();
        Mine* a = MakeMine(-10.0f + c.first);
        Mine* b = MakeMine(-10.0f + c.second);
        Miner* m = MakeMiner(Friendly(), -10.0f);
        AiOf(m)->UpdateMineTarget();
        Mine* expected = c.picked == 0 ? a : b;
        EXPECT_EQ(AiOf(m)->currentMine.Get(), expected);
        EXPECT_TRUE(expected->MinerAlreadyHasSpot(m));
        Retire(m);
    }
}

TEST_F(MinerAiTest, AMineHeldByTwoLiveMinersOrEmptyIsPassedOver) {
    Mine* full = MakeMine(0.0f);
    Mine* dry = MakeMine(0.5f);
    Mine* free = MakeMine(4.0f);
    // Seen from x = -1, the full mine is 1 away, the dry one 1.5 and the free one 5, so distance
    // alone would never lead to the free one.
    dry->gold = 0;
    Miner* a = MakeMiner(Friendly(), -2.0f);
    Miner* b = MakeMiner(Enemy(), 2.0f);
    for (Miner* holder : {a, b}) {
        // A hold has two sides, the spot reserved in the mine and the mine noted in the miner's
        // AI, and both are set here. The holders belong to opposing teams: the spots are shared
        // between the sides.
        ASSERT_TRUE(full->ReserveSpotForMiner(holder));
        AiOf(holder)->currentMine = full;
    }
    Miner* c = MakeMiner(Friendly(), -1.0f);
    AiOf(c)->UpdateMineTarget();
    EXPECT_EQ(AiOf(c)->currentMine.Get(), free);

    // Once a holder dies, its spot is free for the next choice.
    Retire(a);
    Miner* d = MakeMiner(Friendly(), -1.0f);
    AiOf(d)->UpdateMineTarget();
    EXPECT_EQ(AiOf(d)->currentMine.Get(), full);
}

TEST_F(MinerAiTest, AMinerInReachKeepsItsMineUntilItRunsDry) {
    Mine* first = MakeMine(0.0f);
    Mine* other = MakeMine(-3.0f);
    Miner* m = MakeMiner(Friendly(), -1.0f);
    AiOf(m)->UpdateMineTarget();
    ASSERT_EQ(AiOf(m)->currentMine.Get(), first);
    AiOf(m)->UpdateMineTarget();
    EXPECT_EQ(AiOf(m)->currentMine.Get(), first) << "kept while within reach";

    m->MineGold(first);
    // With 10 left, a single swing empties the mine while the bag still has plenty of room, so the
    // change of mine comes from the dry mine and not from a full bag.
    first->gold = 10;
    m->Mine();
    ASSERT_EQ(m->goldInBag, 10);
    AiOf(m)->UpdateMineTarget();
    EXPECT_EQ(AiOf(m)->currentMine.Get(), other) << "the dry mine is dropped and another taken";

    other->gold = 0;
    AiOf(m)->UpdateMineTarget();
    EXPECT_EQ(AiOf(m)->currentMine.Get(), nullptr) << "no mine is left";
}

TEST_F(MinerAiTest, AFullBagOrGoldNearTheWallSendsTheMinerHome) {
    MakeMine(0.0f);
    const float wall = Friendly()->wall->transform()->position().x;
    struct Case {
        const char* what;
        float x;
        int gold;
        bool home;
    };
    // 3.9 and 4.1 bracket the limit of 4 from the wall. The last case shows that being close is
    // not enough: without gold in the bag the miner goes out.
    const Case cases[] = {
        {"a full bag far out", 0.0f, 100, true},
        {"some gold within 4 of the wall", wall + 3.9f, 25, true},
        {"some gold farther out", wall + 4.1f, 25, false},
        {"an empty bag by the wall", wall + 2.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Miner* m = MakeMiner(Friendly(), c.x);
        m->goldInBag = c.gold;
        StepSeconds(0.2f);  // the spawn's run command lies behind
        const float before = m->lastRunCommand;
        AiOf(m)->Update();
        EXPECT_GT(m->lastRunCommand, before) << "it runs";
        EXPECT_FLOAT_EQ(m->intendedRunDirection, c.home ? -1.0f : 1.0f)
            << (c.home ? "home to its wall" : "out to the mine");
        Retire(m);
    }
}

TEST_F(MinerAiTest, AtItsSpotTheMinerSwingsAndUnderAGarrisonOrderItLeavesTheMine) {
    Mine* mine = MakeMine(0.0f);
    Miner* m = MakeMiner(Friendly(), -1.0f);
    AiOf(m)->UpdateMineTarget();
    ASSERT_EQ(AiOf(m)->currentMine.Get(), mine);
    ASSERT_NEAR(mine->GetMiningSpotForMiner(m).x, -1.0f, 1e-4f);
    // Standing exactly on its spot, the miner has no way left to walk, so Update starts the swing
    // at once.
    m->SetPosition(mine->GetMiningSpotForMiner(m));
    AiOf(m)->Update();
    EXPECT_TRUE(m->IsMining());
    EXPECT_EQ(m->targetMine.Get(), mine);

    StepSeconds(0.2f);  // the spawn's run command lies behind
    ASSERT_TRUE(m->IsMining());
    Friendly()->stance = Team::Stance::GARRISON;
    AiOf(m)->SetWaypoint({-20.0f, ROW_Y});
    AiOf(m)->Update();
    EXPECT_FLOAT_EQ(m->intendedRunDirection, -1.0f) << "off to its waypoint behind the wall";
    // The order is given in Update, but the end of the swing is checked only after a further fixed
    // step.
    Step(1, engine::Time::fixedDeltaTime());
    EXPECT_FALSE(m->IsMining()) << "pulled off the swing";
}

TEST_F(MinerAiTest, AMinerWalksToAMineFillsItsBagAndDeliversItAtItsWall) {
    Mine* mine = MakeMine(-14.0f);
    const float wall = Friendly()->wall->transform()->position().x;
    Miner* m = MakeMiner(Friendly(), wall + 1.5f);
    const int gold = Friendly()->gold;
    bool mined = false;
    int steps = 0;
    // The loop ends at the first change in the team's gold, so just one delivery is counted: 100
    // gold, four swings of 25. The cap of 1500 steps makes a stuck miner fail the test instead of
    // hanging it.
    for (; steps < 1500 && Friendly()->gold == gold; ++steps) {
        Friendly()->Update();
        Step(1, engine::Time::fixedDeltaTime());
        mined = mined || m->goldInBag > 0;
    }
    EXPECT_TRUE(mined);
    EXPECT_EQ(Friendly()->gold, gold + m->bagSize) << "a full bag, delivered once";
    EXPECT_EQ(mine->gold, 2500 - m->bagSize);
    EXPECT_EQ(m->goldInBag, 0);
    EXPECT_LT(std::fabs(m->Position().x - wall), 1.0f);
    EXPECT_TRUE(log->Contains("Gold delivered: 100 (friendly side"));
}

}  // namespace
