/*
 * Hides its object as soon as it starts, while RestoreTransactions stays reachable by its
 * reflected name and simply forwards to the billing class.
 */
#include "game/services/RestoreTransactionsIOS.hpp"

#include "game/services/InAppBilling.hpp"

ENGINE_REGISTER(RestoreTransactionsIOS);

void RestoreTransactionsIOS::Reflect(engine::Reflector<RestoreTransactionsIOS>& r) {
    r.method("RestoreTransactions", &RestoreTransactionsIOS::RestoreTransactions);
}

void RestoreTransactionsIOS::Start() { gameObject()->SetActive(false); }

void RestoreTransactionsIOS::RestoreTransactions() { InAppBilling::RestoreTransactions(); }
