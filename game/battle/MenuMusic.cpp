/*
 * Keeps one menu track playing across menu scenes and ends it when another kind of scene becomes
 * active. A starting object first settles with the current instance which of them survives, and
 * only the survivor takes the handle and listens for scene loads.
 */
#include "game/battle/MenuMusic.hpp"

#include <array>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/core/StaticReset.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(MenuMusic);
ENGINE_STATIC_RESET("game.MenuMusic", [] { MenuMusic::instance.Reset(); });

engine::Handle<MenuMusic> MenuMusic::instance;

namespace {

// Null when there is no audio source or no clip; the pointer refers to the clip's own name, so it
// must not outlive the clip.
const std::string* ClipName(const engine::Component* music) {
    auto* source = music->GetComponent<engine::AudioSource>();
    return source && source->clip ? &source->clip->name() : nullptr;
}

}  // namespace

void MenuMusic::Reflect(engine::Reflector<MenuMusic>& /*r*/) {}

// The match is exact and case-sensitive, so a new menu scene must be listed here or the music ends
// there.
bool MenuMusic::IsMenuScene(std::string_view sceneName) {
    static constexpr std::array<std::string_view, 8> MENU_SCENES = {
        "Armory", "Shop", "MainMenu", "Credits", "Achievements", "CampaignMenu", "GameGuide", "PlayMenu"};
    for (std::string_view name : MENU_SCENES)
        if (name == sceneName) return true;
    return false;
}

void MenuMusic::Start() {
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->GetAllAudio();
    MenuMusic* older = instance.Get();
    if (older && older != this) {
        const std::string* olderClip = ClipName(older);
        const std::string* ownClip = ClipName(this);
        // The same track is already playing, so the newcomer goes and the music runs on without
        // restarting. If either name is missing, the newcomer wins.
        if (olderClip && ownClip && *olderClip == *ownClip) {
            engine::Object::Destroy(gameObject());
            return;
        }
        // Kept across loads, the older track would go on playing under this one.
        engine::Object::Destroy(older->gameObject());
    }
    instance = this;
    if (!transform()->parent()) engine::Object::DontDestroyOnLoad(gameObject());
    sceneLoadedListener =
        engine::SceneManager::AddSceneLoadedListener([this](engine::Scene&) { OnSceneLoaded(); });
}

void MenuMusic::OnSceneLoaded() {
    const std::string& scene = engine::SceneManager::GetActiveScene().name();
    engine::Log::Info("Menu music should stop?: " + scene);
    if (!IsMenuScene(scene)) engine::Object::Destroy(gameObject());
}

void MenuMusic::OnDestroy() {
    // The listener captures this object, so it must be removed before a later scene load could
    // call into a destroyed one.
    if (sceneLoadedListener) engine::SceneManager::RemoveSceneLoadedListener(sceneLoadedListener);
    sceneLoadedListener = 0;
}
