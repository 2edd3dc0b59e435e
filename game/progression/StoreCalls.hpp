#pragma once
// The calls the stores make up into the sound player and the screens, gathered so that tests can
// listen in. Each hook reaches the real piece by default; ResetForTests puts the defaults back.

#include <functional>
#include <string>

struct StoreCalls {
    // A random clip of a sound group at the main camera, volume 1, priority 1, on the UI mixer group
    // (the armory's feedback).
    static std::function<void(const std::string& group)> playUiSound;
    // Queues the in-game achievement toast (the member name). The toast itself belongs to the
    // achievement popup; until it exists, nothing is shown beyond the store's own log line.
    static std::function<void(const std::string& achievement)> addShowAchievement;

    static void ResetForTests();
};
