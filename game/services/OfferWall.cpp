/*
 * Deals offers to the wall's cards once, at start, and hides the offer panel. Item offers go to
 * the leading cards first, then the gem offer overwrites one card, so the order of the two steps
 * matters. An offer the shop cannot supply is dealt as an empty one.
 */
#include "game/services/OfferWall.hpp"

#include <algorithm>

#include "game/progression/ShopData.hpp"
#include "game/services/OfferCard.hpp"

ENGINE_REGISTER(OfferWall);

namespace {

OfferCard::DealtOffer ItemOffer() {
    // The item list holds item offers only.
    const ShopData::Offer* offer = ShopData::GetOffer(ShopData::OfferType::ITEMS);
    if (!offer) return std::monostate{};
    // The cast copies the whole item offer; returning the base would lose its item.
    return static_cast<const ShopData::ItemOffer&>(*offer);
}

OfferCard::DealtOffer GemOffer() {
    const ShopData::Offer* offer = ShopData::GetOffer(ShopData::OfferType::GEMS);
    if (!offer) return std::monostate{};
    return *offer;
}

}  // namespace

void OfferWall::Reflect(engine::Reflector<OfferWall>& r) {
    r.field("offerCards", &OfferWall::offerCards);
    r.field("offerPanel", &OfferWall::offerPanel);
    r.method("Close", &OfferWall::Close);
}

void OfferWall::Start() {
    if (engine::GameObject* panel = offerPanel.Get()) panel->SetActive(false);

    const int count = static_cast<int>(offerCards.size());
    if (count < ITEM_OFFER_CARDS)
        engine::Log::ErrorOnce("Offer wall " + gameObject()->name() + " has " + std::to_string(count) +
                               " offer cards; it needs at least " + std::to_string(ITEM_OFFER_CARDS));
    for (int i = 0; i < std::min(count, ITEM_OFFER_CARDS); ++i)
        if (OfferCard* card = offerCards[static_cast<std::size_t>(i)].Get()) card->offer = ItemOffer();
    if (count == 0) return;
    // With five cards, picking index 1 leaves two item offers, while picking index 4 keeps all
    // three and leaves card 3 empty.
    const int pick = engine::Random::Range(0, count);
    if (OfferCard* card = offerCards[static_cast<std::size_t>(pick)].Get()) card->offer = GemOffer();
}

void OfferWall::Close() { engine::Object::Destroy(gameObject()); }
