/*
 * Defines the replaceable hooks and their defaults. Code that calls playUiSound reaches
 * SoundManager through PlayOnSoundManager unless the hook was replaced.
 */
#include "game/progression/StoreCalls.hpp"

#include "engine/core/StaticReset.hpp"
#include "engine/render/Camera.hpp"
#include "game/battle/SoundManager.hpp"

namespace {

// Without a main camera the sound plays at a default-constructed position rather than being
// dropped.
void PlayOnSoundManager(const std::string& group) {
    engine::Camera* camera = engine::Camera::main();
    engine::Vector3 position = camera ? camera->transform()->position() : engine::Vector3{};
    SoundManager::PlayRandomSound(group, position, 1.0f, false, 1, SoundManager::MIXER_GROUP::UI);
}

}  // namespace

std::function<void(const std::string&)> StoreCalls::playUiSound = &PlayOnSoundManager;
// Starts empty, and calling an empty std::function throws std::bad_function_call, so test it
// before the call.
std::function<void(const std::string&)> StoreCalls::addShowAchievement;

ENGINE_STATIC_RESET("game.StoreCalls", [] { StoreCalls::ResetForTests(); });

void StoreCalls::ResetForTests() {
    playUiSound = &PlayOnSoundManager;
    addShowAchievement = nullptr;
}
