// The miner: its bag and pickaxe by side, the swing that takes gold out of the nearest mine, the
// drop-off at its own wall, its drag and when it may run.

#include <functional>
#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/render/TextMesh.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Mine.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/units/Miner.hpp"
#include "game/units/MinerAi.hpp"
#include "tests/game/battle/UnitFixture.hpp"

namespace {

// Exercises the miner piece by piece, without its AI making the decisions: its values at setup,
// the gold a swing moves, the delivery at the wall, and the rules for running and drag. MineGold
// starts the swing animation and notes the mine, while Mine is the moment gold changes hands, so
// the tests can call either alone. FixedUpdate handles the delivery and the bag gauge. Campaign
// upgrades and level overrides have to be in place before a miner is spawned or initialised, since
// that is when they are applied.
class MinerTest : public unittest::UnitFixture {
protected:
    static void SetUpgrade(const char* upgrade, int level) {
        // Loading first keeps the other upgrades as they were when the data is saved again.
        CampaignData::Load();
        CampaignData::upgrades[upgrade] = level;
        CampaignData::Save();
    }

    Miner* MakeMiner(Team* team, float x, float y = ROW_Y) {
        auto* m = dynamic_cast<Miner*>(Spawn(Unit::Type::MINER, team, {x, y, 0.0f}));
        // A failed EXPECT does not end the test; the null pointer would go on to the caller.
        EXPECT_NE(m, nullptr) << "the MINER template carries a Miner";
        return m;
    }

    // A started mine of the battle at (x, y).
    Mine* MakeMine(float x, float y = ROW_Y) {
        auto t = engine::Resources::Load("Mine");
        EXPECT_TRUE(t);
        Mine* mine = engine::Instantiate(t, engine::Vector3{x, y, 0.0f})->GetComponent<Mine>();
        game->mines.emplace_back(mine);
        Step(1);
        return mine;
    }

    // The level whose overrides the computer's miners read.
    Level* MakeLevel() {
        auto* level = engine::GameObject::Create("Level")->AddComponent<Level>();
        // Switched off before any step runs, so the level serves as plain data and its own updates
        // do not interfere with the battle.
        level->SetEnabled(false);
        Level::instance = level;
        return level;
    }

    // The texts of the "+N" pop-ups on the field now.
    static std::vector<std::string> GoldPopUps() {
        std::vector<std::string> texts;
        for (engine::TextMesh* t : engine::GameObject::FindObjectsOfType<engine::TextMesh>()) {
            // The text may sit on a child of the pop-up, so the name is compared on the topmost
            // parent.
            engine::Transform* root = t->transform();
            while (root->parent()) root = root->parent();
            if (t->gameObject()->activeInHierarchy() && root->gameObject()->name() == "GoldIncome(Clone)")
                texts.push_back(t->text);
        }
        return texts;
    }
};

// ---------------------------------------------------------------- bag and pickaxe

TEST_F(MinerTest, ThePlayersMinersTakeTheCampaignUpgradesAndTheComputersTheLevelsOverrides) {
    Level* level = MakeLevel();
    Level::UnitOverrides bigBag;
    bigBag.unit = Unit::Type::MINER;
    bigBag.minerBagSizeMultiplier = 1.5f;
    bigBag.minerMiningRateMultiplier = 0.5f;
    // An override for a different unit type; its factor of 9 would be plain to see in the bag size
    // if the miner wrongly took it.
    Level::UnitOverrides other;
    other.unit = Unit::Type::ZAZUVEVERO;
    other.minerBagSizeMultiplier = 9.0f;

    struct Case {
        const char* what;
        bool friendly;
        int bagLevel;
        int pickaxeLevel;
        std::vector<Level::UnitOverrides> overrides;
        int bag;
        float rate;
    };
    // Each upgrade level adds 30% of the base: bag 2 gives 100 + 2 × 30 = 160, pickaxe 2 gives a
    // rate of 1.6. Overrides multiply one after another instead: two of 1.5 give 100 × 1.5 × 1.5 =
    // 225, and two of 0.5 give a rate of 0.25.
    const Case cases[] = {
        {"player, no upgrades", true, 0, 0, {}, 100, 1.0f},
        {"player, bag 2", true, 2, 0, {}, 160, 1.0f},
        {"player, pickaxe 2", true, 0, 2, {}, 100, 1.6f},
        {"player, overrides do not apply", true, 1, 1, {bigBag}, 130, 1.3f},
        {"computer, upgrades do not apply", false, 2, 2, {}, 100, 1.0f},
        {"computer, one override", false, 0, 0, {bigBag, other}, 150, 0.5f},
        {"computer, two overrides in order", false, 0, 0, {bigBag, bigBag}, 225, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpgrade("miner_bag", c.bagLevel);
        SetUpgrade("miner_pickaxe", c.pickaxeLevel);
        // Assigned in every case, empty lists included, so no override carries over from the case
        // before.
        level->enemyTeam.customUnits = c.overrides;
        Miner* m = MakeMiner(c.friendly ? Friendly() : Enemy(), 0.0f);
        EXPECT_EQ(m->bagSize, c.bag);
        EXPECT_FLOAT_EQ(m->miningRate, c.rate);
        EXPECT_EQ(m->goldInBag, 0);
        Retire(m);
    }
}

TEST_F(MinerTest, APooledMinerStartsEachLifeFromItsTemplatesValues) {
    SetUpgrade("miner_bag", 2);
    Miner* m = MakeMiner(Friendly(), 0.0f);
    ASSERT_EQ(m->bagSize, 160);
    m->goldInBag = 70;
    m->Kill();
    // Init runs again on the same object, as when a pool hands it out. The upgrade must be worked
    // out from originalBagSize; applied to the current 160 it would give 160 × 1.6 = 256.
    m->Init(Friendly());
    EXPECT_EQ(m->bagSize, 160) << "not 160 grown again";
    EXPECT_EQ(m->goldInBag, 0);
    // Changing sides drops the player's upgrade as well, so nothing of the former life may stay in
    // the bag size or the rate.
    m->Init(Enemy());
    EXPECT_EQ(m->bagSize, 100);
    EXPECT_FLOAT_EQ(m->miningRate, 1.0f);
    EXPECT_EQ(m->originalBagSize, 100);
}

TEST_F(MinerTest, TheUpgradeLevelsPickThePickaxeAndTheBag) {
    SetUpgrade("miner_pickaxe", 2);
    SetUpgrade("miner_bag", 1);
    Miner* m = MakeMiner(Friendly(), 0.0f);
    engine::rig::Skeleton* skeleton = m->GetSkeleton();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(skeleton->FindSlot("weapon")->GetAttachment(), nullptr);
    // The upgrade level is the number at the end of the attachment's name. The two levels differ
    // here, so a mix-up between pickaxe and bag would show.
    EXPECT_EQ(skeleton->FindSlot("weapon")->GetAttachment()->name, "Pickaxe2");
    EXPECT_EQ(skeleton->FindSlot("bag")->GetAttachment()->name, "Bag1");
}

// ---------------------------------------------------------------- swings

TEST_F(MinerTest, ASwingTakesGoldFromTheMineIntoTheBag) {
    Mine* mine = MakeMine(0.0f);
    Miner* m = MakeMiner(Friendly(), -1.0f);
    // The mine is only 1 away, within reach, yet the swing yields nothing until a target mine has
    // been set.
    m->Mine();
    EXPECT_EQ(m->goldInBag, 0) << "no mine given yet";
    m->MineGold(mine);
    EXPECT_EQ(m->targetMine.Get(), mine);
    m->Mine();
    EXPECT_EQ(m->goldInBag, 25);
    EXPECT_EQ(mine->gold, 2475);

    // The swing asks for 25 but gets the 10 that are left: 25 + 10 = 35. The emptied mine switches
    // its object off, and a further swing adds nothing.
    mine->gold = 10;
    m->Mine();
    EXPECT_EQ(m->goldInBag, 35) << "a mine running dry yields what it had";
    EXPECT_FALSE(mine->gameObject()->activeSelf());
    m->Mine();
    EXPECT_EQ(m->goldInBag, 35);
}

TEST_F(MinerTest, ASwingFillsTheBagNoFurtherAndAnOverfullBagPutsNothingBack) {
    Mine* mine = MakeMine(0.0f);
    Miner* m = MakeMiner(Friendly(), -1.0f);
    // The target is set directly, which leaves out the animation and tests the transfer of gold
    // alone.
    m->targetMine = mine;
    // There is room for 100 - 90 = 10, so the mine loses 10 and not the full 25; gold that does
    // not fit stays in the mine.
    m->goldInBag = 90;
    m->Mine();
    EXPECT_EQ(m->goldInBag, 100);
    EXPECT_EQ(mine->gold, 2490);
    EXPECT_TRUE(m->IsBagFull());

    // As after a Gold Rush that ended mid-swing: more in the bag than it now holds.
    m->goldInBag = 150;
    m->Mine();
    EXPECT_EQ(m->goldInBag, 150);
    EXPECT_EQ(mine->gold, 2490);
    EXPECT_TRUE(m->IsBagFull());
}

TEST_F(MinerTest, ASwingReachesOnlyAMineWithinOneAndAHalfAndTakesTheNearest) {
    Mine* far = MakeMine(-4.0f);
    Mine* near = MakeMine(4.0f);
    // The near mine is 1.4 away and the given one 6.6. The given target only permits the swing;
    // the mine that pays is looked up by distance.
    Miner* m = MakeMiner(Friendly(), 2.6f);
    m->targetMine = far;
    m->Mine();
    EXPECT_EQ(m->goldInBag, 25);
    EXPECT_EQ(near->gold, 2475) << "the nearest mine, not the one it was given";
    EXPECT_EQ(far->gold, 2500);

    m->SetPosition({2.4f, ROW_Y, 0.0f});
    m->Mine();
    EXPECT_EQ(m->goldInBag, 25) << "1.6 away is out of reach";
    EXPECT_FALSE(m->CanMine(near));
    // Exactly 1.5 away still counts, so the reach includes its limit.
    m->SetPosition({2.5f, ROW_Y, 0.0f});
    EXPECT_TRUE(m->CanMine(near));
}

TEST_F(MinerTest, TheSwingPlaysAtTheMiningRateAndFasterUnderTheSidesControl) {
    Mine* mine = MakeMine(0.0f);
    Miner* m = MakeMiner(Friendly(), -1.0f);
    m->miningRate = 1.2f;
    // Turned away from the mine on purpose, so that the turn made by MineGold can be seen.
    m->FaceDirection(-1.0f);
    m->MineGold(mine);
    ASSERT_TRUE(m->IsMining());
    EXPECT_EQ(m->CurrentAnimationName(0), m->mineAnimations[0]);
    EXPECT_FLOAT_EQ(m->GetCurrentEntry(0)->timeScale, 1.2f);
    EXPECT_FLOAT_EQ(m->directionFacing, 1.0f) << "it turns to the mine";

    Control(m);
    // Called while the first swing is still playing: the running animation entry gets the new
    // speed, 1.2 × 1.5 = 1.8.
    m->MineGold(mine);
    EXPECT_FLOAT_EQ(m->GetCurrentEntry(0)->timeScale, 1.2f * 1.5f) << "the swing under way speeds up";

    Control(nullptr);
    m->goldInBag = m->bagSize;
    // The earlier swing has to be replaced by a stand animation first; otherwise IsMining would
    // still be true because of it and hide the result.
    m->PlayAnimation(m->StandAnimations()[0], true);
    m->MineGold(mine);
    EXPECT_FALSE(m->IsMining()) << "a full bag starts no swing";
}

TEST_F(MinerTest, ASteeredMinerFacingAwayStillMinesAndIsNotTurned) {
    Mine* mine = MakeMine(0.0f);
    Miner* m = MakeMiner(Friendly(), -1.0f);
    Control(m);
    m->FaceDirection(-1.0f);
    // The player decides where a steered miner looks, so MineGold leaves its facing alone. The
    // mine lies to the right and the miner faces left, which shows that Mine goes by distance and
    // not by facing.
    m->MineGold(mine);
    EXPECT_FLOAT_EQ(m->directionFacing, -1.0f);
    m->Mine();
    EXPECT_EQ(m->goldInBag, 25);
}

// ---------------------------------------------------------------- drop-off

TEST_F(MinerTest, GoldIsDeliveredWithinOneOfTheOwnWall) {
    struct Case {
        const char* what;
        bool friendly;
        float fromWall;  // towards the field
        bool delivered;
    };
    // The distance must be strictly below 1: 0.99 delivers, 1.0 does not. A miner slightly behind
    // the wall delivers too.
    const Case cases[] = {
        {"friendly at 0.99", true, 0.99f, true},
        {"friendly at 1.0", true, 1.0f, false},
        {"friendly behind the wall", true, -0.5f, true},
        {"enemy at 0.99", false, 0.99f, true},
        {"enemy at 1.0", false, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Team* team = c.friendly ? Friendly() : Enemy();
        const float d = static_cast<float>(team->direction);
        const float wall = team->wall->transform()->position().x;
        // Multiplying by the team's direction makes a positive distance point to the field for
        // both sides, so the same numbers serve both walls.
        Miner* m = MakeMiner(team, wall + c.fromWall * d);
        m->goldInBag = 100;
        const int gold = team->gold;
        // Pop-ups from earlier cases may still be on the field, so the check compares with this
        // count and not with zero.
        const std::size_t popUps = GoldPopUps().size();
        log->Clear();
        // Called directly and not through Step, so the miner is judged at exactly the distance it
        // was placed at.
        m->FixedUpdate();
        EXPECT_EQ(team->gold, c.delivered ? gold + 100 : gold);
        EXPECT_EQ(m->goldInBag, c.delivered ? 0 : 100);
        const std::vector<std::string> shown = GoldPopUps();
        if (c.delivered && c.friendly) {
            ASSERT_EQ(shown.size(), popUps + 1);
            EXPECT_EQ(shown.back(), "+100");
        } else {
            EXPECT_EQ(shown.size(), popUps) << "only the player's deliveries show";
        }
        EXPECT_EQ(
            log->Contains("Gold delivered: 100 (" + std::string(c.friendly ? "friendly" : "enemy") + " side"),
            c.delivered);
        Retire(m);
    }
}

TEST_F(MinerTest, AnEmptyBagDeliversNothing) {
    const float wall = Friendly()->wall->transform()->position().x;
    // At 0.2 from the wall the distance is well within the limit, so only the empty bag can
    // prevent a delivery.
    Miner* m = MakeMiner(Friendly(), wall + 0.2f);
    const int gold = Friendly()->gold;
    m->FixedUpdate();
    EXPECT_EQ(Friendly()->gold, gold);
    EXPECT_FALSE(log->Contains("Gold delivered"));
}

TEST_F(MinerTest, TheBagGaugeShowsOnlyOverTheSidesSteeredMiner) {
    Miner* m = MakeMiner(Friendly(), 0.0f);
    ASSERT_TRUE(m->goldCollectedBar);
    ASSERT_TRUE(m->goldBar);
    m->FixedUpdate();
    EXPECT_FALSE(m->goldCollectedBar->activeSelf());
    Control(m);
    m->goldInBag = 25;
    m->FixedUpdate();
    EXPECT_TRUE(m->goldCollectedBar->activeSelf());
    // The fill is the share of the bag in use, 25 / 100.
    EXPECT_FLOAT_EQ(m->goldBar->fillAmount, 0.25f);
    m->Kill();
    // Kill hides the gauge itself; no FixedUpdate runs in between.
    EXPECT_FALSE(m->goldCollectedBar->activeSelf());
    EXPECT_FALSE(m->hustleParticleEffect->activeSelf()) << "no Gold Rush without the spell";
}

// ---------------------------------------------------------------- moving

TEST_F(MinerTest, AGarrisonOrderPullsAMinerOffASwingUnlessThePlayerSteersIt) {
    Mine* mine = MakeMine(0.0f);
    Miner* m = MakeMiner(Friendly(), -1.0f);
    EXPECT_TRUE(m->CanRun()) << "not mining";
    m->MineGold(mine);
    ASSERT_TRUE(m->IsMining());
    struct Case {
        Team::Stance stance;
        bool steered;
        bool canRun;
    };
    // All four cases judge the same swing, started once above. Only a garrison order frees the
    // miner from it, and steering cancels that exception, so a player's swing is not broken off by
    // the team's stance.
    const Case cases[] = {{Team::Stance::DEFEND, false, false},
                          {Team::Stance::ATTACK, false, false},
                          {Team::Stance::GARRISON, false, true},
                          {Team::Stance::GARRISON, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.stance) + (c.steered ? " steered" : ""));
        Friendly()->stance = c.stance;
        Control(c.steered ? m : nullptr);
        EXPECT_EQ(m->CanRun(), c.canRun);
    }
    Control(nullptr);
    // The stance is still GARRISON from the last case and nobody steers, which on its own would
    // allow running; the refusal therefore comes from the stun.
    m->Stun(1.0f, false);
    EXPECT_FALSE(m->CanRun()) << "stunned";
}

TEST_F(MinerTest, DragFollowsTheLastRunCommand) {
    Miner* m = MakeMiner(Friendly(), 0.0f);
    // Three distinct values, so the resulting drag tells which state was chosen.
    m->runningDrag = 14.0f;
    m->stoppingDrag = 30.0f;
    m->staticDrag = 10.0f;
    // No step runs during the cases, so the clock stands still and each case's time since the last
    // run command is exact.
    const float now = engine::Time::time();
    struct Case {
        const char* what;
        float since;
        bool steered;
        float drag;
    };
    // Steering lowers the drag only while running, to three quarters: 14 × 0.75 = 10.5. A standing
    // miner keeps its 10 whether steered or not.
    const Case cases[] = {
        {"running", 0.05f, false, 14.0f},
        {"running under the side's control", 0.05f, true, 10.5f},
        {"stopping", 0.5f, false, 30.0f},
        {"standing", 1.5f, false, 10.0f},
        {"standing under control", 1.5f, true, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control(c.steered ? m : nullptr);
        m->lastRunCommand = now - c.since;
        m->UpdateDrag();
        EXPECT_FLOAT_EQ(m->rigidbody2d->drag, c.drag);
    }
}

}  // namespace
