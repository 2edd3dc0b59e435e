/*
 * Answers store calls in two steps: a public call journals itself and queues an action through
 * Post, and that action later changes the state, journals the outcome and calls the game's
 * handler. Whether a purchase succeeds therefore depends on the initialized flag and offered list
 * at delivery, not when Buy was called. Initialize has to be delivered before a purchase can
 * succeed. Purchases not completed by the handler leave their transaction ids in the pending list.
 */
#include "engine/services/SimStore.hpp"

#include <nlohmann/json.hpp>

#include <cfloat>

#include "engine/core/Log.hpp"
#include "engine/services/ServiceConfig.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/ServiceQueue.hpp"

namespace engine {
namespace {

void Record(std::string_view call, std::vector<std::string> arguments = {}) {
    ServiceJournal::Record(SimStore::SERVICE, call, std::move(arguments));
}

}  // namespace

// Passes the struct's defaults as fallbacks. An entry with only the id "gems" also gets "gems" as
// its store id and title, with price 0 and currency USD.
SimStoreSettings SimStoreSettings::FromJson(const Json& json) {
    SimStoreSettings s;
    ServiceConfigReader r(json, "Store settings");
    s.restoreSucceeds = r.Bool("restoreSucceeds", s.restoreSucceeds);
    s.answerDelay = r.Float("answerDelay", s.answerDelay, 0.0f, 3600.0f);
    const Json& catalogue = r.Value("catalogue");
    // Null passes silently, while any other non-list is warned about; both leave the catalogue
    // empty.
    if (!catalogue.is_null() && !catalogue.is_array())
        r.Warn("catalogue", "should be a list of products; ignored");
    if (!catalogue.is_array()) return s;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        ServiceConfigReader p(catalogue[i], "Store settings catalogue[" + std::to_string(i) + "]");
        std::string id = p.String("id", "");
        if (id.empty()) {
            p.Warn("id", "is missing; the product was skipped");
            continue;
        }
        StoreProduct product;
        product.id = id;
        product.storeId = p.String("storeId", id);
        product.localizedTitle = p.String("title", id);
        product.localizedPriceString = p.String("priceString", "");
        product.localizedPrice = p.Float("price", 0.0f, 0.0f, FLT_MAX);
        product.isoCurrencyCode = p.String("currency", "USD");
        s.catalogue.push_back(std::move(product));
    }
    return s;
}

SimStore::SimStore() { Reset(); }

// Discards changes made through settings() and restarts the counter, so the next accepted purchase
// is "sim-1" again.
void SimStore::Reset() {
    config = SimStoreSettings::FromJson(ServiceConfig::Load(SERVICE));
    initialized = false;
    offered.clear();
    pending.clear();
    transactionCounter = 0;
}

void SimStore::SetHandlers(StoreHandlers newHandlers) {
    Record("SetHandlers");
    handlers = std::move(newHandlers);
}

// The delay is read here, so changing answerDelay later does not move answers already queued.
void SimStore::Post(std::function<void()> action) {
    ServiceQueue::Post(SERVICE, ServiceDelay::Seconds(config.answerDelay), std::move(action));
}

void SimStore::RestoreTransactions(RestoreCallback callback) {
    Record("RestoreTransactions");
    Post([this, callback = std::move(callback)] {
        // Read at delivery, so a test may still change the outcome after the call.
        bool success = config.restoreSucceeds;
        Record("RestoreAnswer", {success ? "success" : "fail"});
        if (callback) callback(success);
    });
}

void SimStore::Initialize(std::vector<StoreProduct> catalogue) {
    // Counts before the lambda moves the list away.
    Record("Initialize", {std::to_string(catalogue.empty() ? config.catalogue.size() : catalogue.size())});
    Post([this, catalogue = std::move(catalogue)] {
        // State is set before the handler runs, so the handler already sees the store as
        // initialized.
        initialized = true;
        offered = catalogue.empty() ? config.catalogue : catalogue;
        Record("OnInitialized", {std::to_string(offered.size())});
        if (handlers.onInitialized) {
            // The handler is called through a copy because it may call SetHandlers, which would
            // otherwise replace the function while it is running.
            auto handler = handlers.onInitialized;
            handler(offered);
        }
    });
}

void SimStore::FailInitialize(InitializationFailureReason reason) {
    Record("FailInitialize", {InitializationFailureReasonName(reason)});
    Post([this, reason] {
        // This also takes down a store that was already up: later purchases fail as
        // PURCHASING_UNAVAILABLE until Initialize is delivered again.
        initialized = false;
        offered.clear();
        Record("OnInitializeFailed", {InitializationFailureReasonName(reason)});
        if (handlers.onInitializeFailed) {
            auto handler = handlers.onInitializeFailed;
            handler(reason);
        }
    });
}

// Returns a copy of the first match. An unknown id gives a product with just both ids filled in,
// so failure handlers can still tell what was asked for.
StoreProduct SimStore::ProductFor(std::string_view productId) const {
    for (const StoreProduct& p : offered)
        if (p.id == productId) return p;
    StoreProduct unknown;
    unknown.id = std::string(productId);
    unknown.storeId = unknown.id;
    return unknown;
}

void SimStore::Buy(std::string_view productId) {
    Record("Buy", {std::string(productId)});
    Post([this, id = std::string(productId)] {
        bool offeredHere = false;
        for (const StoreProduct& p : offered) offeredHere = offeredHere || p.id == id;
        if (!initialized || !offeredHere) {
            // An uninitialized store takes precedence over an unknown product.
            PurchaseFailureReason reason = initialized ? PurchaseFailureReason::PRODUCT_UNAVAILABLE
                                                       : PurchaseFailureReason::PURCHASING_UNAVAILABLE;
            StoreProduct product = ProductFor(id);
            Record("OnPurchaseFailed", {product.storeId, PurchaseFailureReasonName(reason)});
            if (handlers.onPurchaseFailed) {
                auto handler = handlers.onPurchaseFailed;
                handler(product, reason);
            }
            return;
        }
        StoreProduct purchase = ProductFor(id);
        // Changes only the copy, leaving the offered entry without transaction data. Failed
        // purchases never get here and use up no number.
        purchase.transactionId = "sim-" + std::to_string(++transactionCounter);
        Json receipt = Json::object();
        receipt["Store"] = "sim";
        receipt["TransactionID"] = purchase.transactionId;
        receipt["Payload"] = "sim-receipt-" + purchase.transactionId;
        purchase.receipt = json::Dump(receipt);

        // Without a handler nobody confirms the purchase, so it counts as pending.
        PurchaseProcessingResult result = PurchaseProcessingResult::PENDING;
        if (handlers.processPurchase) {
            auto handler = handlers.processPurchase;
            result = handler(purchase);
        } else {
            Log::Warning("Services: Store: no handler processes purchases; " + purchase.transactionId +
                         " stays pending");
        }
        // The receipt stays out of the journal: the journal is copied to the log.
        Record("ProcessPurchase",
               {purchase.id, purchase.transactionId, PurchaseProcessingResultName(result)});
        if (result == PurchaseProcessingResult::PENDING) pending.push_back(purchase.transactionId);
    });
}

// Delivers the given reason without checking the store's state or the product; the counter and the
// pending list stay untouched.
void SimStore::FailBuy(std::string_view productId, PurchaseFailureReason reason) {
    Record("FailBuy", {std::string(productId), PurchaseFailureReasonName(reason)});
    Post([this, id = std::string(productId), reason] {
        StoreProduct product = ProductFor(id);
        Record("OnPurchaseFailed", {product.storeId, PurchaseFailureReasonName(reason)});
        if (handlers.onPurchaseFailed) {
            auto handler = handlers.onPurchaseFailed;
            handler(product, reason);
        }
    });
}

int SimStore::DeliverPending() { return ServiceQueue::DeliverAllNow(SERVICE); }

}  // namespace engine
