#pragma once
// A skin: a data asset in the content folder "Skins" ("Skins/GoldMiner" is Skins/GoldMiner.skin.json)
// that changes the look of one unit kind and may grant perks. The asset's name is the skin's name and
// its key everywhere. Skins are shared and never change once loaded; the store hands them out as
// shared pointers, and the default skin is made in code.
//
// The kind-to-unit mapping (`GetTypeFromSkinnableUnit`) lives on SkinData, which sees `Unit::Type`:
// this header stays free of the unit base so that the unit base can include it.

#include <array>
#include <string>
#include <vector>

#include "engine/content/Asset.hpp"
#include "engine/core/Reflection.hpp"

namespace Vornhal {

class Skin : public engine::Asset {
    ENGINE_RECORD_NAMED(Skin, "Vornhal.Skin")

public:
    ENGINE_NESTED_ENUM(SkinableUnit, "Vornhal.Skin.SkinableUnit", MINER = 0, ZAZUVEVERO = 1, ARCHER = 2,
                       REVORAZO = 3, CASTLE_ARCHER = 4, GIANT = 5, VUDARERO = 6, STATUE = 7)

    // One skeleton slot and the attachment it takes at each upgrade level.
    struct SlotMapping {
        std::string slotName;
        std::vector<std::string> attachments;
        SlotMapping(std::string slotName, std::vector<std::string> attachments);
    };

    SkinableUnit unit = SkinableUnit::MINER;
    int cost = 0;  // gems; 0 is free and owned from the start
    std::string title;
    std::string description;
    std::vector<std::string> weaponAttachments;
    std::vector<std::string> bagAttachments;
    std::vector<std::string> quiverAttachments;
    std::vector<std::string> helmetAttachments;
    std::vector<std::string> arrowAttachments;
    bool hasLifeSteal = false;
    bool hasDamageReflect = false;
    bool hasIncreasedBuildSpeed = false;
    bool hasStunReduction = false;
    bool hasSlowWhenDamageEnemy = false;
    bool hasBonusToZombie = false;
    bool isResistantToPoison = false;
    bool hasBuildCostDecrease = false;
    bool hasExtraHealth = false;
    bool hasUserControlledBurn = false;
    bool hasUserControlledSpeedAndAttackSpeed = false;
    bool hasUserControlledFreeze = false;
    bool hasUserControlledSplash = false;
    bool hasUserControlledExtraSpeed = false;

    // Weapon, bag, helmet, quiver, arrow, for the unit base's slot names.
    std::array<SlotMapping, 5> GetAllSlotMappings() const;

    // The skin's family word: its name from the first capital letter on, that letter lower-cased
    // ("GoldMiner" gives "goldMiner", "heavyKnight" gives "knight"); the whole name without a capital.
    std::string GetType() const;

    static void Reflect(engine::Reflector<Skin>& r);
};

}  // namespace Vornhal
