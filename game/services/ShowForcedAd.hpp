#pragma once
// The decision, when a scene after a game starts, whether a full-screen advert would be due. In this
// edition it only logs its verdict ("Show ad: " and the kind); the adverts themselves run through the
// publisher bridge. In Vudaziz Erido it follows the remote advert frequency by night, elsewhere the
// campaign's progress; a player who has just doubled the win gems by watching one is spared once.

#include <string>

#include "engine/core/Core.hpp"

class ShowForcedAd : public engine::Behaviour {
    ENGINE_TYPE(ShowForcedAd, engine::Behaviour)

public:
    static bool justDoubledGemsSoProbablyShouldNotShowAForcedAd;

    // Whether the night after `currentDay` is due at `frequency`: the remainder of (currentDay + 1) by
    // the frequency is 1; a frequency of 0 leaves (currentDay + 1) undivided.
    static bool IsVudazizEridoNightDue(int currentDay, int frequency);

    // The whole decision, logged; returns whether "Show ad: " was logged.
    static bool Decide();

    static void ResetForTests() { justDoubledGemsSoProbablyShouldNotShowAForcedAd = false; }

    static void Reflect(engine::Reflector<ShowForcedAd>& r);

protected:
    void Start() override;
};
