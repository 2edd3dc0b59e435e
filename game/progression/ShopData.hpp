#pragma once
// The gem store: the player's gems, the inventory of battle items and loot boxes, and whether adverts
// were bought off; also the shop's tables on the content template "ShopData" (purchase packs, item
// rows with their prices, the offer wall's two lists, the gem amounts of won levels and adverts).
// All state is static and loads once per process, on first use; from then on memory is the truth
// and every change is saved at once. The record "items" goes through ProtectedPreferences.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/shared/OrderedMap.hpp"

namespace engine {
class Sprite;
class Template;
}  // namespace engine

class ShopData : public engine::Behaviour {
    ENGINE_TYPE(ShopData, engine::Behaviour)

public:
    // Saved by member name.
    ENGINE_NESTED_ENUM(Item, "ShopData.Item", MINER_GOLD_RUSH = 0, ZAZUVEVERO_RAGE = 1, REVODARE_RAIN = 2,
                       REVORAZO_MADNESS = 3, SPAWN_ZUVUV = 4, STATUE_TURRET = 5, GOLDEN_REVORAZO = 6,
                       THE_ELITE = 7, THE_ANCIENT_GIANT = 8, BASIC_LOOT_BOX = 9)
    ENGINE_NESTED_ENUM(OfferType, "ShopData.OfferType", GEMS = 0, ITEMS = 1)

    static constexpr const char* TEMPLATE_PATH = "ShopData";
    static constexpr const char* SAVE_KEY = "items";
    static constexpr const char* REDEEM_KEY = "ovalithItemToRedeem";
    static constexpr const char* GEM_EFFECT_PATH = "Effects/GemRewardEffect";
    static constexpr const char* ITEM_EFFECT_PATH = "Effects/ItemRewardEffect";

    struct ItemPackData {
        ENGINE_RECORD_NAMED(ItemPackData, "ShopData.ItemPackData")

    public:
        Item item = Item::MINER_GOLD_RUSH;
        int count = 0;

        static void Reflect(engine::Reflector<ItemPackData>& r);
    };

    // A purchase pack, granted by the purchase handler.
    struct InAppPurchaseData {
        ENGINE_RECORD_NAMED(InAppPurchaseData, "ShopData.InAppPurchaseData")

    public:
        std::string sku;   // the store's product id
        std::string name;  // a localisation term
        int gems = 0;
        bool disableAds = false;
        int chests = 0;  // basic loot boxes
        std::vector<ItemPackData> itemPackData;

        static void Reflect(engine::Reflector<InAppPurchaseData>& r);
    };

    struct ItemData {
        ENGINE_RECORD_NAMED(ItemData, "ShopData.ItemData")

    public:
        Item item = Item::MINER_GOLD_RUSH;
        int cost = 0;             // gems
        std::string title;        // localisation term
        std::string description;  // localisation term
        std::shared_ptr<engine::Sprite> image;
        bool showEvenIfHaveNone = false;
        bool isInGameSpell = true;

        static void Reflect(engine::Reflector<ItemData>& r);
    };

    struct Offer {
        ENGINE_RECORD_NAMED(Offer, "ShopData.Offer")

    public:
        OfferType type = OfferType::GEMS;
        int num = 0;               // the amount
        int chanceMultiplier = 0;  // the weight

        static void Reflect(engine::Reflector<Offer>& r);
    };

    struct ItemOffer : Offer {
        ENGINE_RECORD_NAMED(ItemOffer, "ShopData.ItemOffer")

    public:
        Item item = Item::MINER_GOLD_RUSH;

        static void Reflect(engine::Reflector<ItemOffer>& r);
    };

    // A reward to redeem with the outside reward service, saved beside "items".
    struct OvalithItemToRedeem {
        ENGINE_RECORD_NAMED(OvalithItemToRedeem, "ShopData.OvalithItemToRedeem")

    public:
        std::string email;  // never logged in the clear
        std::string transactionId;
        std::string itemId;
        bool hasBeenRedeemed = false;

        static void Reflect(engine::Reflector<OvalithItemToRedeem>& r);
    };

    // ---------------------------------------------------------------- the template's tables
    int minGemsPerLevel = 2;
    int maxGemsPerFinishedLevel = 10;
    int gemsForWatchingAd = 10;
    int lootBoxCostBasic = 150;
    std::vector<InAppPurchaseData> inAppPurchaseData;
    std::vector<ItemData> items;
    std::vector<Offer> gemOffers;
    std::vector<ItemOffer> itemOffers;

    // ---------------------------------------------------------------- static state
    static int gems;
    static float gemsToDisplay;  // what gem counters show; fly-ins raise it as their gems land
    static bool hasDisabledAds;
    static OrderedMap<std::string, int> inventory;  // count per item member name, in adding order
    static std::optional<OvalithItemToRedeem> ovalithItemToRedeem;
    static bool isLoaded;
    static engine::Handle<ShopData> data;  // the template's component; empty without the template
    // The item shop's order: the turret comes before the zuvuv.
    static const std::array<Item, 10> shopOrder;

    // The gem tab of the open shop screen; empty while none is open.
    static std::function<void()> openGemShop;

    // ---------------------------------------------------------------- operations
    static void Load();
    // Writes "items" (and the redemption record); nothing before Load.
    static void Save();

    // `origin` is a scene object the fly-in starts from (none: the effect's own anchor).
    static void GiveGems(int amount, std::string_view googlePlayEvent, bool hasAnimation,
                         const std::optional<std::string>& analyticsEventName,
                         engine::GameObject* origin = nullptr);
    static void GiveItem(Item item, int count, bool hasAnimation);
    // The random gems of a won level, granted with their fly-in. The arguments do not change it.
    static int GenerateGems(int levelFinishTime, int difficulty);
    static void BuyItem(Item item, bool isFree);
    // For a button: buys the item of that member name; nothing for an unknown name.
    void BuyItemButton(std::string itemName);
    static bool ConsumeItem(Item item);
    // Never below 0.
    static void SpendGems(int amount);
    static int GetNumberOfItemInInventory(Item item);

    // The first row of the table for the item, or null.
    static const ItemData* GetItemData(Item item);
    static const InAppPurchaseData* GetPurchaseData(std::string_view sku);
    // A weighted random offer of the list for the type (ITEMS: itemOffers, else gemOffers), or null.
    static const Offer* GetOffer(OfferType offerType);
    static int GetLootBoxCost();
    static void UpdateGooglePlayConsumeEvent(Item item);

    // The template's component, or null when the template is missing (logged by Load).
    static ShopData* GetData();

    // The redemption record: a new pending one (replacing any), its address, and the confirmation.
    static void OvalithRedeemItem(std::string_view itemId, std::string_view transactionId);
    static void OvalithSetEmail(std::string_view email);
    static void OvalithFinalizeRequest();
    // Sends the pending redemption to the reward service; a routine for the caller's component
    // (game/progression/OvalithRequest.hpp says where the service's settings come from).
    static engine::Routine OvalithRequest();
    static std::string getPlatform() { return "android"; }

    // Back to the state before the first Load.
    static void ResetForTests();

    static void Reflect(engine::Reflector<ShopData>& r);

private:
    static std::shared_ptr<engine::Template> dataTemplate;  // keeps `data` alive
    static int sceneLoadedListener;
};
