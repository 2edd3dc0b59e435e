#pragma once
// Sign-in to the platform's game services and their achievements and leaderboard screens. The main
// menu calls Init when it starts; sign-in is tried once per process, on the mobile platform only, and
// not at all after the player declined it (opening either screen asks again). The outcome is kept in
// the preference "GooglePlayLogin". The achievements store reports through GameServices().

#include "engine/services/GameServices.hpp"

class GooglePlayManager {
public:
    static constexpr const char* LOGIN_KEY = "GooglePlayLogin";

    static bool isInited;  // sign-in has been attempted in this process

    static void Init();
    static void Login();
    static void ShowAchievements();
    static void ShowLeaderboards();
    // Game-services events are never forwarded from analytics in this edition.
    static bool IsLoggedIn() { return false; }

    // The platform's game services; null while the engine is not running.
    static engine::IGameServices* GameServices();

    static void ResetForTests();
};
