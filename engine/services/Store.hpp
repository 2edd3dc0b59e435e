#pragma once
// In-app purchasing as the game sees it: the result handlers a store calls, and the restore call.
// Nothing here starts a store; a store that runs calls the handlers on the main thread, on a later
// frame than whatever caused the answer.

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class InitializationFailureReason { PURCHASING_UNAVAILABLE, NO_PRODUCTS_AVAILABLE, APP_NOT_KNOWN };

enum class PurchaseFailureReason {
    PURCHASING_UNAVAILABLE,
    EXISTING_PURCHASE_PENDING,
    PRODUCT_UNAVAILABLE,
    SIGNATURE_INVALID,
    USER_CANCELLED,
    PAYMENT_DECLINED,
    DUPLICATE_TRANSACTION,
    UNKNOWN,
};

// What the game answers for a processed purchase: done, or to be confirmed later.
enum class PurchaseProcessingResult { COMPLETE, PENDING };

// The names stores use in their messages ("PurchasingUnavailable", "UserCancelled", ...).
const char* InitializationFailureReasonName(InitializationFailureReason reason);
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);
const char* PurchaseProcessingResultName(PurchaseProcessingResult result);

struct StoreProduct {
    std::string id;       // the game's product id
    std::string storeId;  // the store's id for it
    std::string localizedTitle;
    std::string localizedPriceString;  // as the store shows it, "$0.99"
    double localizedPrice = 0.0;
    std::string isoCurrencyCode;
    // Set for a purchase only.
    std::string transactionId;
    // The store's proof of purchase. It carries the purchase token: never log it.
    std::string receipt;
};

struct StoreHandlers {
    std::function<void(const std::vector<StoreProduct>& catalogue)> onInitialized;
    std::function<void(InitializationFailureReason reason)> onInitializeFailed;
    std::function<PurchaseProcessingResult(const StoreProduct& purchase)> processPurchase;
    std::function<void(const StoreProduct& product, PurchaseFailureReason reason)> onPurchaseFailed;
};

class IStore {
public:
    using RestoreCallback = std::function<void(bool success)>;

    virtual ~IStore() = default;
    // Replaces the handlers (empty ones are not called). The game must clear them before the object
    // they capture is destroyed.
    virtual void SetHandlers(StoreHandlers handlers) = 0;
    // Asks the store to restore earlier purchases; the callback hears whether it worked.
    virtual void RestoreTransactions(RestoreCallback callback) = 0;
};

}  // namespace engine
