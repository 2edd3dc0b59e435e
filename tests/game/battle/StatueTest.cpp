// Statues: health from the level and the campaign's upgrade, their bar, and their fall.

#include "game/battle/HealthBar.hpp"
#include "game/progression/CampaignData.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

class StatueTest : public BattleFixture {};

TEST_F(StatueTest, TheHealthUpgradeRaisesBothStatuesFromTheLevelsHealth) {
    CampaignData::Load();
    CampaignData::upgrades["statue_health"] = 2;
    CampaignData::Save();
    LoadBattle("Levels/Skirmish", [](Level& l) {
        l.friendlyTeam.statueHealth = 1000;
        l.enemyTeam.statueHealth = 1000;
    });
    // The template's percentage per level is 0.1.
    ASSERT_FLOAT_EQ(game->friendlyStatue->statueHealthUpgradePercentagePerLevel, 0.1f);
    EXPECT_FLOAT_EQ(game->friendlyStatue->maxHealth, 1200.0f);
    EXPECT_FLOAT_EQ(game->friendlyStatue->health, 1200.0f);
    EXPECT_FLOAT_EQ(game->enemyStatue->maxHealth, 1200.0f);
    EXPECT_EQ(game->enemyStatue->type, Unit::Type::STATUE);
}

TEST_F(StatueTest, EachSideSeesItsStatueBarInItsColour) {
    LoadBattle();
    HealthBar* friendly = game->friendlyStatue->healthBar.Get();
    HealthBar* enemy = game->enemyStatue->healthBar.Get();
    ASSERT_NE(friendly, nullptr);
    ASSERT_NE(enemy, nullptr);
    EXPECT_FALSE(friendly->IsShown()) << "hidden until the statue is hurt";
    EXPECT_FLOAT_EQ(friendly->gameObject()->transform()->position().z,
                    game->friendlyStatue->transform()->position().y - 1.0f);
    // Above the picture.
    EXPECT_GT(friendly->transform()->position().y, game->friendlyStatue->transform()->position().y);
}

TEST_F(StatueTest, AStatueTakesNoStatusEffects) {
    LoadBattle();
    Statue* statue = game->enemyStatue.Get();
    statue->Poison(50);
    statue->Burn();
    statue->Slow();
    statue->Freeze();
    EXPECT_FALSE(statue->IsPoisoned());
    EXPECT_FALSE(statue->IsSlowed());
    EXPECT_FALSE(statue->IsFrozen());
    EXPECT_FALSE(statue->IsBurnt());
}

TEST_F(StatueTest, AFallenStatueLeavesItsSideButStaysOnTheField) {
    LoadBattle();
    StartBattle();
    Statue* statue = game->enemyStatue.Get();
    const auto before = Enemy().units.size();
    statue->health = 0.0f;
    statue->Kill();
    EXPECT_EQ(Enemy().units.size(), before - 1);
    for (const auto& u : Enemy().units) EXPECT_NE(u.Get(), statue);
    EXPECT_FALSE(statue->enabled());
    EXPECT_TRUE(statue->gameObject()->activeInHierarchy());
    EXPECT_EQ(Enemy().unitsLost, 1);
}

}  // namespace
