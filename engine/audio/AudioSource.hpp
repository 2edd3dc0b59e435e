#pragma once
// A component that plays clips on the engine's voices.
//
// - Play starts `clip` from the beginning (or from a time set while stopped), Stop ends it
//   and its one-shots, Pause holds them and UnPause goes on. isPlaying is about `clip`
//   only: true from Play until it ends, is stopped, paused or loses its voice.
// - Every sound asks for one of AudioDevice::VOICE_COUNT voices. When all are busy it takes
//   the voice of the lowest-priority sound playing (the oldest of those when several tie)
//   if its own priority is higher (a smaller number); otherwise it is not played. Equal
//   priority never steals. Both outcomes are logged at info level.
// - A disabled source, or one on an inactive object, cannot play (logged as a warning);
//   disabling it or deactivating its object stops it, and enabling it again replays the
//   clip when playOnAwake is set.
// - Changes of volume, mute and group reach a playing voice at the end of the frame, a change
//   of loop on the next audio update (turning it off lets the pass under way finish). The
//   priority counts as it was when the sound started.
//
// 2D only: position, spatialBlend and dopplerLevel are kept for content but change
// nothing. pitch is kept too but not honoured: clips always play at their own speed.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"

namespace engine {

class AudioSource : public Behaviour {
    ENGINE_TYPE(AudioSource, Behaviour)

public:
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;  // linear, 0 to 1
    float pitch = 1.0f;
    int priority = 128;  // 0 highest to 256 lowest
    bool loop = false;
    bool mute = false;  // silent but still playing: time runs on
    bool playOnAwake = true;
    float spatialBlend = 0.0f;
    float dopplerLevel = 1.0f;
    // A group of AudioDevice::mixer() by name ("UI") or path ("Master/UI"); empty to bypass
    // the mixer. An unknown name is logged once and treated as empty.
    std::string outputAudioMixerGroup;

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Plays `oneShotClip` on a voice of its own, at this source's volume times volumeScale,
    // over whatever the source is playing. Stop and Pause reach it too.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale = 1.0f);

    bool isPlaying() const;
    // Seconds into the clip. Setting it while playing or paused seeks; while stopped it sets
    // where the next Play starts. Clamped to the clip's length.
    float time() const;
    void SetTime(float seconds);

    // volume × its group's volume × the parent groups' (0 when muted).
    float effectiveVolume() const;

    // Plays a clip once from a new object "One shot audio" at `position`, which destroys
    // itself when the sound is over (or at once when it got no voice).
    static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& oneShotClip, Vector3 position,
                                float volume = 1.0f);

    static void Reflect(Reflector<AudioSource>& r);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t mainVoice = 0;
    float startTime = 0.0f;
    bool warnedNoClip = false;
};

}  // namespace engine
