#pragma once
// The ears of the game: a global pause and a global volume over every voice.
// Both return to "not paused" and 1 at every Engine::Init.

namespace engine {

class AudioListener {
public:
    // While paused every voice holds where it is (its time stands still) and sources keep
    // reporting isPlaying; sounds started meanwhile wait too. Unpausing goes on from there.
    static bool pause() { return paused; }
    static void SetPause(bool value);

    // Linear, 0 to 1, multiplied into every voice.
    static float volume() { return masterVolume; }
    static void SetVolume(float value);

private:
    friend struct AudioListenerAccess;
    static inline bool paused = false;
    static inline float masterVolume = 1.0f;
};

}  // namespace engine
