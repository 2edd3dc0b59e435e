// The battle root: battlefield geometry, the set-up, the start, the camera range, the mines, the
// back key and the decision of a battle.

#include "engine/input/InputQueue.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimAnalytics.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "game/battle/CorrectDepth.hpp"
#include "game/battle/SortingOrder.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/CampaignData.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

// Checks the battle root at three levels: static geometry without a scene, single depth components
// in a bare engine, and whole battles from a loaded level. LoadBattle sets the battle up, normally
// with time stopped, and its callback edits the level before the set-up uses it; StartBattle then
// closes the scroll and the starting units are built. Values needed only at the start, such as the
// extra miners, are therefore set between the two calls. Several tests write the game's own state,
// such as the camera bounds or the winner, to reach a situation without playing up to it.
constexpr float T = Game::BATTLEFIELD_TOP;
constexpr float B = Game::BATTLEFIELD_BOTTOM;

// ---------------------------------------------------------------- geometry (no scene needed)

TEST(GameGeometryTest, BattlefieldScaleIsLinearInDepthAndNotClamped) {
    struct Case {
        float y;
        float scale;
    };
    // The scale grows by 0.38 from the top line to the bottom one, so one unit beyond either end
    // changes it by 0.38 / (T - B). The last two cases lie outside the field and must follow the
    // same straight line.
    const Case cases[] = {
        {T, 0.76f},
        {B, 1.14f},
        {(T + B) / 2.0f, 0.95f},
        {B - 1.0f, 1.14f + 0.38f / (T - B)},
        {T + 1.0f, 0.76f - 0.38f / (T - B)},
    };
    for (const Case& c : cases) EXPECT_NEAR(Game::BattlefieldScale(c.y), c.scale, 1e-5f) << c.y;
    EXPECT_GT(Game::BattlefieldScale(B - 1.0f), 1.14f);
    EXPECT_LT(Game::BattlefieldScale(T + 1.0f), 0.76f);
}

TEST(GameGeometryTest, LayerOrderRoundsMinusHundredTimesYHalvesToEven) {
    struct Case {
        float y;
        int order;
    };
    // -4.005 gives 400.5, a tie that goes to the even 400 where rounding halves up would give 401.
    // A lower y gives a higher order.
    const Case cases[] = {{-2.5f, 250},    {-4.005f, 400}, {-3.0f, 300},
                          {-2.2807f, 228}, {-4.773f, 477}, {0.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(Game::layerOrder(c.y), c.order) << c.y;
}

TEST(GameGeometryTest, DepthFractionRunsFromTheTopLineToTheBottomLine) {
    EXPECT_FLOAT_EQ(Game::DepthY(0.0f), T);
    EXPECT_FLOAT_EQ(Game::DepthY(1.0f), B);
    // This also ties MIDDLE_LINE to the midpoint between the top and bottom lines.
    EXPECT_FLOAT_EQ(Game::DepthY(0.5f), Game::MIDDLE_LINE);
}

TEST(GameGeometryTest, FormatTimeWritesMinutesAndSecondsWithTwoDigits) {
    struct Case {
        int seconds;
        const char* text;
    };
    // Minutes are not carried into hours: 3725 seconds are 62 * 60 + 5.
    const Case cases[] = {{0, "00:00"}, {59, "00:59"}, {605, "10:05"}, {3725, "62:05"}};
    for (const Case& c : cases) EXPECT_EQ(Game::FormatTime(c.seconds), c.text);
}

// ---------------------------------------------------------------- depth of scenery and effects

class DepthComponentsTest : public testsupport::EngineTest {};

TEST_F(DepthComponentsTest, SortingOrderPutsTheFirstRendererOnTheStageAtItsDepth) {
    auto* go = engine::GameObject::Create("Tree");
    go->transform()->SetPosition({3.0f, -3.2f, 7.0f});
    auto* child = engine::GameObject::Create("Picture");
    child->transform()->SetParent(go->transform(), false);
    // The renderer hangs on a child, so the component on the parent has to search below its own
    // object to find it.
    auto* renderer = child->AddComponent<engine::SpriteRenderer>();
    go->AddComponent<SortingOrder>();
    Step(1);
    EXPECT_EQ(renderer->sortingLayerName, "Stage");
    // z is overwritten with y, so the 7 set above is gone, while x stays.
    EXPECT_FLOAT_EQ(go->transform()->position().z, -3.2f);
    EXPECT_FLOAT_EQ(go->transform()->position().x, 3.0f);
}

TEST_F(DepthComponentsTest, CorrectDepthFollowsItsTargetsDepthEveryFrame) {
    auto* target = engine::GameObject::Create("Target");
    target->transform()->SetPosition({0.0f, -4.0f, 0.0f});
    auto* go = engine::GameObject::Create("Shadow");
    go->transform()->SetPosition({1.0f, -2.5f, 0.0f});
    auto* depth = go->AddComponent<CorrectDepth>();
    depth->target = target;
    Step(1);
    EXPECT_FLOAT_EQ(go->transform()->position().z, -4.0f);
    target->transform()->SetPosition({0.0f, -3.0f, 0.0f});
    Step(1);
    EXPECT_FLOAT_EQ(go->transform()->position().z, -3.0f);
    // DestroyImmediate removes the target at once, so the component has no target left when the
    // next frame runs and falls back to its own y of -2.5.
    engine::Object::DestroyImmediate(target);
    Step(1);
    EXPECT_FLOAT_EQ(go->transform()->position().z, -2.5f) << "without a target, its own depth";
}

// ---------------------------------------------------------------- set-up and start

class GameTest : public BattleFixture {};

TEST_F(GameTest, SetUpWaitsBehindTheScrollWithTheSidesFacingEachOther) {
    LoadBattle();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(game->hasStarted);
    EXPECT_EQ(Friendly().enemyTeam, &Enemy());
    EXPECT_EQ(Enemy().enemyTeam, &Friendly());
    EXPECT_EQ(Friendly().direction, 1);
    EXPECT_EQ(Enemy().direction, -1);
    EXPECT_EQ(Level::instance.Get(), level);
    EXPECT_FALSE(log->Contains("Load level: ")) << "a tagged level in the scene is used as it is";

    // Statues 7 and walls 1.7 inside the field's ends, on the middle line; the enemy's mirrored.
    const float left = game->LeftEdgeInnerX();
    const float right = game->RightEdgeInnerX();
    EXPECT_NEAR(game->friendlyStatue->transform()->position().x, left + 7.0f, 1e-4f);
    EXPECT_NEAR(game->enemyStatue->transform()->position().x, right - 7.0f, 1e-4f);
    EXPECT_NEAR(game->friendlyStatue->transform()->position().y, Game::MIDDLE_LINE, 1e-4f);
    EXPECT_LT(game->enemyStatue->transform()->localScale().x, 0.0f);
    EXPECT_NEAR(game->friendlyWall->transform()->position().x, left + 1.7f, 1e-4f);
    EXPECT_NEAR(game->enemyWall->transform()->position().x, right - 1.7f, 1e-4f);
    EXPECT_FLOAT_EQ(game->friendlyWall->transform()->position().z, -1.0f);
    EXPECT_LT(game->enemyWall->transform()->localScale().x, 0.0f);

    // The level's set-up: statue health, starting gold, the enemy attacks, each side holds its statue.
    EXPECT_FLOAT_EQ(game->friendlyStatue->maxHealth, static_cast<float>(level->friendlyTeam.statueHealth));
    EXPECT_FLOAT_EQ(game->enemyStatue->health, static_cast<float>(level->enemyTeam.statueHealth));
    EXPECT_EQ(Friendly().gold, level->friendlyTeam.startingGold);
    EXPECT_EQ(Enemy().gold, level->enemyTeam.startingGold);
    EXPECT_EQ(Friendly().stance, Team::Stance::DEFEND);
    EXPECT_EQ(Enemy().stance, Team::Stance::ATTACK);
    // The statue counts as a unit of its team but not in the population, so a side without
    // soldiers still has one entry.
    ASSERT_EQ(Friendly().units.size(), 1u);
    EXPECT_EQ(Friendly().units[0].Get(), game->friendlyStatue.Get());
    EXPECT_EQ(Friendly().population, 0);

    // The camera starts at the friendly end of its range.
    EXPECT_NEAR(engine::Camera::main()->transform()->position().x, game->cameraBounds.min().x, 1e-3f);
    // A campaign battle reports its start.
    const auto& sent = engine::Services::SimulatedAnalytics()->events();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().name, "Play Classic");
}

TEST_F(GameTest, ClosingTheScrollBuildsTheFriendlyStartingUnitsThenTheEnemysThenTheExtraMiners) {
    LoadBattle("Levels/Skirmish", [](Level& l) {
        // Fixed unit lists and no spawn groups make the counts below exact: two friendly units,
        // one enemy archer and two extra miners, five ids in all.
        l.friendlyTeam.startingUnits = {Unit::Type::ZAZUVEVERO, Unit::Type::MINER};
        l.enemyTeam.startingUnits = {Unit::Type::ARCHER};
        l.enemyTeam.spawnGroups.clear();
    });
    // Set after the load and before the start, because the extra miners are built along with the
    // starting units.
    game->difficultyModifers.extraMiners = 2;
    StartBattle();
    EXPECT_TRUE(game->hasStarted);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(log->Contains("Build starting units"));

    auto friendly = Soldiers(Friendly());
    auto enemy = Soldiers(Enemy());
    ASSERT_EQ(friendly.size(), 2u);
    ASSERT_EQ(enemy.size(), 3u);
    EXPECT_EQ(Enemy().NumberOfUnitsOfType(Unit::Type::MINER), 2);
    // Ids follow the build order: friendly first, then the enemy's own, then its extra miners.
    int maxFriendlyId = -1;
    for (Unit* u : friendly) maxFriendlyId = std::max(maxFriendlyId, u->id);
    for (Unit* u : enemy) EXPECT_GT(u->id, maxFriendlyId);
    EXPECT_EQ(Friendly().population, 2);
    // The miner counts in the population but not in the military part.
    EXPECT_EQ(Friendly().militaryPopulation, 1);
    EXPECT_EQ(Enemy().population, 3);
    EXPECT_EQ(game->unitId, 5);
}

TEST_F(GameTest, ExtraMinersComeOnlyOnStandardLevels) {
    LoadBattle("Levels/Skirmish", [](Level& l) {
        l.levelType = Level::LEVEL_TYPE::ATTACK;
        // With the enemy's own units and groups emptied, a miner could come only from the extra
        // miners.
        l.enemyTeam.startingUnits.clear();
        l.enemyTeam.spawnGroups.clear();
    });
    game->difficultyModifers.extraMiners = 3;
    StartBattle();
    EXPECT_EQ(Enemy().NumberOfUnitsOfType(Unit::Type::MINER), 0);
}

TEST_F(GameTest, NewUnitsAppearNearTheirCastleAndHeadForward) {
    LoadBattle();
    StartBattle();
    const float castle = Enemy().castle->transform()->position().x;
    for (Unit* u : Soldiers(Enemy())) {
        const engine::Vector3 p = u->Position();
        // Within 2 of (castle + 0.5, middle line), the enemy's -0.5 x direction mirrored.
        EXPECT_LE(engine::Vector2::Distance({p.x, p.y}, {castle + 0.5f, Game::MIDDLE_LINE}), 2.0f + 1e-4f);
        // The object's name has to carry the unit's id, and the Clone suffix that a copied prefab
        // usually gets must be gone.
        EXPECT_NE(u->gameObject()->name().find(std::to_string(u->id)), std::string::npos);
        EXPECT_EQ(u->gameObject()->name().find("Clone"), std::string::npos);
    }
}

TEST_F(GameTest, LastManStandingPutsTheStatuesAway) {
    LoadBattle("Levels/Skirmish", [](Level& l) { l.levelType = Level::LEVEL_TYPE::LAST_MAN_STANDING; });
    // The statues are switched off, not destroyed, so they can still be reached through the game's
    // references.
    EXPECT_FALSE(game->friendlyStatue->gameObject()->activeSelf());
    EXPECT_FALSE(game->enemyStatue->gameObject()->activeSelf());
}

TEST_F(GameTest, ATournamentBattleStartsWithoutTheScroll) {
    // The slot has to be chosen before the load, because by the end of the load it is already
    // settled whether the scroll shows.
    CampaignData::SetSaveSlot(CampaignData::TOURNAMENT_SAVE_SLOT);
    LoadBattle();
    EXPECT_FALSE(game->hud->startOfGameScroll->gameObject()->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "a scaled timer would never fire at 0";
    // StartBattle is not called: the battle has to start by itself within two frames.
    Step(2);
    EXPECT_TRUE(game->hasStarted);
    EXPECT_FALSE(Soldiers(Friendly()).empty());
}

// ---------------------------------------------------------------- mines

struct MineCase {
    const char* name;
    Level::GOLD_DISTRIBUTION_TYPE distribution;
    Level::LEVEL_TYPE levelType;
    std::vector<float> friendlyFromEdge;  // x - friendly castle x, in order
    std::vector<float> enemyFromEdge;     // x - enemy castle x, in order
    // Above 0, only the number of mines and the first mine's place are checked and the two lists
    // are ignored; at 0 the lists are compared in full.
    int goldRushMines;
};

class GameMineTest : public BattleFixture, public ::testing::WithParamInterface<MineCase> {};

TEST_P(GameMineTest, MinesFollowTheDistributionTableWithTheSlant) {
    const MineCase& c = GetParam();
    LoadBattle("Levels/Skirmish", [&](Level& l) {
        l.goldDistrubtionType = c.distribution;
        l.levelType = c.levelType;
    });
    const float fc = Friendly().castle->transform()->position().x;
    const float ec = Enemy().castle->transform()->position().x;
    std::vector<float> xs = MineXs();
    if (c.goldRushMines > 0) {
        EXPECT_EQ(static_cast<int>(xs.size()), c.goldRushMines);
        // The first gold-rush mine: friendly, 10.5 before the statues' midpoint, at depth 0.2.
        const float m =
            (game->friendlyStatue->transform()->position().x + game->enemyStatue->transform()->position().x) /
            2.0f;
        ASSERT_FALSE(xs.empty());
        // The 0.8 is the field's slant, 1 - 0.2 at this depth: the nearer a place is to the top
        // line, the further right it is moved.
        EXPECT_NEAR(xs[0], m - 10.5f + 0.8f, 1e-3f);
        return;
    }
    // The sizes must match before the loops index xs. The friendly mines come first, so the
    // enemy's start at friendlyFromEdge.size().
    ASSERT_EQ(xs.size(), c.friendlyFromEdge.size() + c.enemyFromEdge.size());
    for (std::size_t i = 0; i < c.friendlyFromEdge.size(); ++i)
        EXPECT_NEAR(xs[i] - fc, c.friendlyFromEdge[i], 1e-3f);
    for (std::size_t i = 0; i < c.enemyFromEdge.size(); ++i)
        EXPECT_NEAR(xs[c.friendlyFromEdge.size() + i] - ec, c.enemyFromEdge[i], 1e-3f);
    // Depths come from the table's fractions.
    if (!xs.empty() && c.distribution == Level::GOLD_DISTRIBUTION_TYPE::STANDARD) {
        EXPECT_NEAR(game->mines[0]->transform()->position().y, Game::DepthY(0.8f), 1e-4f);
    }
}

// The second mines show that the two sides are not plain mirror images: 11.55 against -11.05. A
// defence level with the standard distribution leaves the enemy without mines. The lambda names
// each case after its first field, and GoogleTest needs those names to be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Distributions, GameMineTest,
    ::testing::Values(
        MineCase{"Standard",
                 Level::GOLD_DISTRIBUTION_TYPE::STANDARD,
                 Level::LEVEL_TYPE::STANDARD,
                 {10.7f, 11.55f, 14.5f, 17.7f},
                 {-10.7f, -11.05f, -14.5f, -17.7f},
                 0},
        MineCase{"Limited",
                 Level::GOLD_DISTRIBUTION_TYPE::LIMITED,
                 Level::LEVEL_TYPE::STANDARD,
                 {12.4f, 23.1f},
                 {-12.4f, -23.1f},
                 0},
        MineCase{"None", Level::GOLD_DISTRIBUTION_TYPE::NONE, Level::LEVEL_TYPE::STANDARD, {}, {}, 0},
        MineCase{"Defence",
                 Level::GOLD_DISTRIBUTION_TYPE::STANDARD,
                 Level::LEVEL_TYPE::DEFENCE,
                 {10.7f, 11.55f, 14.5f, 17.7f},
                 {},
                 0},
        MineCase{
            "GoldRush", Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH, Level::LEVEL_TYPE::STANDARD, {}, {}, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- camera

TEST_F(GameTest, TheCameraIsClampedToItsRangeAndMirroredByTheScrollView) {
    LoadBattle();
    // A field from 0 to 100 seen 20 wide: the camera's centre ranges over 10..90.
    game->cameraBounds = engine::Bounds({50.0f, 0.0f, 0.0f}, {80.0f, 0.0f, 0.0f});
    engine::Transform* camera = engine::Camera::main()->transform();
    struct Case {
        float from, to, lerp, x;
    };
    // The camera covers the given share of the way to the target and stays within the range: from
    // 10 towards 50 at 0.5 it ends at 30. A share of 2 does not overshoot either: from 30 towards
    // 200 it stops at 90.
    const Case cases[] = {{10.0f, 5.0f, 1.0f, 10.0f},
                          {10.0f, 95.0f, 1.0f, 90.0f},
                          {10.0f, 50.0f, 0.5f, 30.0f},
                          {30.0f, 30.0f, 0.0f, 30.0f},
                          {30.0f, 200.0f, 2.0f, 90.0f}};
    for (const Case& c : cases) {
        engine::Vector3 p = camera->position();
        camera->SetPosition({c.from, p.y, p.z});
        game->SetCameraPosition(c.to, c.lerp);
        EXPECT_NEAR(camera->position().x, c.x, 1e-4f) << c.to;
        EXPECT_FLOAT_EQ(camera->position().y, p.y);
    }
}

TEST_F(GameTest, AFieldNoWiderThanTheScreenKeepsTheCameraCentred) {
    LoadBattle();
    // A width of -4 puts the lower bound at 5 and the upper bound at 1, so ordinary clamping has
    // no valid result. The camera must stay at the centre, 3, whichever of the two calls moves it.
    game->cameraBounds = engine::Bounds({3.0f, 0.0f, 0.0f}, {-4.0f, 0.0f, 0.0f});
    game->SetCameraPosition(40.0f, 1.0f);
    EXPECT_FLOAT_EQ(engine::Camera::main()->transform()->position().x, 3.0f);
    game->ScrollRectMove({0.7f, 0.0f});
    EXPECT_FLOAT_EQ(engine::Camera::main()->transform()->position().x, 3.0f);
}

TEST_F(GameTest, SwipesMoveTheCameraUntilTheBattleIsDecided) {
    LoadBattle();
    engine::Transform* camera = engine::Camera::main()->transform();
    // The swipe position is a fraction of the camera's range: 0.5 is the centre and 1 the far end.
    game->ScrollRectMove({0.5f, 0.0f});
    EXPECT_NEAR(camera->position().x, game->cameraBounds.center.x, 1e-3f);
    game->ScrollRectMove({1.0f, 0.0f});
    EXPECT_NEAR(camera->position().x, game->cameraBounds.max().x, 1e-3f);
    game->winningTeam = &Friendly();
    // A position of 0 would take the camera back to the lower end, so staying at the upper end
    // shows that the swipe was ignored.
    game->ScrollRectMove({0.0f, 0.0f});
    EXPECT_NEAR(camera->position().x, game->cameraBounds.max().x, 1e-3f);
}

TEST_F(GameTest, EffectsAreSpawnedOnlyWhereTheyCanBeSeen) {
    LoadBattle();
    const float x = engine::Camera::main()->transform()->position().x;
    const float half = Game::ScreenWidth() / 2.0f;
    // At 20 wide the visible strip runs 10 to either side of the camera, with both ends excluded.
    EXPECT_NEAR(Game::ScreenWidth(), 20.0f, 1e-3f) << "the scene's camera shows 20 units";
    EXPECT_FALSE(Game::IsOnScreen({x + half, -3.0f, 0.0f})) << "the edges themselves are off screen";
    EXPECT_FALSE(Game::IsOnScreen({x - half, -3.0f, 0.0f}));
    EXPECT_TRUE(Game::IsOnScreen({x + half - 0.01f, 100.0f, 0.0f})) << "depth does not matter";
    // One unit beyond the edge nothing is spawned and the call returns a null pointer, which
    // callers have to expect.
    EXPECT_EQ(Game::SpawnEffect("Blood", 3, {x + half + 1.0f, -3.0f, 0.0f}, "Effects"), nullptr);
    engine::GameObject* blood = Game::SpawnEffect("Blood", 3, {x, -3.0f, -3.0f}, "Stage");
    ASSERT_NE(blood, nullptr);
    EXPECT_TRUE(blood->activeInHierarchy());
    EXPECT_FLOAT_EQ(blood->transform()->position().y, -3.0f);
    // The layer name passed to SpawnEffect must arrive at the renderer, which may sit below the
    // effect's root object.
    EXPECT_EQ(blood->GetComponentInChildren<engine::Renderer>(true)->sortingLayerName, "Stage");
}

// ---------------------------------------------------------------- back key

TEST_F(GameTest, TheBackKeyDoesNothingBehindTheStartScroll) {
    LoadBattle();
    engine::GameObject* pause = game->hud->pauseMenu.Get();
    ASSERT_NE(pause, nullptr);
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "time stays stopped behind the scroll";

    StartBattle();
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The pause has stopped time, yet frames still run and the key is still read; otherwise the
    // menu could not be closed with it.
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    // The winner is set while the menu is closed, so the check shows that the key no longer opens
    // it.
    game->winningTeam = &Enemy();
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_FALSE(pause->activeSelf()) << "no pause menu once the battle is decided";
}

}  // namespace
