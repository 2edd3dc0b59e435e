#pragma once
// A button's way into a battle: sets the level the battle loads and opens the scene "Game".
// The main menu holds one until the menus and the campaign map lead into battles themselves.

#include <string>

#include "engine/core/Core.hpp"

class BattleEntry : public engine::Behaviour {
    ENGINE_TYPE(BattleEntry, engine::Behaviour)

public:
    std::string levelName = "Level1";

    void StartBattle();

    static void Reflect(engine::Reflector<BattleEntry>& r);
};
