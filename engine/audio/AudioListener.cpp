#include "engine/audio/AudioListener.hpp"

#include <cmath>

#include "engine/audio/internal/AudioVoices.hpp"
#include "engine/core/Math.hpp"

namespace engine {

void AudioListener::SetPause(bool value) {
    if (value == paused) return;
    auto* voices = detail::AudioVoices::Current();
    // The voices' clocks stop while the flag still says "running", and restart after it
    // says so again.
    if (value && voices) voices->SetListenerPaused(true);
    paused = value;
    if (!value && voices) voices->SetListenerPaused(false);
    if (voices) voices->SyncChannels();
}

void AudioListener::SetVolume(float value) {
    masterVolume = std::isfinite(value) ? Mathf::Clamp01(value) : 0.0f;
    if (auto* voices = detail::AudioVoices::Current()) voices->SyncChannels();
}

void AudioListenerAccess::Reset() {
    AudioListener::paused = false;
    AudioListener::masterVolume = 1.0f;
}

}  // namespace engine
