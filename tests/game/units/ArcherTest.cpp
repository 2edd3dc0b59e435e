// The archer: the ballistic aim, the bow's states on track 1, its arrows and their damage, its
// AI's rules for aiming, shooting and standing, the castle archers' look and flaming arrows.

#include <cmath>

#include "engine/physics/Physics2D.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Team.hpp"
#include "game/units/SetInActiveAfterTimeOnDemand.hpp"
#include "tests/game/units/RosterFixture.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

// Adds to the roster fixture the means to count arrows, to drive an archer's AI by hand and to
// read what its skeleton wears.
class ArcherTest : public rostertest::RosterFixture {
protected:
    // Arrows still in the air. Pooled arrows are inactive, and those that have landed or stuck in
    // a unit have hasStopped set, so both are left out.
    static std::vector<Arrow*> FlyingArrows() {
        std::vector<Arrow*> out;
        for (Arrow* a : engine::GameObject::FindObjectsOfType<Arrow>())
            if (a->gameObject()->activeInHierarchy() && !a->hasStopped) out.push_back(a);
        return out;
    }

    // Unlike FlyingArrows, this also counts arrows lying on the ground or stuck in a unit, so zero
    // means that none has been shot and left out of the pool.
    static int ActiveArrows() {
        int n = 0;
        for (Arrow* a : engine::GameObject::FindObjectsOfType<Arrow>())
            if (a->gameObject()->activeInHierarchy()) ++n;
        return n;
    }

    // A target whose body keeps a velocity: kinematic, so drag and forces leave it alone.
    static void Move(Unit* u, Vector2 velocity) {
        u->rigidbody2d->SetKinematic(true);
        u->rigidbody2d->SetVelocity(velocity);
    }

    // One physics step of the archer's AI, as its side's update gives it.
    void Tick(Archer* a, int steps = 1) {
        // The AI decides before the step, so the forces and the bow state it sets take effect in
        // that same step.
        for (int i = 0; i < steps; ++i) {
            a->ai->Update();
            Step(1, 0.02f);
        }
    }

    // The cast is unchecked: it holds because an Archer's ai is an ArcherAi.
    ArcherAi* AiOf(Archer* a) { return static_cast<ArcherAi*>(a->ai.get()); }

    // Gives the name of what the slot shows. A slot that does not exist and a slot with nothing in
    // it both give an empty string.
    static std::string Attachment(Unit* u, const char* slot) {
        const engine::rig::Slot* s = u->GetSkeleton()->FindSlot(slot);
        const engine::rig::RegionAttachment* att = s ? s->GetAttachment() : nullptr;
        return att ? att->name : "";
    }
};

// ---------------------------------------------------------------- the aim

TEST_F(ArcherTest, AimAngleIsTheLowArcOrNothingBeyondReach) {
    struct Case {
        float distance, v;
        bool able;
        float degrees;
    };
    // The low arc solves sin(2a) = distance * g / v^2. For 10 at speed 15 that is 98.1 / 225 =
    // 0.436, so a is 12.92 degrees, negative because the function counts upwards as minus. Reach
    // ends at 225 / 9.81 = 22.94, between the 22.9 and 23.0 cases; at speed 12 it ends at 14.68.
    const Case cases[] = {
        {0.0f, 15.0f, true, 0.0f},    {10.0f, 15.0f, true, -12.92f}, {20.0f, 15.0f, true, -30.3f},
        {22.9f, 15.0f, true, -43.3f}, {23.0f, 15.0f, false, 0.0f},  // beyond v^2 / g
        {15.0f, 12.0f, false, 0.0f},                                // a slower throw reaches less far
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Starts as the opposite of the expected answer, so the check below fails if the function
        // leaves the flag unwritten.
        bool able = !c.able;
        EXPECT_NEAR(ArcherAi::AimAngle(c.distance, able, c.v), c.degrees, 0.1f);
        EXPECT_EQ(able, c.able);
    }
    // It reads the world's gravity.
    engine::Physics2D::SetGravity({0.0f, -20.0f});
    bool able = false;
    // With gravity 20 the sine is 200 / 225 = 0.889, which gives about 31.4 degrees. The reach
    // shrinks to 11.25, so 10 can still be hit.
    EXPECT_NEAR(ArcherAi::AimAngle(10.0f, able, 15.0f), -31.3f, 0.1f);
    EXPECT_TRUE(able);
}

// Ties the formula to the physics: the angle is worked out from the ideal arc, then a real arrow
// is flown step by step until it lands.
TEST_F(ArcherTest, ArrowsAimedByAimAngleLandOnTheirMarkAtEveryRange) {
    for (float distance : {5.0f, 10.0f, 15.0f, 20.0f}) {
        SCOPED_TRACE(distance);
        bool able = false;
        // AimAngle is negative for an upward shot, so it is negated before it becomes a direction
        // with a positive y.
        const float angle = -ArcherAi::AimAngle(distance, able, 15.0f) * engine::Deg2Rad;
        ASSERT_TRUE(able);
        const Vector3 from(-24.0f, ROW_Y, 0.0f);
        Arrow* arrow = TakeArrow(from, ROW_Y, Friendly(), 10.0f);
        arrow->Init({std::cos(angle), std::sin(angle)}, 1.0f, nullptr);
        // The limit of 300 steps, 6 seconds of flight, ends the loop even if the arrow does not
        // land; the assertion after it then reports that.
        for (int i = 0; i < 300 && !arrow->hasStopped; ++i) Step(1, 0.02f);
        ASSERT_TRUE(arrow->hasStopped);
        // The fixed step's integration drops an arrow a little faster than the ideal arc, so it
        // comes down up to about a third of a unit short; a hit box is 0.6 wide.
        EXPECT_NEAR(arrow->transform()->position().x - from.x, distance - 0.2f, 0.15f);
        arrow->SetInActive();
    }
}

TEST_F(ArcherTest, TheAiLeadsAMovingTargetByItsSpeedOverTheArrowsFlight) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    Unit* target = Target(Enemy(), 0.0f, ROW_Y, -1.0f);
    a->ai->target = target;
    Move(target, {-3.0f, 0.0f});
    a->ai->Update();
    bool able = false;
    // 10 away closing at 3: aimed as if 8 away, raising the bow towards the enemy.
    EXPECT_NEAR(a->targetAim, -ArcherAi::AimAngle(8.0f, able, 15.0f), 1e-3f);
    EXPECT_GT(a->targetAim, 0.0f);
    EXPECT_EQ(a->directionFacing, 1.0f);
    // Facing left at the start, the same aim is taken with the other sign for that tick only.
    Archer* b = SpawnArcher(Enemy(), 10.0f);
    Unit* still = Target(Friendly(), 0.0f, ROW_Y, 1.0f);
    b->directionFacing = -1.0f;
    b->ai->target = still;
    b->ai->Update();
    EXPECT_NEAR(b->targetAim, -ArcherAi::AimAngle(10.0f, able, 15.0f), 1e-3f);
    EXPECT_EQ(b->directionFacing, -1.0f);
}

TEST_F(ArcherTest, AnAiArcherDrawsReleasesAndHitsAnApproachingTarget) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    Unit* target = Target(Enemy(), 2.0f, ROW_Y, -1.0f);
    Move(target, {-3.0f, 0.0f});
    a->ai->target = target;
    int released = 0;
    // Counts the changes from not released to released, so a release that lasts several ticks
    // counts once.
    bool wasReleased = a->hasReleased;
    for (int i = 0; i < 150 && target->health == target->maxHealth; ++i) {
        Tick(a);
        if (a->hasReleased && !wasReleased) ++released;
        wasReleased = a->hasReleased;
        // Guards the setup: the target starts at 2 and walks left, so reaching 3 would mean that
        // it is not approaching.
        ASSERT_LT(target->Position().x, 3.0f);
    }
    EXPECT_LT(target->health, target->maxHealth) << "the first arrow hits";
    EXPECT_EQ(released, 1);
}

TEST_F(ArcherTest, BeyondReachTheAiNeverDrawsAndUndrawsEveryTick) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    // 16 away and running off at 8: the lead puts it at 24.5, past what speed 15 reaches.
    Unit* target = Target(Enemy(), 6.0f, ROW_Y, 1.0f);
    // The lead is 16 / 15 s times 8, about 8.5 units, on top of the 16 it is away. Reach at speed
    // 15 is about 22.9.
    Move(target, {8.0f, 0.0f});
    a->ai->target = target;
    for (int i = 0; i < 10; ++i) {
        a->ai->Update();
        EXPECT_FALSE(a->IsDrawingBowBack());
        // Put back on every tick, the target drifts no more than one step's 0.16 from its place,
        // so the distance does not grow over the loop and the case stays the same.
        target->SetPosition({6.0f, ROW_Y, 0.0f});
        Step(1, 0.02f);
    }
    EXPECT_TRUE(AiOf(a)->isAiming) << "it still aims, it just cannot reach";
    EXPECT_EQ(ActiveArrows(), 0);
}

// ---------------------------------------------------------------- the bow

TEST_F(ArcherTest, TheBowGoesFromHoldToAFrozenDrawToTheReleaseAndBack) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    // One step lets the idle state settle on the bow's track before it is read.
    Step(1, 0.02f);
    EXPECT_EQ(a->CurrentAnimationName(1), Archer::HOLD_ANIMATION) << "idle";
    EXPECT_FALSE(a->IsAttacking(false));

    a->DrawBow(1.0f);  // not under way: begins the draw
    EXPECT_TRUE(a->IsDrawingBowBack());
    EXPECT_FALSE(a->hasReleased);
    EXPECT_FLOAT_EQ(a->drawPower, 0.0f);
    ASSERT_NE(a->GetCurrentEntry(1), nullptr);
    EXPECT_EQ(a->GetCurrentEntry(1)->timeScale, 0.0f) << "frozen: the pose follows the draw power";
    // DrawBow has to be called on every step to build up power. Forty steps are 0.8 s, enough here
    // for a full draw.
    for (int i = 0; i < 40; ++i) {
        a->DrawBow(1.0f);
        Step(1, 0.02f);
    }
    EXPECT_TRUE(a->IsBowDrawn());
    // The track time is still zero after the whole draw, so the drawn pose checked next comes from
    // the draw power and not from the animation playing.
    EXPECT_FLOAT_EQ(a->GetCurrentEntry(1)->GetTrackTime(), 0.0f);
    // The draw pose at full power shows the drawn bow and arrow.
    EXPECT_EQ(Attachment(a, "weapon"), "BowDrawn");
    EXPECT_EQ(Attachment(a, Unit::SLOT_ARROW), "ArrowDrawn");

    a->ReleaseAttack();
    EXPECT_TRUE(a->hasReleased);
    EXPECT_FALSE(a->hasShot);
    EXPECT_TRUE(a->IsReloading());
    // The release does not play the draw from its start: it jumps to the release part of the
    // track, whose Hit event then lets the arrow go.
    EXPECT_NEAR(a->GetCurrentEntry(1)->GetTrackTime(), Archer::RELEASE_TIME, 1e-4f);
    EXPECT_EQ(ActiveArrows(), 0) << "the arrow waits for the release's Hit";
    // Five steps, 0.1 s, are enough to carry the track past its Hit event.
    Step(5, 0.02f);
    EXPECT_TRUE(a->hasShot);
    EXPECT_EQ(ActiveArrows(), 1);
    a->Hit();  // a second Hit of the same release shoots nothing
    EXPECT_EQ(ActiveArrows(), 1);
    StepSeconds(0.6f, 0.02f);
    EXPECT_FALSE(a->IsAttacking(false));
    EXPECT_EQ(a->CurrentAnimationName(1), Archer::HOLD_ANIMATION);
}

// Checks both sides of the smallest draw that shoots. Power is written directly after Attack,
// since building it up by steps could not land exactly on 0.29 or 0.3.
TEST_F(ArcherTest, AReleaseBelowThirtyPercentCancelsAndAtThirtyShootsAtThirtyPercentSpeed) {
    struct Case {
        float power;
        bool shoots;
    };
    for (const Case& c : {Case{0.29f, false}, Case{0.3f, true}}) {
        SCOPED_TRACE(c.power);
        Archer* a = SpawnArcher(Friendly(), -10.0f);
        // A level aim keeps the launch speed almost wholly horizontal, so the speed check further
        // down is about power alone.
        a->currentAim = a->targetAim = 0.0f;
        a->Attack();
        a->drawPower = c.power;
        a->ReleaseAttack();
        EXPECT_TRUE(a->hasReleased);
        // A cancelled release counts as shot at once, though no arrow follows. A real one still
        // has its shot to come, because it waits for the Hit.
        EXPECT_EQ(a->hasShot, !c.shoots);
        if (!c.shoots) {
            EXPECT_NEAR(a->GetCurrentEntry(1)->GetTrackTime(), Archer::CANCEL_TIME, 1e-4f);
            EXPECT_FLOAT_EQ(a->drawPower, 0.0f);
        }
        Step(5, 0.02f);
        const std::vector<Arrow*> flying = FlyingArrows();
        ASSERT_EQ(flying.size(), c.shoots ? 1u : 0u);
        if (c.shoots) {
            // Speed scales with draw power: 0.3 * 15 = 4.5. The tolerance leaves room for gravity,
            // which over at most 0.1 s raises the magnitude to about 4.6.
            EXPECT_NEAR(flying[0]->rigidbody2d->velocity().magnitude(), 4.5f, 0.2f);
        }
        // Takes the arrows off the field, so that the next case counts its own.
        for (Arrow* arrow : flying) arrow->SetInActive();
        Retire(a);
    }
}

TEST_F(ArcherTest, AStunOrDeathClearsTheBowTrack) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    a->Attack();
    a->Stun(1.0f, false);
    Step(1, 0.02f);
    EXPECT_EQ(a->GetCurrentEntry(1), nullptr);
    EXPECT_FALSE(a->IsAttacking(false));
    a->DrawBow(1.0f);
    EXPECT_FALSE(a->IsAttacking(false)) << "no draw while stunned";
    // Outlasts the stun of 1.0 s; the Attack that follows shows that the archer can draw again.
    StepSeconds(1.1f, 0.02f);
    a->Attack();
    EXPECT_TRUE(a->IsAttacking(false));
    a->Kill();
    // Death clears the track inside Kill itself, so no step is needed before this check.
    EXPECT_EQ(a->GetCurrentEntry(1), nullptr);
}

TEST_F(ArcherTest, ArrowsLeaveTheHandAtTheAimWithinTenPercentAndCarryTheArchersDamage) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    Step(1, 0.02f);
    a->currentAim = 20.0f;
    a->drawPower = 1.0f;
    struct Case {
        float draw, direction, degrees;
    };
    // The scripted draw sets the spread: 0 gives 90 % of the aim, 0.5 the aim itself and 1 gives
    // 110 %. An aim of 20 becomes 18, 20 or 22 degrees.
    const Case cases[] = {{0.0f, 1.0f, 18.0f}, {1.0f, 1.0f, 22.0f}, {0.5f, -1.0f, 20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        a->directionToShootArrow = c.direction;
        engine::Random::Script({c.draw});
        Arrow* arrow = a->SpawnArrow();
        const Vector2 v = arrow->rigidbody2d->velocity();
        // Multiplying x by the direction mirrors a shot to the left, so its angle also reads as 20
        // and not as 160.
        EXPECT_NEAR(std::atan2(v.y, c.direction * v.x) * engine::Rad2Deg, c.degrees, 1e-3f);
        EXPECT_EQ(engine::Mathf::Sign(v.x), c.direction);
        EXPECT_NEAR(v.magnitude(), 15.0f, 1e-3f);
        const engine::rig::Bone* hand = a->GetSkeleton()->FindBone(Archer::ARROW_BONE);
        const Vector3 from = a->skeletonAnimation->SkeletonToWorld(hand->GetWorldPosition());
        EXPECT_NEAR(arrow->transform()->position().x, from.x, 1e-4f);
        EXPECT_NEAR(arrow->transform()->position().y, from.y, 1e-4f);
        EXPECT_GT(from.y, a->Position().y + 0.5f) << "from the bow hand, not the feet";
        // The arrow starts at the height of the hand but keeps the depth of the archer's feet as
        // launchY, since hits and landing are judged from that depth.
        EXPECT_FLOAT_EQ(arrow->launchY, a->Position().y);
        EXPECT_FLOAT_EQ(arrow->damage, static_cast<float>(a->GetAttackDamage()));
        EXPECT_EQ(arrow->team, Friendly());
        EXPECT_EQ(arrow->inflictor.Get(), a);
        EXPECT_FALSE(arrow->hasEffect);
        EXPECT_FLOAT_EQ(Friendly()->lastProjectileLaunchTime, engine::Time::time());
        arrow->SetInActive();
    }
}

TEST_F(ArcherTest, ArrowDamageByUpgradeSideAndCastle) {
    struct Case {
        const char* name;
        bool friendly;
        bool castle;
        int arrowLevel, castleLevel;
        float attackDamage;
        int castleDamage;
        int expected;
    };
    // The expected values fit 30 % more per upgrade level, cut to a whole number: 50 * 1.6 = 80,
    // 22 * 1.3 = 28.6 gives 28, and 20 * 1.9 = 38. The computer's archers ignore the player's
    // levels. A castle archer starts from castleDamage and goes by the castle level instead of the
    // arrow level.
    const Case cases[] = {
        {"the computer's archer", false, false, 3, 3, 50.0f, 20, 50},
        {"the computer's archer floors", false, false, 0, 0, 22.7f, 20, 22},
        {"the computer's castle archer", false, true, 3, 3, 50.0f, 20, 20},
        {"the player's archer, arrow level 2", true, false, 2, 0, 50.0f, 20, 80},
        {"the player's archer floors", true, false, 1, 0, 22.0f, 20, 28},
        {"the player's castle archer, level 3", true, true, 0, 3, 50.0f, 20, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpgrade(CampaignData::U_REVODARE_ARROW, c.arrowLevel);
        SetUpgrade(CampaignData::U_CASTLE_ARCHER, c.castleLevel);
        Archer* a = SpawnArcher(c.friendly ? Friendly() : Enemy(), 0.0f);
        a->isCastleArcher = c.castle;
        a->attackDamage = c.attackDamage;
        a->castleArcherAttackDamage = c.castleDamage;
        EXPECT_EQ(a->GetAttackDamage(), c.expected);
        Retire(a);
    }
}

TEST_F(ArcherTest, WhileDrawingTheArcherWalksSlowlyAndBackwardsWhenTheBowPointsTheOtherWay) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    Step(1, 0.02f);
    for (int i = 0; i < 10; ++i) {
        a->Run(1000.0f, 0.0f, true);
        Step(1, 0.02f);
    }
    EXPECT_EQ(a->CurrentAnimationName(0), Archer::RUN_ANIMATION);
    // The speed without a drawn bow, after the same ten pushes as the drawing archer gets below,
    // is the measure for the walk.
    const float running = a->Velocity().x;

    Archer* b = SpawnArcher(Friendly(), -5.0f);
    Step(1, 0.02f);
    b->Attack();
    for (int i = 0; i < 10; ++i) {
        b->Run(1000.0f, 0.0f, true);
        Step(1, 0.02f);
    }
    EXPECT_EQ(b->CurrentAnimationName(0), Archer::WALK_ANIMATION);
    // Both archers are pushed with the same force, so the slower speed comes from the draw and not
    // from the input.
    EXPECT_LT(b->Velocity().x, running * 0.6f) << "held to walkPower";
    // Facing left while moving right: walking backwards.
    b->directionFacing = -1.0f;
    for (int i = 0; i < 3; ++i) {
        b->Run(1000.0f, 0.0f, false);
        Step(1, 0.02f);
    }
    EXPECT_EQ(b->CurrentAnimationName(0), Archer::WALK_BACKWARDS_ANIMATION);
    EXPECT_EQ(b->directionFacing, -1.0f) << "a draw keeps the facing while moving";
}

TEST_F(ArcherTest, TheAimBoneTurnsTowardsTheTargetAimAfterEachFrame) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    a->Attack();
    a->targetAim = 30.0f;
    a->currentAim = 0.0f;
    Step(1, 0.02f);
    // One frame of lerp at 0.1 while drawing, and 0.05 more since the last release is old.
    const float once = 0.0f + (30.0f - 0.0f) * 0.1f;
    // From 0 towards 30 the first lerp gives 3, and the second adds 5 % of the remaining 27, so
    // the expected aim is 4.35.
    const float expected = once + (30.0f - once) * 0.05f;
    EXPECT_NEAR(a->currentAim, expected, 1e-3f);
    // The bone takes over currentAim, the smoothed value, and not targetAim.
    EXPECT_NEAR(a->GetSkeleton()->FindBone(Archer::AIM_BONE)->rotation, a->currentAim, 1e-5f);
    // Each frame closes a share of the gap, so the aim approaches 30 without a fixed end; a
    // hundred frames bring it within what IsAimed accepts.
    for (int i = 0; i < 100; ++i) Step(1, 0.02f);
    EXPECT_TRUE(a->IsAimed());
    // Aim(angle) points towards the facing side.
    a->directionFacing = -1.0f;
    a->Aim(12.0f);
    EXPECT_FLOAT_EQ(a->targetAim, -12.0f);
}

// ---------------------------------------------------------------- the AI's rules

TEST_F(ArcherTest, CanAttackNeedsTheRightDepthDistanceWallAndActivation) {
    struct Case {
        const char* name;
        bool castle, activated;
        float x;  // the archer; the friendly wall stands at -25
        float targetX;
        float dy;        // target depth from the archer
        float targetVy;  // the target's vertical speed
        Unit::Type kind;
        bool expected;
    };
    // Most cases sit just on one side of a limit. A still target may be up to about 0.1 off in
    // depth, so 0.09 passes and 0.11 fails. An ordinary archer at -10 does not reach 5.5, which is
    // 15.5 away, while a castle archer at -26 reaches -6.5, which is 19.5 away. The post of a
    // castle archer is one behind the wall, at -26, so -26.3 is too far off.
    const Case cases[] = {
        {"in range, level", false, false, -10, 0, 0, 0, Unit::Type::ZAZUVEVERO, true},
        {"behind the own wall", false, false, -25.5f, -15, 0, 0, Unit::Type::ZAZUVEVERO, false},
        {"at the wall counts as in front", false, false, -25, -15, 0, 0, Unit::Type::ZAZUVEVERO, true},
        {"closer than 0.8", false, false, -10, -10.7f, 0, 0, Unit::Type::ZAZUVEVERO, false},
        {"depth 0.09 on a still target", false, false, -10, 0, 0.09f, 0, Unit::Type::ZAZUVEVERO, true},
        {"depth 0.11 on a still target", false, false, -10, 0, 0.11f, 0, Unit::Type::ZAZUVEVERO, false},
        {"depth 0.5 on a target moving in depth", false, false, -10, 0, 0.5f, 2, Unit::Type::ZAZUVEVERO,
         true},
        {"depth 0.5 on a barricade", false, false, -10, 0, 0.5f, 0, Unit::Type::BARRICADE, true},
        {"out of range", false, false, -10, 5.5f, 0, 0, Unit::Type::ZAZUVEVERO, false},
        {"a castle archer waiting", true, false, -26, -10, 0, 0, Unit::Type::ZAZUVEVERO, false},
        {"a castle archer at its post", true, true, -26, -10, 0, 0, Unit::Type::ZAZUVEVERO, true},
        {"a castle archer off its post", true, true, -26.3f, -10, 0, 0, Unit::Type::ZAZUVEVERO, false},
        {"a castle archer reaches 20", true, true, -26, -6.5f, 0, 0, Unit::Type::ZAZUVEVERO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Archer* a = SpawnArcher(Friendly(), c.x);
        a->isCastleArcher = c.castle;
        a->isCastleArcherActivated = c.activated;
        Unit* target = Target(Enemy(), c.targetX, ROW_Y + c.dy, -1.0f);
        target->type = c.kind;
        if (c.targetVy != 0.0f) Move(target, {0.0f, c.targetVy});
        EXPECT_EQ(a->ai->CanAttack(target, a), c.expected);
        // The type is put back before the unit is retired, so the disguise does not outlast its
        // case.
        target->type = Unit::Type::ZAZUVEVERO;
        Retire(target);
        Retire(a);
    }
    // The garrison stance keeps the ordinary archers from shooting, not the castle archers.
    Friendly()->stance = Team::Stance::GARRISON;
    Archer* ordinary = SpawnArcher(Friendly(), -10.0f);
    Archer* castle = SpawnArcher(Friendly(), -26.0f);
    castle->isCastleArcher = castle->isCastleArcherActivated = true;
    // The target is 2 away from the ordinary archer and 14 from the castle archer, in range of
    // both, so the stance is what tells them apart.
    Unit* target = Target(Enemy(), -12.0f, ROW_Y, -1.0f);
    EXPECT_FALSE(ordinary->ai->CanAttack(target, ordinary));
    EXPECT_FALSE(ordinary->ai->InAgroRange(target, ordinary));
    EXPECT_TRUE(castle->ai->CanAttack(target, castle));
    EXPECT_TRUE(castle->ai->InAgroRange(target, castle));
}

// An aim starts for a target within range + 2. Once begun it holds for two seconds after
// lastNotAimingTime, even if the target is farther away. The test sets that time back by hand
// instead of stepping the clock.
TEST_F(ArcherTest, AnAimOnceBegunHoldsTwoSeconds) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    ArcherAi* ai = AiOf(a);
    Unit* far = Target(Enemy(), 20.0f, ROW_Y, -1.0f);  // 30 away: out of range
    EXPECT_FALSE(ai->ShouldAim(far, a));
    ai->isAiming = true;
    // 1.9 s is just inside the hold and 2.1 s, below, just past it; the target and its distance
    // stay the same.
    ai->lastNotAimingTime = engine::Time::time() - 1.9f;
    EXPECT_TRUE(ai->ShouldAim(far, a));
    ai->lastNotAimingTime = engine::Time::time() - 2.1f;
    EXPECT_FALSE(ai->ShouldAim(far, a));
    Unit* near = Target(Enemy(), 6.5f, ROW_Y, -1.0f);  // 16.5: within range + 2
    EXPECT_TRUE(ai->ShouldAim(near, a));
    EXPECT_FALSE(ai->ShouldAim(nullptr, a));
}

TEST_F(ArcherTest, AnArcherBehindItsWallNeverShootsButWalksOutInFrontOfIt) {
    Archer* a = SpawnArcher(Friendly(), -27.0f);
    // At 12 away the target is well within range, so the wall is what keeps the archer from
    // shooting.
    Unit* target = Target(Enemy(), -15.0f, ROW_Y, -1.0f);
    a->ai->target = target;
    bool crossed = false;
    for (int i = 0; i < 400 && !crossed; ++i) {
        Tick(a);
        // Arrows are checked while the archer is still behind or at the wall. On the tick that
        // takes it past, it may already have begun to attack.
        if (a->Position().x <= friendlyWallX) {
            EXPECT_EQ(ActiveArrows(), 0) << i;
        }
        crossed = a->Position().x > friendlyWallX;
    }
    EXPECT_TRUE(crossed);
    // No damage up to the crossing, so the hit awaited by the next loop has to come from a shot
    // made in front of the wall.
    EXPECT_EQ(target->health, target->maxHealth);
    // In front of it, it shoots.
    for (int i = 0; i < 150 && target->health == target->maxHealth; ++i) Tick(a);
    EXPECT_LT(target->health, target->maxHealth);
}

TEST_F(ArcherTest, AttackSpotsAndTheWeightedDistance) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    ArcherAi* ai = AiOf(a);
    Unit* inRange = Target(Enemy(), 0.0f, ROW_Y - 0.5f, -1.0f);
    // Within range and in front of the wall it keeps its x and takes the target's depth.
    Vector2 spot = ai->GetTargetAttackSpot(inRange, a);
    EXPECT_FLOAT_EQ(spot.x, -10.0f);
    EXPECT_FLOAT_EQ(spot.y, ROW_Y - 0.5f);
    // Out of range: three short of the target.
    Unit* far = Target(Enemy(), 10.0f, ROW_Y, -1.0f);
    // The target is 20 away, beyond range, so the spot is 10 - 3 = 7 on the archer's side of it.
    EXPECT_FLOAT_EQ(ai->GetTargetAttackSpot(far, a).x, 7.0f);
    // A barricade is shot at from the archer's own depth.
    far->type = Unit::Type::BARRICADE;
    EXPECT_FLOAT_EQ(ai->GetTargetAttackSpot(far, a).y, ROW_Y);
    far->type = Unit::Type::ZAZUVEVERO;
    // A castle archer always shoots from one step behind its wall.
    a->isCastleArcher = true;
    EXPECT_FLOAT_EQ(ai->WallPositionX(), friendlyWallX - 1.0f);
    EXPECT_FLOAT_EQ(ai->GetTargetAttackSpot(inRange, a).x, friendlyWallX - 1.0f);
    EXPECT_FLOAT_EQ(ai->GetRange(), a->castleArcherRange);
    a->isCastleArcher = false;
    // Distances count from the archer's formation row, depth ten times over.
    ai->rowInFormation = 0;
    // Row 0 of a column of one gives the formation a known depth, which the expected distance is
    // worked out from.
    ai->unitsInColumn = 1;
    const float rowY = Team::GetYPositionFromRow(0, 1);
    const float dy = inRange->Position().y - rowY;
    // The x gap is 10 and the depth gap counts ten times. A depth gap of 0.5, for example, gives
    // sqrt(100 + 25), about 11.2, where the plain distance would be about 10.01. Units in the
    // archer's own row therefore come out much nearer than others.
    EXPECT_NEAR(ai->AiDistance(inRange, a), std::sqrt(100.0f + 100.0f * dy * dy), 1e-3f);
}

// ---------------------------------------------------------------- castle archers and looks

TEST_F(ArcherTest, CastleArchersWearTheirUpgradeAndOthersTheirSkinsQuiver) {
    struct Case {
        bool castle;
        int castleLevel, arrowLevel;
        const char* helm;
        const char* quiver;
    };
    // A castle archer takes both helmet and quiver from the castle level. The ordinary archer in
    // the last case ignores its castle level of 3 and takes its quiver from the arrow level.
    const Case cases[] = {
        {true, 2, 0, "ArcherHelm2", "Quiver2"},
        {true, 9, 0, "ArcherHelm3", "Quiver3"},  // past the lists' end keeps the last
        {false, 3, 1, "ArcherHelm0", "Quiver1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quiver);
        SetUpgrade(CampaignData::U_CASTLE_ARCHER, c.castleLevel);
        SetUpgrade(CampaignData::U_REVODARE_ARROW, c.arrowLevel);
        Archer* a = SpawnArcher(Friendly(), -10.0f);
        a->isCastleArcher = c.castle;
        // The castle mark is set after the spawn, so the slots have to be filled once more for it
        // to show.
        a->SetSlotsFromCampaignData(*a->GetSkeleton());
        EXPECT_EQ(Attachment(a, Unit::SLOT_HELMET), c.helm);
        EXPECT_EQ(Attachment(a, Unit::SLOT_QUIVER), c.quiver);
        Retire(a);
    }
}

TEST_F(ArcherTest, ACastleArchersArrowBurnsAndItsFlameBurnsOutAfterTheLanding) {
    Archer* a = SpawnArcher(Friendly(), -26.0f);
    Step(1, 0.02f);
    // The mark has to be set before SpawnArrow, which decides there whether the arrow carries a
    // flame and which damage it deals.
    a->isCastleArcher = true;
    a->currentAim = 30.0f;
    a->drawPower = 1.0f;
    Arrow* arrow = a->SpawnArrow();
    ASSERT_TRUE(arrow->hasEffect);
    engine::GameObject* flame = arrow->ArrowEffect.Get();
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->transform()->parent(), arrow->transform());
    EXPECT_NEAR(flame->transform()->localPosition().magnitude(), 0.0f, 1e-6f);
    auto* fire = flame->GetComponent<engine::ParticleSystem>();
    // The smoke is a particle system of its own on the flame's first child, so its emission has to
    // be checked separately.
    auto* smoke = flame->transform()->GetChild(0)->gameObject()->GetComponent<engine::ParticleSystem>();
    EXPECT_TRUE(fire->emission && smoke->emission);
    EXPECT_FLOAT_EQ(arrow->damage, static_cast<float>(a->castleArcherAttackDamage));

    for (int i = 0; i < 300 && !arrow->hasStopped; ++i) Step(1, 0.02f);
    ASSERT_TRUE(arrow->hasStopped);
    EXPECT_FALSE(arrow->hasEffect);
    EXPECT_EQ(flame->transform()->parent(), nullptr) << "left burning where the arrow fell";
    // Emission stops while the object stays active, so particles already in the air can fade
    // instead of vanishing with the landing.
    EXPECT_FALSE(fire->emission || smoke->emission);
    EXPECT_TRUE(flame->activeSelf());
    bool impact = false;
    // The pool may hold empty entries, so each handle is tested before use. One active copy is
    // enough to show that the impact was played.
    for (const auto& h : AssetCache::effects.at("ArrowImpact")->pool)
        if (h && h->activeInHierarchy()) impact = true;
    EXPECT_TRUE(impact);
    // Read from the component, so the test follows the effect's own waiting time; the extra 0.1 s
    // takes the clock past it.
    const float wait = flame->GetComponent<SetInActiveAfterTimeOnDemand>()->secondsToWait;
    StepSeconds(wait + 0.1f, 0.02f);
    EXPECT_FALSE(flame->activeSelf());
}

TEST_F(ArcherTest, CastleArchersTakeNoReflectedDamage) {
    Archer* a = SpawnArcher(Friendly(), -10.0f);
    EXPECT_TRUE(a->CanReceiveReflectDamage());
    a->isCastleArcher = true;
    EXPECT_FALSE(a->CanReceiveReflectDamage());
    // A new life is an ordinary archer until the castle archers mark it again.
    a->Init(Friendly());
    EXPECT_FALSE(a->isCastleArcher);
}

}  // namespace
