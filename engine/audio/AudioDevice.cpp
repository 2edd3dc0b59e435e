/*
 * A static front for the current voices object, looked up anew on each call because it may not
 * exist. Without one, queries return false, zero, empty or null.
 */
#include "engine/audio/AudioDevice.hpp"

#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/internal/AudioVoices.hpp"

namespace engine {

bool AudioDevice::isOpen() {
    auto* v = detail::AudioVoices::Current();
    return v && v->deviceOpen();
}

std::string AudioDevice::driver() {
    auto* v = detail::AudioVoices::Current();
    return v ? v->driver() : std::string();
}

int AudioDevice::busyVoices() {
    auto* v = detail::AudioVoices::Current();
    return v ? v->busyCount() : 0;
}

std::vector<AudioVoiceInfo> AudioDevice::Voices() {
    auto* v = detail::AudioVoices::Current();
    return v ? v->Describe() : std::vector<AudioVoiceInfo>{};
}

std::shared_ptr<AudioMixer> AudioDevice::mixer() {
    auto* v = detail::AudioVoices::Current();
    return v ? v->mixer() : nullptr;
}

void AudioDevice::SetMixer(std::shared_ptr<AudioMixer> mixer) {
    // With no voices running the mixer is dropped, not kept for later.
    if (auto* v = detail::AudioVoices::Current()) v->SetMixer(std::move(mixer));
}

void AudioDevice::SetDriverForTests(std::string driverName) {
    // Goes to a static setting, so it works before any voices exist.
    detail::AudioVoices::SetDriverOverride(std::move(driverName));
}

}  // namespace engine
