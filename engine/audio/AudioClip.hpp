#pragma once
// A sound from the content folder (WAV or Ogg Vorbis), loaded by path:
// Resources::Load<AudioClip>("Sounds/Error_1"), or a whole folder with LoadAll<AudioClip>.
// Length, channels and rate come from the file itself, so they are known even when no
// output device is open. The samples are decoded into the device's format when the clip
// loads (or, when no engine was running then, on first play).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/Asset.hpp"
#include "engine/core/Reflection.hpp"

namespace engine {

// LOADING is part of the set for completeness only: decoding is synchronous, so a clip is
// never seen half-way.
ENGINE_ENUM(AudioDataLoadState, UNLOADED, LOADING, LOADED, FAILED)

class AudioClip : public Asset {
public:
    AudioClip();
    ~AudioClip() override;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Seconds of sound at its own rate; 0 for a clip that failed to load.
    float length() const { return lengthSeconds; }
    int channels() const { return channelCount; }
    int frequency() const { return sampleRate; }
    // Sample frames (one per channel group).
    std::int64_t samples() const { return frameCount; }

    // LOADED: ready to play (decoded for the device, or nothing to decode when running
    // silently). UNLOADED: the file was read but the samples are not decoded yet. FAILED:
    // the file could not be read or decoded (logged with its path); it never plays.
    AudioDataLoadState loadState() const { return state; }
    // Whether the clip was made ready to play as it loaded (false when it loaded while no
    // engine ran, as in tools that read content without one: it is decoded on first play).
    bool preloadAudioData() const { return preloaded; }

    // Decodes the samples now. False when the clip failed or no engine is running.
    bool LoadAudioData();
    // Stops every voice playing the clip and frees its samples; a later play decodes again.
    // False for a failed clip.
    bool UnloadAudioData();

private:
    friend struct AudioClipAccess;
    struct Samples;

    float lengthSeconds = 0.0f;
    int channelCount = 0;
    int sampleRate = 0;
    std::int64_t frameCount = 0;
    AudioDataLoadState state = AudioDataLoadState::UNLOADED;
    bool preloaded = false;
    std::filesystem::path file;
    std::string label;  // the content path, for log lines
    std::unique_ptr<Samples> decoded;
};

}  // namespace engine
