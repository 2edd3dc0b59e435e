#pragma once
// The one process-wide player of short sounds: 20 audio sources under its object, every clip of
// the content folder "Sounds" grouped by name ("Error_1" and "Error_2" form "Error"), and
// PlayRandomSound, which plays a random clip of a group on a free source (or takes over one
// playing something less important). Kept across scene loads; later copies destroy themselves.
// It sets itself up as soon as it is created rather than on its first frame, so that sounds asked
// for on the first frame of the scene that brings it (the start scroll's) are not lost.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.hpp"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class SoundManager : public engine::Behaviour {
    ENGINE_TYPE(SoundManager, engine::Behaviour)

public:
    ENGINE_NESTED_ENUM(MIXER_GROUP, "SoundManager.MIXER_GROUP", UI = 0, DEFAULT = 1, DUCK1 = 2, DUCK2 = 3,
                       DUCK3 = 4)

    static constexpr int NUM_AUDIO_SOURCES = 20;
    static constexpr const char* SOUNDS_FOLDER = "Sounds";

    static engine::Handle<SoundManager> instance;
    static bool hasLoaded;  // nothing plays before
    static bool hasInit;

    // Mixer group names (of the engine's mixer) for the MIXER_GROUP values, set in content.
    std::string UIMixerGroup = "UI";
    std::string defaultMixerGroup = "DEFAULT";
    std::string duck1MixerGroup = "DUCK1";
    std::string duck2MixerGroup = "DUCK2";
    std::string duck3MixerGroup = "DUCK3";

    std::map<std::string, std::vector<std::shared_ptr<engine::AudioClip>>> sounds;
    std::vector<engine::Handle<engine::AudioSource>> audioSources;  // NUM_AUDIO_SOURCES of them

    // Plays one random clip of group `sound` at `position`. Silent no-op before loading, for an
    // unknown group, off screen with onlyIfOnScreen, or when every source plays something at
    // least as important (priority: 0 most important).
    static void PlayRandomSound(const std::string& sound, engine::Vector3 position, float volumeModifier,
                                bool onlyIfOnScreen, int priority, MIXER_GROUP mixerGroup);
    // The group name for a value; empty (no group) for a value outside the enum.
    std::string GetMixerGroup(MIXER_GROUP mixerGroup) const;
    // Nothing to do: the player sets itself up when its component starts.
    static void Init();

    // A clip's group: its name up to the last "_", or the whole name without one.
    static std::string GroupKey(std::string_view clipName);

    static void ResetForTests();

    static void Reflect(engine::Reflector<SoundManager>& r);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void LoadSounds();
};
