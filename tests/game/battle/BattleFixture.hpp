#pragma once
// The battle scene "Game" with a level of the test's choosing: the level template is built into
// the scene and tagged "Level" before the battle root starts, so a test can change the level's
// set-up first. The set-up runs on the first frame; the start scroll then holds the time scale at 0
// until the test starts the battle.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/core/Core.hpp"
#include "engine/render/Camera.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Hud.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Mine.hpp"
#include "game/battle/StartOfGameScroll.hpp"
#include "game/battle/Statue.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/TeamAi.hpp"
#include "game/battle/Unit.hpp"
#include "tests/support/TestSupport.hpp"

namespace battletest {

class BattleFixture : public testsupport::EngineTest {
protected:
    // Loads the scene and sets the battle up on `levelPath`, changed by `edit` first.
    void LoadBattle(const std::string& levelPath = "Levels/Skirmish",
                    const std::function<void(Level&)>& edit = nullptr) {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Game"));
        auto levelTemplate = engine::Resources::Load(levelPath);
        ASSERT_TRUE(levelTemplate) << levelPath;
        engine::GameObject* object = engine::Instantiate(levelTemplate);
        object->SetTag("Level");
        level = object->GetComponent<Level>();
        ASSERT_NE(level, nullptr);
        if (edit) edit(*level);
        Step(1);
        game = Game::instance.Get();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->friendlyTeam && game->enemyTeam) << "the set-up did not finish";
    }

    // As the start scroll's button does.
    void StartBattle() {
        StartOfGameScroll* scroll = game->hud ? game->hud->startOfGameScroll.Get() : nullptr;
        ASSERT_NE(scroll, nullptr);
        scroll->Close();
    }

    // Physics steps of the fixed 0.02 s, one per frame.
    void Steps(int n) { Step(n, engine::Time::fixedDeltaTime()); }

    Team& Friendly() { return *game->friendlyTeam; }
    Team& Enemy() { return *game->enemyTeam; }

    // The living units of a side other than its statue.
    static std::vector<Unit*> Soldiers(const Team& team) {
        std::vector<Unit*> out;
        for (const auto& h : team.units)
            if (Unit* u = h.Get(); u && u->type != Unit::Type::STATUE && !u->IsDead()) out.push_back(u);
        return out;
    }

    // x of each mine, in creation order.
    std::vector<float> MineXs() const {
        std::vector<float> xs;
        for (const auto& m : game->mines) xs.push_back(m->transform()->position().x);
        return xs;
    }

    Game* game = nullptr;
    Level* level = nullptr;
};

}  // namespace battletest
