// The base unit AI: weighted distance and target choice, reach, attack spots, retreat and the
// formation-keeping rules.

#include <cmath>

#include "tests/game/battle/UnitFixture.hpp"

using namespace engine;
using unittest::UnitFixture;

namespace {

class AiTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // Far from its castle a defending army retreats; attacking keeps the units where the test
        // puts them.
        Friendly()->stance = Team::Stance::ATTACK;
    }
};

TEST_F(AiTest, DistanceWeighsDepthTenfoldAndXByTargetKind) {
    Unit* u = Soldier(Friendly(), 0.0f);
    u->ai->formationY = -3.0f;
    struct Case {
        Unit::Type kind;
        float x, y, expected;
    };
    const Case cases[] = {
        {Unit::Type::STATUE, 2.0f, -3.0f, 30.0f},
        {Unit::Type::MINER, 2.0f, -3.0f, 6.0f},
        {Unit::Type::ZAZUVEVERO, 2.0f, -3.0f, 2.0f},
        {Unit::Type::ZAZUVEVERO, 0.0f, -3.5f, 5.0f},
    };
    for (const Case& c : cases) {
        Unit* t = Soldier(Enemy(), c.x);
        t->transform()->SetPosition({c.x, c.y, 0.0f});
        t->type = c.kind;
        EXPECT_NEAR(u->ai->AiDistance(t, u), c.expected, 1e-4f) << static_cast<int>(c.kind);
        Retire(t);
    }
    // The enemy side's controlled archer counts distances at half their square (the base rule; the
    // archer's own AI measures from its formation row).
    Unit* archer = Spawn(Unit::Type::ARCHER, Enemy(), {0.0f, -3.0f, 0.0f});
    archer->ai->formationY = -3.0f;
    Enemy()->SetUnitSelected(archer);
    Unit* t = Soldier(Friendly(), 2.0f);
    t->transform()->SetPosition({2.0f, -3.0f, 0.0f});
    EXPECT_NEAR(archer->ai->Ai::AiDistance(t, archer), std::sqrt(4.0f * 0.5f), 1e-4f);
}

TEST_F(AiTest, AKeptTargetInAgroRangeNeedsACandidateMuchNearer) {
    struct Case {
        float keptX;  // from the unit at 0
        float candidateX;
        bool replaced;
    };
    // In agro range (within 5 ahead, or behind) a candidate must be 1.2 times nearer; outside it any
    // nearer one will do.
    const Case cases[] = {
        {-10.0f, -8.5f, false},  // behind counts as in range: 10 > 10.2 is false
        {-10.0f, -8.0f, true},
        {10.0f, 9.9f, true},  // out of agro range ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.candidateX);
        Unit* u = Soldier(Friendly(), 0.0f);
        u->ai->formationY = ROW_Y;
        Unit* kept = Soldier(Enemy(), c.keptX);
        Unit* candidate = Soldier(Enemy(), c.candidateX);
        u->ai->target = kept;
        Random::Script({0.99f});  // draws the last enemy listed: the candidate
        u->ai->UpdateTarget();
        Random::ClearScript();
        EXPECT_EQ(u->ai->target.Get(), c.replaced ? candidate : kept);
        Retire(u);
        Retire(kept);
        Retire(candidate);
        Friendly()->units.clear();
        Enemy()->units.clear();
    }
}

TEST_F(AiTest, DeadOrGarrisonedTargetsAreDroppedAndNeverChosen) {
    Unit* u = Soldier(Friendly(), 0.0f);
    Unit* dead = Soldier(Enemy(), 3.0f);
    dead->health = 0.0f;
    Random::Script({0.0f});
    u->ai->UpdateTarget();
    EXPECT_FALSE(u->ai->target);
    u->ai->target = dead;
    Random::Script({0.0f});
    u->ai->UpdateTarget();
    Random::ClearScript();
    EXPECT_FALSE(u->ai->target);
    Unit* alive = Soldier(Enemy(), 4.0f);
    Random::Script({0.99f});
    u->ai->UpdateTarget();
    Random::ClearScript();
    EXPECT_EQ(u->ai->target.Get(), alive);
}

TEST_F(AiTest, RetreatHasFourUnitsOfHysteresis) {
    Friendly()->stance = Team::Stance::DEFEND;
    Unit* u = Soldier(Friendly(), 0.0f);
    const float castle = leftEdge->transform()->position().x;
    struct Step {
        float x;
        bool retreat;
    };
    const Step steps[] = {{21.5f, true}, {18.0f, true}, {16.9f, false}, {20.0f, false}};
    for (const Step& s : steps) {
        u->transform()->SetPosition({castle + s.x, ROW_Y, 0.0f});
        EXPECT_EQ(u->ai->NeedsToRunAway(), s.retreat) << s.x;
    }
    Friendly()->Garrison();
    EXPECT_TRUE(u->ai->NeedsToRunAway());
    u->formationGroup = Formation::Group::GIANTS;
    EXPECT_FALSE(u->ai->NeedsToRunAway());
    u->formationGroup = Formation::Group::MEELEE;
    Control(u);
    EXPECT_FALSE(u->ai->NeedsToRunAway());
}

TEST_F(AiTest, AttackSpotStandsAtSeventyPercentOfReachOnTheUnitsSide) {
    Unit* u = Soldier(Friendly(), 5.0f);
    u->attackRange = 1.5f;
    Unit* t = Soldier(Enemy(), 10.0f);
    const Vector2 spot = u->ai->GetTargetAttackSpot(t, u);
    EXPECT_NEAR(spot.x, 8.95f, 1e-4f);
    EXPECT_FLOAT_EQ(spot.y, ROW_Y);
}

TEST_F(AiTest, ReachShrinksForAFleeingTargetAndIgnoresDepthForBarricades) {
    Unit* u = Soldier(Friendly(), 0.0f);
    u->attackRange = 2.0f;
    Unit* t = Soldier(Enemy(), 1.5f);
    EXPECT_TRUE(u->ai->CanAttack(t, u));  // 1.5 < 2 x 0.8
    t->rigidbody2d->SetVelocity({2.0f, 0.0f});
    EXPECT_FALSE(u->ai->CanAttack(t, u));  // moving away: 2 x 0.25
    t->rigidbody2d->SetVelocity({0.0f, 0.0f});
    t->transform()->SetPosition({1.5f, ROW_Y + 0.3f, 0.0f});
    EXPECT_FALSE(u->ai->CanAttack(t, u));  // another row
    t->type = Unit::Type::BARRICADE;
    t->transform()->SetPosition({2.5f, ROW_Y + 1.0f, 0.0f});
    EXPECT_TRUE(u->ai->CanAttack(t, u));  // x 2.5 - 1.5, any depth
}

TEST_F(AiTest, FormationKeepingFollowsALeaderWithRules) {
    Unit* leader = Soldier(Friendly(), 5.0f);
    leader->ai->hasMadeItToFormationAfterSpawn = true;
    Unit* u = Soldier(Friendly(), 5.0f - Formation::ROW_GAP - 2.0f);
    u->ai->unitToFollowInFormation = leader;
    u->ai->rowInFormation = 0;
    u->ai->unitsInColumn = 1;
    const float rowY = Team::GetYPositionFromRow(0, 1);
    leader->transform()->SetPosition({5.0f, rowY, 0.0f});
    u->transform()->SetPosition({5.0f - Formation::ROW_GAP - 2.0f, rowY, 0.0f});

    // Within 4 of its spot, behind a stunned leader: no run command.
    leader->Stun(3.0f, false);
    u->lastRunCommand = -100.0f;
    u->ai->Update();
    EXPECT_FLOAT_EQ(u->lastRunCommand, -100.0f);
    EXPECT_TRUE(u->ai->hasMadeItToFormationAfterSpawn);

    // Far from the spot: it runs, and does not raise its guard that step.
    u->transform()->SetPosition({-5.0f, rowY, 0.0f});
    Enemy()->mostForwardUnit = Soldier(Enemy(), 0.0f);
    u->ai->Update();
    EXPECT_FLOAT_EQ(u->lastRunCommand, Time::time());
    EXPECT_FALSE(u->IsBlocking());

    // A leader that has not reached the formation is not followed: the unit walks to its waypoint.
    leader->ai->hasMadeItToFormationAfterSpawn = false;
    u->ai->SetWaypoint({-5.0f, rowY});
    u->lastRunCommand = -100.0f;
    u->ai->Update();
    EXPECT_TRUE(u->ai->hasMadeItToFormationAfterSpawn);  // at its waypoint already
    EXPECT_FLOAT_EQ(u->lastRunCommand, -100.0f);
}

TEST_F(AiTest, AThreatenedUnitAtItsPlaceRaisesItsGuard) {
    Unit* u = Soldier(Friendly(), 0.0f);
    u->ai->SetWaypoint({0.0f, ROW_Y});
    Enemy()->mostForwardUnit = Soldier(Enemy(), 10.0f);
    u->ai->safetyOffset = 0.0f;
    u->ai->Update();
    EXPECT_TRUE(u->IsBlocking());
    Unit* calm = Soldier(Friendly(), -20.0f);
    calm->ai->SetWaypoint({-20.0f, ROW_Y});
    calm->ai->safetyOffset = 0.0f;
    calm->ai->Update();
    EXPECT_FALSE(calm->IsBlocking());  // the enemy's front is 30 away
}

}  // namespace
