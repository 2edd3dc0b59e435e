/*
 * Turns product ids into rewards by way of ShopData's purchase rows. There are two ways in:
 * Purchase grants a row directly, while a running store calls the handlers that Start registers,
 * with ProcessPurchase doing the granting. Store state, the overlay callback and the handlers are
 * static, so they do not depend on a particular component; the component registers the handlers
 * and takes them away again. OnInitialized must have run before GetProduct or RestoreTransactions
 * can do their work.
 */
#include "game/services/InAppBilling.hpp"

#include "engine/core/StaticReset.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/Services.hpp"
#include "game/services/VornhalAnalytics.hpp"

ENGINE_REGISTER(InAppBilling);

engine::Handle<InAppBilling> InAppBilling::instance;
// Empty means no store has reported yet, which differs from a store that reported an empty product
// list.
std::optional<std::vector<engine::StoreProduct>> InAppBilling::m_StoreController;
engine::IStore* InAppBilling::m_StoreExtensionProvider = nullptr;
std::function<void()> InAppBilling::hideWaitingForPurchase;

ENGINE_STATIC_RESET("game.InAppBilling", [] { InAppBilling::ResetForTests(); });

namespace {

using Item = ShopData::Item;

// A copy: the grants below must not depend on the table staying where it is.
std::optional<ShopData::InAppPurchaseData> RowFor(std::string_view productId) {
    const ShopData::InAppPurchaseData* row = ShopData::GetPurchaseData(productId);
    if (!row) return std::nullopt;
    return *row;
}

void GiveItemPacks(const ShopData::InAppPurchaseData& row) {
    for (const ShopData::ItemPackData& pack : row.itemPackData) {
        engine::Log::Info("Give user " + std::to_string(pack.count) + " x " +
                          engine::EnumToString(pack.item));
        ShopData::GiveItem(pack.item, pack.count, true);
    }
}

void GiveChests(const ShopData::InAppPurchaseData& row) {
    if (row.chests > 0) ShopData::GiveItem(Item::BASIC_LOOT_BOX, row.chests, true);
}

void DisableAds() {
    // Loaded first: a save before the first load would be undone by it.
    ShopData::Load();
    ShopData::hasDisabledAds = true;
    ShopData::Save();
}

void HideWaitingOverlay() {
    if (InAppBilling::hideWaitingForPurchase) InAppBilling::hideWaitingForPurchase();
}

// The store's start-up callback passes the products alone, so the lambda adds the store itself as
// the second argument of OnInitialized. Nothing here captures a component, so the handlers hold no
// pointer to one.
engine::StoreHandlers Handlers() {
    engine::StoreHandlers handlers;
    handlers.onInitialized = [](const std::vector<engine::StoreProduct>& products) {
        InAppBilling::OnInitialized(products, engine::Services::Store());
    };
    handlers.onInitializeFailed = &InAppBilling::OnInitializeFailed;
    handlers.processPurchase = &InAppBilling::ProcessPurchase;
    handlers.onPurchaseFailed = &InAppBilling::OnPurchaseFailed;
    return handlers;
}

}  // namespace

void InAppBilling::Reflect(engine::Reflector<InAppBilling>& r) {
    r.field("isBillingSuported", &InAppBilling::isBillingSuported);
    r.method("Init", &InAppBilling::Init);
}

void InAppBilling::Start() {
    if (instance && instance.Get() != this) {
        engine::Object::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::Object::DontDestroyOnLoad(gameObject());
    if (engine::IStore* store = engine::Services::Store()) store->SetHandlers(Handlers());
}

void InAppBilling::OnDestroy() {
    // A later copy that destroyed itself also comes through here. Without this check it would
    // remove the handlers the first copy registered.
    if (instance.Get() != this) return;
    if (engine::IStore* store = engine::Services::Store()) store->SetHandlers({});
}

// ---------------------------------------------------------------- packs

void InAppBilling::Purchase(std::string_view productId) {
    if (std::optional<ShopData::InAppPurchaseData> row = RowFor(productId)) GiveItemsForPurchase(*row);
}

// Grants the row and nothing more: it neither reports a transaction nor sets the purchase mark,
// both of which ProcessPurchase does.
void InAppBilling::GiveItemsForPurchase(const ShopData::InAppPurchaseData& row) {
    GiveItemPacks(row);
    GiveChests(row);
    if (row.disableAds) {
        engine::Log::Info("Disable Ads");
        DisableAds();
    }
    if (row.gems > 0) ShopData::GiveGems(row.gems, "", true, "Gems");
}

bool InAppBilling::IsInitialized() {
    // Both parts are needed: a product list that came with a null store still counts as not
    // initialised.
    return m_StoreController.has_value() && m_StoreExtensionProvider != nullptr;
}

// The pointer leads into the static product list. It must not be kept across OnInitialized or
// ResetForTests, which replace or clear that list.
const engine::StoreProduct* InAppBilling::GetProduct(std::string_view productId) {
    if (!m_StoreController) return nullptr;
    for (const engine::StoreProduct& product : *m_StoreController)
        if (product.id == productId) return &product;
    return nullptr;
}

std::string InAppBilling::GetPurchaseName(std::string_view productId) {
    const ShopData::InAppPurchaseData* row = ShopData::GetPurchaseData(productId);
    return row ? row->name : std::string();
}

// Zero stands both for an id without a row and for a row that carries no gems.
int InAppBilling::GetPurchaseGems(std::string_view productId) {
    const ShopData::InAppPurchaseData* row = ShopData::GetPurchaseData(productId);
    return row ? row->gems : 0;
}

// A preference that was never written reads as 0, so the answer is then false.
bool InAppBilling::HasMadeAPurchase() { return engine::PlayerPrefs::GetInt(PURCHASE_KEY, 0) == 1; }

void InAppBilling::SetAsHasMadeAPurchase() {
    engine::PlayerPrefs::SetInt(PURCHASE_KEY, 1);
    engine::PlayerPrefs::Save();
}

void InAppBilling::RestoreTransactions() {
    if (!m_StoreExtensionProvider) {
        engine::Log::Info("Restore fail");
        return;
    }
    m_StoreExtensionProvider->RestoreTransactions(
        [](bool success) { engine::Log::Info(success ? "Restore Success: True" : "Restore fail: False"); });
}

// ---------------------------------------------------------------- store handlers

void InAppBilling::OnInitialized(const std::vector<engine::StoreProduct>& products,
                                 engine::IStore* extensions) {
    engine::Log::Info("OnInitialized: PASS");
    // Copies the list, so it stays valid after the store's own vector is gone.
    m_StoreController = products;
    m_StoreExtensionProvider = extensions;
}

void InAppBilling::OnInitializeFailed(engine::InitializationFailureReason reason) {
    engine::Log::Info(std::string("OnInitializeFailed InitializationFailureReason:") +
                      engine::InitializationFailureReasonName(reason));
}

// Handles a purchase the store reports as paid: report it, grant the row's contents, settle the
// gems, then set the purchase mark. An id without a row still goes through reporting, the mark and
// COMPLETE, but gets no row contents.
engine::PurchaseProcessingResult InAppBilling::ProcessPurchase(const engine::StoreProduct& purchase) {
    // Changed below and saved: the saved record must be in memory first, or the next load undoes it.
    ShopData::Load();
    // Comes before the row lookup, so the overlay closes for an unknown product too.
    HideWaitingOverlay();
    VornhalAnalytics::ReportTransaction(purchase.id, purchase.transactionId, purchase.localizedPrice,
                                        purchase.isoCurrencyCode);
    // The ids only: the receipt carries the purchase token.
    engine::Log::Info("Purchase processed: " + purchase.id + ", transaction " + purchase.transactionId);

    const std::optional<ShopData::InAppPurchaseData> row = RowFor(purchase.id);
    if (row) {
        if (row->disableAds) {
            engine::Log::Info("Disable Ads");
            DisableAds();
        }
        // Logged only. The grant is the GiveGems call below, and a second one here would pay the
        // gems twice.
        if (row->gems > 0) engine::Log::Info("Give Gems: " + std::to_string(row->gems));
        GiveItemPacks(*row);
        GiveChests(*row);
    } else {
        engine::Log::Info("Purchase of type: " + purchase.id + " was not found");
    }

    // This id is recognised by name, so ads are turned off even when its row is absent or lacks
    // the flag. If the row has the flag as well, DisableAds runs twice and sets the same value
    // again.
    if (purchase.id == SKU_DISABLE_ADS) {
        // Ad removal is bought once and kept, whatever its row says; it carries no gems.
        engine::Log::Info("Non Consumable bought: " + purchase.localizedTitle);
        DisableAds();
    } else {
        engine::Log::Info("Consume success: " + purchase.localizedTitle);
        // A row with 100 gems logs "Give Gems: 100" above and grants 100 here. A row without gems,
        // or no row, passes 0.
        ShopData::GiveGems(row ? row->gems : 0, PURCHASE_GEMS_EVENT, true, "Purchase Gems");
    }

    SetAsHasMadeAPurchase();
    // Returned after the grants and the purchase mark, so the store hears of completion last.
    return engine::PurchaseProcessingResult::COMPLETE;
}

// Grants nothing and leaves the purchase mark alone. The log uses the product's storeId, whereas
// ProcessPurchase looks rows up by id.
void InAppBilling::OnPurchaseFailed(const engine::StoreProduct& product,
                                    engine::PurchaseFailureReason reason) {
    HideWaitingOverlay();
    engine::Log::Info("OnPurchaseFailed: FAIL. Product: '" + product.storeId +
                      "', PurchaseFailureReason: " + engine::PurchaseFailureReasonName(reason));
}

void InAppBilling::OnConsumeFailedEvent(std::string_view text) { engine::Log::Info(text); }

// Drops the store pointer and the overlay callback too, since both could otherwise refer to
// objects of an earlier run.
void InAppBilling::ResetForTests() {
    instance.Reset();
    m_StoreController.reset();
    m_StoreExtensionProvider = nullptr;
    hideWaitingForPurchase = nullptr;
}
