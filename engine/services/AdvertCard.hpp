#pragma once
// The simulated publisher's cards drawn for the player: an advert as a full-screen card with
// "Complete" and "Close", and the exit dialog with "Quit" and "Stay". The card covers
// the whole screen above every other canvas, so nothing under it takes a touch; Escape closes
// an advert early and answers the exit dialog with "Stay". Built from the content template
// "Services/AdvertCard" when a card appears, destroyed when it goes. While it shows, the input
// gate is closed: the game's own reading of keys, mouse and touches sees nothing.

#include <string>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Handle.hpp"
#include "engine/services/SimPublisher.hpp"

namespace engine {

class AdvertCard : public Behaviour {
    ENGINE_TYPE(AdvertCard, Behaviour)

public:
    static constexpr const char* TEMPLATE = "Services/AdvertCard";

    // The card on screen, if one is.
    static AdvertCard* current();

    SimCard::Kind kind() const { return card.kind; }
    // The player's two answers, as the buttons give them.
    void Accept();
    void Decline();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    friend struct AdvertCardAccess;
    // Shows or removes the card for the publisher's listener.
    static void Present(const SimCard& shown);
    static void Dismiss();

    SimCard card;
};

}  // namespace engine
