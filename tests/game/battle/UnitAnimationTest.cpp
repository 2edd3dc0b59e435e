// The unit base's two tracks: playing, the animation queries, attacks, the block layer, the
// arms-only run and the skeleton's events, on the real unit skeletons.

#include "game/units/GroundSlam.hpp"
#include "tests/game/battle/UnitFixture.hpp"

using namespace engine;
using namespace engine::rig;
using unittest::UnitFixture;

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class UnitAnimationTest : public UnitFixture {};

TEST_F(UnitAnimationTest, PlayAnimationRestartsOnlyOnANewNameOrTimeScale) {
    Unit* u = Soldier(Friendly(), 0.0f);
    // PlayAnimation returns the new track entry, or null when it starts nothing. The tests use
    // that to tell a restart from a call that was ignored.
    ASSERT_NE(u->PlayAnimation("Run", true, 1.7f, 0, false), nullptr);
    EXPECT_EQ(u->PlayAnimation("Run", true, 1.7f, 0, false), nullptr);  // same name and scale
    TrackEntry* faster = u->PlayAnimation("Run", true, 2.0f, 0, false);
    ASSERT_NE(faster, nullptr);
    EXPECT_FLOAT_EQ(faster->timeScale, 2.0f);
    // The last argument queues the animation behind the current one instead of replacing it. The
    // repeat is compared with the entry already waiting, so calling this every frame does not pile
    // up attacks.
    ASSERT_NE(u->PlayAnimation("Attack1", false, 1.0f, 0, true), nullptr);  // queued behind
    EXPECT_EQ(u->PlayAnimation("Attack1", false, 1.0f, 0, true), nullptr);  // already next
    // An empty name clears the track, so there is no entry to return and none is left playing.
    EXPECT_EQ(u->PlayAnimation("", false, 1.0f, 0, false), nullptr);
    EXPECT_EQ(u->GetCurrentEntry(0), nullptr);
}

TEST_F(UnitAnimationTest, AttackQueryThresholds) {
    // The miner keeps the base attack rules (the swordsman has its own).
    Unit* u = Spawn(Unit::Type::MINER, Friendly(), {0.0f, ROW_Y, 0.0f});
    TrackEntry* e = u->PlayAnimation("Attack1", false, 1.0f, 0, false);
    ASSERT_NE(e, nullptr);
    const float end = e->GetAnimationEnd();
    struct Case {
        float at;
        bool closeToFinishing, attacking, endOfAttack;
    };
    // The times are fractions of the animation's length. IsAttacking(true) ends between 0.84 and
    // 0.86 and IsAttacking(false) between 0.94 and 0.96; in the gap the unit still attacks but can
    // take the next order. Turning is locked in the middle, at 0.50 and 0.79, but not at 0.10 or
    // 0.84.
    const Case cases[] = {
        {0.10f, true, true, false},   {0.50f, true, true, true},   {0.79f, true, true, true},
        {0.84f, true, true, false},   {0.86f, false, true, false}, {0.94f, false, true, false},
        {0.96f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // Moves the entry directly to the moment wanted. No frame runs, so nothing else can change
        // the animation between the queries.
        e->SetTrackTime(c.at * end);
        EXPECT_EQ(u->IsAttacking(true), c.closeToFinishing);
        EXPECT_EQ(u->IsAttacking(false), c.attacking);
        EXPECT_EQ(u->IsAtEndOfAttackAnimationAndSoCanNotChangeDirections(), c.endOfAttack);
    }
}

TEST_F(UnitAnimationTest, IdleCountsAfterItsEndOnlyWhenLooping) {
    Unit* u = Soldier(Friendly(), 0.0f);
    // Both entries are set to 0.97 of their length. The one that plays once counts as finished
    // there, while the looping one is still an idle.
    TrackEntry* e = u->PlayAnimation("Idle1", false, 1.0f, 0, false);
    e->SetTrackTime(0.97f * e->GetAnimationEnd());
    EXPECT_FALSE(u->IsInIdle());
    e = u->PlayAnimation("Idle2", true, 1.0f, 0, false);
    e->SetTrackTime(0.97f * e->GetAnimationEnd());
    EXPECT_TRUE(u->IsInIdle());
}

TEST_F(UnitAnimationTest, PressingAttackLateInTheAttackQueuesTheSameOne) {
    Unit* u = Spawn(Unit::Type::MINER, Friendly(), {0.0f, ROW_Y, 0.0f});
    // One attack in the list leaves nothing to chance, so the names can be compared.
    u->attackAnimations = {"Attack1"};
    Control(u);
    u->Attack();
    TrackEntry* e = u->GetAnimationState()->GetCurrent(0);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->GetAnimation().GetName(), "Attack1");
    // At 0.9 the attack is past the point where IsAttacking(true) ends but is not over. A press
    // here must queue the next attack, not cut this one short.
    e->SetTrackTime(0.9f * e->GetAnimationEnd());
    u->Attack();
    EXPECT_EQ(u->GetCurrentEntry(0), e);  // not restarted
    ASSERT_NE(e->GetNext(), nullptr);
    EXPECT_EQ(e->GetNext()->GetAnimation().GetName(), "Attack1");
}

TEST_F(UnitAnimationTest, AnAiUnitBehindTheFrontUsesItsSecondLineAttack) {
    Unit* u = Soldier(Friendly(), 0.0f);
    u->ai->isAtFrontOfFormation = false;
    u->Attack();
    EXPECT_EQ(u->CurrentAnimationName(0), "AttackSecondLine");
    Unit* front = Soldier(Friendly(), 2.0f);
    front->ai->isAtFrontOfFormation = true;
    front->Attack();
    // The unit at the front may pick either of two attacks, so both names are accepted.
    const std::string& played = front->CurrentAnimationName(0);
    EXPECT_TRUE(played == "Attack1" || played == "Attack2") << played;
}

TEST_F(UnitAnimationTest, ArmsOnlyRunKeepsTheArmBonesOfTheFirstRun) {
    Unit* u = Soldier(Friendly(), 0.0f);
    Step(1);  // the first frame builds it
    ASSERT_TRUE(u->basicRunWithOnlyArms);
    const Animation& arms = *u->basicRunWithOnlyArms;
    const SkeletonData& data = u->GetSkeleton()->GetData();
    // The arms-only animation is made from the first name in runAnimations, so that is the one to
    // compare with.
    auto run = data.FindAnimation(u->runAnimations[0]);
    EXPECT_EQ(arms.GetName(), "RunWithOnlyArms");
    EXPECT_FLOAT_EQ(arms.GetDuration(), run->GetDuration());
    ASSERT_FALSE(arms.GetTimelines().empty());
    int armTimelines = 0;
    // Counts what the copy should hold: the run's timelines that move a bone with "arm" in its
    // name. Event timelines are left out, since a copy on the second track would fire the same
    // events again.
    for (const auto& t : run->GetTimelines())
        if (t->IsBoneTimeline() && t->GetKind() != TimelineKind::EVENT &&
            data.GetBones()[static_cast<std::size_t>(t->GetBoneIndex())].name.find("arm") !=
                std::string::npos)
            ++armTimelines;
    EXPECT_EQ(static_cast<int>(arms.GetTimelines().size()), armTimelines);
    for (const auto& t : arms.GetTimelines()) {
        ASSERT_TRUE(t->IsBoneTimeline());
        EXPECT_NE(data.GetBones()[static_cast<std::size_t>(t->GetBoneIndex())].name.find("arm"),
                  std::string::npos);
    }

    Unit* noRun = Soldier(Friendly(), 3.0f);
    noRun->runAnimations = {"NoSuchRun"};
    // Start is called by hand so that the unit looks for the missing run at once. Finding none, it
    // must leave the pointer empty.
    noRun->Start();
    EXPECT_FALSE(noRun->basicRunWithOnlyArms);
}

TEST_F(UnitAnimationTest, ABlockWhileRunningPutsTheArmsOnTrackOneThenThePose) {
    struct Case {
        bool controlled;
        int column;
        const char* pose;
    };
    // A controlled unit takes Block1. For the others the formation column decides: column 1 gives
    // Block2 and column 7 gives Block3.
    const Case cases[] = {{true, 1, "Block1"}, {false, 1, "Block2"}, {false, 7, "Block3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pose);
        Unit* u = Soldier(Friendly(), 0.0f);
        // The arms-only run exists only after the first frame; without it the block would have
        // nothing to put on track one.
        Step(1);
        u->ai->colInFormation = c.column;
        if (c.controlled) Control(u);
        TrackEntry* legs = u->PlayAnimation("Run", true, 1.0f, 0, false);
        // Puts the legs partway through the run. The arms must start at the same 0.3 s, or they
        // would swing out of step with the legs.
        legs->SetTrackTime(0.3f);
        u->Block();
        const TrackEntry* arms = u->GetCurrentEntry(1);
        ASSERT_NE(arms, nullptr);
        EXPECT_EQ(arms->GetAnimation().GetName(), "RunWithOnlyArms");
        EXPECT_FLOAT_EQ(arms->GetAnimationTime(), 0.3f);
        EXPECT_TRUE(u->IsBlocking());
        // The arms-only run holds track one just until the next Update, which replaces it with the
        // block pose.
        u->Update();
        EXPECT_EQ(u->CurrentAnimationName(1), c.pose);
        EXPECT_TRUE(u->CanBlockAttack());
        // Control is given up before the unit is retired, so that the next case does not start
        // with a retired unit still controlled.
        Control(nullptr);
        Retire(u);
        StepSeconds(0.6f);  // the pooled object's last block runs out before its next life
    }
}

TEST_F(UnitAnimationTest, WithoutALeadOutTheBlockLayerClearsWhenTheBlockEnds) {
    Unit* u = Soldier(Friendly(), 0.0f);
    // With no animation to lead out of the block, the second track has to be emptied when the
    // block ends, or the pose would stay on the arms.
    u->neutralAnimationAfterBlocking = "";
    Step(1);
    u->PlayAnimation("Stand", true, 1.0f, 0, false);
    u->Block();
    u->Update();
    EXPECT_FALSE(u->CurrentAnimationName(1).empty());
    // 0.52 s in steps of 0.02 s is 26 frames, by which time the block has run out.
    StepSeconds(0.52f, 0.02f);
    EXPECT_FALSE(u->IsBlocking());
    EXPECT_EQ(u->GetCurrentEntry(1), nullptr);
}

TEST_F(UnitAnimationTest, GiantHitEventsSlamTheGroundAheadAndHitOnce) {
    struct Case {
        Unit::Type kind;
        const char* animation;
        float ahead;
    };
    const Case cases[] = {
        {Unit::Type::GIANT, "Giant-Attack", 1.8f},
        {Unit::Type::GIANT_BOSS, "Giant-Attack", 3.42f},
        {Unit::Type::GIANT_LEADER, "Giant-Attack2", 2.2f * 1.7f},
        {Unit::Type::GIANT_BOSS, "Giant-Stomp", 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        Unit* giant = Spawn(Unit::Type::GIANT, Friendly(), {0.0f, ROW_Y, 0.0f});
        // The unit is spawned as an ordinary giant and only its type is changed, so one skeleton
        // serves all the kinds. The reach depends on both kind and animation: the boss's attack
        // lands 3.42 ahead, its stomp only 0.7.
        giant->type = c.kind;
        // Facing left makes "ahead" negative, so a reach that ignored the direction would put the
        // slam on the wrong side.
        giant->directionFacing = -1.0f;
        Unit* victim = Soldier(Enemy(), -1.5f, 1.0f);
        giant->PlayAnimation(c.animation, false, 1.0f, 0, false);
        // hasHit allows one hit per attack. It is cleared here by hand, and the first event sets
        // it, so the second one does no damage.
        giant->hasHit = false;
        Event hit;
        hit.name = "Hit";
        giant->OnAnimationEvent(hit);
        giant->OnAnimationEvent(hit);  // a second key in the same attack
        // The victim starts with 500 health and must have lost exactly one attack's damage after
        // two events.
        EXPECT_FLOAT_EQ(500.0f - victim->health, giant->attackDamage);
        GroundSlam* slam = nullptr;
        // Slams from earlier cases can still exist switched off, so only an active one counts. It
        // is switched off again below for the same reason.
        for (GroundSlam* g : GameObject::FindObjectsOfType<GroundSlam>())
            if (g->gameObject()->activeInHierarchy()) slam = g;
        ASSERT_NE(slam, nullptr);
        EXPECT_NEAR(slam->transform()->position().x, -c.ahead, 1e-4f);
        EXPECT_FLOAT_EQ(slam->transform()->position().z, ROW_Y);
        slam->gameObject()->SetActive(false);
        Retire(giant);
        Retire(victim);
        // The next case spawns its own pair, and units left in these lists could still be found as
        // targets.
        Friendly()->units.clear();
        Enemy()->units.clear();
    }
}

TEST_F(UnitAnimationTest, LowerCaseHitAndMineEventsReachTheUnit) {
    Unit* u = Soldier(Friendly(), 0.0f);
    Unit* victim = Soldier(Enemy(), 1.0f, -1.0f);
    u->hasHit = false;
    Event hit;
    hit.name = "hit";
    u->OnAnimationEvent(hit);
    EXPECT_TRUE(u->hasHit);
    EXPECT_LT(victim->health, 500.0f);
    Event other;
    other.name = "Unknown";
    const float before = victim->health;
    // Cleared again so that an unknown event wrongly taken for a hit would show in the flag as
    // well as in the victim's health.
    u->hasHit = false;
    u->OnAnimationEvent(other);
    EXPECT_FALSE(u->hasHit);
    EXPECT_FLOAT_EQ(victim->health, before);
}

TEST_F(UnitAnimationTest, AFidgetNeedsDistanceGapAndChance) {
    Unit* u = Soldier(Friendly(), 0.0f);
    Unit* front = Soldier(Enemy(), 20.0f, -1.0f);
    Enemy()->mostForwardUnit = front;
    u->idleAnimationChance = 0.5f;
    u->idleAnimationGapTime = 0.0f;  // fidgets loop
    Step(1);
    struct Case {
        float enemyX;
        float draw;
        bool fidgets;
    };
    // Each of the first two rows fails on one condition: a draw of 0.9 is over the chance of 0.5,
    // and an enemy at 11 is too near. The last row has the distance of the first and the draw of
    // the second, and fidgets.
    const Case cases[] = {{20.0f, 0.9f, false}, {11.0f, 0.1f, false}, {20.0f, 0.1f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enemyX);
        u->PlayAnimation("Stand", true, 1.0f, 0, false);
        front->transform()->SetPosition({c.enemyX, ROW_Y, 0.0f});
        // Puts the last fidget far in the past, so that the time between fidgets never decides a
        // case.
        u->lastIdleAnimationPlayTime = -100.0f;
        // The first number is the draw compared with the chance; the zeros serve any further draws
        // in the same Update and keep them fixed.
        Random::Script({c.draw, 0.0f, 0.0f, 0.0f});
        u->Update();
        Random::ClearScript();
        EXPECT_EQ(u->IsInIdle(), c.fidgets) << u->CurrentAnimationName(0);
        if (c.fidgets) {
            EXPECT_TRUE(u->GetCurrentEntry(0)->loop);
        }
    }
}

}  // namespace
