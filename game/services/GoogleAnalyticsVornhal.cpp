/*
 * Writes a log line for each loaded scene through a listener registered with the scene manager.
 * Start has two outcomes: the first copy takes the shared handle, makes its object persistent and
 * subscribes, while another copy has its object destroyed. OnDestroy removes the subscription, so
 * the listener does not outlive the component.
 */
#include "game/services/GoogleAnalyticsVornhal.hpp"

#include "engine/content/SceneManager.hpp"
#include "engine/core/StaticReset.hpp"
#include "game/progression/CampaignData.hpp"

ENGINE_REGISTER(GoogleAnalyticsVornhal);

engine::Handle<GoogleAnalyticsVornhal> GoogleAnalyticsVornhal::instance;

// A handle kept from an earlier engine run could name a new object in a reused slot.
ENGINE_STATIC_RESET("game.GoogleAnalyticsVornhal", [] { GoogleAnalyticsVornhal::instance.Reset(); });

std::string GoogleAnalyticsVornhal::LoggedSceneName(std::string_view sceneName) {
    if (sceneName != "Game") return std::string(sceneName);
    if (CampaignData::saveSlotIndex == CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT) return "Game Vudaziz Erido";
    if (CampaignData::saveSlotIndex == CampaignData::TOURNAMENT_SAVE_SLOT) return "Game Tournament";
    return "Game Campaign";
}

void GoogleAnalyticsVornhal::Start() {
    if (instance && instance.Get() != this) {
        engine::Object::Destroy(gameObject());
        // Leaving before the subscription keeps sceneLoadedListener at 0, so this copy's OnDestroy
        // has nothing to remove.
        return;
    }
    instance = this;
    engine::Object::DontDestroyOnLoad(gameObject());
    sceneLoadedListener = engine::SceneManager::AddSceneLoadedListener(
        [](engine::Scene& scene) { engine::Log::Info("Level loaded: " + LoggedSceneName(scene.name())); });
}

void GoogleAnalyticsVornhal::OnDestroy() {
    if (sceneLoadedListener != 0) engine::SceneManager::RemoveSceneLoadedListener(sceneLoadedListener);
    sceneLoadedListener = 0;
}
