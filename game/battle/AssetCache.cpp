/*
 * Loads the unit and effect templates and hands out pooled instances of them by kind or by name.
 * Init fills the template maps and their pools together; GetUnit and GetEffect then draw from the
 * pools, while the prefab getters return the template's own root. All of it is static, so every
 * user shares one cache, and Drop empties it so that Init can run again. The weapon and armour
 * sprites have their own flag and outlive a Drop.
 */
#include "game/battle/AssetCache.hpp"

#include <stdexcept>

#include "engine/content/Resources.hpp"
#include "engine/content/Template.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/render/Sprite.hpp"

ENGINE_REGISTER(AssetCache);
// Static maps and flags would otherwise carry over from one test to the next.
ENGINE_STATIC_RESET("game.AssetCache", [] { AssetCache::ResetForTests(); });

std::map<Unit::Type, std::shared_ptr<engine::Template>> AssetCache::unitPrefabs;
std::map<Unit::Type, std::unique_ptr<ObjectPool>> AssetCache::units;
std::map<std::string, std::shared_ptr<engine::Template>> AssetCache::effectPrefabs;
std::map<std::string, std::unique_ptr<ObjectPool>> AssetCache::effects;
bool AssetCache::hasInitedWeaponsAndArmor = false;
bool AssetCache::didInit = false;
std::map<std::string, std::shared_ptr<engine::Sprite>> AssetCache::weaponsAndArmor;

void AssetCache::Reflect(engine::Reflector<AssetCache>& /*r*/) {}

// The first call decides the size: after a light one, a full Init returns at once, and there are
// no effects until Drop has run.
void AssetCache::Init(bool lightInitForShop) {
    if (didInit) return;
    engine::Log::Info("Init the asset cache");
    InitWeaponsAndArmorSprites();

    unitPrefabs.clear();
    units.clear();
    effectPrefabs.clear();
    effects.clear();

    const int unitPoolSize = lightInitForShop ? LIGHT_UNIT_POOL_SIZE : UNIT_POOL_SIZE;
    for (auto& templ : engine::Resources::LoadAll<engine::Template>(UNITS_FOLDER)) {
        Unit* unit = templ->GetComponent<Unit>();
        if (!unit) continue;
        // The first template of a kind wins; a later one is logged and skipped, so the template
        // map and the pools stay in step.
        if (unitPrefabs.count(unit->prefabType)) {
            engine::Log::Error("Two unit templates share the kind " + engine::EnumToString(unit->prefabType) +
                               ": " + templ->path() + " is left out");
            continue;
        }
        unitPrefabs[unit->prefabType] = templ;
        units[unit->prefabType] = std::make_unique<ObjectPool>(templ, unitPoolSize);
    }

    // After a light Init the effect maps are empty, so GetEffect throws for every name.
    if (!lightInitForShop) {
        for (auto& templ : engine::Resources::LoadAll<engine::Template>(EFFECTS_FOLDER)) {
            if (!templ->root()) continue;
            const std::string& name = templ->name();
            if (effectPrefabs.count(name)) {
                engine::Log::Error("Two effect templates share the name " + name + ": " + templ->path() +
                                   " is left out");
                continue;
            }
            effectPrefabs[name] = templ;
            effects[name] = std::make_unique<ObjectPool>(templ, EFFECT_POOL_SIZE);
        }
    }
    // Set last, so if loading throws, the next Init starts over with cleared maps.
    didInit = true;
}

// Throws for an unknown kind or before Init, unlike GetUnitPrefab, which returns null.
engine::GameObject* AssetCache::GetUnit(Unit::Type unitType) {
    auto it = units.find(unitType);
    if (it == units.end())
        throw std::runtime_error("The asset cache has no unit template of kind " +
                                 engine::EnumToString(unitType) + " (content folder \"" + UNITS_FOLDER +
                                 "\")");
    return it->second->Get();
}

engine::GameObject* AssetCache::GetEffect(const std::string& effectName) {
    auto it = effects.find(effectName);
    if (it == effects.end())
        throw std::runtime_error("The asset cache has no effect template " + std::string(EFFECTS_FOLDER) +
                                 "/" + effectName);
    return it->second->Get();
}

engine::GameObject* AssetCache::GetUnitPrefab(Unit::Type unitType) {
    auto it = unitPrefabs.find(unitType);
    return it == unitPrefabs.end() ? nullptr : it->second->root();
}

// The root is the shared template, not a pooled copy, so a change to it would reach whatever is
// made from it later.
engine::GameObject* AssetCache::GetEffectPrefab(const std::string& effectName) {
    auto it = effectPrefabs.find(effectName);
    return it == effectPrefabs.end() ? nullptr : it->second->root();
}

// Asks Resources directly by template name, so it doesn't depend on Init.
engine::GameObject* AssetCache::GetUnitPrefabForArmory(const std::string& unit) {
    auto templ = engine::Resources::Load(std::string(UNITS_FOLDER) + "/" + unit);
    return templ ? templ->root() : nullptr;
}

void AssetCache::InitWeaponsAndArmorSprites() {
    if (hasInitedWeaponsAndArmor) return;
    // Set before loading, so a missing sheet is reported once and not looked for on every Init.
    hasInitedWeaponsAndArmor = true;
    auto sheet = std::dynamic_pointer_cast<engine::SpriteSheet>(
        engine::Resources::LoadByType(typeid(engine::SpriteSheet), WEAPONS_AND_ARMOR_SHEET, false));
    if (!sheet) {
        engine::Log::Warning(std::string("There is no weapon and armour sprite sheet at ") +
                             WEAPONS_AND_ARMOR_SHEET);
        return;
    }
    // If two sprites share a name, the later one replaces the earlier.
    for (const auto& sprite : sheet->sprites())
        if (sprite) weaponsAndArmor[sprite->name()] = sprite;
}

std::shared_ptr<engine::Sprite> AssetCache::GetWeaponAndArmorSprite(const std::string& n) {
    auto it = weaponsAndArmor.find(n);
    return it == weaponsAndArmor.end() ? nullptr : it->second;
}

void AssetCache::Drop() {
    unitPrefabs.clear();
    units.clear();
    effectPrefabs.clear();
    effects.clear();
    didInit = false;
    engine::Log::Info("Destroy the asset cache");
}

// Disabling the component empties the cache for everyone, since the maps are static.
void AssetCache::OnDisable() { Drop(); }

// Goes further than Drop: the sprites and their flag are cleared too, so the next Init reads the
// sheet again.
void AssetCache::ResetForTests() {
    unitPrefabs.clear();
    units.clear();
    effectPrefabs.clear();
    effects.clear();
    weaponsAndArmor.clear();
    hasInitedWeaponsAndArmor = false;
    didInit = false;
}
