#pragma once
// The four archers behind a side's wall, owned by the Team.
//
// Least real for now: the list stays empty until the archer kind exists, so no castle archer
// stands on the wall yet; Update and Remove already walk the list as the archers will need.

#include <vector>

#include "engine/core/Handle.hpp"

class Team;
class Unit;

class CastleArchers {
public:
    static constexpr int NUM_CASTLE_ARCHERS = 4;

    explicit CastleArchers(Team* team);

    Team* team = nullptr;
    std::vector<engine::Handle<Unit>> archers;

    // Once per physics step from Team::Update.
    void Update();
    // Takes every castle archer off the field without killing it.
    void Remove();
};
