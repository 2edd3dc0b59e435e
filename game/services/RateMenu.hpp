#pragma once
// The popup that asks, once ever, for a rating in the store, after the game has been opened a few
// times and a campaign has come some way. Init also counts the launches ("NumberTimesOpenedApp"),
// which the main menu's one-time free loot box reads. The popup's object starts hidden, and hidden
// objects never start, so the menu that holds it calls Init (once per process has an effect).

#include <string>

#include "engine/core/Core.hpp"

class RateMenu : public engine::Behaviour {
    ENGINE_TYPE(RateMenu, engine::Behaviour)

public:
    static constexpr const char* TIMES_OPENED_KEY = "NumberTimesOpenedApp";
    static constexpr const char* HAS_ASKED_KEY = "hasAskedToRate";
    static constexpr int MIN_TIMES_OPENED = 4;
    static constexpr int MIN_PROGRESS = 5;

    // True when the process starts; Init clears it.
    static bool IS_FIRST_TIME_ON_GAME_MENU_THIS_SESSION;

    // The game's own package in the store (a build setting, in the popup's content).
    std::string packageId;

    void Init();
    // Whether the back key of this frame belongs to the popup (it shows, or it just closed on it),
    // so that no other screen acts on the same press.
    static bool TookBackKeyThisFrame();
    // The rate button: the game's store page, then the popup goes.
    void Rate();

    static void Reflect(engine::Reflector<RateMenu>& r);

protected:
    void Update() override;
};
