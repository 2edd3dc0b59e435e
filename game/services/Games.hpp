#pragma once
// The more-games button: opens the maker's page of games.

#include <string>

#include "engine/core/Core.hpp"

class Games : public engine::Behaviour {
    ENGINE_TYPE(Games, engine::Behaviour)

public:
    std::string moreGamesLink;  // https

    void MoreGames();

    static void Reflect(engine::Reflector<Games>& r);
};
