/*
 * Holds the player's gems, item counts and advert flag in static members, and changes them for
 * grants, purchases and spending. The first use runs Load, which fetches the template's tables and
 * the saved records; operations then change memory and call Save, which writes the state back.
 * Prices and offers come from the template's component, so without it lookups find no row while
 * balance and inventory keep working. The shown gem count runs apart from the real one, so that a
 * fly-in can catch up with it. A redemption has its own record and moves through start, address
 * and confirmation.
 */
#include "game/progression/ShopData.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/EncryptedStore.hpp"
#include "engine/data/Json.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/data/RecordSerializer.hpp"
#include "engine/render/Sprite.hpp"
#include "game/frontend/GemRewardEffect.hpp"
#include "game/frontend/ItemRewardEffect.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/OvalithRequest.hpp"
#include "game/progression/ProtectedPreferences.hpp"
#include "game/services/VornhalAnalytics.hpp"

ENGINE_REGISTER(ShopData);

int ShopData::gems = 0;
float ShopData::gemsToDisplay = 0.0f;
bool ShopData::hasDisabledAds = false;
OrderedMap<std::string, int> ShopData::inventory;
std::optional<ShopData::OvalithItemToRedeem> ShopData::ovalithItemToRedeem;
bool ShopData::isLoaded = false;
engine::Handle<ShopData> ShopData::data;
std::function<void()> ShopData::openGemShop;
std::shared_ptr<engine::Template> ShopData::dataTemplate;
int ShopData::sceneLoadedListener = 0;

const std::array<ShopData::Item, 10> ShopData::shopOrder = {
    Item::MINER_GOLD_RUSH,   Item::ZAZUVEVERO_RAGE, Item::REVODARE_RAIN,   Item::REVORAZO_MADNESS,
    Item::STATUE_TURRET,     Item::SPAWN_ZUVUV,     Item::GOLDEN_REVORAZO, Item::THE_ELITE,
    Item::THE_ANCIENT_GIANT, Item::BASIC_LOOT_BOX,
};

ENGINE_STATIC_RESET("game.ShopData", [] { ShopData::ResetForTests(); });

namespace {

using Item = ShopData::Item;

// Without the template the game goes on with a new component's defaults and empty tables.
constexpr int DEFAULT_MIN_GEMS_PER_LEVEL = 2;
// These repeat the member initialisers in ShopData.hpp (2, 10 and 150). Change both together, or a
// missing template gives other amounts than a component with unset fields.
constexpr int DEFAULT_MAX_GEMS_PER_FINISHED_LEVEL = 10;
constexpr int DEFAULT_LOOT_BOX_COST_BASIC = 150;

// Gives one of the template's tables by member pointer, as in Rows(&ShopData::items), loading
// first through GetData. Without a component it refers to a static empty vector, which outlives
// the call, so callers simply loop zero times.
template <class Row>
const std::vector<Row>& Rows(std::vector<Row> ShopData::*table) {
    static const std::vector<Row> none;
    ShopData* d = ShopData::GetData();
    return d ? d->*table : none;
}

// "j***@example.com": the log never holds a player's address.
std::string MaskEmail(const std::string& email) {
    // Empty stays empty, so the log still tells a missing address from a masked one. Text without
    // an '@', or starting with one, becomes "***" as a whole.
    if (email.empty()) return email;
    std::size_t at = email.find('@');
    if (at == std::string::npos || at == 0) return "***";
    return email.substr(0, 1) + "***" + email.substr(at);
}

std::string RedemptionTextForLog(const ShopData::OvalithItemToRedeem& record) {
    // The argument can be the live record, as in Save, and that one must keep its full address and
    // transaction id.
    ShopData::OvalithItemToRedeem masked = record;
    masked.email = MaskEmail(record.email);
    masked.transactionId = OvalithPrivacy::MaskTransactionId(record.transactionId);
    return engine::json::Serialize(masked);
}

struct ConsumeEvent {
    Item item;
    const char* name;
};

// Each item's own spending event; the zuvuv and the loot box have none.
constexpr ConsumeEvent CONSUME_EVENTS[] = {
    {Item::MINER_GOLD_RUSH, "Miner Gold Rush"}, {Item::ZAZUVEVERO_RAGE, "Zazuvevero Rage"},
    {Item::REVODARE_RAIN, "Revodare Rain"},     {Item::REVORAZO_MADNESS, "Revorazo Madness"},
    {Item::STATUE_TURRET, "Turret Power"},      {Item::GOLDEN_REVORAZO, "Golden Revorazo"},
    {Item::THE_ELITE, "Summon The Elite"},      {Item::THE_ANCIENT_GIANT, "Zodiver The Great"},
};

void LoadRedemptionRecord() {
    if (!engine::PlayerPrefs::HasKey(ShopData::REDEEM_KEY)) return;
    const std::string text = engine::PlayerPrefs::GetString(ShopData::REDEEM_KEY);
    // Decoded into a local and handed to the static only on success, so a failed decode leaves no
    // half-filled redemption behind.
    ShopData::OvalithItemToRedeem record;
    std::string error;
    auto parsed = engine::json::Parse(text, &error);
    if (parsed && parsed->is_object() &&
        engine::json::RecordFromJson(*parsed, engine::TypeOf<ShopData::OvalithItemToRedeem>(), &record,
                                     &error)) {
        engine::Log::Info(RedemptionTextForLog(record));
        ShopData::ovalithItemToRedeem = record;
        return;
    }
    if (error.empty()) error = "not a JSON object";
    // A later OvalithRedeemItem writes over this key, so the text is put aside first. The returned
    // key is empty when the same text was kept on an earlier start, and the log then leaves out
    // "kept as".
    std::string keptAs = ProtectedPreferences::KeepUnreadable(ShopData::REDEEM_KEY, text);
    engine::Log::Error(std::string("Unreadable saved record: ") + ShopData::REDEEM_KEY + " (" + error + ")" +
                       (keptAs.empty() ? std::string() : ", kept as " + keptAs) + "; going on without it");
}

// Reads the "items" record into the statics; false when it cannot be read.
bool ReadItemsRecord(const std::string& text, std::string& why) {
    std::optional<engine::Json> parsed = engine::json::Parse(text, &why);
    if (!parsed) return false;
    if (!parsed->is_object()) {
        why = "not a JSON object";
        return false;
    }
    const engine::Json& record = *parsed;
    // `gems` is the one field the record must have; a missing flag or inventory leaves its static
    // as it was. The failing checks all come before the first write to a static, so false means
    // nothing was changed.
    auto gemsField = record.find("gems");
    if (gemsField == record.end() || !gemsField->is_number()) {
        why = "no gems";
        return false;
    }
    ShopData::gems = engine::json::ReadInt(record, "gems", 0);
    ShopData::gemsToDisplay = static_cast<float>(ShopData::gems);
    if (record.contains("hasDisabledAds"))
        ShopData::hasDisabledAds = engine::json::ReadBool(record, "hasDisabledAds", ShopData::hasDisabledAds);
    auto inventoryField = record.find("inventory");
    if (inventoryField != record.end() && inventoryField->is_object()) {
        ShopData::inventory.clear();
        for (auto it = inventoryField->begin(); it != inventoryField->end(); ++it) {
            // A bad entry costs only itself: {"STATUE_TURRET": 2, "THE_ELITE": "x"} gives two
            // turrets and no elite, and the next Save writes the record without it. Names are not
            // checked against Item, so an unknown one is carried along.
            if (!it.value().is_number()) {
                engine::Log::Warning("Shop record: inventory entry " + it.key() + " is not a number");
                continue;
            }
            ShopData::inventory.set(it.key(), engine::json::ReadInt(*inventoryField, it.key(), 0));
        }
    }
    return true;
}

// Adds the entry when there is none, unlike the find in ConsumeItem. Keys are enum member names,
// so renaming an Item member would strand the saved counts under the old name.
int& Entry(Item item) { return ShopData::inventory[engine::EnumToString(item)]; }

}  // namespace

// ---------------------------------------------------------------- reflection

void ShopData::ItemPackData::Reflect(engine::Reflector<ItemPackData>& r) {
    r.field("item", &ItemPackData::item);
    r.field("count", &ItemPackData::count);
}

void ShopData::InAppPurchaseData::Reflect(engine::Reflector<InAppPurchaseData>& r) {
    r.field("sku", &InAppPurchaseData::sku);
    r.field("name", &InAppPurchaseData::name);
    r.field("gems", &InAppPurchaseData::gems);
    r.field("disableAds", &InAppPurchaseData::disableAds);
    r.field("chests", &InAppPurchaseData::chests);
    r.field("itemPackData", &InAppPurchaseData::itemPackData);
}

void ShopData::ItemData::Reflect(engine::Reflector<ItemData>& r) {
    r.field("item", &ItemData::item);
    r.field("cost", &ItemData::cost);
    r.field("title", &ItemData::title);
    r.field("description", &ItemData::description);
    r.field("image", &ItemData::image);
    r.field("showEvenIfHaveNone", &ItemData::showEvenIfHaveNone);
    r.field("isInGameSpell", &ItemData::isInGameSpell);
}

void ShopData::Offer::Reflect(engine::Reflector<Offer>& r) {
    r.field("type", &Offer::type);
    r.field("num", &Offer::num);
    r.field("chanceMultiplier", &Offer::chanceMultiplier);
}

void ShopData::ItemOffer::Reflect(engine::Reflector<ItemOffer>& r) {
    // `type` belongs to Offer, so &ItemOffer::type is a pointer to a member of Offer. Naming the
    // field type lets it convert to a member pointer of ItemOffer instead of failing deduction.
    r.field<OfferType>("type", &ItemOffer::type);
    r.field<int>("num", &ItemOffer::num);
    r.field<int>("chanceMultiplier", &ItemOffer::chanceMultiplier);
    r.field("item", &ItemOffer::item);
}

void ShopData::OvalithItemToRedeem::Reflect(engine::Reflector<OvalithItemToRedeem>& r) {
    r.field("email", &OvalithItemToRedeem::email);
    r.field("transactionId", &OvalithItemToRedeem::transactionId);
    r.field("itemId", &OvalithItemToRedeem::itemId);
    r.field("hasBeenRedeemed", &OvalithItemToRedeem::hasBeenRedeemed);
}

void ShopData::Reflect(engine::Reflector<ShopData>& r) {
    r.field("minGemsPerLevel", &ShopData::minGemsPerLevel);
    r.field("maxGemsPerFinishedLevel", &ShopData::maxGemsPerFinishedLevel);
    r.field("gemsForWatchingAd", &ShopData::gemsForWatchingAd);
    r.field("lootBoxCostBasic", &ShopData::lootBoxCostBasic);
    r.field("inAppPurchaseData", &ShopData::inAppPurchaseData);
    r.field("items", &ShopData::items);
    r.field("gemOffers", &ShopData::gemOffers);
    r.field("itemOffers", &ShopData::itemOffers);
    r.method("BuyItemButton", &ShopData::BuyItemButton);
}

// ---------------------------------------------------------------- record

void ShopData::Load() {
    if (isLoaded) return;
    if (sceneLoadedListener == 0) {
        // Whatever fly-in was running, counters show the saved balance in every new scene.
        sceneLoadedListener = engine::SceneManager::AddSceneLoadedListener(
            [](engine::Scene&) { gemsToDisplay = static_cast<float>(gems); });
    }
    // Set before the work, not after it: Save does nothing while this is false, and a first start
    // saves the defaults from within this method.
    isLoaded = true;

    dataTemplate = engine::Resources::Load(TEMPLATE_PATH);
    ShopData* component = dataTemplate ? dataTemplate->GetComponent<ShopData>() : nullptr;
    if (dataTemplate && !component)
        engine::Log::Error(std::string("Template ") + TEMPLATE_PATH + " has no ShopData component");
    data = component;

    LoadRedemptionRecord();

    // Either copy counts: a sealed record whose plain copy went missing must not be replaced by
    // the defaults.
    if (!ProtectedPreferences::HasKey(SAVE_KEY)) {
        Save();
        return;
    }
    const std::string text = ProtectedPreferences::GetString(SAVE_KEY);
    std::string why;
    if (ReadItemsRecord(text, why)) return;

    // Go on with 0 gems and nothing owned; the record waits in its copy for the player's sake.
    gems = 0;
    gemsToDisplay = 0.0f;
    inventory.clear();
    // GetString gives "" for a sealed copy that does not open, and has then kept both texts
    // itself. Text that came through but could not be read is kept below. Neither path saves, so
    // the record stays under its own key until the next change.
    if (text.empty() && engine::EncryptedStore::Has(SAVE_KEY)) return;  // kept and logged already
    std::string keptAs = ProtectedPreferences::KeepUnreadable(SAVE_KEY, text);
    engine::Log::Error(std::string("Unreadable saved record: ") + SAVE_KEY + " (" + why + ")" +
                       (keptAs.empty() ? std::string() : ", kept as " + keptAs) + "; going on with defaults");
}

void ShopData::Save() {
    // Before Load the statics hold only defaults, and writing them would replace the player's
    // record.
    if (!isLoaded) return;
    engine::Json inventoryObject = engine::Json::object();
    for (const auto& [name, count] : inventory) inventoryObject[name] = count;
    engine::Json record = engine::Json::object();
    record["gems"] = gems;
    record["hasDisabledAds"] = hasDisabledAds;
    record["inventory"] = std::move(inventoryObject);
    ProtectedPreferences::SetString(SAVE_KEY, engine::json::DumpFloat32(record));

    // Without a redemption its key is left alone, so a text that LoadRedemptionRecord could not
    // read stays in place too. A confirmed one is still written, with its flag set.
    if (ovalithItemToRedeem) {
        engine::PlayerPrefs::SetString(REDEEM_KEY, engine::json::Serialize(*ovalithItemToRedeem));
        engine::Log::Info(RedemptionTextForLog(*ovalithItemToRedeem));
    }
    engine::PlayerPrefs::Save();
}

ShopData* ShopData::GetData() {
    Load();
    return data.Get();
}

// ---------------------------------------------------------------- gems and items

void ShopData::GiveGems(int amount, std::string_view googlePlayEvent, bool hasAnimation,
                        const std::optional<std::string>& analyticsEventName, engine::GameObject* origin) {
    engine::Log::Info("Give gems: " + std::to_string(amount));
    if (amount == 0) return;
    // Loading after the grant would read the old balance over it.
    Load();
    // Taken on both sides of the change because the fly-in runs from the old balance to the new:
    // 50 gems plus 20 calls Show(50, 70, origin).
    const int start = gems;
    gems += amount;
    const int end = gems;
    VornhalAnalytics::ReportEvent(analyticsEventName, googlePlayEvent, amount);
    // Saved before the effect starts, so the grant is on record whatever becomes of the animation.
    Save();
    // When Show returns true, the effect raises the shown count itself. Otherwise the whole amount
    // is added at once; doing both would show 90 for a balance of 70.
    if (hasAnimation && GemRewardEffect::Show(start, end, origin)) return;
    gemsToDisplay += static_cast<float>(amount);
}

void ShopData::GiveItem(Item item, int count, bool hasAnimation) {
    // Loading after the grant would clear it.
    Load();
    Entry(item) += count;
    if (item == Item::BASIC_LOOT_BOX)
        VornhalAnalytics::ReportEvent("Chest Received", {{"chests", count}}, "");
    if (hasAnimation) {
        for (int i = 0; i < count; ++i)
            ItemRewardEffect::Show(item, 0.4f + 0.4f * engine::Random::value(), false);
    }
    Save();
}

int ShopData::GenerateGems(int /*levelFinishTime*/, int /*difficulty*/) {
    ShopData* table = GetData();
    const int minGems = table ? table->minGemsPerLevel : DEFAULT_MIN_GEMS_PER_LEVEL;
    const int maxGems = table ? table->maxGemsPerFinishedLevel : DEFAULT_MAX_GEMS_PER_FINISHED_LEVEL;
    // With limits 2 and 10, u = 0.5 gives floor(6.0) = 6 and u = 0.99 gives floor(9.92) = 9.
    const float u = engine::Random::value();
    const int r =
        engine::Mathf::FloorToInt(u * static_cast<float>(maxGems - minGems) + static_cast<float>(minGems));
    // The minimum is applied last, so it wins if a table has the two the wrong way round: a
    // minimum of 5 and a maximum of 3 give 5.
    int amount = std::max(minGems, std::min(maxGems, r));
    // Halved after the clamp and rounded down, so the result can fall below the minimum: 5 becomes
    // 2, and 1 becomes 0, for which GiveGems grants nothing.
    if (CampaignData::IsInVudazizEridoMode()) amount /= 2;

    // The fly-in below raises the shown count as its gems land; GiveGems must not raise it first.
    const float shownBefore = gemsToDisplay;
    GiveGems(amount, "", false, "Gems", nullptr);
    // With 50 shown and 6 won, GiveGems has made it 56; a started fly-in puts it back to 50 and
    // climbs from there, otherwise 56 stays. `shownBefore` holds the loaded balance only because
    // GetData ran at the top.
    if (GemRewardEffect::Show(0, amount, nullptr) && amount > 0) gemsToDisplay = shownBefore;
    return amount;
}

void ShopData::BuyItem(Item item, bool isFree) {
    Load();
    const ItemData* row = GetItemData(item);
    if (!row) {
        engine::Log::Error("Buy item: the shop has no row for " + engine::EnumToString(item));
        return;
    }
    // A balance equal to the cost is enough. With less, nothing changes and nothing is saved.
    if (!isFree && gems < row->cost) {
        if (openGemShop) openGemShop();
        return;
    }
    if (!isFree) {
        gems -= row->cost;
        gemsToDisplay = static_cast<float>(gems);
    }
    // A reference into the inventory, held across the effect and the log lines: nothing in between
    // may add or remove entries.
    int& count = Entry(item);
    engine::Log::Info("Count before: " + std::to_string(count));
    count += 1;
    if (!isFree) ItemRewardEffect::Show(item, 0.0f, true);
    engine::Log::Info("Count after: " + std::to_string(count));
    Save();
}

void ShopData::BuyItemButton(std::string itemName) {
    if (std::optional<Item> item = engine::EnumFromString<Item>(itemName)) BuyItem(*item, false);
}

bool ShopData::ConsumeItem(Item item) {
    Load();
    auto entry = inventory.find(engine::EnumToString(item));
    if (entry == inventory.end()) return false;
    // Must leave the inventory alone, as `entry` is used again below. An item without an entry has
    // already returned, so it is not reported.
    UpdateGooglePlayConsumeEvent(item);
    // The reports above go out even when none is left: that is how the spending is counted.
    if (entry->second <= 0) return false;
    entry->second -= 1;
    Save();
    return true;
}

void ShopData::UpdateGooglePlayConsumeEvent(Item item) {
    const ItemData* row = GetItemData(item);
    if (!row) {
        engine::Log::ErrorOnce("Consume item: the shop has no row for " + engine::EnumToString(item) +
                               "; its spending is not reported");
        return;
    }
    // Sends the shop price, even for a copy that was given free. A golden revorazo priced at 25
    // sends "Gems Spent" and "Golden Revorazo", both with 25; SPAWN_ZUVUV sends only the first.
    VornhalAnalytics::ReportEvent("Gems Spent", "", row->cost);
    for (const ConsumeEvent& event : CONSUME_EVENTS)
        if (event.item == item) VornhalAnalytics::ReportEvent(event.name, "", row->cost);
}

void ShopData::SpendGems(int amount) {
    Load();
    // Clamps instead of refusing: 30 gems minus 50 leaves 0. A caller that needs the full price
    // must compare first.
    gems = std::max(0, gems - amount);
    gemsToDisplay = static_cast<float>(gems);
    Save();
}

int ShopData::GetNumberOfItemInInventory(Item item) {
    // Loading here costs a flag test and keeps a battle started without the menus from showing 0.
    Load();
    auto entry = inventory.find(engine::EnumToString(item));
    return entry != inventory.end() ? entry->second : 0;
}

// ---------------------------------------------------------------- tables

const ShopData::ItemData* ShopData::GetItemData(Item item) {
    // The result points into the template's component, so it must not be kept past ResetForTests.
    for (const ItemData& row : Rows(&ShopData::items))
        if (row.item == item) return &row;
    return nullptr;
}

const ShopData::InAppPurchaseData* ShopData::GetPurchaseData(std::string_view sku) {
    engine::Log::Info("Look for purchase data for: " + std::string(sku));
    for (const InAppPurchaseData& row : Rows(&ShopData::inAppPurchaseData)) {
        if (row.sku != sku) continue;
        engine::Log::Info("Found purchase data");
        return &row;
    }
    return nullptr;
}

const ShopData::Offer* ShopData::GetOffer(OfferType offerType) {
    // One list of base pointers serves both tables. For ITEMS the result points at an ItemOffer,
    // so a caller may cast it back to reach `item`.
    std::vector<const Offer*> list;
    if (offerType == OfferType::ITEMS) {
        for (const ItemOffer& offer : Rows(&ShopData::itemOffers)) list.push_back(&offer);
    } else {
        for (const Offer& offer : Rows(&ShopData::gemOffers)) list.push_back(&offer);
    }
    // A weight below 0 counts as 0: it must not pull the others' share down.
    std::int64_t total = 0;
    // Summed in 64 bits because several large weights could overflow an int, then capped to fit
    // the int that Range is given.
    for (const Offer* offer : list) total += std::max(0, offer->chanceMultiplier);
    total = std::min<std::int64_t>(total, std::numeric_limits<int>::max());
    const int r = engine::Random::Range(0, static_cast<int>(total));
    std::int64_t sum = 0;
    for (const Offer* offer : list) {
        // The first row whose running sum passes the draw wins. Weights 1, -5 and 3 total 4: r = 0
        // picks the first row, r = 1 to 3 the third, and the second is never picked. With no
        // weight above 0 the sum stays 0 and the result is null.
        sum += std::max(0, offer->chanceMultiplier);
        if (r < sum) return offer;
    }
    return nullptr;
}

int ShopData::GetLootBoxCost() {
    ShopData* table = GetData();
    return table ? table->lootBoxCostBasic : DEFAULT_LOOT_BOX_COST_BASIC;
}

// ---------------------------------------------------------------- redemption record

void ShopData::OvalithRedeemItem(std::string_view itemId, std::string_view transactionId) {
    Load();
    // Starts from a fresh record, so an address or confirmation from an earlier redemption does
    // not carry over.
    OvalithItemToRedeem record;
    record.itemId = std::string(itemId);
    record.transactionId = std::string(transactionId);
    ovalithItemToRedeem = record;
    Save();
}

void ShopData::OvalithSetEmail(std::string_view email) {
    Load();
    if (!ovalithItemToRedeem) {
        engine::Log::Error("Set the address of a redemption: none is pending");
        return;
    }
    ovalithItemToRedeem->email = std::string(email);
    Save();
}

void ShopData::OvalithFinalizeRequest() {
    Load();
    if (!ovalithItemToRedeem) {
        engine::Log::Error("Finish a redemption: none is pending");
        return;
    }
    // Only marks the record; it stays in memory and in the preferences until another redemption
    // replaces it.
    ovalithItemToRedeem->hasBeenRedeemed = true;
    Save();
}

// ---------------------------------------------------------------- tests

void ShopData::ResetForTests() {
    gems = 0;
    gemsToDisplay = 0.0f;
    hasDisabledAds = false;
    inventory.clear();
    ovalithItemToRedeem.reset();
    isLoaded = false;
    // The handle is emptied before the template that keeps its component alive. The preferences
    // are not touched, so the next Load reads whatever is saved there.
    data.Reset();
    dataTemplate.reset();
    openGemShop = nullptr;
    if (sceneLoadedListener != 0) engine::SceneManager::RemoveSceneLoadedListener(sceneLoadedListener);
    sceneLoadedListener = 0;
}
