#pragma once
// Engine-internal: the output device and its voices. Game code uses AudioSource,
// AudioListener and AudioDevice and never includes this.
//
// A voice is one SDL_mixer channel. Its timeline is kept here on the unscaled clock: the
// channel mirrors it (started, seeked, paused, volume set) but never decides when a sound
// is over, so the same frames give the same results with a real device, the dummy driver
// or none at all.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDevice.hpp"
#include "engine/core/Handle.hpp"

struct Mix_Chunk;

namespace engine {

class AudioClip;
class AudioMixer;
class AudioMixerGroup;
class AudioSource;

struct AudioClipAccess {
    // The loader behind Resources: reads the file's header (and decodes it when a device is
    // open). Never null: a file that is no clip gives a FAILED clip, logged with its path.
    static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file,
                                               const std::string& contentPath);
    // The clip's samples in the device's format, decoded on first use; null when running
    // silently or when the clip failed.
    static Mix_Chunk* Chunk(AudioClip& clip);
    // Frees the samples of every clip: the device is closing and they are in its format.
    static void ReleaseAllSamples();
};

struct AudioListenerAccess {
    static void Reset();
};

namespace detail {

struct PlayRequest {
    AudioSource* source = nullptr;
    std::shared_ptr<AudioClip> clip;
    bool oneShot = false;
    float volumeScale = 1.0f;
    int priority = 128;
    bool loop = false;
    float startTime = 0.0f;
};

class AudioVoices {
public:
    // The running engine's voices; null outside Engine::Init / Shutdown.
    static AudioVoices* Current();

    explicit AudioVoices(bool headless);
    ~AudioVoices();
    AudioVoices(const AudioVoices&) = delete;
    AudioVoices& operator=(const AudioVoices&) = delete;

    bool deviceOpen() const { return open; }
    const std::string& driver() const { return driverName; }

    // A voice id, or 0 when the sound got no voice (or cannot play at all).
    std::uint64_t Start(const PlayRequest& request);
    void Stop(std::uint64_t id);
    // The source's sound and its one-shots.
    void StopAll(const AudioSource* source);
    void SetSourcePaused(const AudioSource* source, bool paused);
    void SetListenerPaused(bool paused);
    // Before a clip's samples go away.
    void StopClip(const AudioClip* clip);

    // Busy and not yet at its end.
    bool IsAlive(std::uint64_t id) const;
    bool IsPaused(std::uint64_t id) const;
    float TimeOf(std::uint64_t id) const;
    void Seek(std::uint64_t id, float seconds);

    // Once a frame after the routines: ends finished voices, follows loop changes, wraps
    // looping channels and removes one-shot objects whose sound is over.
    void Update();
    // Once a frame at its end: volumes and pause states to the channels.
    void SyncChannels();

    // A source made by PlayClipAtPoint: destroyed once it has no voice.
    void AddTemporary(AudioSource* source);

    std::shared_ptr<AudioMixer> mixer();
    void SetMixer(std::shared_ptr<AudioMixer> m);
    // The linear gain of the named group for `source` (1 for an empty or unknown name).
    float GroupVolume(std::string_view groupName, const AudioSource& source);

    int busyCount() const;
    std::vector<AudioVoiceInfo> Describe() const;

    static void SetDriverOverride(std::string driver);

private:
    struct Voice;
    Voice* Find(std::uint64_t id);
    const Voice* Find(std::uint64_t id) const;
    double Elapsed(const Voice& v, double now) const;
    bool Finished(const Voice& v, double now) const;
    void Reap(double now);
    void Release(Voice& v);
    void StartChannel(Voice& v, double offsetSeconds);
    void SyncPause(Voice& v);
    void SyncVolume(Voice& v);
    void SetLoop(Voice& v, bool loop, double now);
    void Freeze(Voice& v, double now);
    void Thaw(Voice& v, double now);
    void OpenDevice(bool headless);
    void CloseDevice();

    std::vector<Voice> voices;
    std::uint64_t nextId = 1;
    bool open = false;
    bool sdlAudioStarted = false;
    std::string driverName;
    int deviceFrequency = 0;
    int bytesPerFrame = 0;
    bool warnedChannelError = false;
    std::vector<Handle<AudioSource>> temporaries;
    std::shared_ptr<AudioMixer> activeMixer;
    bool mixerLookedUp = false;
};

}  // namespace detail
}  // namespace engine
