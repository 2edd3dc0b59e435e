#pragma once
// A fingerprint of a battle's state, so that two runs can be compared: a stable hash (FNV-1a,
// 64 bits) over every live unit's side, kind, position, health and state, and each side's gold
// and population. Positions and health are quantised first, so that the digest names the state a
// player sees, not the last bit of a float.

#include <cstdint>
#include <string>

class Game;
class Team;

class BattleDigest {
public:
    static std::uint64_t Compute(const Game& game);
    // Sixteen lower-case hex digits.
    static std::string ToHex(std::uint64_t digest);
    // "Friendly side: alive 12, built 20, killed 8": living units (the statue aside), units built, and
    // units the side lost (a fallen statue among them).
    static std::string SideSummary(const char* name, const Team& team);
};
