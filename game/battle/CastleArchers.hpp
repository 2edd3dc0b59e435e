#pragma once
// The four archers behind a side's wall, owned by the Team. They come from the archer pool,
// garrisoned and marked as castle archers, one to each quarter of the field's depth; they are not
// in the side's units and count in no population. Each physics step ceil(garrisoned / 3) of them
// come forward to the wall and shoot; the others wait three steps behind it (the computer's side
// of a Vudaziz Erido night keeps them all out of sight).
//
// "Friendly" here is the side's direction: the sides are built before the battle root knows which
// one is the player's.

#include <vector>

#include "engine/core/Core.hpp"

class Archer;
class Team;

class CastleArchers {
public:
    static constexpr int NUM_CASTLE_ARCHERS = 4;
    // Waiting archers stand this far behind the wall, active ones this far.
    static constexpr float WAITING_DISTANCE = 3.0f;
    static constexpr float ACTIVE_DISTANCE = 1.0f;
    // Where the computer's castle archers wait on a Vudaziz Erido night.
    static constexpr float HIDDEN_DISTANCE = 20.0f;

    explicit CastleArchers(Team* team);

    Team* team = nullptr;
    std::vector<engine::Handle<Archer>> archers;

    // Once per physics step from Team::Update.
    void Update();
    // Takes every castle archer off the field without killing it.
    void Remove();

    // How many come forward for `garrisoned` garrisoned units (before the cap of four).
    static int GetNumberOfActiveArchers(int garrisoned);
    // The side's garrisoned units (its units list; castle archers are not in it).
    int GetNumberOfGarrisonedUnits() const;
    // Row y of archer i: the centre of the i-th quarter from the bottom line.
    static float GetRowY(int i);

private:
    // The computer's side of a Vudaziz Erido night.
    bool IsHiddenSide() const;
    float WallX() const;
};
