// The castle archers in a real battle: with the army garrisoned they come forward to the wall and
// shoot flaming arrows at the enemies that reach the statue; the player's own archer feeds the
// aiming panel's arrow view.
//
// Set VORNHAL_SHOT_DIR to keep the screenshot of the volley there.

#include <cstdlib>
#include <filesystem>

#include "engine/render/RenderSystem.hpp"
#include "game/battle/ArcherControls.hpp"
#include "game/battle/CastleArchers.hpp"
#include "game/battle/UserInterface.hpp"
#include "game/units/Archer.hpp"
#include "game/units/Arrow.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using engine::Vector3;

namespace {

// Runs whole battles with an offscreen renderer and watches the arrows that come out of them. The
// first test lets time pass and samples the field after every step, keeping the highest count of
// burning arrows and one picture; the second calls SpawnArrow directly and looks at what the
// aiming panel holds. Both must load and start the battle before they touch teams or the
// interface.
class CastleArchersShootTest : public battletest::BattleFixture {
protected:
    CastleArchersShootTest() { options.offscreenRenderer = true; }

    static int FlamingArrowsInFlight() {
        int n = 0;
        // hasEffect is what marks an arrow as flaming here; arrows that have stopped or sit on
        // inactive objects are left out, so only the current volley counts.
        for (Arrow* a : engine::GameObject::FindObjectsOfType<Arrow>())
            if (a->gameObject()->activeInHierarchy() && !a->hasStopped && a->hasEffect) ++n;
        return n;
    }

    std::filesystem::path ShotPath(const char* name) const {
        // An unset and an empty variable are treated alike: the picture then goes to the fixture's
        // data directory.
        const char* dir = std::getenv("VORNHAL_SHOT_DIR");
        return (dir && *dir ? std::filesystem::path(dir) : dataDir->path()) / name;
    }
};

TEST_F(CastleArchersShootTest, AGarrisonedArmyMansTheWallAndItsArchersShootTheAttackers) {
    LoadBattle();
    StartBattle();
    Team& friendly = Friendly();
    Team& enemy = Enemy();
    ASSERT_EQ(friendly.castleArchers->archers.size(), 4u);
    // Twelve in the garrison bring all four archers forward.
    for (int i = 0; i < 12; ++i) friendly.BuildUnit(Unit::Type::ZAZUVEVERO, true);
    friendly.Garrison();
    const float wallX = friendly.wall->transform()->position().x;
    std::vector<Unit*> attackers;
    for (int i = 0; i < 6; ++i) {
        Unit* u = enemy.BuildUnit(Unit::Type::ZAZUVEVERO, true);
        ASSERT_NE(u, nullptr);
        // Attackers alternate between two depths and stand 1.5 apart, from 15 to 22.5 in front of
        // the wall.
        const float depth = i % 2 ? 0.3f : 0.7f;
        u->SetPosition({wallX + 15.0f + 1.5f * static_cast<float>(i), Game::DepthY(depth), 0.0f});
        attackers.push_back(u);
    }
    enemy.Attack();
    game->SetCameraPosition(wallX + 6.0f, 1.0f);

    int mostInFlight = 0;
    bool shot = false;
    // 1500 steps of 1/60 s make 25 seconds of battle. The loop runs on after the screenshot, so
    // the peak count and the damage cover the whole time.
    for (int i = 0; i < 60 * 25; ++i) {
        Step(1, 1.0f / 60.0f);
        // Set again after every step, so the wall is in view whenever the third arrow triggers the
        // picture.
        game->SetCameraPosition(wallX + 6.0f, 1.0f);
        const int flying = FlamingArrowsInFlight();
        mostInFlight = std::max(mostInFlight, flying);
        if (!shot && flying >= 3) {
            shot = true;
            const auto file = ShotPath("castle_archers_volley.png");
            ASSERT_TRUE(engine::RenderSystem::instance()->SaveScreenshot(file.string())) << file;
            EXPECT_GT(std::filesystem::file_size(file), 10000u);
        }
    }
    int activated = 0;
    for (const auto& h : friendly.castleArchers->archers)
        if (Archer* a = h.Get(); a && a->isCastleArcherActivated) ++activated;
    EXPECT_EQ(activated, 4);
    EXPECT_GE(mostInFlight, 3) << "a volley from the wall";
    EXPECT_TRUE(shot);
    int hurt = 0;
    for (Unit* u : attackers)
        if (u->health < u->maxHealth) ++hurt;
    // Two of six are enough, which leaves room for arrows that miss.
    EXPECT_GE(hurt, 2) << "the arrows find the attackers";
}

TEST_F(CastleArchersShootTest, ThePlayersArcherHandsItsArrowToTheAimingPanel) {
    LoadBattle();
    StartBattle();
    auto* archer = static_cast<Archer*>(Friendly().BuildUnit(Unit::Type::ARCHER, true));
    ASSERT_NE(archer, nullptr);
    Step(2, 0.02f);
    // The archer has to be the selected unit before it shoots, because the panel takes arrows from
    // that archer alone.
    UserInterface::instance->SetUnitSelected(archer);
    Step(2, 0.02f);
    ArcherControls* panel = game->hud ? game->hud->archerControls.Get() : nullptr;
    ASSERT_NE(panel, nullptr);
    // Aim and draw are set by hand in place of the player's input, so no drawing animation has to
    // run before SpawnArrow.
    archer->currentAim = 20.0f;
    archer->drawPower = 1.0f;
    Arrow* arrow = archer->SpawnArrow();
    EXPECT_EQ(panel->arrow.Get(), arrow->gameObject());
    // Another archer's arrow does not take the view.
    auto* other = static_cast<Archer*>(Friendly().BuildUnit(Unit::Type::ARCHER, true));
    Arrow* second = other->SpawnArrow();
    EXPECT_EQ(panel->arrow.Get(), arrow->gameObject());
    EXPECT_NE(second, arrow);
}

}  // namespace
