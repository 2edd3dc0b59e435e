/*
 * Turns the store enums into fixed text, which the simulated store writes to its journal. The
 * returned pointers refer to string literals, so they stay valid for the whole run and must not be
 * freed.
 */
#include "engine/services/Store.hpp"

namespace engine {

const char* InitializationFailureReasonName(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PURCHASING_UNAVAILABLE:
            return "PurchasingUnavailable";
        case InitializationFailureReason::NO_PRODUCTS_AVAILABLE:
            return "NoProductsAvailable";
        case InitializationFailureReason::APP_NOT_KNOWN:
            return "AppNotKnown";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new enumerator lacks a case.
    return "PurchasingUnavailable";
}

const char* PurchaseFailureReasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PURCHASING_UNAVAILABLE:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::EXISTING_PURCHASE_PENDING:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::PRODUCT_UNAVAILABLE:
            return "ProductUnavailable";
        case PurchaseFailureReason::SIGNATURE_INVALID:
            return "SignatureInvalid";
        case PurchaseFailureReason::USER_CANCELLED:
            return "UserCancelled";
        case PurchaseFailureReason::PAYMENT_DECLINED:
            return "PaymentDeclined";
        case PurchaseFailureReason::DUPLICATE_TRANSACTION:
            return "DuplicateTransaction";
        case PurchaseFailureReason::UNKNOWN:
            return "Unknown";
    }
    // A value outside the enumerators reads the same as UNKNOWN.
    return "Unknown";
}

// Anything other than COMPLETE reads as "Pending".
const char* PurchaseProcessingResultName(PurchaseProcessingResult result) {
    return result == PurchaseProcessingResult::COMPLETE ? "Complete" : "Pending";
}

}  // namespace engine
