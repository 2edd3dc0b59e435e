#pragma once
// The sound output as a whole: which device plays, the fixed set of voices, and the mixer
// that sources route through.
//
// Windowed runs open the real device; headless runs open SDL's "dummy" driver, which mixes
// in real time into nothing, so the same code path runs everywhere. When no device opens
// at all, one warning is logged and the voices go on silently with the same bookkeeping.
// Either way a voice's timeline follows the engine's unscaled clock (one frame's dt at a
// time), not the device: a headless run stays a pure function of its frames, and a sound
// lasts its clip's length in game time on every machine.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioMixer;

// One busy voice, for diagnostics and tests.
struct AudioVoiceInfo {
    int channel = 0;
    std::string clip;    // the clip's name
    std::string source;  // the name of the source's object ("" once it is gone)
    int priority = 128;
    bool oneShot = false;
    bool loop = false;
    bool paused = false;  // by its source or by the listener
    float time = 0.0f;    // seconds into the clip
    float volume = 0.0f;  // linear volume sent to the channel, listener volume included
    // What the device reports for the channel: volume 0..128 and whether it still has sound
    // to play. -1 and false when running silently.
    int deviceVolume = -1;
    bool devicePlaying = false;
};

class AudioDevice {
public:
    // The voice limit: sounds beyond it steal by priority or are not played.
    static constexpr int VOICE_COUNT = 32;

    // True while sound goes to a device (the real one or the dummy driver).
    static bool isOpen();
    // The SDL audio driver in use ("dummy" headless); empty when silent or not running.
    static std::string driver();

    static int busyVoices();
    static std::vector<AudioVoiceInfo> Voices();

    // The mixer that sources' outputAudioMixerGroup names refer to: content/Audio/Mixer.mixer.json,
    // loaded on first use, unless one was set. Null when there is none (logged once).
    static std::shared_ptr<AudioMixer> mixer();
    static void SetMixer(std::shared_ptr<AudioMixer> mixer);

    // Makes the next Engine::Init ask SDL for this audio driver instead of the usual choice;
    // an empty name restores it. Tests use a driver that does not exist to run silently.
    static void SetDriverForTests(std::string driverName);
};

}  // namespace engine
