// The barricade: placed at the middle of the field for no side, its bar hidden until it is hurt,
// no status effects, and its break into stones.

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "game/battle/Barricade.hpp"
#include "game/battle/BarricadeAi.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/units/StoneParticleSystem.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

// Runs the barricade in a real battle on the skirmish level with both armies removed. SetUp loads
// that level, takes the one barricade from the game's list and keeps it with its health bar for
// the tests. They then either write its health and call Update by hand, to follow the bar frame by
// frame, or strike it with Damage and look at what the break leaves in the game's list, the shared
// stone particles, the sound sources and the side's losses.
class BarricadeTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        // No armies: every sound source stays free for the barricade's own.
        LoadBattle("Levels/Skirmish", [](Level& l) {
            l.hasBarricades = true;
            l.friendlyTeam.startingUnits.clear();
            l.enemyTeam.startingUnits.clear();
            l.enemyTeam.spawnGroups.clear();
        });
        ASSERT_EQ(game->barricades.size(), 1u);
        barricade = dynamic_cast<Barricade*>(game->barricades[0].Get());
        ASSERT_NE(barricade, nullptr) << "the BARRICADE template carries a Barricade";
        bar = barricade->healthBar.Get();
        ASSERT_NE(bar, nullptr);
    }

    Barricade* barricade = nullptr;
    HealthBar* bar = nullptr;
};

TEST_F(BarricadeTest, ItStandsAtTheMiddleForNoSideAtFullHealth) {
    const float middle =
        (game->friendlyStatue->transform()->position().x + game->enemyStatue->transform()->position().x) /
        2.0f;
    EXPECT_NEAR(barricade->Position().x, middle, 1e-4f);
    EXPECT_EQ(barricade->team, nullptr);
    EXPECT_EQ(barricade->type, Unit::Type::BARRICADE);
    EXPECT_FLOAT_EQ(barricade->health, barricade->maxHealth);
    EXPECT_NE(dynamic_cast<BarricadeAi*>(barricade->ai.get()), nullptr);
    EXPECT_EQ(bar->bar->color, bar->badColor);
    EXPECT_FLOAT_EQ(bar->transform()->position().z, barricade->Position().y - 1.0f);
    EXPECT_GT(bar->transform()->position().y, barricade->Position().y + 2.5f) << "well above the rubble";
    // The barricade is in neither side's unit list, which agrees with its null team: code that
    // walks a team's units will not meet it.
    for (Team* team : {&Friendly(), &Enemy()})
        for (const auto& u : team->units) EXPECT_NE(u.Get(), barricade);
}

TEST_F(BarricadeTest, TheBarStaysHiddenUntilTheFirstBlowThenShowsAndThenFollowsTheHealth) {
    StartBattle();
    Steps(30);
    EXPECT_FALSE(bar->IsShown()) << "never shown at full health";
    EXPECT_FLOAT_EQ(bar->BarAmount(), 1.0f);

    // Health is written directly, not through Damage, so the bar can learn of the loss only from
    // what Update reads.
    barricade->health = barricade->maxHealth * 0.5f;
    barricade->Update();
    EXPECT_TRUE(bar->IsShown());
    EXPECT_FLOAT_EQ(bar->BarAmount(), 1.0f) << "the first damaged frame only shows it";
    barricade->Update();
    // Each Update closes a tenth of the gap: 1.0 + (0.5 - 1.0) * 0.1 = 0.95. The frame that first
    // shows the bar does not move it, so this is the second call.
    EXPECT_NEAR(bar->BarAmount(), 0.95f, 1e-5f) << "a tenth of the way to one half";
    // The remaining gap of 0.45 shrinks by a factor of 0.9 per call, so after 200 calls it is far
    // below the tolerance.
    for (int i = 0; i < 200; ++i) barricade->Update();
    EXPECT_NEAR(bar->BarAmount(), 0.5f, 1e-3f);
}

TEST_F(BarricadeTest, ItTakesNoStatusEffects) {
    barricade->Poison(30);
    barricade->Burn();
    barricade->Slow();
    barricade->Freeze();
    EXPECT_FALSE(barricade->IsPoisoned());
    EXPECT_FALSE(barricade->IsBurnt());
    EXPECT_FALSE(barricade->IsSlowed());
    EXPECT_FALSE(barricade->IsFrozen());
}

TEST_F(BarricadeTest, ItsLastBlowBreaksItIntoStones) {
    StartBattle();
    StoneParticleSystem* stones = StoneParticleSystem::instance.Get();
    ASSERT_NE(stones, nullptr);
    engine::ParticleSystem* particles = stones->particleSystem.Get();
    ASSERT_NE(particles, nullptr);
    // The particle system may already hold stones, so the check below is on the increase.
    const int before = particles->particleCount();
    const int lost = Enemy().unitsLost;

    // One point more than full health, so a single blow is enough to break it.
    barricade->Damage(barricade->maxHealth + 1.0f, 1.0f, nullptr);
    EXPECT_TRUE(game->barricades.empty());
    EXPECT_FALSE(barricade->gameObject()->activeSelf());
    EXPECT_FALSE(bar->IsShown());
    EXPECT_GE(particles->particleCount(), before + 50) << "fifty bursts of one or two stones";
    EXPECT_EQ(Enemy().unitsLost, lost) << "no side loses a unit";
    bool sounded = false;
    // Any source may have been picked for the sound, so all are searched. The clip is tested for
    // null before its name is read, and GroupKey reduces that name to its sound group.
    for (auto& source : SoundManager::instance->audioSources)
        sounded |= source->isPlaying() && source->clip &&
                   SoundManager::GroupKey(source->clip->name()) == "BarricadeDestroy";
    EXPECT_TRUE(sounded);
}

}  // namespace
