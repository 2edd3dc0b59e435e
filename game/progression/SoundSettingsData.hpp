#pragma once
// The player's two audio switches, one preference each ("isMusicEnabled", "isEffectsEnabled": 1 on,
// anything else off, absent on). Every read re-reads them, so the stored values always win.

#include <string>

class SoundSettingsData {
public:
    static constexpr const char* MUSIC_KEY = "isMusicEnabled";
    static constexpr const char* EFFECTS_KEY = "isEffectsEnabled";

    static bool isMusicEnabled;
    static bool isEffectsEnabled;
    static bool isLoaded;

    static void Load();
    static bool IsMusicEnabled();
    static bool IsSoundEnabled();
    static void SetMusicEnabled(bool value);
    static void SetEffectsEnabled(bool value);
    static void Save();
    // "MusicWithEffects", "MusicWithNoEffects", "EffectsWithNoMusic" or "NoMusicNoEffects": the mixer
    // snapshot the callers move to (over 0.5 s).
    static std::string GetAudioMixerSnapshotName();

    static void ResetForTests();
};
