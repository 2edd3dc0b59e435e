#pragma once
// One face-down card of the offer wall. The wall deals it an offer (or none); turning it over shows
// the amount ("3x") and, for an item offer, the item's picture. It grants nothing by itself.

#include <variant>

#include "engine/core/Core.hpp"
#include "game/progression/ShopData.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

class OfferWall;

class OfferCard : public engine::Behaviour {
    ENGINE_TYPE(OfferCard, engine::Behaviour)

public:
    // No offer, a gem offer or an item offer.
    using DealtOffer = std::variant<std::monostate, ShopData::Offer, ShopData::ItemOffer>;

    engine::Handle<engine::GameObject> preReveal;   // face down
    engine::Handle<engine::GameObject> postReveal;  // face up
    engine::Handle<engine::Image> itemPreview;
    engine::Handle<engine::Text> description;
    engine::Handle<OfferWall> offerWall;
    DealtOffer offer;

    bool HasOffer() const { return !std::holds_alternative<std::monostate>(offer); }

    // The card's button.
    void Reveal();
    void WatchAd() {}

    static void Reflect(engine::Reflector<OfferCard>& r);

protected:
    void Start() override;
};
