/*
 * Asks SoundManager for a random clip of the group at full volume, on screen or not, on every
 * enable.
 */
#include "game/battle/PlayRandomSound.hpp"

#include "game/battle/SoundManager.hpp"

ENGINE_REGISTER(PlayRandomSound);

void PlayRandomSound::Reflect(engine::Reflector<PlayRandomSound>& r) {
    r.field("sound", &PlayRandomSound::sound);
}

void PlayRandomSound::OnEnable() {
    SoundManager::PlayRandomSound(sound, {}, 1.0f, false, 128, SoundManager::MIXER_GROUP::DEFAULT);
}
