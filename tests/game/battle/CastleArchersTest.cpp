// The castle archers: four pooled archers behind each wall, how many come forward for the
// garrisoned units, where they wait and stand, and how each side dresses them.

#include <string>
#include <vector>

#include "game/battle/Ai.hpp"
#include "game/battle/CastleArchers.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/progression/SkinData.hpp"
#include "game/units/Archer.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

// A level that plays in a mode of the test's choosing.
class ModeLevel : public Level {
public:
    // Set by the test before the archers' Update asks for the mode through Level::instance.
    GAME_TYPE mode = GAME_TYPE::CAMPAIGN;
    GAME_TYPE GetGameType() override { return mode; }
};

class CastleArchersTest : public BattleFixture {
protected:
    // A battle with no starting units, so that the test decides who is garrisoned.
    void LoadQuietBattle() {
        // The edit runs before the first frame, so the set-up already finds the lists empty. The
        // enemy's spawn groups go too, or units could still arrive later and change the garrison
        // count.
        LoadBattle("Levels/Skirmish", [](Level& l) {
            l.friendlyTeam.startingUnits.clear();
            l.enemyTeam.startingUnits.clear();
            l.enemyTeam.spawnGroups.clear();
        });
    }

    // n units of the side ordered into the garrison and standing behind its wall.
    void Garrisoned(Team& team, int n) {
        // Builds first and orders afterwards, so the order to garrison reaches the new units. With
        // n of 0 nothing is built, but the side is still ordered in.
        std::vector<Unit*> built;
        for (int i = 0; i < n; ++i) {
            Unit* u = team.BuildUnit(Unit::Type::ZAZUVEVERO, true);
            ASSERT_NE(u, nullptr);
            built.push_back(u);
        }
        team.Garrison();
        // Behind the wall means against the side's direction: with a direction of 1 the units
        // stand 2 to the left of it, with -1 they stand 2 to the right. Placing them by hand saves
        // the walk there.
        const float wallX = team.wall->transform()->position().x;
        for (Unit* u : built)
            u->SetPosition({wallX - 2.0f * static_cast<float>(team.direction), Game::MIDDLE_LINE, 0.0f});
    }

    static int Activated(const CastleArchers& archers) {
        int n = 0;
        for (const auto& a : archers.archers) n += a->isCastleArcherActivated ? 1 : 0;
        return n;
    }

    static float WallX(const Team& team) { return team.wall->transform()->position().x; }
};

TEST_F(CastleArchersTest, EachSideHasFourGarrisonedArchersOneToEachQuarterOfTheDepth) {
    LoadQuietBattle();
    for (Team* team : {&Friendly(), &Enemy()}) {
        SCOPED_TRACE(team->IsFriendly() ? "friendly" : "enemy");
        const CastleArchers& castle = *team->castleArchers;
        ASSERT_EQ(castle.archers.size(), 4u);
        // The sign of the direction mirrors the expected x, so one formula serves both sides.
        const float d = static_cast<float>(team->direction);
        for (std::size_t i = 0; i < castle.archers.size(); ++i) {
            Archer* a = castle.archers[i].Get();
            EXPECT_TRUE(a->isCastleArcher);
            EXPECT_TRUE(a->isGarrisoned);
            EXPECT_EQ(a->team, team);
            EXPECT_EQ(a->ai->unitsInColumn, 4);
            EXPECT_EQ(a->ai->rowInFormation, static_cast<int>(i));
            EXPECT_NEAR(a->Position().x, WallX(*team) - 3.0f * d, 1e-4f);
            // The depth is cut into four equal bands and each archer stands in the middle of his
            // own: archer 0 at one eighth of the depth, archer 3 at seven eighths.
            const float quarter = (Game::BATTLEFIELD_TOP - Game::BATTLEFIELD_BOTTOM) / 4.0f;
            EXPECT_NEAR(a->Position().y, Game::BATTLEFIELD_BOTTOM + quarter * (static_cast<float>(i) + 0.5f),
                        1e-4f)
                << "archer 0 in the lowest quarter";
            for (const auto& u : team->units) EXPECT_NE(u.Get(), a) << "not one of the side's units";
        }
        EXPECT_EQ(team->population, 0) << "they count in no population";
    }
}

TEST_F(CastleArchersTest, OneArcherComesForwardForEachThreeGarrisonedUnitsUpToFour) {
    struct Case {
        int garrisoned;
        int active;
    };
    // The count is a third of the units, rounded up and capped at four: 3 units give 1 archer, 4
    // give 2 and 10 give 4. 13 would give 5, but there are only four archers.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {7, 3}, {10, 4}, {13, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.garrisoned);
        // The battle is loaded again for each case, so units garrisoned by the case before don't
        // add to the count.
        LoadQuietBattle();
        Garrisoned(Friendly(), c.garrisoned);
        // Checks that the units placed by the helper really count as garrisoned; otherwise a wrong
        // number of archers below could come from the set-up.
        ASSERT_EQ(Friendly().castleArchers->GetNumberOfGarrisonedUnits(), c.garrisoned);
        // Called directly instead of stepping a frame, so the archers decide on exactly the units
        // just placed, before anything moves.
        Friendly().castleArchers->Update();
        EXPECT_EQ(Activated(*Friendly().castleArchers), c.active);
        // The first ones in the list come forward.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Friendly().castleArchers->archers[static_cast<std::size_t>(i)]->isCastleArcherActivated,
                      i < c.active);
    }
}

TEST_F(CastleArchersTest, ActiveArchersStandRightBehindTheWallWithTheSlantAndTheOthersWaitFarther) {
    LoadQuietBattle();
    for (Team* team : {&Friendly(), &Enemy()}) {
        SCOPED_TRACE(team->IsFriendly() ? "friendly" : "enemy");
        // Four units bring two archers forward, so both the standing and the waiting places can be
        // checked in one battle.
        Garrisoned(*team, 4);
        team->castleArchers->Update();
        const float d = static_cast<float>(team->direction);
        const float w = WallX(*team);
        for (int i = 0; i < 4; ++i) {
            Archer* a = team->castleArchers->archers[static_cast<std::size_t>(i)].Get();
            const float y = CastleArchers::GetRowY(i);
            // The goal is checked and not the position, because no frame has passed in which the
            // archer could walk there.
            const engine::Vector2 goal = a->ai->waypoint;
            EXPECT_FLOAT_EQ(goal.y, y);
            // The first two stand 1 behind the wall, shifted by the slant for their row. The
            // waiting ones stay 3 behind it without any slant, which is where they were placed at
            // the start.
            if (i < 2)
                EXPECT_NEAR(goal.x, w - d + team->GetXOffsetFromY(w - d, y), 1e-4f);
            else
                EXPECT_NEAR(goal.x, w - 3.0f * d, 1e-4f);
        }
    }
    // The slant leans the top rows towards the enemy.
    EXPECT_GT(Friendly().castleArchers->archers[1]->ai->waypoint.x,
              Friendly().castleArchers->archers[0]->ai->waypoint.x);
}

TEST_F(CastleArchersTest, OnAVudazizEridoNightTheComputersArchersStayOutOfSight) {
    LoadQuietBattle();
    auto* night = engine::GameObject::Create("Night")->AddComponent<ModeLevel>();
    night->SetEnabled(false);
    night->mode = Level::GAME_TYPE::VUDAZIZ_ERIDO;
    Level::instance = night;
    // Seven units would normally bring three archers forward, as they do for the player's side
    // below, so a count of 0 here is due to the mode and not to a small garrison.
    Garrisoned(Enemy(), 7);
    Garrisoned(Friendly(), 7);
    Enemy().castleArchers->Update();
    Friendly().castleArchers->Update();
    EXPECT_EQ(Activated(*Enemy().castleArchers), 0);
    EXPECT_EQ(Activated(*Friendly().castleArchers), 3) << "only the computer's side hides them";
    // The enemy faces left, so adding 20 goes deeper behind its wall, far past the usual waiting
    // place at 3.
    for (const auto& a : Enemy().castleArchers->archers)
        EXPECT_NEAR(a->ai->waypoint.x, WallX(Enemy()) + 20.0f, 1e-4f);
}

TEST_F(CastleArchersTest, ThePlayersSideIsTheOneFacingRightEvenBeforeTheBattleKnowsIt) {
    LoadQuietBattle();
    for (Team* team : {&Friendly(), &Enemy()}) {
        // The side is worked out from the direction instead of asking IsFriendly, since the
        // archers have to be dressed correctly before the battle can answer that.
        const bool friendly = team->direction > 0;
        SCOPED_TRACE(friendly ? "friendly" : "enemy");
        for (const auto& handle : team->castleArchers->archers) {
            Archer* a = handle.Get();
            HealthBar* bar = a->healthBar.Get();
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->bar->color, friendly ? bar->goodColor : bar->badColor);
            engine::rig::Skeleton* skeleton = a->GetSkeleton();
            ASSERT_NE(skeleton, nullptr);
            ASSERT_NE(skeleton->GetSkin(), nullptr);
            // The look and the perks are checked separately: the skeleton's skin is what is drawn,
            // while currentSkin carries the perks and must be None for the enemy.
            EXPECT_EQ(skeleton->GetSkin()->GetName(), friendly ? a->skin : a->enemySkin);
            EXPECT_EQ(a->currentSkin,
                      friendly ? SkinData::GetCurrentSkin(Unit::Type::ARCHER) : SkinData::None())
                << "skin perks only for the player's side";
        }
    }
}

TEST_F(CastleArchersTest, RemovingThemTakesThemOffTheFieldWithoutALossOrPopulation) {
    LoadQuietBattle();
    Garrisoned(Friendly(), 2);
    const int population = Friendly().population;
    const int lost = Friendly().unitsLost;
    // Remove empties the list, so the pointers are copied first. The objects are switched off
    // rather than destroyed at once, which lets the check below still read them.
    std::vector<Archer*> archers;
    for (const auto& a : Friendly().castleArchers->archers) archers.push_back(a.Get());
    Friendly().castleArchers->Remove();
    EXPECT_TRUE(Friendly().castleArchers->archers.empty());
    for (Archer* a : archers) EXPECT_FALSE(a->gameObject()->activeSelf());
    // Castle archers were never counted in the population, so taking them away must not lower it,
    // nor may it be booked as a loss.
    EXPECT_EQ(Friendly().population, population);
    EXPECT_EQ(Friendly().unitsLost, lost);
    Friendly().castleArchers->Update();  // an empty wall is no error
}

}  // namespace
