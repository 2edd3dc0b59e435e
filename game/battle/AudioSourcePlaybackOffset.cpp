/*
 * Moves the audio source on the same object to the stored offset at Start; an object without one
 * is left alone.
 */
#include "game/battle/AudioSourcePlaybackOffset.hpp"

#include "engine/audio/AudioSource.hpp"

ENGINE_REGISTER(AudioSourcePlaybackOffset);

void AudioSourcePlaybackOffset::Reflect(engine::Reflector<AudioSourcePlaybackOffset>& r) {
    r.field("offset", &AudioSourcePlaybackOffset::offset);
}

void AudioSourcePlaybackOffset::Start() {
    if (auto* source = GetComponent<engine::AudioSource>()) source->SetTime(offset);
}
