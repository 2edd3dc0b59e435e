#pragma once
// In-app purchasing, simulated. Nothing starts it: tests (and developer tools) drive it through the
// hooks, and it answers the game's handlers on a later frame. A purchase carries transaction id "sim-n"
// and a dummy receipt; neither the journal nor the log ever holds a receipt.

#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Json.hpp"
#include "engine/services/Store.hpp"

namespace engine {

struct SimStoreSettings {
    // The products Initialize offers when it is given none.
    std::vector<StoreProduct> catalogue;
    bool restoreSucceeds = false;
    // Real seconds before any answer.
    float answerDelay = 0.1f;

    static SimStoreSettings FromJson(const Json& config);
};

class SimStore final : public IStore {
public:
    static constexpr const char* SERVICE = "Store";

    SimStore();

    void SetHandlers(StoreHandlers handlers) override;
    void RestoreTransactions(RestoreCallback callback) override;

    // Test hooks.
    // The store comes up with these products (empty: the configured catalogue) -> onInitialized.
    void Initialize(std::vector<StoreProduct> catalogue = {});
    void FailInitialize(InitializationFailureReason reason);
    // The player buys a product -> processPurchase; before initialisation or for a product the store
    // does not offer -> onPurchaseFailed (PurchasingUnavailable, ProductUnavailable).
    void Buy(std::string_view productId);
    void FailBuy(std::string_view productId, PurchaseFailureReason reason);
    // Delivers every pending answer now, ignoring the delay. Returns how many ran.
    int DeliverPending();

    bool isInitialized() const { return initialized; }
    const std::vector<StoreProduct>& products() const { return offered; }
    // Transaction ids of purchases the game answered Pending.
    const std::vector<std::string>& pendingTransactions() const { return pending; }

    // Tests may change the settings.
    SimStoreSettings& settings() { return config; }
    // Reads the configuration again; the store goes back to not initialised. Handlers stay.
    void Reset();

private:
    StoreProduct ProductFor(std::string_view productId) const;
    void Post(std::function<void()> action);

    SimStoreSettings config;
    StoreHandlers handlers;
    bool initialized = false;
    std::vector<StoreProduct> offered;
    std::vector<std::string> pending;
    int transactionCounter = 0;
};

}  // namespace engine
