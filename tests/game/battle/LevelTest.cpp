// The level base: spawn groups and the desperation group, the win condition by level type, the
// message panel, the stance tips, the AI's build targets and who cheers at the end.

#include "engine/render/Renderer.hpp"
#include "engine/ui/Text.hpp"
#include "game/progression/CampaignData.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

// Loads a skirmish, strips it to what one test needs and steps it frame by frame, checking what
// the level decides unaided. LoadQuiet applies the test's edits while the level loads, and
// StartBattle then ends the opening scroll that holds time still. After that the tests write state
// directly, such as statue health, population or timers, step at least a frame so the level can
// react, and read back the winning team, the current message or the units on the field. Changes to
// groups and level type therefore belong in the LoadQuiet callback, and checks that depend on time
// come after StartBattle.
class LevelTest : public BattleFixture {
protected:
    // Skirmish with no starting units, no computer side and only the groups a test gives.
    void LoadQuiet(const std::function<void(Level&)>& edit = nullptr) {
        LoadBattle("Levels/Skirmish", [&](Level& l) {
            l.friendlyTeam.startingUnits.clear();
            l.enemyTeam.startingUnits.clear();
            l.enemyTeam.spawnGroups.clear();
            l.desperationSpawnGroup.units.clear();
            l.goldDistrubtionType = Level::GOLD_DISTRIBUTION_TYPE::NONE;
            // Runs after the clearing, so groups and targets set by a test survive. Called before
            // it, they would be wiped again.
            if (edit) edit(l);
        });
        // With the AI gone, enemy units come from a group or from the test itself, which is what
        // lets the tests expect exact counts.
        level->enemyAi.reset();
    }

    // The time is in seconds on the level's spawnGroupTimer. The other fields, hasSpawned among
    // them, keep their defaults.
    static Level::SpawnGroup Group(float time, std::vector<Unit::Type> units) {
        Level::SpawnGroup g;
        g.time = time;
        g.units = std::move(units);
        return g;
    }

    // Searches inactive children too, so the text can be read while the panel is hidden. A panel
    // without a text gives an empty string rather than a crash.
    std::string MessageText() {
        auto* text = game->tutorialMessage->GetComponentInChildren<engine::Text>(true);
        return text ? text->text : std::string();
    }
};

// ---------------------------------------------------------------- spawn groups

TEST_F(LevelTest, AGroupIsReleasedOnceTheTimerHasPassedItsTime) {
    LoadQuiet([&](Level& l) {
        l.enemyTeam.spawnGroups = {Group(0.0f, {Unit::Type::ZAZUVEVERO}),
                                   Group(1.0f, {Unit::Type::ARCHER, Unit::Type::MINER})};
        // Due at the same moment as the first enemy group, so the last check shows that the side
        // matters and not the time.
        l.friendlyTeam.spawnGroups = {Group(0.0f, {Unit::Type::GIANT})};
    });
    // The set-up frame itself still ran at full time: time 0 goes on the first frame the timer moves.
    EXPECT_GT(level->spawnGroupTimer, 0.0f);
    EXPECT_TRUE(level->enemyTeam.spawnGroups[0].hasSpawned);
    EXPECT_EQ(Soldiers(Enemy()).size(), 1u);
    EXPECT_EQ(Enemy().population, 1) << "spawned units count in the population";
    // Then the timer stands while the scroll holds time.
    const float held = level->spawnGroupTimer;
    Step(5);
    EXPECT_FLOAT_EQ(level->spawnGroupTimer, held);

    StartBattle();

    // Held exactly at the group's time for a frame: the time must be passed, not reached.
    level->spawnGroupTimer = 1.0f;
    // The pause keeps this frame from adding its step, so the level compares exactly 1.0 with 1.0.
    // A test for "reached" would release the group here.
    level->pauseSpawnGroups = true;
    Step(1);
    EXPECT_FALSE(level->enemyTeam.spawnGroups[1].hasSpawned);
    level->pauseSpawnGroups = false;
    // One frame of 1/60 s takes the timer to about 1.017, which is past 1.0.
    Step(1);
    EXPECT_TRUE(level->enemyTeam.spawnGroups[1].hasSpawned);
    // One unit from the first group plus the archer and the miner of the second.
    EXPECT_EQ(Soldiers(Enemy()).size(), 3u);
    EXPECT_TRUE(Soldiers(Friendly()).empty()) << "the player's groups are never released";
}

TEST_F(LevelTest, PausedSpawnGroupsHoldTheTimer) {
    LoadQuiet();
    StartBattle();
    level->pauseSpawnGroups = true;
    const float before = level->spawnGroupTimer;
    Step(30);
    EXPECT_FLOAT_EQ(level->spawnGroupTimer, before);
    level->pauseSpawnGroups = false;
    // 30 frames at 1/60 s make 0.5 s. The tolerance allows for rounding in the repeated additions.
    Step(30);
    EXPECT_NEAR(level->spawnGroupTimer, before + 0.5f, 1e-3f);
}

TEST_F(LevelTest, DesperationComesOnceWhenTheEnemyStatueFallsBelowItsShare) {
    LoadQuiet([&](Level& l) {
        l.desperationSpawnGroup.units = {Unit::Type::ZAZUVEVERO, Unit::Type::ZAZUVEVERO};
    });
    StartBattle();
    Statue* statue = game->enemyStatue.Get();
    // Just above the line: 31% of full health must not bring the group yet, while 20% further down
    // must.
    statue->health = statue->maxHealth * 0.31f;
    Step(2);
    EXPECT_TRUE(Soldiers(Enemy()).empty());
    // One blow from far above to far below the line.
    statue->health = statue->maxHealth * 0.2f;
    Step(1);
    EXPECT_EQ(Soldiers(Enemy()).size(), 2u);
    EXPECT_EQ(level->currentMessage, "tip_reinforcements");
    EXPECT_TRUE(game->tutorialMessage->activeSelf());
    // The statue stays at 20% for these frames, so a group without a once-only guard would come
    // again.
    Step(10);
    EXPECT_EQ(Soldiers(Enemy()).size(), 2u) << "once only";
    // The tip goes 4 s later.
    StepSeconds(4.1f);
    // The ten frames above plus 4.1 s make about 4.27 s since the tip appeared.
    EXPECT_FALSE(game->tutorialMessage->activeSelf());
}

TEST_F(LevelTest, InATournamentDesperationComesWithoutTheTip) {
    // Set before loading, so the level is already a tournament battle when it starts.
    CampaignData::SetSaveSlot(CampaignData::TOURNAMENT_SAVE_SLOT);
    LoadQuiet([&](Level& l) { l.desperationSpawnGroup.units = {Unit::Type::MINER}; });
    Step(2);  // the tournament starts by itself
    // One point and not zero: a statue at zero ends the battle, and the group could no longer be
    // told apart from that.
    game->enemyStatue->health = 1.0f;
    Step(1);
    EXPECT_EQ(Soldiers(Enemy()).size(), 1u);
    EXPECT_NE(level->currentMessage, "tip_reinforcements");
}

TEST_F(LevelTest, ADefenceLevelHasNoEnemyStatueAndIsNeverWonByIt) {
    LoadQuiet([&](Level& l) {
        l.levelType = Level::LEVEL_TYPE::DEFENCE;
        // The group is filled on purpose. With it empty, the last check would pass whatever the
        // level did.
        l.desperationSpawnGroup.units = {Unit::Type::ZAZUVEVERO};
    });
    EXPECT_FALSE(game->enemyStatue) << "destroyed at load";
    EXPECT_FALSE(Enemy().statue);
    for (const auto& u : Enemy().units) EXPECT_TRUE(u) << "no dead handle left in the side's units";
    StartBattle();
    Step(30);
    // A missing statue must not be taken for a fallen one, or the player would win on the first
    // frame.
    EXPECT_EQ(game->winningTeam, nullptr);
    EXPECT_TRUE(Soldiers(Enemy()).empty()) << "no desperation without a statue";
}

// ---------------------------------------------------------------- the field

TEST_F(LevelTest, TheFieldEndsWhereTheForegroundDoesAndTheHillsSlideSlowerThanTheCamera) {
    LoadQuiet();
    // The inner edges come from the foreground's bounds, so art of another width also moves the
    // limits of the field.
    EXPECT_NEAR(game->LeftEdgeInnerX(), level->foregroundBounds.min().x, 1e-3f);
    EXPECT_NEAR(game->RightEdgeInnerX(), level->foregroundBounds.max().x, 1e-3f);
    ASSERT_TRUE(level->backgroundObject && level->middlegroundObject && level->foregroundObject);
    EXPECT_EQ(level->backgroundObject->transform()->parent(), engine::Camera::main()->transform())
        << "the sky moves with the camera";
    // Every layer draws among the battle objects, behind them by depth.
    for (auto* layer :
         {level->backgroundObject.Get(), level->middlegroundObject.Get(), level->foregroundObject.Get()})
        EXPECT_EQ(layer->GetComponentInChildren<engine::Renderer>(true)->sortingLayerName, "Stage");

    StartBattle();
    game->SetCameraPosition(game->cameraBounds.min().x, 1.0f);
    Step(1);
    const float atStart = level->middlegroundObject->transform()->position().x;
    // The camera's two extremes map to the two ends of the hills' moving area: its left limit to
    // xMin and, below, its right limit to xMax.
    EXPECT_NEAR(atStart, level->middlegroundMovingArea.xMin(), 1e-3f);
    game->SetCameraPosition(game->cameraBounds.max().x, 1.0f);
    Step(1);
    const float atEnd = level->middlegroundObject->transform()->position().x;
    EXPECT_NEAR(atEnd, level->middlegroundMovingArea.xMax(), 1e-3f);
    EXPECT_GT(atEnd - atStart, 0.0f);
    // The camera has crossed the whole width of its bounds between the two readings, so a shorter
    // path for the hills in the same time means a slower slide.
    EXPECT_LT(atEnd - atStart, game->cameraBounds.size().x) << "slower than the camera";
}

// ---------------------------------------------------------------- the win condition

TEST_F(LevelTest, OnAStandardLevelTheEnemyStatueFallingWins) {
    LoadQuiet();
    StartBattle();
    // An undecided frame first, so the win below can only come from the statue's health.
    Step(1);
    EXPECT_EQ(game->winningTeam, nullptr);
    game->enemyStatue->health = 0.0f;
    Step(1);
    EXPECT_EQ(game->winningTeam, game->friendlyTeam.get());
}

TEST_F(LevelTest, ThePlayersOwnStatueIsTestedFirst) {
    LoadQuiet();
    StartBattle();
    game->friendlyStatue->health = 0.0f;
    // Both statues are down before the same frame, so the order of the two tests alone picks the
    // winner. The other order would give the player the win.
    game->enemyStatue->health = 0.0f;
    Step(1);
    EXPECT_EQ(game->winningTeam, game->enemyTeam.get());
}

TEST_F(LevelTest, LastManStandingCountsQueuedUnitsAndWaitsASecond) {
    LoadQuiet([&](Level& l) { l.levelType = Level::LEVEL_TYPE::LAST_MAN_STANDING; });
    StartBattle();
    Friendly().gold = 1000;
    Friendly().QueueUnit(Unit::Type::ZAZUVEVERO);
    // Gives the enemy a population too, so neither side counts as empty while the first second
    // runs out.
    Enemy().BuildUnit(Unit::Type::ZAZUVEVERO, true);
    StepSeconds(1.1f);
    // Queued but not yet built: the player has not lost.
    ASSERT_TRUE(Soldiers(Friendly()).empty());
    // The queued unit is already in the population although no soldier stands on the field. The
    // win condition has to go by this number, not by the units present.
    EXPECT_EQ(Friendly().population, 1);
    EXPECT_EQ(game->winningTeam, nullptr);

    // Only the count is cleared and the enemy unit is left where it is, which is enough to end the
    // battle.
    Enemy().population = 0;
    Step(1);
    EXPECT_EQ(game->winningTeam, game->friendlyTeam.get());
}

TEST_F(LevelTest, LastManStandingDecidesNothingInTheFirstSecond) {
    LoadQuiet([&](Level& l) { l.levelType = Level::LEVEL_TYPE::LAST_MAN_STANDING; });
    StartBattle();
    Step(30);  // half a second: both sides empty, still undecided
    EXPECT_EQ(game->winningTeam, nullptr);
    // Together with the half second above this makes 1.1 s, just past the wait. Both sides are
    // empty, so the player's side being tested first is what gives the enemy the win.
    StepSeconds(0.6f);
    EXPECT_EQ(game->winningTeam, game->enemyTeam.get()) << "an empty player side loses";
}

TEST_F(LevelTest, OnceDecidedTheLevelOnlyPansTowardTheFallenStatue) {
    // Due at 0.5 s, well inside the 60 frames (1 s) stepped after the win, so only the decision
    // can hold it back.
    LoadQuiet([&](Level& l) { l.enemyTeam.spawnGroups = {Group(0.5f, {Unit::Type::ZAZUVEVERO})}; });
    StartBattle();
    game->Win();
    engine::Transform* camera = engine::Camera::main()->transform();
    const float before = camera->position().x;
    Step(60);
    EXPECT_GT(camera->position().x, before) << "toward the enemy statue";
    // The camera's position is the middle of the view, so it has to stop half a screen short of
    // the field's right edge.
    EXPECT_LE(camera->position().x, game->RightEdgeInnerX() - Game::ScreenWidth() / 2.0f + 1e-3f);
    EXPECT_TRUE(Soldiers(Enemy()).empty()) << "no spawn groups once decided";
}

// ---------------------------------------------------------------- messages and tips

TEST_F(LevelTest, AMessageShowsOncePerChangeOfTermAndFallsBackToTheTerm) {
    LoadQuiet();
    level->ShowTutorialMessage("no_such_term_anywhere");
    EXPECT_TRUE(game->tutorialMessage->activeSelf());
    EXPECT_EQ(MessageText(), "no_such_term_anywhere");
    level->HideTutorialMessage();
    // Hiding the panel does not forget the term: it still equals currentMessage, so the call is
    // ignored and the panel stays closed. Another term is needed to open it again.
    level->ShowTutorialMessage("no_such_term_anywhere");
    EXPECT_FALSE(game->tutorialMessage->activeSelf()) << "the same term twice is shown once";
    level->ShowTutorialMessage("tip_poison");
    EXPECT_TRUE(game->tutorialMessage->activeSelf());
    EXPECT_NE(MessageText(), "no_such_term_anywhere");
    EXPECT_EQ(level->currentMessage, "tip_poison");
}

TEST_F(LevelTest, TheAttackTipComesOnceAfterAMinuteOfDefendingWithTheUpperHand) {
    LoadQuiet();
    StartBattle();
    // 11 against 7 is enough of an upper hand for the tip. Both counts are written directly, with
    // no units built.
    Friendly().militaryPopulation = 11;
    Enemy().militaryPopulation = 7;
    // Backdated instead of stepping a minute. Two frames later the stance is about 59.03 s old,
    // still short of 60.
    Friendly().timeOfStanceChange = engine::Time::time() - 59.0f;
    Step(2);
    EXPECT_FALSE(CampaignData::hasShownAttackTip);
    Friendly().timeOfStanceChange = engine::Time::time() - 61.0f;
    Step(1);
    EXPECT_TRUE(CampaignData::hasShownAttackTip);
    EXPECT_EQ(level->currentMessage, "tip_attack");
    // Reads the campaign back from its save, so a flag set only in memory would be lost here.
    CampaignData::Load();
    EXPECT_TRUE(CampaignData::hasShownAttackTip) << "saved with the campaign";
}

TEST_F(LevelTest, TheDefendTipComesAfterHalfAMinuteInGarrisonButNotOnRails) {
    LoadQuiet();
    StartBattle();
    level->isInRailsTutorial = true;
    ASSERT_TRUE(Friendly().Garrison());
    // Written after Garrison, so that the change of stance cannot put its own time over it.
    Friendly().timeOfStanceChange = engine::Time::time() - 31.0f;
    Step(2);
    EXPECT_FALSE(CampaignData::hasShownDefendTip);
    // The stance is past 30 s already, so the tip comes on the very next frame. The rails tutorial
    // holds the tip back without using it up.
    level->isInRailsTutorial = false;
    Step(1);
    EXPECT_TRUE(CampaignData::hasShownDefendTip);
    EXPECT_EQ(level->currentMessage, "tip_defend");
}

// ---------------------------------------------------------------- targets and end-of-battle rules

TEST_F(LevelTest, BuildTargetsTakeTheFirstMatchThenTheDefaults) {
    LoadQuiet([&](Level& l) {
        // The miner is listed twice to show that the first entry, 7, wins over the later 2. The
        // giant's 0 is a real target and is returned as such, not treated as unset.
        l.enemyTeam.buildTargets = {{Unit::Type::MINER, 7}, {Unit::Type::MINER, 2}, {Unit::Type::GIANT, 0}};
    });
    struct Case {
        Unit::Type type;
        int target;
    };
    // The first two rows are answered by the list above, the other four by the defaults, which are
    // 3 or 0 depending on the type.
    const Case cases[] = {{Unit::Type::MINER, 7},  {Unit::Type::GIANT, 0},    {Unit::Type::ZAZUVEVERO, 3},
                          {Unit::Type::ARCHER, 3}, {Unit::Type::VUDARERO, 3}, {Unit::Type::ZUVUV, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Level::GetTeamAiBuildTargetForUnit(Enemy(), c.type), c.target) << static_cast<int>(c.type);
    EXPECT_EQ(Level::GetTeamAiBuildTargetForUnit(Friendly(), Unit::Type::MINER), Level::MINER_BUILD_TARGET);
}

TEST_F(LevelTest, TheWinnersCheerExceptTheHeavyKinds) {
    LoadQuiet();
    StartBattle();
    Unit* zazuvevero = Friendly().BuildUnit(Unit::Type::ZAZUVEVERO, true);
    Unit* giant = Friendly().BuildUnit(Unit::Type::GIANT, true);
    Unit* loser = Enemy().BuildUnit(Unit::Type::ZAZUVEVERO, true);
    EXPECT_FALSE(level->ShouldUnitCheer(zazuvevero)) << "nobody cheers before the end";
    // Set directly, without Win() or a frame, so the questions below are answered from the winning
    // team, the unit and the level type alone.
    game->winningTeam = &Friendly();
    EXPECT_TRUE(level->ShouldUnitCheer(zazuvevero));
    // The giant is on the winning side, so it is its kind that keeps it from cheering.
    EXPECT_FALSE(level->ShouldUnitCheer(giant));
    EXPECT_FALSE(level->ShouldUnitCheer(loser));
    EXPECT_TRUE(level->ShouldUnitBeDepressedForLosing(loser));
    EXPECT_FALSE(level->ShouldUnitBeDepressedForLosing(zazuvevero));
    EXPECT_FALSE(level->ShouldRunHome(loser)) << "only on defence levels";
    EXPECT_FALSE(level->ShouldUnitStandStill(zazuvevero));
}

}  // namespace
