#pragma once
// The small battlefield of the unit tests with what the roster's tests share: upgrade levels,
// archers and swordsmen of the real templates, their hit boxes, and arrows from the pool.

#include <string>

#include "engine/physics/Collider2D.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/units/Archer.hpp"
#include "game/units/ArcherAi.hpp"
#include "game/units/Arrow.hpp"
#include "game/units/Zazuvevero.hpp"
#include "tests/game/battle/UnitFixture.hpp"

namespace rostertest {

class RosterFixture : public unittest::UnitFixture {
protected:
    // Saves an upgrade level in the current campaign slot.
    static void SetUpgrade(std::string_view upgrade, int level) {
        CampaignData::Load();
        CampaignData::upgrades[std::string(upgrade)] = level;
        CampaignData::Save();
    }

    Archer* SpawnArcher(Team* team, float x, float y = ROW_Y) {
        return static_cast<Archer*>(Spawn(Unit::Type::ARCHER, team, {x, y, 0.0f}));
    }

    Zazuvevero* SpawnZazuvevero(Team* team, float x, float y = ROW_Y) {
        return static_cast<Zazuvevero*>(Spawn(Unit::Type::ZAZUVEVERO, team, {x, y, 0.0f}));
    }

    // A swordsman with health to spare, facing the way given, at a depth.
    Unit* Target(Team* team, float x, float y, float facing) {
        Unit* u = Soldier(team, x, facing);
        u->transform()->SetPosition({x, y, 0.0f});
        return u;
    }

    // The collider arrows hit: the trigger box on the unit's child "HitBox".
    static engine::BoxCollider2D* HitBox(Unit* u) {
        engine::Transform* child = u->transform()->Find("HitBox");
        return child ? child->gameObject()->GetComponent<engine::BoxCollider2D>() : nullptr;
    }

    // A pooled arrow filled in as a spawner does, placed but not launched.
    static Arrow* TakeArrow(engine::Vector3 at, float launchY, Team* team, float damage) {
        engine::GameObject* object = AssetCache::GetEffect("Arrow");
        Arrow* arrow = object->GetComponent<Arrow>();
        arrow->damage = damage;
        arrow->team = team;
        arrow->launchY = launchY;
        object->transform()->SetPosition(at);
        return arrow;
    }

    static bool IsActive(const Arrow* arrow) { return arrow->gameObject()->activeInHierarchy(); }
};

}  // namespace rostertest
