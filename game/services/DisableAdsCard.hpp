#pragma once
// The gem shop's ad-removal card. It hides itself while no store runs (always, in this edition) or
// the store has no such product; otherwise it shows the store's price, and each frame its bought or
// not-bought view by whether adverts were bought off.

#include <string>

#include "engine/core/Core.hpp"

namespace engine {
class Text;
}

class DisableAdsCard : public engine::Behaviour {
    ENGINE_TYPE(DisableAdsCard, engine::Behaviour)

public:
    engine::Handle<engine::Text> price;
    engine::Handle<engine::Text> transactionName;
    engine::Handle<engine::GameObject> gemStore;
    std::string sku;
    std::string title;  // a localisation term
    engine::Handle<engine::GameObject> puchased;
    engine::Handle<engine::GameObject> unpurchased;

    // The card's button.
    void Purchase();

    static void Reflect(engine::Reflector<DisableAdsCard>& r);

protected:
    void Start() override;
    void Update() override;
};
