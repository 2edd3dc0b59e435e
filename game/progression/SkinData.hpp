#pragma once
// The skin store: every skin of the content folder "Skins" grouped by unit kind, the skins the player
// owns and the one each unit kind wears. It loads once per process on first use (the content template
// "SkinData" and the record "skinData"); after that memory is the truth and every change is saved.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/battle/Unit.hpp"
#include "game/shared/OrderedMap.hpp"
#include "game/shared/Skin.hpp"

namespace engine {
class Template;
}

class SkinData : public engine::Behaviour {
    ENGINE_TYPE(SkinData, engine::Behaviour)

public:
    using SkinPtr = std::shared_ptr<Vornhal::Skin>;
    using SkinList = std::vector<SkinPtr>;
    using SkinableUnit = Vornhal::Skin::SkinableUnit;

    static constexpr const char* SAVE_KEY = "skinData";

    // Set on the template; Load replaces it with the skins of the folder "Skins".
    std::vector<std::shared_ptr<Vornhal::Skin>> skins;

    static engine::Handle<SkinData> data;  // the template's component; empty until Load
    static SkinPtr none;                   // the default skin, made by Load
    static std::map<SkinableUnit, SkinList> skinsForUnit;
    static OrderedMap<Unit::Type, std::string> currentSkinForEachUnit;
    static OrderedMap<Unit::Type, std::vector<std::string>> purchasedSkins;

    static void Load();
    static void Save();

    // The default skin: "Default", free, no attachments, no perks.
    static const SkinPtr& None();

    // The skins of a kind, or null for a kind without skins (only the five skinable kinds have them).
    static const SkinList* GetSkins(Unit::Type unitType);
    static const SkinList* GetSkins(SkinableUnit unitType);
    // The first skin of the list with that name, else None.
    static SkinPtr GetSkinFromName(const SkinList* skins, std::string_view name);

    // Never null: None for a kind without skins or a name that no longer exists.
    static SkinPtr GetCurrentSkin(Unit::Type unit);

    static bool IsPurchased(Unit::Type unit, std::string_view skinName);
    static bool IsPurchased(const Vornhal::Skin* skin);
    static bool Purchase(Unit::Type unit, std::string_view skinName, bool isFree);
    static bool Purchase(const Vornhal::Skin* skin, bool isFree);
    static bool SetSkin(Unit::Type unit, std::string_view skinName, bool isUserAction);

    // The attachment for a skeleton slot at an upgrade level: nullopt when the kind has no skins or
    // no mapping names the slot (leave the slot alone), "" when the mapping lists nothing.
    static std::optional<std::string> GetAttachment(SkinableUnit unit, std::string_view skin,
                                                    std::string_view slot, int level);

    // MINER, ZAZUVEVERO, ARCHER, REVORAZO and VUDARERO map to their unit kinds; every other value to
    // MINER.
    static Unit::Type GetTypeFromSkinnableUnit(SkinableUnit t);

    // Back to the state before the first Load.
    static void ResetForTests();

    static void Reflect(engine::Reflector<SkinData>& r);

private:
    static std::shared_ptr<engine::Template> dataTemplate;  // keeps `data` alive
    static bool isLoaded;
};
