/*
 * Turns stars into chests, chests into inventory boxes and boxes into drawn rewards. The star
 * calls share one static record: each loads it first, and those that change it save it before they
 * return. A box draws its rewards while it is being constructed, asking the loot table for
 * weighted rows until it holds enough different ones, and the first such request builds the table
 * from the shop and skin stores. Drawing grants nothing by itself: a reward reaches the player
 * when GiveToUser is called on a drawn row.
 */
#include "game/progression/LootBoxData.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/StaticReset.hpp"
#include "engine/data/Json.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/data/RecordSerializer.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/frontend/AwardStarsPopup.hpp"
#include "game/frontend/OpenLootBoxScreen.hpp"
#include "game/progression/ProtectedPreferences.hpp"
#include "game/progression/SkinData.hpp"
#include "game/services/VornhalAnalytics.hpp"

ENGINE_REGISTER(LootBoxData);

LootBoxData::LootBoxSaveData LootBoxData::lootBoxSaveData;
bool LootBoxData::isLoaded = false;
std::vector<LootBoxData::LootBoxItem> LootBoxData::LootBoxItem::items;
// Sum of the table's positive weights, and so the bound of the random number in GenerateItem. It
// must be recomputed whenever rows change, or the draw no longer fits the table.
int LootBoxData::LootBoxItem::totalRarity = 0;
bool LootBoxData::LootBoxItem::isInit = false;

ENGINE_STATIC_RESET("game.LootBoxData", [] { LootBoxData::ResetForTests(); });

namespace {

using LootType = LootBoxData::LootBoxItem::LootType;

// Gem amounts that also serve as their own cost when weighed: 10, 20 and 100 gems get the weights
// 300, 150 and 30.
constexpr int GEM_ROWS[] = {10, 20, 100};
// A reward worth twice as many gems comes up half as often.
constexpr float RARITY_SCALE = 3000.0f;
// Far beyond what any table needs for four different rows; only a broken random source gets here.
constexpr int MAX_DRAWS_PER_BOX = 100000;

}  // namespace

// ---------------------------------------------------------------- records

void LootBoxData::LootBoxSaveData::Reflect(engine::Reflector<LootBoxSaveData>& r) {
    r.field("lootBoxUnlockWithStars", &LootBoxSaveData::lootBoxUnlockWithStars);
    r.field("lootBoxesToCollect", &LootBoxSaveData::lootBoxesToCollect);
}

void LootBoxData::Load() {
    if (isLoaded) return;
    // Set before any work because the first-run branch below calls Save, which calls Load again;
    // with the flag still false the two would call each other without end.
    isLoaded = true;
    if (!engine::PlayerPrefs::HasKey(SAVE_KEY)) {
        lootBoxSaveData = LootBoxSaveData{};
        Save();
        return;
    }
    const std::string text = engine::PlayerPrefs::GetString(SAVE_KEY);
    engine::Log::Info("Load: " + text);
    std::string why;
    // Decoded into a local first, so a record that fails half-way leaves no partly filled values
    // in the shared one.
    LootBoxSaveData record;
    std::optional<engine::Json> parsed = engine::json::Parse(text, &why);
    // Valid JSON of another kind, such as a list, gives the parser nothing to complain about, so
    // the reason for the log is set here.
    if (parsed && !parsed->is_object()) why = "not a JSON object";
    if (parsed && parsed->is_object() &&
        engine::json::RecordFromJson(*parsed, engine::TypeOf<LootBoxSaveData>(), &record, &why)) {
        lootBoxSaveData = record;
        return;
    }
    // Start from no stars; the record waits in its copy, which no later save overwrites.
    lootBoxSaveData = LootBoxSaveData{};
    // Comes back empty when the same text was already kept by an earlier start; the log line then
    // leaves out the "kept as" part.
    std::string keptAs = ProtectedPreferences::KeepUnreadable(SAVE_KEY, text);
    engine::Log::Error(std::string("Unreadable saved record: ") + SAVE_KEY + " (" + why + ")" +
                       (keptAs.empty() ? std::string() : ", kept as " + keptAs) + "; going on with defaults");
}

void LootBoxData::Save() {
    // A save that comes before the first use must read the stored record first, or it would
    // overwrite the player's stars with defaults.
    Load();
    engine::PlayerPrefs::SetString(SAVE_KEY, engine::json::Serialize(lootBoxSaveData));
    engine::PlayerPrefs::Save();
}

// ---------------------------------------------------------------- stars

void LootBoxData::AwardStars(int amount) {
    Load();
    // The popup takes the count from before the award together with the amount, so this must run
    // before the stars are added.
    AwardStarsPopup::Init(GetCurrentStars(), amount);
    lootBoxSaveData.lootBoxUnlockWithStars += amount;
    VornhalAnalytics::ReportEvent("Award Stars", {{"stars", amount}}, "");
    if (lootBoxSaveData.lootBoxUnlockWithStars >= CHEST_UNLOCK_WITH_STARS_AMOUNT) {
        // Stars beyond the price carry over: 18 stars plus 5 make 23, which gives one chest and
        // leaves 3 toward the next.
        lootBoxSaveData.lootBoxUnlockWithStars -= CHEST_UNLOCK_WITH_STARS_AMOUNT;
        lootBoxSaveData.lootBoxesToCollect += 1;
    }
    Save();
}

int LootBoxData::GetCurrentStars() {
    Load();
    return lootBoxSaveData.lootBoxUnlockWithStars;
}

int LootBoxData::GetNumberOfStarChestsToCollect() {
    Load();
    return lootBoxSaveData.lootBoxesToCollect;
}

void LootBoxData::CollectStarChests() {
    Load();
    ShopData::GiveItem(ShopData::Item::BASIC_LOOT_BOX, lootBoxSaveData.lootBoxesToCollect, true);
    // Cleared only after the grant above has used the count; left as it was, the next call would
    // grant the same chests again.
    lootBoxSaveData.lootBoxesToCollect = 0;
    SoundManager::PlayRandomSound("Get_a_Star", engine::Vector3{}, 1.0f, false, 128,
                                  SoundManager::MIXER_GROUP::DEFAULT);
    Save();
}

// ---------------------------------------------------------------- loot boxes

bool LootBoxData::OpenLootBox() {
    Load();
    if (ShopData::GetNumberOfItemInInventory(ShopData::Item::BASIC_LOOT_BOX) <= 0) return false;
    // The box is taken from the inventory before the rewards are drawn and shown, and a player
    // without one has already been turned away.
    ShopData::ConsumeItem(ShopData::Item::BASIC_LOOT_BOX);
    Save();
    VornhalAnalytics::ReportEvent("Open Chest");
    GenerateAndDisplayOpeningLootBox();
    return true;
}

// Draws and shows a box without looking at the inventory; OpenLootBox is the caller that takes one
// in payment.
void LootBoxData::GenerateAndDisplayOpeningLootBox() {
    engine::Log::Info("Open the lootbox");
    LootBox lootBox;
    OpenLootBoxScreen::OpenLootBox(lootBox);
    VornhalAnalytics::ReportEvent("Open Loot Box");
}

LootBoxData::LootBox::LootBox() {
    // Four different rows, in the order first drawn; a table with fewer draws what it has.
    const int wanted = std::min(NUM_ITEMS, LootBoxItem::DrawableRows());
    // Points into the static table. DrawableRows has already built it above, so no draw in the
    // loop rebuilds it and moves the rows.
    std::vector<const LootBoxItem*> drawn;
    for (int draws = 0; static_cast<int>(drawn.size()) < wanted && draws < MAX_DRAWS_PER_BOX; ++draws) {
        const LootBoxItem* row = LootBoxItem::GenerateItem();
        if (!row) break;
        // Compares addresses, not contents, so "different" means different table rows. A repeat is
        // dropped but still uses up one of the allowed draws.
        if (std::find(drawn.begin(), drawn.end(), row) == drawn.end()) drawn.push_back(row);
    }
    engine::Log::Info("Loot Box");
    for (const LootBoxItem* row : drawn) {
        // Copied out of the table, so the box stays valid if the table is cleared later.
        items.push_back(*row);
        engine::Log::Info(row->ToString());
    }
}

// ---------------------------------------------------------------- the loot table

LootBoxData::LootBoxItem::LootBoxItem(LootType type, int amount, int rarity)
    : lootType(type), amount(amount), rarity(rarity) {}

LootBoxData::LootBoxItem::LootBoxItem(LootType type, int amount, int rarity, ShopData::Item itemType)
    : lootType(type), amount(amount), rarity(rarity), itemType(itemType) {}

LootBoxData::LootBoxItem::LootBoxItem(LootType type, int amount, int rarity,
                                      std::shared_ptr<Vornhal::Skin> skin)
    : lootType(type), amount(amount), rarity(rarity), skin(std::move(skin)) {}

// Turns a price into a weight. A cost of 2000 gives 1.5, which rounds to 2; a cost of 6000 gives
// 0.5, which rounds to 0, so such a row stands in the table but is never drawn.
int LootBoxData::LootBoxItem::GemCostToRarity(int gemCost) {
    if (gemCost <= 0) return 0;
    return engine::Mathf::RoundToInt(RARITY_SCALE / static_cast<float>(gemCost));
}

void LootBoxData::LootBoxItem::Init() {
    // The table reads both stores once for the whole process: they must be loaded first.
    ShopData::Load();
    SkinData::Load();
    items.clear();
    isInit = true;

    for (int gems : GEM_ROWS) items.emplace_back(LootType::GEM, gems, GemCostToRarity(gems));

    if (ShopData* shop = ShopData::GetData()) {
        for (const ShopData::ItemData& row : shop->items) {
            // Keeps a loot box from being a reward of a loot box.
            if (row.item == ShopData::Item::BASIC_LOOT_BOX) continue;
            if (row.cost <= 0) {
                engine::Log::ErrorOnce("Loot table: " + engine::EnumToString(row.item) +
                                       " has no price in ShopData and is left out");
                continue;
            }
            items.emplace_back(LootType::ITEM, 1, GemCostToRarity(row.cost), row.item);
        }
    }

    // Walks the enum's own member list, so a unit added to the enum is looked up here without a
    // change to this loop.
    for (const auto& [name, value] : engine::EnumInfoOf<Vornhal::Skin::SkinableUnit>().members) {
        const SkinData::SkinList* skins = SkinData::GetSkins(static_cast<Vornhal::Skin::SkinableUnit>(value));
        if (!skins) continue;
        for (const SkinData::SkinPtr& skin : *skins) {
            if (skin->cost == 0) continue;  // free skins are owned from the start
            if (skin->cost < 0) {
                engine::Log::ErrorOnce("Loot table: skin " + skin->name() +
                                       " has a price below 0 and is left out");
                continue;
            }
            items.emplace_back(LootType::SKIN, 1, GemCostToRarity(skin->cost), skin);
        }
    }

    // Added up in 64 bits and then capped, so that many heavy rows cannot overflow the int total.
    // Negative weights count as 0, just as in GenerateItem.
    std::int64_t sum = 0;
    for (const LootBoxItem& row : items) sum += std::max(0, row.rarity);
    totalRarity = static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<int>::max()));
    engine::Log::Info("Total Rarity: " + std::to_string(totalRarity));
}

int LootBoxData::LootBoxItem::DrawableRows() {
    if (!isInit) Init();
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [](const LootBoxItem& row) { return row.rarity > 0; }));
}

// Picks r, then walks the table and returns the first row whose running sum exceeds it. With the
// gem rows alone (300, 150, 30), r = 299 gives 10 gems and r = 300 gives 20. A row of weight 0
// never raises the sum, so it cannot be picked. The pointer holds only until the table is cleared.
const LootBoxData::LootBoxItem* LootBoxData::LootBoxItem::GenerateItem() {
    if (!isInit) Init();
    if (totalRarity <= 0) return nullptr;
    const int r = engine::Random::Range(0, totalRarity);
    engine::Log::Info(std::to_string(r) + " out of " + std::to_string(totalRarity));
    std::int64_t sum = 0;
    for (const LootBoxItem& row : items) {
        sum += std::max(0, row.rarity);
        if (sum > r) return &row;
    }
    return nullptr;
}

bool LootBoxData::LootBoxItem::GiveToUser(engine::GameObject* origin) const {
    switch (lootType) {
        case LootType::SKIN: {
            if (!skin) {
                engine::Log::Error("Loot box: a skin reward without a skin");
                return false;
            }
            const Unit::Type unit = SkinData::GetTypeFromSkinnableUnit(skin->unit);
            // Ownership is checked now, not when the table was built, because the table outlives
            // purchases. An owned skin pays back its full cost in gems.
            if (SkinData::IsPurchased(unit, skin->name())) {
                ShopData::GiveGems(skin->cost, "", true, std::nullopt, origin);
                return false;
            }
            SkinData::Purchase(skin.get(), true);
            return true;
        }
        case LootType::ITEM:
            ShopData::GiveItem(itemType, 1, false);
            return true;
        case LootType::GEM:
            ShopData::GiveGems(amount, "", false, std::nullopt, origin);
            return true;
    }
    // Reached only with a value outside the enum; nothing is granted.
    return false;
}

std::string LootBoxData::LootBoxItem::ToString() const {
    const std::string weight = std::to_string(rarity);
    switch (lootType) {
        case LootType::GEM:
            return weight + " - Gems: " + std::to_string(amount);
        case LootType::ITEM:
            return weight + " - Item: " + engine::EnumToString(itemType);
        case LootType::SKIN:
            return weight + " - Skin: " + (skin ? skin->name() : std::string());
    }
    return {};
}

void LootBoxData::LootBoxItem::ResetForTests() {
    items.clear();
    totalRarity = 0;
    // Makes the next draw build the table again from the stores.
    isInit = false;
}

void LootBoxData::ResetForTests() {
    lootBoxSaveData = LootBoxSaveData{};
    isLoaded = false;
    LootBoxItem::ResetForTests();
}
