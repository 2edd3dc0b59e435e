#pragma once
// A row of face-down offer cards. When the wall starts, the first three cards are dealt item offers
// from the shop's table and one card, picked at random among all of them, a gem offer in place of
// what it had. Content gives it at least three cards; with fewer, the deal uses the cards there are.

#include <vector>

#include "engine/core/Core.hpp"

class OfferCard;

class OfferWall : public engine::Behaviour {
    ENGINE_TYPE(OfferWall, engine::Behaviour)

public:
    static constexpr int ITEM_OFFER_CARDS = 3;

    std::vector<engine::Handle<OfferCard>> offerCards;
    engine::Handle<engine::GameObject> offerPanel;

    // The close button: the wall goes away.
    void Close();

    static void Reflect(engine::Reflector<OfferWall>& r);

protected:
    void Start() override;
};
