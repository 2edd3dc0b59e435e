/*
 * Loads skin files into shared Skin assets and answers questions about a loaded skin's slots and
 * family word. A static object hands LoadSkinFile to Resources; the loader reads the text, parses
 * it and fills a new Skin through the field list in Reflect. It then stamps the content path on
 * the asset as its identity, and GetType works from the resulting name.
 */
#include "game/shared/Skin.hpp"

#include <nlohmann/json.hpp>

#include <cctype>

#include "engine/content/ContentFile.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/data/RecordSerializer.hpp"
#include "game/battle/Unit.hpp"

namespace Vornhal {
namespace {

constexpr const char* EXTENSION = ".skin.json";

// A skin file is one JSON object of the skin's fields; its file name is the skin's name.
std::shared_ptr<engine::Asset> LoadSkinFile(const std::filesystem::path& /*file*/,
                                            const std::string& contentPath) {
    std::string error;
    auto text =
        engine::ContentFile::ReadText(engine::Resources::contentRoot(), contentPath + EXTENSION, &error);
    // Unreadable text or anything but a JSON object gives null. Faults in single fields, further
    // down, are only logged and still give a skin.
    if (!text) {
        engine::Log::Error("Skin " + contentPath + ": " + error);
        return nullptr;
    }
    auto parsed = engine::json::Parse(*text, &error);
    if (!parsed || !parsed->is_object()) {
        engine::Log::Error("Skin " + contentPath + ": " + (parsed ? "expected a JSON object" : error));
        return nullptr;
    }
    // Checked apart from the conversion so that a misspelt key shows up in the log instead of
    // quietly leaving its field at the default.
    const engine::TypeInfo& type = engine::TypeOf<Skin>();
    for (auto it = parsed->begin(); it != parsed->end(); ++it)
        if (!type.FindField(it.key()))
            engine::Log::Error("Skin " + contentPath + ": unknown field '" + it.key() + "'");
    auto skin = std::make_shared<Skin>();
    // The same string served the read and the parse, so it is emptied to keep their text out of
    // the next message.
    error.clear();
    if (!engine::json::RecordFromJson(*parsed, type, skin.get(), &error))
        engine::Log::Error("Skin " + contentPath + ": " + error);
    skin->SetIdentity(contentPath);
    return skin;
}

// The constructor runs during static initialisation, so no start-up code has to call it.
struct Registration {
    Registration() { engine::Resources::RegisterLoader(typeid(Skin), {EXTENSION}, &LoadSkinFile); }
};
const Registration registration;

// Plain ASCII test, independent of the locale; bytes of accented letters never count as capitals.
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

Skin::SlotMapping::SlotMapping(std::string slotName, std::vector<std::string> attachments)
    : slotName(std::move(slotName)), attachments(std::move(attachments)) {}

// Each mapping holds its own copy of the list, so changing the result leaves the shared skin
// untouched.
std::array<Skin::SlotMapping, 5> Skin::GetAllSlotMappings() const {
    return {SlotMapping(Unit::SLOT_WEAPON, weaponAttachments), SlotMapping(Unit::SLOT_BAG, bagAttachments),
            SlotMapping(Unit::SLOT_HELMET, helmetAttachments),
            SlotMapping(Unit::SLOT_QUIVER, quiverAttachments),
            SlotMapping(Unit::SLOT_ARROW, arrowAttachments)};
}

// The first capital decides, not the last: "heavyIronKnight" stops at index 5 and gives
// "ironKnight".
std::string Skin::GetType() const {
    const std::string& skinName = name();
    for (std::size_t i = 0; i < skinName.size(); ++i) {
        if (!IsCapital(skinName[i])) continue;
        std::string word = skinName.substr(i);
        word[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
        return word;
    }
    return skinName;
}

// These strings are the keys skin files use. LoadSkinFile checks against the same list, so
// renaming one makes existing files log an unknown field and keep the default.
void Skin::Reflect(engine::Reflector<Skin>& r) {
    r.field("unit", &Skin::unit);
    r.field("cost", &Skin::cost);
    r.field("title", &Skin::title);
    r.field("description", &Skin::description);
    r.field("weaponAttachments", &Skin::weaponAttachments);
    r.field("bagAttachments", &Skin::bagAttachments);
    r.field("quiverAttachments", &Skin::quiverAttachments);
    r.field("helmetAttachments", &Skin::helmetAttachments);
    r.field("arrowAttachments", &Skin::arrowAttachments);
    r.field("hasLifeSteal", &Skin::hasLifeSteal);
    r.field("hasDamageReflect", &Skin::hasDamageReflect);
    r.field("hasIncreasedBuildSpeed", &Skin::hasIncreasedBuildSpeed);
    r.field("hasStunReduction", &Skin::hasStunReduction);
    r.field("hasSlowWhenDamageEnemy", &Skin::hasSlowWhenDamageEnemy);
    r.field("hasBonusToZombie", &Skin::hasBonusToZombie);
    r.field("isResistantToPoison", &Skin::isResistantToPoison);
    r.field("hasBuildCostDecrease", &Skin::hasBuildCostDecrease);
    r.field("hasExtraHealth", &Skin::hasExtraHealth);
    r.field("hasUserControlledBurn", &Skin::hasUserControlledBurn);
    r.field("hasUserControlledSpeedAndAttackSpeed", &Skin::hasUserControlledSpeedAndAttackSpeed);
    r.field("hasUserControlledFreeze", &Skin::hasUserControlledFreeze);
    r.field("hasUserControlledSplash", &Skin::hasUserControlledSplash);
    r.field("hasUserControlledExtraSpeed", &Skin::hasUserControlledExtraSpeed);
}

}  // namespace Vornhal
