#pragma once
// A leaderboard button of the Android menus that this edition does not use: it hides itself.

#include "engine/core/Core.hpp"

class AndroidLeaderboardButton : public engine::Behaviour {
    ENGINE_TYPE(AndroidLeaderboardButton, engine::Behaviour)

public:
    void OpenLeaderboard() {}

    static void Reflect(engine::Reflector<AndroidLeaderboardButton>& r);

protected:
    void Start() override;
};
