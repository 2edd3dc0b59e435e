// The projectile: which contacts hit, what they deal, how it sticks and when it goes back to its
// pool; its flight under gravity and its scale by depth.

#include <cmath>

#include "game/battle/Game.hpp"
#include "game/battle/Team.hpp"
#include "tests/game/units/RosterFixture.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

class ArrowTest : public rostertest::RosterFixture {
protected:
    static constexpr float DAMAGE = 20.0f;
    static constexpr float LAUNCH_Y = ROW_Y;

    // An arrow flying right, level with the launch depth, sitting at `share` of the target's hit
    // box from its top.
    Arrow* ArrowAt(Unit* target, float share, Team* team, Unit* inflictor) {
        const engine::Bounds b = HitBox(target)->bounds();
        const Vector3 at(target->Position().x, b.max().y - share * b.size().y, 0.0f);
        Arrow* arrow = TakeArrow(at, LAUNCH_Y, team, DAMAGE);
        arrow->Init({1.0f, 0.0f}, 1.0f, inflictor);
        return arrow;
    }
};

TEST_F(ArrowTest, ContactsHitByDepthBandTeamWallAndHeight) {
    enum class Side { ENEMY, FRIENDLY, NONE };
    struct Case {
        const char* name;
        Side side;
        float x;
        float dy;         // target depth from the launch depth
        bool isAiTarget;  // the shooter's AI is after this unit
        bool hasShooter;
        float share;  // where the arrow sits in the hit box, from its top
        Unit::Type kind;
        bool reduced;  // hasReducedDamageToStatue
        float expected;
    };
    const Case cases[] = {
        {"the shooter's target within 1.0", Side::ENEMY, 0, 0.9f, true, true, 0.6f, Unit::Type::ZAZUVEVERO,
         false, 20},
        {"another unit at 0.9", Side::ENEMY, 0, 0.9f, false, true, 0.6f, Unit::Type::ZAZUVEVERO, false, 0},
        {"another unit within 0.4", Side::ENEMY, 0, -0.35f, false, true, 0.6f, Unit::Type::ZAZUVEVERO, false,
         20},
        {"own side", Side::FRIENDLY, 0, 0, false, true, 0.6f, Unit::Type::ZAZUVEVERO, false, 0},
        {"exactly at its wall", Side::ENEMY, 25, 0, true, true, 0.6f, Unit::Type::ZAZUVEVERO, false, 0},
        {"just in front of its wall", Side::ENEMY, 24.9f, 0, true, true, 0.6f, Unit::Type::ZAZUVEVERO, false,
         20},
        {"head shot on a soldier", Side::ENEMY, 0, 0, false, true, 0.3f, Unit::Type::ZAZUVEVERO, false, 50},
        {"the head share is the top 45 %", Side::ENEMY, 0, 0, false, true, 0.46f, Unit::Type::ZAZUVEVERO,
         false, 20},
        {"a statue takes no head shots", Side::ENEMY, 0, 0, false, true, 0.3f, Unit::Type::STATUE, false, 20},
        {"no shooter, no bonus", Side::ENEMY, 0, 0, false, false, 0.3f, Unit::Type::ZAZUVEVERO, false, 20},
        {"reduced damage on any unit", Side::ENEMY, 0, 0, false, true, 0.6f, Unit::Type::ZAZUVEVERO, true, 6},
        {"reduced, then the bonus", Side::ENEMY, 0, 0, false, true, 0.3f, Unit::Type::ZAZUVEVERO, true, 36},
        {"a barricade far out of the band", Side::NONE, 0, 2.0f, false, true, 0.3f, Unit::Type::BARRICADE,
         false, 20},
        {"a barricade in the band", Side::NONE, 0, 0, false, true, 0.3f, Unit::Type::BARRICADE, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Team* side = c.side == Side::ENEMY ? Enemy() : (c.side == Side::FRIENDLY ? Friendly() : nullptr);
        Archer* shooter = SpawnArcher(Friendly(), -10.0f, LAUNCH_Y);
        Unit* target = Target(side, c.x, LAUNCH_Y + c.dy, -1.0f);
        target->type = c.kind;
        if (c.isAiTarget) shooter->ai->target = target;
        Arrow* arrow = ArrowAt(target, c.share, Friendly(), c.hasShooter ? shooter : nullptr);
        arrow->hasReducedDamageToStatue = c.reduced;
        const float before = target->health;
        arrow->OnTriggerEnter2D(HitBox(target));
        EXPECT_FLOAT_EQ(before - target->health, c.expected);
        // A hit sticks the arrow in the unit; a miss flies on.
        EXPECT_EQ(arrow->hasStopped, c.expected > 0.0f);
        EXPECT_EQ(arrow->transform()->parent() == target->transform(), c.expected > 0.0f);
        arrow->SetInActive();
        arrow->hasReducedDamageToStatue = false;
        target->type = Unit::Type::ZAZUVEVERO;
        Retire(target);
        Retire(shooter);
    }
}

TEST_F(ArrowTest, EnemyArrowsHitABarricadeOutOfTheirBandToo) {
    Unit* barricade = Target(nullptr, 0.0f, LAUNCH_Y - 2.0f, 1.0f);
    barricade->type = Unit::Type::BARRICADE;
    Arrow* arrow = ArrowAt(barricade, 0.5f, Enemy(), nullptr);
    arrow->OnTriggerEnter2D(HitBox(barricade));
    EXPECT_FLOAT_EQ(barricade->maxHealth - barricade->health, DAMAGE);
}

TEST_F(ArrowTest, ContactsThatAreNotAUnitsHitBoxAreIgnored) {
    Unit* target = Target(Enemy(), 0.0f, LAUNCH_Y, -1.0f);
    Arrow* arrow = ArrowAt(target, 0.5f, Friendly(), nullptr);
    // The unit's own collider on its root has no parent to lead to a unit; a stray box neither.
    auto* stray = engine::GameObject::Create("Stray")->AddComponent<engine::BoxCollider2D>();
    arrow->OnTriggerEnter2D(target->collider2d.Get());
    arrow->OnTriggerEnter2D(stray);
    arrow->OnTriggerEnter2D(nullptr);
    EXPECT_FLOAT_EQ(target->health, target->maxHealth);
    EXPECT_FALSE(arrow->hasStopped);
    // A dead unit is passed by.
    target->Kill();
    arrow->OnTriggerEnter2D(HitBox(target));
    EXPECT_FALSE(arrow->hasStopped);
}

TEST_F(ArrowTest, AHeadShotKillFallsOutAtOnceAndPlaysTheHeadShotDeathWhenTheTemplateAsks) {
    struct Case {
        bool causesHeadShotAnimation;
        float share;
        bool headShotDeath;
        bool sticks;
    };
    const Case cases[] = {
        {true, 0.3f, true, false},    // the head-shot kill: at once back to the pool
        {false, 0.3f, false, false},  // the bonus still counts, the death is an ordinary one
        {true, 0.6f, false, true},    // a body kill sticks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.causesHeadShotAnimation ? (c.share < 0.45f ? "head" : "body") : "no head-shot death");
        Archer* shooter = SpawnArcher(Friendly(), -10.0f, LAUNCH_Y);
        Unit* target = Target(Enemy(), 0.0f, LAUNCH_Y, -1.0f);
        target->health = 15.0f;  // one arrow kills
        Arrow* arrow = ArrowAt(target, c.share, Friendly(), shooter);
        arrow->causesHeadShotAnimation = c.causesHeadShotAnimation;
        arrow->OnTriggerEnter2D(HitBox(target));
        ASSERT_TRUE(target->IsDead());
        const std::string& death = target->CurrentAnimationName(0);
        EXPECT_EQ(death.rfind("Death-Headshot", 0) == 0, c.headShotDeath) << death;
        EXPECT_EQ(IsActive(arrow), c.sticks);
        arrow->causesHeadShotAnimation = true;
        arrow->SetInActive();
        Retire(target);
        Retire(shooter);
    }
}

TEST_F(ArrowTest, AStuckArrowStaysBrieflyInSoldiersAndLongOnTheGroundAndInStatues) {
    struct Case {
        const char* name;
        bool intoUnit;
        Unit::Type kind;
        bool doesStickIn;
        float seconds;  // how long it stays; 0 for not at all
    };
    const Case cases[] = {
        {"ground", false, Unit::Type::ZAZUVEVERO, true, 6.0f},
        {"soldier", true, Unit::Type::ZAZUVEVERO, true, 0.3f},
        {"statue", true, Unit::Type::STATUE, true, 6.0f},
        {"a template that never sticks", true, Unit::Type::ZAZUVEVERO, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* target = Target(Enemy(), 0.0f, LAUNCH_Y, -1.0f);
        target->type = c.kind;
        Arrow* arrow = TakeArrow({0.0f, LAUNCH_Y + 1.0f, 0.0f}, LAUNCH_Y, Friendly(), DAMAGE);
        arrow->Init({1.0f, 0.0f}, 1.0f, nullptr);
        arrow->doesStickIn = c.doesStickIn;
        arrow->StopProjectile(c.intoUnit ? target->transform() : nullptr, c.intoUnit ? target : nullptr,
                              true);
        EXPECT_TRUE(arrow->hasStopped);
        EXPECT_FALSE(arrow->enabled());
        if (c.seconds > 0.0f) {
            StepSeconds(c.seconds - 0.1f, 0.02f);
            EXPECT_TRUE(IsActive(arrow));
            StepSeconds(0.2f, 0.02f);
        }
        EXPECT_FALSE(IsActive(arrow));
        EXPECT_EQ(arrow->transform()->parent(), nullptr) << "back at the scene root";
        arrow->doesStickIn = true;
        target->type = Unit::Type::ZAZUVEVERO;
        Retire(target);
    }
}

TEST_F(ArrowTest, AFlightFallsUnderGravityTurnsAlongItsPathAndLandsBelowItsLaunchDepth) {
    const Vector3 from(-5.0f, LAUNCH_Y, 0.0f);
    Arrow* arrow = TakeArrow(from, LAUNCH_Y, Friendly(), DAMAGE);
    const Vector2 up45(1.0f, 1.0f);
    arrow->Init(up45, 1.0f, nullptr);
    EXPECT_NEAR(arrow->rigidbody2d->velocity().magnitude(), 15.0f, 1e-4f);
    EXPECT_NEAR(arrow->transform()->rotation(), 45.0f, 1e-3f) << "pointing along its flight from the start";
    StepSeconds(0.5f, 0.02f);
    ASSERT_FALSE(arrow->hasStopped);
    const Vector2 v = arrow->rigidbody2d->velocity();
    EXPECT_LT(v.y, 15.0f * std::sqrt(0.5f) - 4.0f) << "gravity pulls it down";
    EXPECT_NEAR(arrow->transform()->rotation(), std::atan2(v.y, v.x) * engine::Rad2Deg, 3.0f);
    StepSeconds(2.0f, 0.02f);
    ASSERT_TRUE(arrow->hasStopped);
    EXPECT_TRUE(IsActive(arrow)) << "it stays on the ground for a while";
    // Range of a 45 degree shot: v^2 / g.
    EXPECT_NEAR(arrow->transform()->position().x - from.x, 225.0f / 9.81f, 0.4f);
    EXPECT_TRUE(arrow->rigidbody2d->isKinematic());
    EXPECT_EQ(arrow->rigidbody2d->velocity().magnitude(), 0.0f);
    StepSeconds(6.0f, 0.02f);
    EXPECT_FALSE(IsActive(arrow));
    // The pool hands the same copy out again.
    EXPECT_EQ(AssetCache::GetEffect("Arrow"), arrow->gameObject());
}

TEST_F(ArrowTest, ScaleFollowsTheLaunchDepthWithoutCompounding) {
    Arrow* arrow = TakeArrow({0.0f, Game::BATTLEFIELD_TOP, 0.0f}, Game::BATTLEFIELD_TOP, Friendly(), DAMAGE);
    const Vector3 original = arrow->transform()->localScale();
    arrow->Init({1.0f, 0.0f}, 1.0f, nullptr);
    EXPECT_NEAR(arrow->transform()->localScale().x, original.x * Game::TOP_SCALE, 1e-5f);
    arrow->SetInActive();
    for (int i = 0; i < 2; ++i) {
        arrow =
            TakeArrow({0.0f, Game::BATTLEFIELD_BOTTOM, 0.0f}, Game::BATTLEFIELD_BOTTOM, Friendly(), DAMAGE);
        arrow->Init({1.0f, 0.0f}, 1.0f, nullptr);
        EXPECT_NEAR(arrow->transform()->localScale().x, original.x * Game::BOTTOM_SCALE, 1e-5f);
        arrow->SetInActive();
    }
}

TEST_F(ArrowTest, ARealFlightHitsSticksMovesWithItsTargetAndFallsOutWhenItBlocks) {
    Unit* target = Target(Enemy(), 0.0f, LAUNCH_Y, -1.0f);
    // Straight at the middle of the hit box from a little way off.
    Arrow* arrow = TakeArrow({-1.0f, LAUNCH_Y + 0.4f, 0.0f}, LAUNCH_Y, Friendly(), DAMAGE);
    arrow->Init({1.0f, 0.0f}, 1.0f, nullptr);
    for (int i = 0; i < 20 && !arrow->hasStopped; ++i) Step(1, 0.02f);
    ASSERT_TRUE(arrow->hasStopped);
    EXPECT_FLOAT_EQ(target->maxHealth - target->health, DAMAGE);
    ASSERT_EQ(arrow->transform()->parent(), target->transform());
    const float offset = arrow->transform()->position().x - target->Position().x;
    // The unit moves; the arrow goes with it.
    target->SetPosition(target->Position() + Vector3(2.0f, 0.0f, 0.0f));
    Step(2, 0.02f);
    EXPECT_NEAR(arrow->transform()->position().x - target->Position().x, offset, 1e-4f);
    // Raising the guard pulls it out: back in the pool at once, its hide timer gone.
    target->RemoveAllArrows();
    EXPECT_FALSE(IsActive(arrow));
    EXPECT_FALSE(arrow->IsInvoking());
}

TEST_F(ArrowTest, AnArrowTakenAgainIsNotCutShortByTheTimerOfItsLastFlight) {
    Unit* target = Target(Enemy(), 0.0f, LAUNCH_Y, -1.0f);
    Arrow* arrow = TakeArrow({0.0f, LAUNCH_Y + 0.5f, 0.0f}, LAUNCH_Y, Friendly(), DAMAGE);
    arrow->Init({1.0f, 0.0f}, 1.0f, nullptr);
    arrow->StopProjectile(target->transform(), target, true);  // "SetInActive" in 0.3 s
    // The unit is pooled away with the arrow still in it; the pool sees an idle arrow.
    target->gameObject()->SetActive(false);
    Arrow* again = TakeArrow({-20.0f, LAUNCH_Y, 0.0f}, LAUNCH_Y, Friendly(), DAMAGE);
    ASSERT_EQ(again, arrow);
    again->Init({1.0f, 1.0f}, 1.0f, nullptr);
    StepSeconds(0.5f, 0.02f);
    EXPECT_TRUE(IsActive(again));
    EXPECT_FALSE(again->hasStopped);
}

TEST_F(ArrowTest, APoisonedArrowPoisonsAndThePoisonTicksEveryPeriod) {
    Unit* target = Target(Enemy(), 0.0f, LAUNCH_Y, -1.0f);
    Arrow* arrow = ArrowAt(target, 0.6f, Friendly(), nullptr);
    arrow->poisonAmount = 5;
    arrow->OnTriggerEnter2D(HitBox(target));
    EXPECT_EQ(target->poisonPerPeriod, 5);
    const float afterHit = target->health;
    EXPECT_FLOAT_EQ(target->maxHealth - afterHit, DAMAGE);
    // A tick comes on the first step after each period of the unit's poisonTimePeriod.
    const float period = target->poisonTimePeriod;
    ASSERT_GT(period, 0.0f);
    target->lastPoisonTime = engine::Time::time();
    StepSeconds(period - 0.1f, 0.02f);
    EXPECT_FLOAT_EQ(target->health, afterHit);
    StepSeconds(0.2f, 0.02f);
    EXPECT_FLOAT_EQ(target->health, afterHit - 5.0f);
    StepSeconds(period, 0.02f);
    EXPECT_FLOAT_EQ(target->health, afterHit - 10.0f);
    arrow->poisonAmount = 0;
}

}  // namespace
