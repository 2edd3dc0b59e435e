// The swordsman: its upgrades, the jump attack with its cooldown, push and damage, its drag and
// attack rules, its AI's lunge and its upgrade attachments.

#include <cmath>

#include "game/battle/Game.hpp"
#include "game/battle/Team.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/units/ZazuveveroAi.hpp"
#include "tests/game/units/RosterFixture.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

// Exercises one pooled swordsman at a time: a test spawns it through the fixture, writes its
// public fields to set up a situation, then calls its methods directly or steps the engine, and
// compares the fields that result. Upgrade levels reach the unit through the saved campaign slot,
// so they are stored before the spawn or Init that reads them. Two helpers serve the tests: one
// reads what a skeleton slot shows, the other moves a jump already under way to a chosen share of
// its animation.
class ZazuveveroTest : public rostertest::RosterFixture {
protected:
    // A missing slot and an empty one both give "", so a wrong skeleton fails the comparison with
    // a name instead of dereferencing null.
    static std::string Attachment(Unit* u, const char* slot) {
        const engine::rig::Slot* s = u->GetSkeleton()->FindSlot(slot);
        const engine::rig::RegionAttachment* att = s ? s->GetAttachment() : nullptr;
        return att ? att->name : "";
    }

    // Into the jump at a share of its animation.
    static void JumpAt(Zazuvevero* z, float share) {
        // The jump must already be playing on track 0. A failed assert returns from this helper
        // only, and the calling test carries on.
        engine::rig::TrackEntry* e = z->GetAnimationState()->GetCurrent(0);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->GetAnimation().GetName(), z->jumpAttackAnimations[0]);
        e->SetTrackTime(share * e->GetAnimationEnd());
    }
};

TEST_F(ZazuveveroTest, UpgradesRaiseThePlayersDamageHealthAndSpeedOnly) {
    struct Case {
        const char* name;
        bool friendly;
        int sword, speed;
        float damage, jump, health, drag;  // from 10, 15, 200 and 20
    };
    // Sword adds three tenths of the base per level, rounded down: at level 3, 10 + 9 = 19 and 15
    // + 13.5 = 28.5, which gives 28. Each speed level adds 40 health to 200 and takes 1 off a drag
    // of 20.
    const Case cases[] = {
        {"sword 3", true, 3, 0, 19, 28, 200, 20},
        {"speed 2", true, 0, 2, 10, 15, 280, 18},
        {"both at 1", true, 1, 1, 13, 19, 240, 19},
        {"the computer keeps its template", false, 3, 2, 10, 15, 200, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpgrade(CampaignData::U_ZAZUVEVERO_SWORD, c.sword);
        SetUpgrade(CampaignData::U_ZAZUVEVERO_SPEED, c.speed);
        Zazuvevero* z = SpawnZazuvevero(Friendly(), 0.0f);
        z->originalAttackDamage = 10.0f;
        z->originalJumpAttackDamage = 15.0f;
        z->originalMaxHealth = 200.0f;
        z->originalRunningDrag = 20.0f;
        // Init derives the working values from the original ones, so the round numbers have to be
        // in place before it. What the spawn computed from the template is overwritten here.
        z->Init(c.friendly ? Friendly() : Enemy());
        EXPECT_FLOAT_EQ(z->attackDamage, c.damage);
        EXPECT_FLOAT_EQ(z->jumpAttackDamage, c.jump);
        EXPECT_FLOAT_EQ(z->maxHealth, c.health);
        EXPECT_FLOAT_EQ(z->health, c.health);
        EXPECT_NEAR(z->runningDrag, c.drag, 1e-5f);
        Retire(z);
    }
}

TEST_F(ZazuveveroTest, APooledSwordsmanStartsEachLifeFromItsTemplateValues) {
    SetUpgrade(CampaignData::U_ZAZUVEVERO_SWORD, 4);
    Zazuvevero* z = SpawnZazuvevero(Friendly(), 0.0f);
    const float templateDamage = z->originalAttackDamage;
    ASSERT_GT(templateDamage, 0.0f);
    EXPECT_GT(z->attackDamage, templateDamage);
    // The same object, now on the computer's side, and then the player's again: nothing compounds.
    z->Init(Enemy());
    EXPECT_FLOAT_EQ(z->attackDamage, templateDamage);
    z->Init(Friendly());
    // Init runs twice on the same side to expose compounding. With a template damage of 10 and
    // level 4, both runs must give 10 + 12 = 22; building on the first result would give 22 +
    // 26.4, rounded down to 48.
    z->Init(Friendly());
    EXPECT_FLOAT_EQ(z->attackDamage, std::floor(templateDamage + templateDamage * 0.3f * 4.0f));
    EXPECT_EQ(dynamic_cast<ZazuveveroAi*>(z->ai.get()) != nullptr, true);
}

TEST_F(ZazuveveroTest, TheJumpWaitsTenSecondsForTheAiAndNeverForThePlayer) {
    Zazuvevero* z = SpawnZazuvevero(Friendly(), 0.0f);
    // Puts the last jump far enough back that the ten second wait is over.
    z->lastJumpAttack = engine::Time::time() - 100.0f;
    z->JumpAttack();
    EXPECT_TRUE(z->IsInJumpAttack());
    const float jumped = z->lastJumpAttack;
    EXPECT_FLOAT_EQ(jumped, engine::Time::time());
    StepSeconds(5.0f, 0.02f);
    // The first jump must have ended by now, so that the refusal below comes from the cooldown and
    // not from an attack still in progress.
    ASSERT_FALSE(z->IsAttacking(false));
    z->JumpAttack();
    EXPECT_FALSE(z->IsInJumpAttack()) << "5 s after the last jump";
    EXPECT_FLOAT_EQ(z->lastJumpAttack, jumped);
    StepSeconds(5.1f, 0.02f);
    z->JumpAttack();
    EXPECT_TRUE(z->IsInJumpAttack()) << "10.1 s after";
    // Two jumps have been made by now, but under the AI's control, and those do not count towards
    // the achievement.
    EXPECT_FALSE(AchievementsData::IsUnlocked("SWORD_JUMP"));

    // The player's swordsman jumps again as soon as the last one is over, and earns the achievement.
    Control(z);
    // One second is far short of the ten the AI waits, so the next jump starts only because the
    // player controls the unit.
    StepSeconds(1.0f, 0.02f);
    z->JumpAttack();
    EXPECT_TRUE(z->IsInJumpAttack());
    EXPECT_TRUE(AchievementsData::IsUnlocked("SWORD_JUMP"));
    // While one jump is under way a new one does not start.
    JumpAt(z, 0.5f);
    z->JumpAttack();
    // A restarted jump would have its track time back at 0; staying at the half set above shows
    // that the second call was ignored.
    EXPECT_NEAR(z->GetCurrentEntry(0)->GetTrackTime(), 0.5f * z->GetCurrentEntry(0)->GetAnimationEnd(),
                1e-5f);
}

TEST_F(ZazuveveroTest, TheJumpPushesForwardUntilEightTenthsOfItsAnimationEvenWhenItMisses) {
    Zazuvevero* z = SpawnZazuvevero(Friendly(), 0.0f);
    Step(1, 0.02f);
    z->lastJumpAttack = -100.0f;
    z->JumpAttack();
    const float startX = z->Position().x;
    int pushed = 0;
    // Counts the frames for which the jump lasts, so that pushed * 0.02 is its length in seconds.
    while (z->IsInJumpAttack()) {
        Step(1, 0.02f);
        ++pushed;
    }
    EXPECT_TRUE(z->hasJumpAttackHit) << "the blow's event came, with no one to strike";
    const float jumpEnd = z->GetCurrentEntry(0)->GetAnimationEnd();
    // The end is noticed only on a frame boundary, so the tolerance is one and a half frames of
    // 0.02 s. A one second animation, for example, should give about 40 frames.
    EXPECT_NEAR(pushed * 0.02f, 0.8f * jumpEnd, 0.03f);
    EXPECT_GT(z->Position().x - startX, 0.5f) << "a lunge carries the swordsman forward";
    // Once the jump is over nothing pushes it any more.
    const float after = z->Position().x;
    StepSeconds(1.0f, 0.02f);
    // Some speed is left when the jump ends; the 0.3 allows for it to die away under drag.
    EXPECT_LT(z->Position().x - after, 0.3f);

    // Facing the other way it lunges the other way.
    Zazuvevero* left = SpawnZazuvevero(Enemy(), 10.0f);
    left->directionFacing = -1.0f;
    Step(1, 0.02f);
    left->lastJumpAttack = -100.0f;
    left->JumpAttack();
    StepSeconds(0.5f, 0.02f);
    EXPECT_LT(left->Position().x, 10.0f - 0.3f);
}

TEST_F(ZazuveveroTest, ABlowDealsTheJumpDamageDuringAJumpAndLandsOncePerAttack) {
    Zazuvevero* z = SpawnZazuvevero(Friendly(), 0.0f);
    z->attackDamage = 30.0f;
    z->jumpAttackDamage = 45.0f;
    Unit* target = Target(Enemy(), 1.0f, ROW_Y, -1.0f);
    z->ai->target = target;

    z->Attack();
    ASSERT_FALSE(z->hasHit);
    // Hit is called by hand in place of the animation's event, so the blow lands without stepping
    // the engine.
    z->Hit();
    EXPECT_FLOAT_EQ(target->maxHealth - target->health, 30.0f);
    z->Hit();
    EXPECT_FLOAT_EQ(target->maxHealth - target->health, 30.0f) << "one blow per attack";

    StepSeconds(1.0f, 0.02f);
    // Health is refilled so that the difference measured below is the jump's 45 alone, not 30 + 45
    // = 75.
    target->health = target->maxHealth;
    z->lastJumpAttack = -100.0f;
    z->JumpAttack();
    ASSERT_FALSE(z->hasHit);
    z->Hit();
    EXPECT_TRUE(z->hasJumpAttackHit);
    EXPECT_FLOAT_EQ(target->maxHealth - target->health, 45.0f);
}

TEST_F(ZazuveveroTest, DragByState) {
    Zazuvevero* z = SpawnZazuvevero(Friendly(), 0.0f);
    z->runningDrag = 20.0f;
    z->stoppingDrag = 30.0f;
    z->staticDrag = 10.0f;
    z->blockingDrag = 32.0f;
    // The engine is not stepped in this test, so this one reading of the time stays valid for all
    // the cases.
    const float now = engine::Time::time();
    struct Case {
        const char* name;
        float sinceRun;
        bool stunned;
        float expected;
    };
    // The time since the last run command picks the drag: running, then stopping, then static. The
    // stunned case has rested just as long as the static one, yet gets the running drag, so the
    // stun takes precedence.
    const Case cases[] = {
        {"a fresh run command", 0.05f, false, 20.0f},
        {"stopping", 0.5f, false, 30.0f},
        {"long at rest", 1.5f, false, 10.0f},
        {"stunned", 1.5f, true, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z->lastRunCommand = now - c.sinceRun;
        z->timeStunnedTill = c.stunned ? now + 1.0f : 0.0f;
        z->UpdateDrag();
        EXPECT_FLOAT_EQ(z->rigidbody2d->drag, c.expected);
    }
    // Falling: no drag early in the fall, then 4.
    z->timeStunnedTill = 0.0f;
    engine::rig::TrackEntry* fall = z->PlayAnimation(z->fallAnimations[0], false, 1.0f, 0, false);
    ASSERT_NE(fall, nullptr);
    fall->SetTrackTime(0.5f);
    z->UpdateDrag();
    EXPECT_FLOAT_EQ(z->rigidbody2d->drag, 0.0f);
    fall->SetTrackTime(1.0f);
    z->UpdateDrag();
    EXPECT_FLOAT_EQ(z->rigidbody2d->drag, 4.0f);
    // Not divided by a slowed animation, unlike the base rule.
    z->PlayAnimation(z->standAnimations[0], true, 1.0f, 0, false);
    z->GetAnimationState()->timeScale = 0.5f;
    z->lastRunCommand = now - 0.5f;
    z->UpdateDrag();
    // Dividing by the time scale of 0.5 would have given 60.
    EXPECT_FLOAT_EQ(z->rigidbody2d->drag, 30.0f);
}

TEST_F(ZazuveveroTest, AnAttackLastsToEightTenthsWhicheverTheQueryAndTurningIsBarredInAJump) {
    Zazuvevero* z = SpawnZazuvevero(Friendly(), 0.0f);
    engine::rig::TrackEntry* e = z->PlayAnimation("Attack1", false, 1.0f, 0, false);
    ASSERT_NE(e, nullptr);
    // The shares lie on both sides of the 0.8 limit, and scaling by the animation's own end keeps
    // them there whatever its length.
    for (float share : {0.1f, 0.79f, 0.81f}) {
        SCOPED_TRACE(share);
        e->SetTrackTime(share * e->GetAnimationEnd());
        EXPECT_EQ(z->IsAttacking(true), share < 0.8f);
        EXPECT_EQ(z->IsAttacking(false), share < 0.8f);
    }
    z->lastJumpAttack = -100.0f;
    z->JumpAttack();
    JumpAt(z, 0.1f);
    EXPECT_TRUE(z->IsAttacking(false));
    EXPECT_TRUE(z->IsAtEndOfAttackAnimationAndSoCanNotChangeDirections());
    z->FaceDirection(-1.0f);
    EXPECT_EQ(z->directionFacing, 1.0f) << "no turning mid-lunge";
    // Past 0.8 the jump no longer counts as a jump or as an attack, although its animation is
    // still on the track.
    JumpAt(z, 0.85f);
    EXPECT_FALSE(z->IsInJumpAttack());
    EXPECT_FALSE(z->IsAttacking(true));
}

TEST_F(ZazuveveroTest, TheAiLungesWhenItsNextPositionMeetsTheTargetsAttackSpot) {
    struct Case {
        const char* name;
        float offset;  // of x + vx from the attack spot
        float vx;
        float dy;
        int column;
        bool jumps;
    };
    // Each refused case breaks one condition and keeps the others: 0.2 away from the spot, a speed
    // of 2 where 3 is enough, a depth gap of 0.35 where 0.2 passes, or the third column, numbered
    // 2.
    const Case cases[] = {
        {"meets it", 0.03f, 3.0f, 0.0f, 0, true},          {"second column", -0.03f, 3.0f, 0.2f, 1, true},
        {"not there yet", 0.2f, 3.0f, 0.0f, 0, false},     {"too slow", 0.0f, 2.0f, 0.0f, 0, false},
        {"too far in depth", 0.0f, 3.0f, 0.35f, 0, false}, {"third column", 0.0f, 3.0f, 0.0f, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* target = Target(Enemy(), 10.0f, ROW_Y + c.dy, -1.0f);
        Zazuvevero* z = SpawnZazuvevero(Friendly(), 0.0f);
        z->lastJumpAttack = -100.0f;
        z->ai->target = target;
        z->ai->colInFormation = c.column;
        const float spot = z->ai->GetTargetAttackSpot(target, z).x;
        // Places the unit so that x + vx lands at the offset from the spot. With vx 3 and offset
        // 0.03 it stands 2.97 short, and its next position is 0.03 past the spot.
        z->transform()->SetPosition({spot - c.vx + c.offset, ROW_Y, 0.0f});
        z->rigidbody2d->SetVelocity({c.vx, 0.0f});
        // The AI is updated directly, without an engine step, so it sees exactly the position and
        // velocity set above.
        z->ai->Update();
        EXPECT_EQ(z->IsInJumpAttack(), c.jumps);
        Retire(z);
        Retire(target);
    }
}

TEST_F(ZazuveveroTest, UpgradeAttachmentsFollowTheCampaignOnThePlayersSide) {
    SetUpgrade(CampaignData::U_ZAZUVEVERO_SWORD, 3);
    SetUpgrade(CampaignData::U_ZAZUVEVERO_SPEED, 2);
    Zazuvevero* friendly = SpawnZazuvevero(Friendly(), 0.0f);
    EXPECT_EQ(Attachment(friendly, Unit::SLOT_WEAPON), "Sword3");
    // The helmet follows the speed upgrade, the weapon the sword upgrade; the different levels 3
    // and 2 would show a mix-up.
    EXPECT_EQ(Attachment(friendly, Unit::SLOT_HELMET), "Helmet2");
    Zazuvevero* enemy = SpawnZazuvevero(Enemy(), 5.0f);
    EXPECT_EQ(Attachment(enemy, Unit::SLOT_WEAPON), "Sword0");
    EXPECT_EQ(Attachment(enemy, Unit::SLOT_HELMET), "Helmet0");
    // Wearing the none skin, the campaign changes nothing.
    friendly->currentSkin = SkinData::None();
    // The setup pose takes off the Sword3 worn since the spawn. Without this step the check could
    // not tell an untouched slot from one set again.
    friendly->SetToSetupPose();
    friendly->SetSlotsFromCampaignData(*friendly->GetSkeleton());
    EXPECT_EQ(Attachment(friendly, Unit::SLOT_WEAPON), "Sword0");
}

TEST_F(ZazuveveroTest, DeathHidesTheRageParticles) {
    Zazuvevero* z = SpawnZazuvevero(Friendly(), 0.0f);
    engine::GameObject* rage = z->rageParticleEffect.Get();
    ASSERT_NE(rage, nullptr);
    EXPECT_FALSE(rage->activeSelf());
    // The effect is off after a spawn, so it is switched on by hand; otherwise the last check
    // would pass even if Kill did nothing.
    rage->SetActive(true);
    z->Kill();
    EXPECT_FALSE(rage->activeSelf());
}

}  // namespace
