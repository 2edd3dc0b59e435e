/*
 * Switches its own object off at start and registers the empty OpenLeaderboard method by name.
 */
#include "game/services/AndroidLeaderboardButton.hpp"

ENGINE_REGISTER(AndroidLeaderboardButton);

void AndroidLeaderboardButton::Reflect(engine::Reflector<AndroidLeaderboardButton>& r) {
    r.method("OpenLeaderboard", &AndroidLeaderboardButton::OpenLeaderboard);
}

void AndroidLeaderboardButton::Start() { gameObject()->SetActive(false); }
