#pragma once
// The battle's caches: every unit template by kind and every effect template by name, each
// with a pool of ready copies, built once per scene and dropped when the scene's AssetCache
// component is disabled. The weapon and armour sprite table is loaded once per process.
// All state is static; the component only marks the scene that owns the caches.
//
// Spell templates join these caches with the spell base (they need its Spell type and the
// shop's item kinds).

#include <map>
#include <memory>
#include <string>

#include "engine/core/Core.hpp"
#include "game/battle/ObjectPool.hpp"
#include "game/battle/Unit.hpp"

namespace engine {
class Sprite;
class Template;
}  // namespace engine

class AssetCache : public engine::Behaviour {
    ENGINE_TYPE(AssetCache, engine::Behaviour)

public:
    static constexpr int UNIT_POOL_SIZE = 10;
    static constexpr int LIGHT_UNIT_POOL_SIZE = 1;
    static constexpr int EFFECT_POOL_SIZE = 10;
    static constexpr const char* UNITS_FOLDER = "Units";
    static constexpr const char* EFFECTS_FOLDER = "Effects";
    // The sheet of the units' shared weapon and armour art.
    static constexpr const char* WEAPONS_AND_ARMOR_SHEET = "Sprites/Units/WeaponsAndArmor";

    static std::map<Unit::Type, std::shared_ptr<engine::Template>> unitPrefabs;  // by prefabType
    static std::map<Unit::Type, std::unique_ptr<ObjectPool>> units;
    static std::map<std::string, std::shared_ptr<engine::Template>> effectPrefabs;  // by template name
    static std::map<std::string, std::unique_ptr<ObjectPool>> effects;
    static bool hasInitedWeaponsAndArmor;
    static bool didInit;
    static std::map<std::string, std::shared_ptr<engine::Sprite>> weaponsAndArmor;

    // Builds the caches once per scene: unit pools of 10 (1 with lightInitForShop) and, for the
    // full build only, effect pools of 10.
    static void Init(bool lightInitForShop);
    // An active copy from the kind's pool; throws (ending the caller's step) for a kind
    // without a template.
    static engine::GameObject* GetUnit(Unit::Type unitType);
    // An active copy from the effect's pool; throws for a name without a template.
    static engine::GameObject* GetEffect(const std::string& effectName);
    // The template's root object, or null.
    static engine::GameObject* GetUnitPrefab(Unit::Type unitType);
    static engine::GameObject* GetEffectPrefab(const std::string& effectName);
    // "Units/<unit>" straight from content, bypassing the caches; null when absent.
    static engine::GameObject* GetUnitPrefabForArmory(const std::string& unit);
    static void InitWeaponsAndArmorSprites();
    static std::shared_ptr<engine::Sprite> GetWeaponAndArmorSprite(const std::string& n);

    // Drops the per-scene caches (the sprite table stays).
    static void Drop();
    static void ResetForTests();

    static void Reflect(engine::Reflector<AssetCache>& r);

protected:
    void OnDisable() override;
};
