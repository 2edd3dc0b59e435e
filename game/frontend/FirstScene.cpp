/*
 * Loads the scene named in nextScene as soon as it starts, and logs an error if that fails.
 */
#include "game/frontend/FirstScene.hpp"

#include "engine/content/SceneManager.hpp"

ENGINE_REGISTER(FirstScene);

void FirstScene::Reflect(engine::Reflector<FirstScene>& r) { r.field("nextScene", &FirstScene::nextScene); }

void FirstScene::Start() {
    if (!engine::SceneManager::LoadScene(nextScene)) engine::Log::Error("FirstScene: no scene " + nextScene);
}
