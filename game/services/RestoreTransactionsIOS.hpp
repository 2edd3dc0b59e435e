#pragma once
// The restore-purchases button of the iOS shop. This edition runs no store, so it hides itself.

#include "engine/core/Core.hpp"

class RestoreTransactionsIOS : public engine::Behaviour {
    ENGINE_TYPE(RestoreTransactionsIOS, engine::Behaviour)

public:
    void RestoreTransactions();

    static void Reflect(engine::Reflector<RestoreTransactionsIOS>& r);

protected:
    void Start() override;
};
