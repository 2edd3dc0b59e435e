/*
 * Shows a dealt offer when the card is turned over. Start puts the face-down view up without
 * touching the offer, so a deal made before the card starts is kept. Reveal fills in the amount
 * and picture first and swaps the views last.
 */
#include "game/services/OfferCard.hpp"

#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/services/OfferWall.hpp"

ENGINE_REGISTER(OfferCard);

void OfferCard::Reflect(engine::Reflector<OfferCard>& r) {
    r.field("preReveal", &OfferCard::preReveal);
    r.field("postReveal", &OfferCard::postReveal);
    r.field("itemPreview", &OfferCard::itemPreview);
    r.field("description", &OfferCard::description);
    r.field("offerWall", &OfferCard::offerWall);
    r.method("Reveal", &OfferCard::Reveal);
    r.method("WatchAd", &OfferCard::WatchAd);
}

void OfferCard::Start() {
    if (engine::GameObject* view = preReveal.Get()) view->SetActive(true);
    if (engine::GameObject* view = postReveal.Get()) view->SetActive(false);
}

void OfferCard::Reveal() {
    // A card without an offer stays face down.
    if (!HasOffer()) return;
    // An item offer is a separate alternative of the variant, and std::get for the plain offer
    // would throw on it. Viewing it as its base lets one line read the amount of either kind.
    const ShopData::Offer& dealt =
        std::holds_alternative<ShopData::ItemOffer>(offer)
            ? static_cast<const ShopData::Offer&>(std::get<ShopData::ItemOffer>(offer))
            : std::get<ShopData::Offer>(offer);
    if (engine::Text* label = description.Get()) label->SetText(std::to_string(dealt.num) + "x");
    if (const auto* itemOffer = std::get_if<ShopData::ItemOffer>(&offer)) {
        const ShopData::ItemData* row = ShopData::GetItemData(itemOffer->item);
        // A missing row affects the picture only; the card still turns over with its amount.
        if (!row) {
            engine::Log::ErrorOnce("Offer card: the shop has no row for " +
                                   engine::EnumToString(itemOffer->item) + "; its picture stays as it was");
        } else if (engine::Image* image = itemPreview.Get()) {
            image->sprite = row->image;
        }
    }
    if (engine::GameObject* view = preReveal.Get()) view->SetActive(false);
    if (engine::GameObject* view = postReveal.Get()) view->SetActive(true);
}
