/*
 * Starts sign-in and opens the two platform screens. Init does its work once and goes on to Login
 * unless an earlier sign-in is stored as failed. Login sends the request and leaves the result to
 * a callback, which writes the preference that Init reads in the next process. The screen methods
 * call Login first, then open their screen if the services are active.
 */
#include "game/services/GooglePlayManager.hpp"

#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/Services.hpp"
#include "game/progression/AchievementsData.hpp"

bool GooglePlayManager::isInited = false;

ENGINE_STATIC_RESET("game.GooglePlayManager", [] { GooglePlayManager::ResetForTests(); });

engine::IGameServices* GooglePlayManager::GameServices() { return engine::Services::GameServices(); }

void GooglePlayManager::Init() {
    engine::Log::Info("Init Google Play Games");
    if (isInited) return;
    // Set before the platform check, so it also turns true where no sign-in is tried.
    isInited = true;
    if (!engine::Application::isMobilePlatform()) return;
    // A player who declined is not asked again at start; the screens still ask.
    if (!engine::PlayerPrefs::HasKey(LOGIN_KEY) || engine::PlayerPrefs::GetInt(LOGIN_KEY, 0) == 1) Login();
}

void GooglePlayManager::Login() {
    engine::Log::Info("Login to google play games");
    engine::IGameServices* services = GameServices();
    if (!services) return;
    // Captures nothing: the answer may come after any scene change.
    services->Authenticate([](bool success) {
        if (success) AchievementsData::SyncWithGooglePlay();
        engine::PlayerPrefs::SetInt(LOGIN_KEY, success ? 1 : 0);
        engine::PlayerPrefs::Save();
    });
}

void GooglePlayManager::ShowAchievements() {
    Login();
    engine::IGameServices* services = GameServices();
    // IsActive is read right after the request, without waiting for its callback.
    if (services && services->IsActive()) services->ShowAchievementsUI();
}

void GooglePlayManager::ShowLeaderboards() {
    Login();
    engine::IGameServices* services = GameServices();
    if (services && services->IsActive()) services->ShowLeaderboardUI();
}

void GooglePlayManager::ResetForTests() { isInited = false; }
