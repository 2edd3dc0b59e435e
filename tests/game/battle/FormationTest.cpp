// Formations: the order of a group's list, closing gaps, the row tidying, and the layout of a
// whole side by group and stance with the field's slant.

#include <memory>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/battle/Ai.hpp"
#include "game/battle/Formation.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

// Builds bare units, puts them into formation lists and checks the list order or the places that
// the layout writes to each unit's AI. Fill makes units and adds them to a list, List reads the
// order back, and the layout tests fill the team's own lists before the team lays them out. A list
// is cut into columns of four: index i stands in row i % 4 and column i / 4, so index 4 is
// directly behind index 0. Nothing walks here, so positions and arrival flags are set by hand.
constexpr float T = Game::BATTLEFIELD_TOP;
constexpr float B = Game::BATTLEFIELD_BOTTOM;

// Bare units with an AI and no skeleton: nothing of them runs unless a test calls it.
class FormationTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        castle = engine::GameObject::Create("Castle");
        castle->transform()->SetPosition({-30.0f, 0.0f, 0.0f});
        wall = engine::GameObject::Create("Wall");
        wall->transform()->SetPosition({-28.3f, Game::MIDDLE_LINE, -1.0f});
        team = std::make_unique<Team>(castle, wall, 1, nullptr, nullptr);
    }

    Unit* Make(Unit::Type type, Formation::Group group, float x = 0.0f, const char* name = "Unit") {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition({x, Game::MIDDLE_LINE, 0.0f});
        Unit* u = go->AddComponent<Unit>();
        u->type = type;
        u->formationGroup = group;
        u->team = team.get();
        u->ai = std::make_unique<Ai>(u);
        u->id = nextId++;
        return u;
    }

    // Builds a formation list of `n` units of a kind.
    std::vector<Unit*> Fill(Formation& f, int n, Unit::Type type, Formation::Group group) {
        // The returned vector keeps the order of creation, while f.units may be reordered by later
        // additions, removals and tidying. Tests can therefore name a unit by its number and look
        // for where it went.
        std::vector<Unit*> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(Make(type, group));
            f.Add(out.back());
        }
        return out;
    }

    static std::vector<Unit*> List(const Formation& f) {
        std::vector<Unit*> out;
        for (const auto& h : f.units) out.push_back(h.Get());
        return out;
    }

    engine::GameObject* castle = nullptr;
    engine::GameObject* wall = nullptr;
    std::unique_ptr<Team> team;
    int nextId = 0;
};

// ---------------------------------------------------------------- the lists

TEST_F(FormationTest, AnEarlierKindTakesItsSlotAndPushesItsRowOneColumnBack) {
    Formation f;
    auto z = Fill(f, 5, Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE);
    Unit* r = Make(Unit::Type::REVORAZO, Formation::Group::MEELEE);
    f.Add(r);
    // The newcomer takes index 0 and z[0] moves back to index 4 in the same row. z[4], pushed out
    // of there, goes to the end of the list at index 5, since the next place in its row, index 8,
    // lies past the end.
    EXPECT_EQ(List(f), (std::vector<Unit*>{r, z[1], z[2], z[3], z[0], z[4]}));
}

TEST_F(FormationTest, KindsOutsideTheOrderRankFirstAndTheLastKindIsAppended) {
    Formation f;
    auto z = Fill(f, 3, Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE);
    Unit* elite = Make(Unit::Type::REVORAZO_ELITE, Formation::Group::MEELEE);
    f.Add(elite);
    EXPECT_EQ(List(f), (std::vector<Unit*>{elite, z[1], z[2], z[0]}));
    Unit* zombie = Make(Unit::Type::ZOMBIE_TANK_LEADER, Formation::Group::MEELEE);
    f.Add(zombie);
    EXPECT_EQ(List(f).back(), zombie);
    EXPECT_EQ(f.FormationCols(), 2);
    // A kind that is missing from the order gets -1, which sorts it before rank 0.
    EXPECT_EQ(Formation::Rank(static_cast<int>(Unit::Type::BARRICADE)), -1);
    EXPECT_EQ(Formation::Rank(static_cast<int>(Unit::Type::ZAZUVEVERO_GENERAL)), 0);
}

TEST_F(FormationTest, RemovingClosesTheGapAlongTheRow) {
    Formation f;
    auto u = Fill(f, 8, Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE);
    f.Remove(u[1]);
    // u[5], one column behind in the same row, steps into index 1. The hole it leaves at 5 has
    // nothing behind it at 9, so the last column closes up and u[6] and u[7] each shift by one
    // row.
    EXPECT_EQ(List(f), (std::vector<Unit*>{u[0], u[5], u[2], u[3], u[4], u[6], u[7]}));
    Unit* stranger = Make(Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE);
    f.Remove(stranger);
    EXPECT_EQ(f.units.size(), 7u);
}

TEST_F(FormationTest, TidyingMovesARunAheadUnitOneColumnPerStep) {
    Formation f;
    auto u = Fill(f, 12, Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE);
    for (int i = 0; i < 12; ++i) u[i]->transform()->SetPosition({0.0f, Game::MIDDLE_LINE, 0.0f});
    // The unit at the back of row 0 has run furthest forward.
    u[8]->transform()->SetPosition({5.0f, Game::MIDDLE_LINE, 0.0f});
    f.Update();
    // One pass walks (0,4) then (4,8): the runner moves up one column only.
    EXPECT_EQ(f.units[4].Get(), u[8]);
    EXPECT_EQ(f.units[8].Get(), u[4]);
    f.Update();
    EXPECT_EQ(f.units[0].Get(), u[8]);
    // Other rows are untouched.
    EXPECT_EQ(f.units[1].Get(), u[1]);
    EXPECT_EQ(f.units[5].Get(), u[5]);
}

TEST_F(FormationTest, TheEnemySideTidiesTowardSmallerX) {
    auto enemyCastle = engine::GameObject::Create("EnemyCastle");
    Team enemy(enemyCastle, wall, -1, nullptr, nullptr);
    Formation f;
    auto u = Fill(f, 5, Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE);
    // Make gave the units to the friendly team, so they are moved over before the update. With
    // direction -1 the unit at x 3 is ahead of the one at 10 and takes the front place.
    for (Unit* x : u) x->team = &enemy;
    u[0]->transform()->SetPosition({10.0f, Game::MIDDLE_LINE, 0.0f});
    u[4]->transform()->SetPosition({3.0f, Game::MIDDLE_LINE, 0.0f});
    f.Update();
    EXPECT_EQ(f.units[0].Get(), u[4]);
}

// ---------------------------------------------------------------- the layout

TEST_F(FormationTest, AGroupOfFiveStandsInTwoColumnsWithTheSlant) {
    auto& melee = team->formations[Formation::Group::MEELEE];
    auto u = Fill(melee, 5, Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE);
    team->MoveInFormation(50.0f, false, false);
    // The slant moves the row nearest the top line furthest forward: the shift is 1 - (row + 0.5)
    // / 4, so row 0 gets 0.875 and row 3 gets 0.125.
    const float xs[] = {50.875f, 50.625f, 50.375f, 50.125f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(u[i]->ai->rowInFormation, i);
        EXPECT_EQ(u[i]->ai->colInFormation, 0);
        EXPECT_EQ(u[i]->ai->unitsInColumn, 4);
        EXPECT_NEAR(u[i]->ai->formationY, T + (B - T) * (i + 0.5f) / 4.0f, 1e-5f);
        EXPECT_NEAR(u[i]->ai->waypoint.x, xs[i], 1e-4f);
        EXPECT_FALSE(u[i]->ai->unitToFollowInFormation);
        EXPECT_TRUE(u[i]->ai->isAtFrontOfFormation);
    }
    // Alone in its column: the middle of the depth, one back, following the unit ahead in its row.
    EXPECT_EQ(u[4]->ai->unitsInColumn, 1);
    EXPECT_EQ(u[4]->ai->colInFormation, 1);
    EXPECT_NEAR(u[4]->ai->formationY, Game::MIDDLE_LINE, 1e-5f);
    // Columns of one group stand 1.0 apart: 50 - 1 + 0.5, where 0.5 is the slant of a unit alone
    // in its column.
    EXPECT_NEAR(u[4]->ai->waypoint.x, 49.5f, 1e-4f);
    EXPECT_EQ(u[4]->ai->unitToFollowInFormation.Get(), u[0]);
    EXPECT_FALSE(u[4]->ai->isAtFrontOfFormation);
    // After the layout an entry holds the last unit placed in that row, not the foremost: u[4] has
    // replaced u[0], while row 1 has only u[1].
    EXPECT_EQ(team->rowLeaders[0].Get(), u[4]);
    EXPECT_EQ(team->rowLeaders[1].Get(), u[1]);
}

TEST_F(FormationTest, GroupsFollowOneAnotherAndAGeneralPutsTheRestTwoBack) {
    Unit* general = Make(Unit::Type::ZAZUVEVERO_GENERAL, Formation::Group::GENERALS);
    team->formations[Formation::Group::GENERALS].Add(general);
    auto melee =
        Fill(team->formations[Formation::Group::MEELEE], 4, Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE);
    auto archers =
        Fill(team->formations[Formation::Group::ARCHERS], 1, Unit::Type::ARCHER, Formation::Group::ARCHERS);
    team->MoveInFormation(50.0f, false, false);

    // The general stands on the goal line, unshifted, in the middle band of its one-unit column.
    EXPECT_NEAR(general->ai->waypoint.x, 50.0f + 0.5f, 1e-4f);
    EXPECT_EQ(general->ai->colInFormation, 0);
    // The melee group starts 0.9 back (one column of generals) and waits 2 further back.
    EXPECT_NEAR(melee[0]->ai->waypoint.x, 49.1f + 0.875f - 2.0f, 1e-4f);
    // Column numbers run on across the groups: the general fills column 0, so the first melee
    // column is 1 and the archers get 2.
    EXPECT_EQ(melee[0]->ai->colInFormation, 1);
    EXPECT_FALSE(melee[0]->ai->isAtFrontOfFormation) << "the general leads row 0";
    // The general's one-unit column fills row 0 only, so nobody stands ahead of rows 1 to 3.
    EXPECT_TRUE(melee[1]->ai->isAtFrontOfFormation);
    // The archers: 0.9 per melee column further back.
    EXPECT_NEAR(archers[0]->ai->waypoint.x, 49.1f - 0.9f + 0.5f - 2.0f, 1e-4f);
    EXPECT_EQ(archers[0]->ai->colInFormation, 2);
}

TEST_F(FormationTest, UnitsStayBehindTheLastOfTheGroupInFrontThatReachedItsPlace) {
    auto melee =
        Fill(team->formations[Formation::Group::MEELEE], 3, Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE);
    auto casters =
        Fill(team->formations[Formation::Group::CASTERS], 2, Unit::Type::VUDARERO, Formation::Group::CASTERS);
    auto archers =
        Fill(team->formations[Formation::Group::ARCHERS], 1, Unit::Type::ARCHER, Formation::Group::ARCHERS);
    team->MoveInFormation(10.0f, false, false);
    EXPECT_FALSE(casters[0]->ai->unitToStayBehind) << "no melee unit has reached the formation yet";
    // Only the first two melee units get the arrival flag, so the casters must stay behind
    // melee[1], the last arrived one in list order, and not behind melee[2], which is last in the
    // list.
    melee[0]->ai->hasMadeItToFormationAfterSpawn = true;
    melee[1]->ai->hasMadeItToFormationAfterSpawn = true;
    team->MoveInFormation(10.0f, false, false);
    EXPECT_EQ(casters[0]->ai->unitToStayBehind.Get(), melee[1]);
    EXPECT_EQ(casters[1]->ai->unitToStayBehind.Get(), melee[1]);
    EXPECT_FALSE(melee[0]->ai->unitToStayBehind);
    EXPECT_FALSE(archers[0]->ai->unitToStayBehind) << "the casters in front have not arrived";

    // An empty group in between leaves nobody to stay behind.
    team->formations[Formation::Group::CASTERS].units.clear();
    // The melee units that have arrived still stand further ahead, but the search does not reach
    // past the empty group to them.
    team->MoveInFormation(10.0f, false, false);
    EXPECT_FALSE(archers[0]->ai->unitToStayBehind);
}

TEST_F(FormationTest, InGarrisonEveryoneButTheGiantsGoesBehindTheWall) {
    auto giants =
        Fill(team->formations[Formation::Group::GIANTS], 1, Unit::Type::GIANT, Formation::Group::GIANTS);
    auto melee =
        Fill(team->formations[Formation::Group::MEELEE], 2, Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE);
    auto miners =
        Fill(team->formations[Formation::Group::MINERS], 1, Unit::Type::MINER, Formation::Group::MINERS);
    ASSERT_TRUE(team->Garrison());
    const float castleX = -30.0f;
    EXPECT_FALSE(giants[0]->isGarrisoned);
    EXPECT_TRUE(melee[0]->isGarrisoned);
    EXPECT_TRUE(miners[0]->isGarrisoned);
    // Giants hold the defend line; the rest gather at the castle minus one.
    EXPECT_NEAR(giants[0]->ai->waypoint.x, castleX + 15.0f + 0.5f, 1e-4f);
    // The start is -30 - 1 - 0.9 = -31.9. In a column of two the first unit's slant is 1 - 0.25 =
    // 0.75, which puts melee[0] at -31.15.
    const float meleeStart = castleX - 1.0f - 0.9f * 1.0f;  // one giant column in front
    EXPECT_NEAR(melee[0]->ai->waypoint.x, meleeStart + 0.75f, 1e-4f);

    ASSERT_TRUE(team->Defend());
    EXPECT_FALSE(melee[0]->isGarrisoned);
    EXPECT_NEAR(giants[0]->ai->waypoint.x, team->GetDefendPositionX() + 0.5f, 1e-4f);
}

TEST_F(FormationTest, TheSideReformsAfterALoss) {
    auto& melee = team->formations[Formation::Group::MEELEE];
    std::vector<Unit*> u;
    for (int i = 0; i < 5; ++i) {
        u.push_back(Make(Unit::Type::ZAZUVEVERO, Formation::Group::MEELEE));
        // The unit goes into the team's list as well as the formation, because RemoveUnit is asked
        // of the team and has to take the unit out of the formation too.
        team->units.emplace_back(u.back());
        melee.Add(u.back());
    }
    team->UpdateFormation();
    EXPECT_EQ(u[4]->ai->colInFormation, 1);
    // No layout call follows, so RemoveUnit must lay the side out again by itself for the checks
    // below to hold.
    team->RemoveUnit(u[0]);
    // The fifth unit steps up into row 0 of the first column, and the column is full again.
    EXPECT_EQ(melee.units[0].Get(), u[4]);
    EXPECT_EQ(u[4]->ai->colInFormation, 0);
    EXPECT_EQ(u[4]->ai->rowInFormation, 0);
    EXPECT_EQ(u[4]->ai->unitsInColumn, 4);
    EXPECT_FALSE(u[4]->ai->unitToFollowInFormation);
}

TEST_F(FormationTest, TheRowBandsCutTheDepthEvenly) {
    struct Case {
        int row, units;
        float y;
    };
    // A unit stands in the middle of its band, at (row + 0.5) / units of the depth: row 1 of 2
    // gives 0.75. A column of no units gives the middle line instead of a division by zero.
    const Case cases[] = {{0, 4, T + (B - T) * 0.125f},
                          {3, 4, T + (B - T) * 0.875f},
                          {0, 1, Game::MIDDLE_LINE},
                          {1, 2, T + (B - T) * 0.75f},
                          {0, 0, Game::MIDDLE_LINE}};
    for (const Case& c : cases) EXPECT_NEAR(Team::GetYPositionFromRow(c.row, c.units), c.y, 1e-5f);
}

}  // namespace
