#pragma once
// Purchase packs: the shop's products for real money, each a row of ShopData's purchase table
// (gems, battle items, chests, ad removal). One InAppBilling lives for the whole run (a later copy
// destroys itself) and hands the store its result handlers. In this edition nothing starts a store:
// IsInitialized stays false, no product is known, the pack cards hide, and a pack is granted directly
// by Purchase. The handlers serve a running store (the simulated store's hooks reach them).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/services/Store.hpp"
#include "game/progression/ShopData.hpp"

class InAppBilling : public engine::Behaviour {
    ENGINE_TYPE(InAppBilling, engine::Behaviour)

public:
    static constexpr const char* SKU_GEMS_1 = "sku_gems_1";
    static constexpr const char* SKU_GEMS_2 = "sku_gems_2";
    static constexpr const char* SKU_GEMS_3 = "sku_gems_3";
    static constexpr const char* SKU_GEMS_4 = "sku_gems_4";
    static constexpr const char* SKU_GEMS_5 = "sku_gems_5";
    static constexpr const char* SKU_STARTER_PACK = "sku_starter_pack";
    static constexpr const char* SKU_SUPER_PACK = "sku_super_pack";
    static constexpr const char* SKU_DISABLE_ADS = "sku_disable_ads";
    static constexpr const char* SKU_GEMS_2_SALE = "sku_gems_2_sale";
    static constexpr const char* SKU_10_CHESTS = "sku_10_chests";
    static constexpr const char* kProductIDConsumable = "consumable";

    static constexpr const char* PURCHASE_KEY = "hasMadeAPurchase";
    // The game-services identifier of a gem purchase (configuration; not sent).
    static constexpr const char* PURCHASE_GEMS_EVENT = "purchase_gems";

    static engine::Handle<InAppBilling> instance;
    // What a running store reported when it came up: its products, and the store itself for the
    // restore call. Empty in this edition.
    static std::optional<std::vector<engine::StoreProduct>> m_StoreController;
    static engine::IStore* m_StoreExtensionProvider;
    // Hides the shop's waiting-for-purchase overlay; the shop sets it while it is open.
    static std::function<void()> hideWaitingForPurchase;

    bool isBillingSuported = false;

    // Grants the pack of that product id at once; nothing for an id without a row.
    static void Purchase(std::string_view productId);
    // Items, then chests, then ad removal, then gems, each with its fly-in.
    static void GiveItemsForPurchase(const ShopData::InAppPurchaseData& row);
    static bool IsInitialized();
    // The running store's product, or null.
    static const engine::StoreProduct* GetProduct(std::string_view productId);
    // The row's name (a localisation term), or empty without a row.
    static std::string GetPurchaseName(std::string_view productId);
    static int GetPurchaseGems(std::string_view productId);
    static bool HasMadeAPurchase();
    static void SetAsHasMadeAPurchase();
    // Asks a running store to restore earlier purchases; without one it logs "Restore fail".
    static void RestoreTransactions();
    void Init() {}

    // The store's result handlers.
    static void OnInitialized(const std::vector<engine::StoreProduct>& products, engine::IStore* extensions);
    static void OnInitializeFailed(engine::InitializationFailureReason reason);
    static engine::PurchaseProcessingResult ProcessPurchase(const engine::StoreProduct& purchase);
    static void OnPurchaseFailed(const engine::StoreProduct& product, engine::PurchaseFailureReason reason);
    static void OnConsumeFailedEvent(std::string_view text);

    static void ResetForTests();

    static void Reflect(engine::Reflector<InAppBilling>& r);

protected:
    void Start() override;
    void OnDestroy() override;
};
