// Damage, healing, status effects and death of the unit base, on a small field with the real unit
// and effect templates.

#include <cmath>

#include "engine/data/PlayerPrefs.hpp"
#include "engine/render/TextMesh.hpp"
#include "game/progression/AchievementsData.hpp"
#include "tests/game/battle/UnitFixture.hpp"

using namespace engine;
using namespace engine::rig;
using unittest::UnitFixture;

namespace {

// Taking a pointer to member lets each test switch on one perk and leave the rest of a fresh Skin
// at its defaults, so a changed result can be put down to that perk alone.
std::shared_ptr<Vornhal::Skin> SkinWith(bool Vornhal::Skin::*perk) {
    auto s = std::make_shared<Vornhal::Skin>();
    (*s).*perk = true;
    return s;
}

class UnitCombatTest : public UnitFixture {};

// ---------------------------------------------------------------- Damage

struct DamageCase {
    const char* name;
    bool targetBlocks;
    bool fromBehind;
    bool attackerControlled;
    Unit::Type targetType;
    float difficultyHealth;  // on the enemy side's toughness
    bool targetIsEnemy;
    // Health actually lost, counted from Soldier's 500. It is kept apart from the text of the
    // floating number because the two differ once toughness plays a part.
    float expectedLoss;
    const char* expectedNumber;
};

// Each row multiplies the same blow of 50 by the factors that apply. Control and a hit from behind
// give 50 x 2 x 2 = 200, and a difficulty health of 2 then halves the loss to 100 while the number
// still reads 200.
TEST_F(UnitCombatTest, DamageScalesByBlockBehindControlAndToughness) {
    const DamageCase cases[] = {
        // A blocking friendly unit hit from behind by an uncontrolled enemy: 50 x 0.3 x 2.
        {"block and behind", true, true, false, Unit::Type::ZAZUVEVERO, 1.0f, false, 30.0f, "30"},
        {"plain blow", false, false, false, Unit::Type::ZAZUVEVERO, 1.0f, false, 50.0f, "50"},
        // The player's unit from behind: x2 behind, x2 controlled.
        {"controlled from behind", false, true, true, Unit::Type::ZAZUVEVERO, 1.0f, true, 200.0f, "200"},
        // The number shows the blow before the enemy's difficulty toughness.
        {"difficulty health 2", false, true, true, Unit::Type::ZAZUVEVERO, 2.0f, true, 100.0f, "200"},
        {"statue never from behind", false, true, false, Unit::Type::STATUE, 1.0f, true, 50.0f, "50"},
        {"barricade no control bonus", false, false, true, Unit::Type::BARRICADE, 1.0f, true, 50.0f, "50"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written in every row, because the rows share one game and the 2.0 of the toughness row
        // would otherwise carry over into the next.
        game->difficultyModifers.health = c.difficultyHealth;
        Team* targetSide = c.targetIsEnemy ? Enemy() : Friendly();
        Team* attackerSide = c.targetIsEnemy ? Friendly() : Enemy();
        Unit* target = Soldier(targetSide, 0.0f, 1.0f);
        // Only the type field changes. The body and the 500 health stay those of a zazuvevero, so
        // the statue and barricade rows need no templates of their own.
        target->type = c.targetType;
        Unit* attacker = Soldier(attackerSide, c.fromBehind ? -1.0f : 1.0f);
        if (c.attackerControlled) Control(attacker);
        // The block is set up by playing its animation, not by a flag on the unit. Both the 0.3
        // factor and the lastBlockTime stamp checked below hang on it.
        if (c.targetBlocks) target->PlayAnimation("Block1", true, 1.0f, 1, false);
        const float direction = c.fromBehind ? 1.0f : -1.0f;  // +1 travels the way the target faces

        target->Damage(50.0f, direction, attacker, false, true, Unit::DAMAGE_TYPE::NORMAL);

        EXPECT_FLOAT_EQ(500.0f - target->health, c.expectedLoss);
        auto ticks = ActiveTicks();
        // An assert and not an expect, because the next line reads the first element. It also pins
        // that one blow shows one number.
        ASSERT_EQ(ticks.size(), 1u);
        EXPECT_EQ(ticks[0]->text->text, c.expectedNumber);
        if (c.targetBlocks) {
            // No step has run since the blow, so the clock still reads the moment of the block.
            EXPECT_FLOAT_EQ(target->lastBlockTime, Time::time());
        }
        // The rows share one battlefield, so control, numbers and units are cleared before the
        // next one. A number left active would make the next row count two.
        Control(nullptr);
        for (HealthTick* t : ticks) t->gameObject()->SetActive(false);
        Retire(target);
        Retire(attacker);
        targetSide->units.clear();
        attackerSide->units.clear();
    }
}

TEST_F(UnitCombatTest, ControlledBlowFromBehindUnlocksTheAchievement) {
    Unit* target = Soldier(Enemy(), 0.0f, 1.0f);
    Unit* attacker = Soldier(Friendly(), -1.0f);
    Control(attacker);
    // Checked before the blow, so that an unlock left over from elsewhere can't pass for the one
    // this blow must cause.
    EXPECT_FALSE(AchievementsData::IsUnlocked("DAMAGE_FROM_BEHIND"));
    target->Damage(50.0f, 1.0f, attacker, false, true, Unit::DAMAGE_TYPE::NORMAL);
    EXPECT_TRUE(AchievementsData::IsUnlocked("DAMAGE_FROM_BEHIND"));
}

// The perk turns 50 into 50 x 1.3 = 65 and marks the number as a crit. Fire and poison keep the
// plain 50 and their own display types, even though attacker and victim are the same.
TEST_F(UnitCombatTest, ZombieBonusOnlyForNormalBlows) {
    struct Case {
        Unit::DAMAGE_TYPE type;
        float loss;
        HealthTick::DisplayType shown;
    };
    const Case cases[] = {
        {Unit::DAMAGE_TYPE::NORMAL, 65.0f, HealthTick::DisplayType::CRIT},
        {Unit::DAMAGE_TYPE::FIRE, 50.0f, HealthTick::DisplayType::FIRE},
        {Unit::DAMAGE_TYPE::POISON, 50.0f, HealthTick::DisplayType::POISON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Unit* zombie = Soldier(Enemy(), 0.0f, 1.0f);  // faces the blow
        zombie->isZombie = true;
        Unit* attacker = Soldier(Friendly(), -1.0f);
        attacker->currentSkin = SkinWith(&Vornhal::Skin::hasBonusToZombie);
        // The direction of -1 runs against the zombie's facing of +1, so this is a blow from the
        // front although the attacker stands at -1. No doubling from behind mixes into the 65.
        zombie->Damage(50.0f, -1.0f, attacker, false, true, c.type);
        EXPECT_FLOAT_EQ(500.0f - zombie->health, c.loss);
        auto ticks = ActiveTicks();
        ASSERT_EQ(ticks.size(), 1u);
        EXPECT_EQ(ticks[0]->displayType, c.shown);
        ticks[0]->gameObject()->SetActive(false);
        Retire(zombie);
        Retire(attacker);
        Enemy()->units.clear();
        Friendly()->units.clear();
    }
}

// The multiplier of 2 halves the blow of 50 to 25, and a fifth of that 25 goes back, which is 5.
// Taking the fifth before the toughness would give 10 instead.
TEST_F(UnitCombatTest, ReflectSendsAFifthOfTheToughenedBlowBackAsFire) {
    Unit* target = Soldier(Friendly(), 0.0f, 1.0f);  // faces the blow
    target->healthMutliplier = 2.0f;
    target->currentSkin = SkinWith(&Vornhal::Skin::hasDamageReflect);
    Unit* attacker = Soldier(Enemy(), 1.0f, -1.0f);
    // The capture has to exist before the blow, since the reflection writes its log line while
    // Damage runs.
    LogCapture captured;
    target->Damage(50.0f, -1.0f, attacker, false, true, Unit::DAMAGE_TYPE::NORMAL);
    EXPECT_FLOAT_EQ(500.0f - target->health, 25.0f);
    EXPECT_FLOAT_EQ(500.0f - attacker->health, 5.0f);  // no second reflection: it had no inflictor
    EXPECT_TRUE(captured.Contains("Damge reflect on: ZAZUVEVERO"));
    // Counted on the prefix without a unit type, so a reflection logged for any other kind of unit
    // would also push the count past one.
    EXPECT_EQ(captured.Count("Damge reflect on: "), 1);
}

// The bank holds whole points: 9.9 gives 0.99, which drops to 0, and 50 gives 5. An attacker at
// full health banks nothing, whatever the blow.
TEST_F(UnitCombatTest, LifeStealBanksATenthAndPaysItNextFrame) {
    struct Case {
        float blow;
        bool attackerHurt;
        int banked;
    };
    const Case cases[] = {{9.9f, true, 0}, {50.0f, true, 5}, {50.0f, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blow);
        Unit* target = Soldier(Enemy(), 0.0f, 1.0f);
        Unit* attacker = Soldier(Friendly(), -1.0f);
        attacker->currentSkin = SkinWith(&Vornhal::Skin::hasLifeSteal);
        if (c.attackerHurt) attacker->health = 400.0f;
        target->Damage(c.blow, -1.0f, attacker, false, true, Unit::DAMAGE_TYPE::NORMAL);
        EXPECT_EQ(attacker->lifeStealed, c.banked);
        // Read after the blow and before the step, so the difference is only what that one frame
        // pays out.
        const float before = attacker->health;
        Step(1);
        EXPECT_FLOAT_EQ(attacker->health, before + static_cast<float>(c.banked));
        EXPECT_EQ(attacker->lifeStealed, 0);
        Retire(target);
        Retire(attacker);
        Enemy()->units.clear();
        Friendly()->units.clear();
    }
}

TEST_F(UnitCombatTest, DeadUnitsTakeNoDamageAndHealZeroDoesNothing) {
    Unit* u = Soldier(Friendly(), 0.0f);
    // Health is set directly and Kill is not called, so the unit is still in place and only its
    // zero health can turn the blow away.
    u->health = 0.0f;
    u->Damage(50.0f, 1.0f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    EXPECT_FLOAT_EQ(u->health, 0.0f);
    EXPECT_TRUE(ActiveTicks().empty());
    // Well below the maximum of 500, so a heal would have room to show. At full health this check
    // would pass for the wrong reason.
    u->health = 100.0f;
    u->Heal(0);
    EXPECT_FLOAT_EQ(u->health, 100.0f);
    EXPECT_TRUE(ActiveTicks().empty());
}

// 495 + 7 would be 502, so health stops at 500. The number still shows the 7 that was asked for,
// not the 5 that was gained.
TEST_F(UnitCombatTest, HealNeverPassesMaxHealthAndShowsAPlusNumber) {
    Unit* u = Soldier(Friendly(), 0.0f);
    u->health = 495.0f;
    u->Heal(7);
    EXPECT_FLOAT_EQ(u->health, 500.0f);
    auto ticks = ActiveTicks();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0]->text->text, "+7");
    EXPECT_EQ(ticks[0]->displayType, HealthTick::DisplayType::HEALING);
}

// ---------------------------------------------------------------- status effects on the step clock

TEST_F(UnitCombatTest, BurnTicksThreeTimesAndARestartKeepsItGoing) {
    Unit* u = Soldier(Friendly(), 0.0f);
    u->Burn();
    // Twenty seconds is longer than the burn lasts, so the loss shows that it ends by itself after
    // three ticks: 3 x 32 = 96.
    StepSeconds(20.0f, 0.02f);
    EXPECT_FLOAT_EQ(500.0f - u->health, 3 * 32.0f);

    Unit* v = Soldier(Friendly(), 2.0f);
    v->Burn();
    StepSeconds(8.0f, 0.02f);
    v->Burn();  // restarted at 8 s
    StepSeconds(14.0f, 0.02f);
    // Five ticks make 160, two more than the 96 of a burn that is left alone. The 500 health
    // outlasts them, so death can't cut the count short.
    EXPECT_FLOAT_EQ(500.0f - v->health, 5 * 32.0f);
    EXPECT_FALSE(v->IsBurnt());
}

// The second stun comes at 1 s and asks for 5 s more. If it counted, the end would move to start +
// 6; it has to stay at start + 2.
TEST_F(UnitCombatTest, ASecondStunDoesNotExtendTheFirst) {
    Unit* u = Soldier(Friendly(), 0.0f);
    const float start = Time::time();
    u->Stun(2.0f, false);
    StepSeconds(1.0f, 0.02f);
    u->Stun(5.0f, false);
    EXPECT_FLOAT_EQ(u->timeStunnedTill, start + 2.0f);
    // Brings the total to 2.1 s, just past the end of the first stun and far short of where the
    // second would have ended.
    StepSeconds(1.1f, 0.02f);
    EXPECT_FALSE(u->IsStunned());

    Unit* tough = Soldier(Friendly(), 2.0f);
    tough->currentSkin = SkinWith(&Vornhal::Skin::hasStunReduction);
    const float now = Time::time();
    tough->Stun(2.0f, false);
    // The perk leaves a fifth of the time: 2 s becomes 0.4 s. The tolerance covers the rounding
    // lost when two clock readings are subtracted.
    EXPECT_NEAR(tough->timeStunnedTill - now, 0.4f, 1e-5f);
}

TEST_F(UnitCombatTest, PoisonLastsUntilACuringHeal) {
    Unit* u = Soldier(Friendly(), 0.0f);
    u->Poison(5);
    // Allows 2.02 s for each of ten ticks, one 0.02 step over two seconds, plus half a second of
    // slack. The 20.7 s in total fall short of the 22.22 s that an eleventh would need at that
    // pace.
    StepSeconds(10 * 2.02f + 0.5f, 0.02f);
    EXPECT_TRUE(u->IsPoisoned());
    EXPECT_FLOAT_EQ(500.0f - u->health, 10 * 5.0f);
    // The second argument makes this a curing heal, and the poison ends with this call, before any
    // step is run.
    u->Heal(8, true);
    EXPECT_FALSE(u->IsPoisoned());
    // Taken after the heal, so the points it gave back don't count. The five seconds that follow
    // are longer than two poison periods, enough for a surviving poison to show.
    const float after = u->health;
    StepSeconds(5.0f, 0.02f);
    EXPECT_FLOAT_EQ(u->health, after);
}

TEST_F(UnitCombatTest, GarrisonHealingCuresPoisonBehindTheWall) {
    // Two units behind the wall, at x = -27, which still lies inside the screen edge at -30.
    Unit* u = Soldier(Friendly(), friendlyWallX - 2.0f);
    u->Garrison();
    ASSERT_TRUE(u->IsGarrisoned());
    // Lowered so that there is room to heal. Ending above 400 means that the garrison's healing
    // outweighed whatever the poison took.
    u->health = 400.0f;
    u->Poison(5);
    StepSeconds(2.5f, 0.02f);
    EXPECT_FALSE(u->IsPoisoned());
    EXPECT_GT(u->health, 400.0f);
}

TEST_F(UnitCombatTest, PoisonResistantSkinShowsResistEveryTime) {
    Unit* u = Soldier(Friendly(), 0.0f);
    u->currentSkin = SkinWith(&Vornhal::Skin::isResistantToPoison);
    for (int i = 0; i < 2; ++i) {
        u->Poison(5);
        EXPECT_EQ(u->poisonPerPeriod, 0);
        int resists = 0;
        for (TextMesh* t : GameObject::FindObjectsOfType<TextMesh>())
            if (t->gameObject()->activeInHierarchy() && t->text == "Resist") ++resists;
        // No step runs between the two rounds, so the first text is still up when the second
        // appears: the count goes 1, then 2. A notice shown only once would stay at 1.
        EXPECT_EQ(resists, i + 1);
    }
}

TEST_F(UnitCombatTest, FirstPoisonSetsTheSeenFlag) {
    // The flag must start out unset, or the check after the poison would pass without Poison
    // having written anything.
    EXPECT_EQ(PlayerPrefs::GetInt("hasSeenPoison", 0), 0);
    Unit* u = Soldier(Friendly(), 0.0f);
    u->Poison(3);
    EXPECT_EQ(PlayerPrefs::GetInt("hasSeenPoison", 0), 1);
    EXPECT_EQ(u->poisonPerPeriod, 3);
}

TEST_F(UnitCombatTest, FreezeDecaysToAStandstillThenThaws) {
    Unit* u = Soldier(Friendly(), 0.0f);
    u->Freeze();
    AnimationState* state = u->GetAnimationState();
    ASSERT_NE(state, nullptr);
    bool reachedZero = false;
    for (int i = 0; i < 60 && !reachedZero; ++i) {
        // A new push goes in before every step, so the zero velocity checked after the loop must
        // come from the freeze and not from a body that was already at rest.
        u->rigidbody2d->SetVelocity({2.0f, 0.0f});
        Step(1, 0.02f);
        // Compared exactly on purpose: the time scale has to land on zero. A decay that only crept
        // towards it would use up the 60 steps, 1.2 s, and fail the assert below.
        reachedZero = state->timeScale == 0.0f;
    }
    ASSERT_TRUE(reachedZero);
    EXPECT_FLOAT_EQ(u->Velocity().x, 0.0f);
    EXPECT_TRUE(u->IsFrozen());
    StepSeconds(1.4f, 0.02f);
    EXPECT_FALSE(u->IsFrozen());
    EXPECT_FLOAT_EQ(state->timeScale, 1.0f);
}

TEST_F(UnitCombatTest, SlowHoldsThreeQuartersForASecond) {
    Unit* u = Soldier(Friendly(), 0.0f);
    u->Slow();
    // Three steps are 0.06 s, early in the slow. The 1.1 s further down bring the total to 1.16 s,
    // past the one second it holds.
    Step(3, 0.02f);
    EXPECT_TRUE(u->IsSlowed());
    EXPECT_FLOAT_EQ(u->GetAnimationState()->timeScale, 0.75f);
    StepSeconds(1.1f, 0.02f);
    EXPECT_FALSE(u->IsSlowed());
    EXPECT_FLOAT_EQ(u->GetAnimationState()->timeScale, 1.0f);
}

// ---------------------------------------------------------------- finding the victim and splash

TEST_F(UnitCombatTest, TheAiTargetInReachWinsOverANearerEnemy) {
    Unit* attacker = Soldier(Friendly(), 0.0f, 1.0f);
    Unit* nearer = Soldier(Enemy(), 0.8f, -1.0f);
    Unit* targeted = Soldier(Enemy(), 1.6f, -1.0f);
    attacker->ai->target = targeted;
    EXPECT_EQ(attacker->FindTargetHit(), targeted);
    attacker->ai->target = nullptr;
    EXPECT_EQ(attacker->FindTargetHit(), nearer);
    attacker->directionFacing = -1.0f;  // nothing behind it
    EXPECT_EQ(attacker->FindTargetHit(), nullptr);
}

TEST_F(UnitCombatTest, ABarricadeAheadCountsAtAnyDepth) {
    Unit* attacker = Soldier(Friendly(), 0.0f, 1.0f);
    const float reach = attacker->attackRange * attacker->attackRangeMultiplier;
    // Set at 2.4 times the plain reach and 1.2 off the soldier's row in y, so neither the usual
    // range nor the depth may rule a barricade out.
    Unit* barricade = Spawn(Unit::Type::ZAZUVEVERO, nullptr, {2.4f * reach, -2.3f, 0.0f});
    // Spawned without a team, the barricade is on no side's list, so it must be entered here by
    // hand to be found.
    game->barricades.emplace_back(barricade);
    EXPECT_EQ(attacker->FindTargetHit(), barricade);
    attacker->directionFacing = -1.0f;
    EXPECT_EQ(attacker->FindTargetHit(), nullptr);
}

TEST_F(UnitCombatTest, ControlledSplashHitsFourOthersAndNeverTheFirst) {
    Unit* attacker = Soldier(Friendly(), 0.0f, 1.0f);
    attacker->currentSkin = SkinWith(&Vornhal::Skin::hasUserControlledSplash);
    Control(attacker);
    Unit* first = Soldier(Enemy(), 1.0f, -1.0f);
    // Naming the main victim matters because the first of the others stands at the same x of 1.0.
    attacker->ai->target = first;
    std::vector<Unit*> others;
    // Six bystanders from 1.0 to 1.25, more than the splash may take, so that a result of four
    // shows a cap and not a shortage of targets.
    for (int i = 0; i < 6; ++i)
        others.push_back(Soldier(Enemy(), 1.0f + 0.05f * static_cast<float>(i), -1.0f));
    // The same 50 as the blow passed in, so the figures don't depend on which of the two values a
    // hit is worked out from.
    attacker->attackDamage = 50.0f;
    attacker->HitWithDamage(50.0f);
    int splashed = 0;
    for (Unit* o : others)
        if (o->health < 500.0f) ++splashed;
    EXPECT_EQ(splashed, 4);
    // The first target took only the blow (x2 controlled), not a splash on top.
    EXPECT_FLOAT_EQ(500.0f - first->health, 100.0f);
}

// ---------------------------------------------------------------- death

TEST_F(UnitCombatTest, DeathAnimationByHeadShotSpearAndDirection) {
    struct Case {
        bool headShot, spear;
        int dir;
        bool flipped;
        const char* expected;
    };
    const Case cases[] = {
        {false, false, -1, false, nullptr},  // any ordinary death
        {true, false, -1, false, "Death-Headshot"},
        {true, false, 1, false, "Death-Headshot-Forward"},  // from behind: the blow went the way it faced
        {true, false, 1, true, "Death-Headshot"},           // flipped: +1 came from the front
        {true, true, -1, false, nullptr},                   // a spear head shot from the front
        {true, true, 1, false, "Death-Headshot-Forward-Spear"},
    };
    for (const Case& c : cases) {
        // A null expectation marks rows where one of several animations may play, and the trace
        // needs a real string for them.
        SCOPED_TRACE(c.expected ? c.expected : "random");
        Unit* u = Soldier(Friendly(), 0.0f);
        // Facing is varied here through the skeleton's flip, while directionFacing stays at
        // Soldier's default of +1. Two of the head shot rows differ in nothing but this flip.
        u->GetSkeleton()->SetFlipX(c.flipped);
        u->Kill(c.headShot, c.dir, c.spear);
        const std::string& played = u->CurrentAnimationName(0);
        if (c.expected)
            EXPECT_EQ(played, c.expected);
        else if (c.spear)
            EXPECT_TRUE(played == "Death-Headshot-Spear" || played == "Death-Headshot-Revorazo-Spear")
                << played;
        else
            EXPECT_TRUE(played == "Death1" || played == "Death2" || played == "Death3") << played;
        // No step has run since Kill, so the unit has to be disabled and at zero health as soon as
        // the call returns.
        EXPECT_FALSE(u->enabled());
        EXPECT_FLOAT_EQ(u->health, 0.0f);
        // With health already at zero, Retire skips its own Kill and only removes the unit, so the
        // next row can be handed the same object.
        Retire(u);
    }
}

TEST_F(UnitCombatTest, ADeadUnitGoesBackToItsPoolAfterTwentyFiveSeconds) {
    Unit* u = Soldier(Enemy(), 0.0f);
    // This and the next three lines leave marks of the old life on the unit, which the checks at
    // the end look for after reuse.
    u->isBeingReaped = true;
    u->lifeStealed = 7;
    u->Poison(4);
    u->Slow();
    u->Kill(false, -1, false);
    EXPECT_TRUE(Enemy()->units.empty());
    // The two waits straddle the limit: at 24.5 s the body must still lie there, at 25.5 s it must
    // be gone. The side's list, by contrast, is empty at once.
    StepSeconds(24.5f, 0.02f);
    EXPECT_TRUE(u->gameObject()->activeSelf());
    StepSeconds(1.0f, 0.02f);
    EXPECT_FALSE(u->gameObject()->activeSelf());

    // The pool hands the same object out again; the new life starts clean.
    GameObject* again = Unit::CreateUnit(Unit::Type::ZAZUVEVERO);
    Unit* reused = again->GetComponent<Unit>();
    // Without the same object coming back, the checks below would look at a new unit, which has no
    // old state to lose.
    ASSERT_EQ(reused, u);
    // Init goes to the other side this time, so the team check at the end can't be met by a value
    // kept from the first life.
    reused->Init(Friendly());
    EXPECT_TRUE(reused->enabled());
    EXPECT_FLOAT_EQ(reused->health, reused->maxHealth);
    EXPECT_EQ(reused->poisonPerPeriod, 0);
    EXPECT_FALSE(reused->hasBeenSlowed);
    EXPECT_FALSE(reused->isBeingReaped);
    EXPECT_EQ(reused->lifeStealed, 0);
    EXPECT_EQ(reused->team, Friendly());
    // Init has now run twice on this object, and the second run must not hang another health bar
    // on it.
    EXPECT_EQ(reused->GetComponentsInChildren<HealthBar>(true).size(), 1u);
}

}  // namespace
