#pragma once
// A tournament opponent: which one it is, its strength class and the taunts it says on the HUD's
// speech bubble. Opponent templates come from the content folder "Personalities".
//
// Least real for now: its identity and its taunts. What it adds to the level's enemy side, its
// spells and its direct control come with the tournament level.

#include <string>
#include <vector>

#include "engine/core/Core.hpp"

class Personality : public engine::Behaviour {
    ENGINE_TYPE(Personality, engine::Behaviour)

public:
    ENGINE_NESTED_ENUM(Type, "Personality.Type", FILLER = 0, PLAYER = 1, GRANDMA = 2, CHEERLEADER = 3,
                       FOOTBALLER = 4, CLIMBER = 5, BIKER = 6, GOTH = 7, BRO = 8, SKATER = 9, NERD = 10,
                       GAMER = 11, QUILLON = 12, PRO = 13, FILLER1 = 14, FILLER2 = 15, FILLER3 = 16,
                       FILLER4 = 17, FILLER5 = 18, FILLER6 = 19, FILLER7 = 20, FILLER8 = 21, FILLER9 = 22,
                       FILLER10 = 23, FILLER11 = 24, FILLER12 = 25, FILLER13 = 26, FILLER14 = 27,
                       FILLER15 = 28, FILLER16 = 29, FILLER17 = 30, FILLER18 = 31)
    ENGINE_NESTED_ENUM(Tier, "Personality.Tier", BOTTOM = 0, MID = 1, TOP = 2)

    Type type = Type::FILLER;
    Tier tier = Tier::BOTTOM;
    std::string name;
    std::vector<std::string> aiWon;   // said when it wins
    std::vector<std::string> aiLost;  // one shows on the player's win screen

    // Shows one of `sayings`, picked at random, in the HUD's speech bubble (restarted). Nothing
    // without sayings or without the bubble.
    void Say(const std::vector<std::string>& sayings);

    static void Reflect(engine::Reflector<Personality>& r);
};
