/*
 * Loads the skins once, groups them by the kind of unit that wears them, and keeps two saved maps:
 * the skin each unit type wears and the names it has acquired. Lookups go by name, and a name that
 * matches nothing resolves to one shared default skin, so callers need no null test. Asking for
 * the current skin can itself choose and save a free one. Purchase and SetSkin change the maps and
 * write both back through Save.
 */
#include "game/progression/SkinData.hpp"

#include <algorithm>

#include "engine/content/Resources.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "game/progression/SavedRecord.hpp"
#include "game/services/VornhalAnalytics.hpp"

ENGINE_REGISTER(SkinData);

namespace {

constexpr const char* TEMPLATE_PATH = "SkinData";
constexpr const char* SKINS_FOLDER = "Skins";

}  // namespace

engine::Handle<SkinData> SkinData::data;
SkinData::SkinPtr SkinData::none;
std::map<SkinData::SkinableUnit, SkinData::SkinList> SkinData::skinsForUnit;
OrderedMap<Unit::Type, std::string> SkinData::currentSkinForEachUnit;
OrderedMap<Unit::Type, std::vector<std::string>> SkinData::purchasedSkins;
std::shared_ptr<engine::Template> SkinData::dataTemplate;
bool SkinData::isLoaded = false;

ENGINE_STATIC_RESET("game.SkinData", [] { SkinData::ResetForTests(); });

void SkinData::Reflect(engine::Reflector<SkinData>& r) { r.field("skins", &SkinData::skins); }

void SkinData::Load() {
    // A flag of its own rather than `data`: without the template the skins still load, once.
    if (isLoaded) return;
    isLoaded = true;

    dataTemplate = engine::Resources::Load(TEMPLATE_PATH);
    SkinData* component = dataTemplate ? dataTemplate->GetComponent<SkinData>() : nullptr;
    if (dataTemplate && !component)
        engine::Log::Error(std::string("Template ") + TEMPLATE_PATH + " has no SkinData component");
    data = component;

    // Made in code, so that a default exists whatever the template and the folder hold.
    none = std::make_shared<Vornhal::Skin>();
    none->SetIdentity("Default");
    none->description = "";

    std::vector<SkinPtr> folder = engine::Resources::LoadAll<Vornhal::Skin>(SKINS_FOLDER);
    // Lookups use the map filled below; the component's own list is only overwritten to match.
    // Within a kind the skins keep the folder's order, which decides the free skin GetCurrentSkin
    // picks.
    if (component) component->skins = folder;
    for (const SkinPtr& skin : folder) skinsForUnit[skin->unit].push_back(skin);

    SavedRecord::Result record = SavedRecord::Read(SAVE_KEY);
    if (record.status == SavedRecord::Result::Status::ABSENT) {
        Save();
        return;
    }
    // Nothing is saved on this path, so the unreadable text also stays under its own key until the
    // next Save.
    if (!record.ok()) return;  // kept aside; the player starts with the free skins

    const engine::Json& j = record.value;
    auto current = j.find("currentSkins");
    if (current != j.end() && current->is_object()) {
        currentSkinForEachUnit.clear();
        for (auto it = current->begin(); it != current->end(); ++it) {
            auto unit = engine::EnumFromString<Unit::Type>(it.key());
            // An entry with an unknown unit name or a value of the wrong type is skipped, and the
            // next Save writes the record without it.
            if (!unit || !it.value().is_string()) continue;
            currentSkinForEachUnit.set(*unit, it.value().get<std::string>());
        }
    }
    engine::Log::Info("Load purchase data");
    auto purchased = j.find("purchasedSkins");
    if (purchased != j.end() && purchased->is_object()) {
        purchasedSkins.clear();
        for (auto it = purchased->begin(); it != purchased->end(); ++it) {
            auto unit = engine::EnumFromString<Unit::Type>(it.key());
            if (!unit || !it.value().is_array()) continue;
            std::vector<std::string>& names = purchasedSkins[*unit];
            for (const engine::Json& name : it.value())
                if (name.is_string()) names.push_back(name.get<std::string>());
        }
    }
}

// Writes both maps whole, so Load must have run before, or empty maps would replace the record.
// Load, Purchase and SetSkin call it with the maps already filled.
void SkinData::Save() {
    engine::Json current = engine::Json::object();
    for (const auto& [unit, name] : currentSkinForEachUnit) current[engine::EnumToString(unit)] = name;
    engine::Json purchased = engine::Json::object();
    for (const auto& [unit, names] : purchasedSkins) purchased[engine::EnumToString(unit)] = names;
    engine::Json record = engine::Json::object();
    record["currentSkins"] = std::move(current);
    record["purchasedSkins"] = std::move(purchased);
    std::string text = engine::json::Dump(record);
    engine::Log::Info(text);
    engine::PlayerPrefs::SetString(SAVE_KEY, text);
    engine::PlayerPrefs::Save();
}

const SkinData::SkinPtr& SkinData::None() {
    Load();
    return none;
}

const SkinData::SkinList* SkinData::GetSkins(Unit::Type unitType) {
    // Null tells callers that a unit type has no skins at all. A new skinnable kind needs a case
    // here and in GetTypeFromSkinnableUnit, whose default would turn it into MINER.
    switch (unitType) {
        case Unit::Type::ZAZUVEVERO:
            return GetSkins(SkinableUnit::ZAZUVEVERO);
        case Unit::Type::ARCHER:
            return GetSkins(SkinableUnit::ARCHER);
        case Unit::Type::REVORAZO:
            return GetSkins(SkinableUnit::REVORAZO);
        case Unit::Type::VUDARERO:
            return GetSkins(SkinableUnit::VUDARERO);
        case Unit::Type::MINER:
            return GetSkins(SkinableUnit::MINER);
        default:
            return nullptr;
    }
}

const SkinData::SkinList* SkinData::GetSkins(SkinableUnit unitType) {
    Load();
    auto found = skinsForUnit.find(unitType);
    return found != skinsForUnit.end() ? &found->second : nullptr;
}

// The first exact match wins. Null `skins` is allowed and gives the default skin.
SkinData::SkinPtr SkinData::GetSkinFromName(const SkinList* skins, std::string_view name) {
    if (skins)
        for (const SkinPtr& skin : *skins)
            if (skin->name() == name) return skin;
    return None();
}

SkinData::SkinPtr SkinData::GetCurrentSkin(Unit::Type unit) {
    Load();
    auto current = currentSkinForEachUnit.find(unit);
    if (current != currentSkinForEachUnit.end()) return GetSkinFromName(GetSkins(unit), current->second);
    const SkinList* skins = GetSkins(unit);
    if (!skins) return none;
    // With nothing recorded, the first skin of cost 0 becomes the choice and is saved, so a mere
    // read can write the preferences. Passing false keeps it from being reported as the player's
    // own choice. If no skin is free, the default is returned and nothing is recorded.
    for (const SkinPtr& skin : *skins) {
        if (skin->cost != 0) continue;
        SetSkin(unit, skin->name(), false);
        return skin;
    }
    return none;
}

bool SkinData::IsPurchased(Unit::Type unit, std::string_view skinName) {
    Load();
    const SkinList* skins = GetSkins(unit);
    // A kind without skins owns none; within a kind, a name that matches no skin resolves to the free
    // default and so counts as owned.
    if (!skins) return false;
    // Cost is tested first, so free skins need no entry in purchasedSkins.
    if (GetSkinFromName(skins, skinName)->cost == 0) return true;
    auto owned = purchasedSkins.find(unit);
    if (owned == purchasedSkins.end()) return false;
    return std::find(owned->second.begin(), owned->second.end(), skinName) != owned->second.end();
}

bool SkinData::IsPurchased(const Vornhal::Skin* skin) {
    if (!skin) return false;
    return IsPurchased(GetTypeFromSkinnableUnit(skin->unit), skin->name());
}

bool SkinData::Purchase(Unit::Type unit, std::string_view skinName, bool isFree) {
    Load();
    const SkinList* skins = GetSkins(unit);
    if (!skins) return false;
    // Owned skins, free ones and unmatched names succeed here without an event or a save. Past
    // this line the name is not yet in the list, so the append below cannot add it twice.
    if (IsPurchased(unit, skinName)) return true;
    SkinPtr skin = GetSkinFromName(skins, skinName);
    int cost = skin->cost;
    if (!isFree) {
        // Buying with gems needs the gem store, which is not part of the game yet: refuse rather
        // than hand the skin out.
        engine::Log::Error("Purchase Skin: no gem store to pay " + std::to_string(cost) + " gems for " +
                           std::string(skinName));
        return false;
    }
    purchasedSkins[unit].push_back(std::string(skinName));
    if (cost > 0)
        VornhalAnalytics::ReportEvent("Purchase Skin", {{"skin", std::string(skinName)}, {"cost", cost}}, "");
    Save();
    return true;
}

bool SkinData::Purchase(const Vornhal::Skin* skin, bool isFree) {
    if (!skin) return false;
    return Purchase(GetTypeFromSkinnableUnit(skin->unit), skin->name(), isFree);
}

bool SkinData::SetSkin(Unit::Type unit, std::string_view skinName, bool isUserAction) {
    // This check also loads, so the saved choices are in the map before it changes. "Default"
    // passes when no listed skin bears that name; it is stored as such and GetCurrentSkin resolves
    // it to the default skin.
    if (!IsPurchased(unit, skinName)) return false;
    currentSkinForEachUnit.set(unit, std::string(skinName));
    engine::Log::Info("Set skin for: " + engine::EnumToString(unit) + " as " + std::string(skinName));
    Save();
    if (isUserAction) VornhalAnalytics::ReportEvent("Equip Skin", {{"skin", std::string(skinName)}}, "");
    return true;
}

std::optional<std::string> SkinData::GetAttachment(SkinableUnit unit, std::string_view skin,
                                                   std::string_view slot, int level) {
    Load();
    auto found = skinsForUnit.find(unit);
    if (found == skinsForUnit.end()) return std::nullopt;
    SkinPtr chosen = GetSkinFromName(&found->second, skin);
    for (const Vornhal::Skin::SlotMapping& mapping : chosen->GetAllSlotMappings()) {
        if (mapping.slotName != slot) continue;
        // Empty text means the slot is mapped but has no attachment; std::nullopt means the skin
        // has no mapping for the slot, or the kind has no skins.
        if (mapping.attachments.empty()) return std::string();
        // Levels past the list's end keep its last attachment.
        std::size_t last = mapping.attachments.size() - 1;
        // With three attachments, levels 0, 1 and 2 take their own index and level 7 takes 2.
        // Levels below 0 are caught before the cast, which would turn -1 into a huge number and so
        // pick the last attachment.
        std::size_t index = level <= 0 ? 0 : std::min(static_cast<std::size_t>(level), last);
        return mapping.attachments[index];
    }
    return std::nullopt;
}

Unit::Type SkinData::GetTypeFromSkinnableUnit(SkinableUnit t) {
    switch (t) {
        case SkinableUnit::ZAZUVEVERO:
            return Unit::Type::ZAZUVEVERO;
        case SkinableUnit::ARCHER:
            return Unit::Type::ARCHER;
        case SkinableUnit::REVORAZO:
            return Unit::Type::REVORAZO;
        case SkinableUnit::VUDARERO:
            return Unit::Type::VUDARERO;
        default:
            return Unit::Type::MINER;
    }
}

void SkinData::ResetForTests() {
    data.Reset();
    dataTemplate.reset();
    none.reset();
    // Load appends to these lists, so leaving them filled would list each skin twice after the
    // next Load.
    skinsForUnit.clear();
    currentSkinForEachUnit.clear();
    purchasedSkins.clear();
    isLoaded = false;
}
