#pragma once
// A small battlefield for unit tests: camera, screen edges, walls, the two sides, the pools from
// the real content, and the battle's interface instance, without a level or its AI loop (the
// battle root stays inactive, so nothing but the units themselves runs each step).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.hpp"
#include "engine/core/Core.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/Camera.hpp"
#include "game/battle/Ai.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/HealthTick.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"
#include "game/battle/UserInterface.hpp"
#include "game/progression/SkinData.hpp"
#include "tests/support/TestSupport.hpp"

namespace unittest {

class UnitFixture : public testsupport::EngineTest {
protected:
    // Walls stand at these x; the screen edges 5 beyond them.
    float friendlyWallX = -25.0f;
    float enemyWallX = 25.0f;
    static constexpr float ROW_Y = -3.5f;

    void SetUp() override {
        EngineTest::SetUp();
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        auto* camera = cam->AddComponent<engine::Camera>();
        camera->orthographicSize = 5.0f;
        cam->transform()->SetPosition({0.0f, -1.0f, -10.0f});

        leftEdge = MakeEdge("ScreenEdgeLeft", friendlyWallX - 5.0f);
        rightEdge = MakeEdge("ScreenEdgeRight", enemyWallX + 5.0f);
        friendlyWall = engine::GameObject::Create("FriendlyWall");
        friendlyWall->transform()->SetPosition({friendlyWallX, ROW_Y, -1.0f});
        enemyWall = engine::GameObject::Create("EnemyWall");
        enemyWall->transform()->SetPosition({enemyWallX, ROW_Y, -1.0f});

        // The battle root stays inactive: its set-up and team loop would need a level.
        auto* root = engine::GameObject::Create("Game");
        root->SetActive(false);
        game = root->AddComponent<Game>();
        game->screenEdgeLeft = leftEdge;
        game->screenEdgeRight = rightEdge;
        game->friendlyWall = friendlyWall;
        game->enemyWall = enemyWall;
        game->friendlyTeam = std::make_unique<Team>(leftEdge, friendlyWall, 1, nullptr, nullptr);
        game->enemyTeam = std::make_unique<Team>(rightEdge, enemyWall, -1, nullptr, nullptr);
        game->friendlyTeam->SetEnemy(game->enemyTeam.get());
        game->enemyTeam->SetEnemy(game->friendlyTeam.get());
        Game::instance = game;

        auto* ui = engine::GameObject::Create("UserInterface");
        ui->AddComponent<UserInterface>();
        AssetCache::Init(false);
        // A second in: the units' stamps of 0 (last block, last fidget) lie behind.
        StepSeconds(1.0f);
        ASSERT_TRUE(UserInterface::instance);
    }

    engine::GameObject* MakeEdge(const std::string& name, float x) {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition({x, 0.0f, 0.0f});
        auto* box = go->AddComponent<engine::BoxCollider2D>();
        box->size = {2.0f, 20.0f};
        return go;
    }

    Team* Friendly() { return game->friendlyTeam.get(); }
    Team* Enemy() { return game->enemyTeam.get(); }

    // A pooled unit of a kind, placed and initialised for a side, listed on that side.
    Unit* Spawn(Unit::Type type, Team* team, engine::Vector3 position) {
        engine::GameObject* go = Unit::CreateUnit(type);
        go->transform()->SetPosition(position);
        Unit* u = go->GetComponent<Unit>();
        u->Init(team);
        if (team) team->units.emplace_back(u);
        return u;
    }

    // A zazuvevero with a big health pool so that single blows never kill it.
    Unit* Soldier(Team* team, float x, float facing = 1.0f) {
        Unit* u = Spawn(Unit::Type::ZAZUVEVERO, team, {x, ROW_Y, 0.0f});
        u->maxHealth = 500.0f;
        u->health = 500.0f;
        u->directionFacing = facing;
        u->intendedRunDirection = facing;
        return u;
    }

    // Takes a unit off the field for good (the pool may hand its object out again).
    void Retire(Unit* u) {
        if (u->health > 0.0f) u->Kill(false, 0, false);
        u->Remove();
    }

    // The player steers this unit (and so does its side).
    void Control(Unit* u) { UserInterface::instance->SetUnitSelected(u); }

    // The floating numbers on the field now.
    std::vector<HealthTick*> ActiveTicks() {
        std::vector<HealthTick*> out;
        for (HealthTick* t : engine::GameObject::FindObjectsOfType<HealthTick>())
            if (t->gameObject()->activeInHierarchy()) out.push_back(t);
        return out;
    }

    Game* game = nullptr;
    engine::GameObject* leftEdge = nullptr;
    engine::GameObject* rightEdge = nullptr;
    engine::GameObject* friendlyWall = nullptr;
    engine::GameObject* enemyWall = nullptr;
};

}  // namespace unittest
