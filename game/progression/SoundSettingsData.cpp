/*
 * Keeps the two audio switches in static memory and in PlayerPrefs. The getters and the snapshot
 * name call Load first, so a change to the stored values shows at the next read, while the setters
 * update memory and then write and save at once.
 */
#include "game/progression/SoundSettingsData.hpp"

#include "engine/core/StaticReset.hpp"
#include "engine/data/PlayerPrefs.hpp"

bool SoundSettingsData::isMusicEnabled = true;
bool SoundSettingsData::isEffectsEnabled = true;
bool SoundSettingsData::isLoaded = false;

ENGINE_STATIC_RESET("game.SoundSettingsData", [] { SoundSettingsData::ResetForTests(); });

void SoundSettingsData::Load() {
    // Only a stored 1 counts as on: a 2 or a 0 reads as off, and a missing key takes the default
    // 1.
    isMusicEnabled = engine::PlayerPrefs::GetInt(MUSIC_KEY, 1) == 1;
    isEffectsEnabled = engine::PlayerPrefs::GetInt(EFFECTS_KEY, 1) == 1;
    isLoaded = true;
}

bool SoundSettingsData::IsMusicEnabled() {
    Load();
    return isMusicEnabled;
}

bool SoundSettingsData::IsSoundEnabled() {
    Load();
    return isEffectsEnabled;
}

void SoundSettingsData::SetMusicEnabled(bool value) {
    isMusicEnabled = value;
    engine::PlayerPrefs::SetInt(MUSIC_KEY, value ? 1 : 0);
    engine::PlayerPrefs::Save();
}

void SoundSettingsData::SetEffectsEnabled(bool value) {
    isEffectsEnabled = value;
    Save();
}

void SoundSettingsData::Save() {
    engine::PlayerPrefs::SetInt(EFFECTS_KEY, isEffectsEnabled ? 1 : 0);
    engine::PlayerPrefs::SetInt(MUSIC_KEY, isMusicEnabled ? 1 : 0);
    engine::PlayerPrefs::Save();
}

// Both switches come from the same Load; stored music 0 and effects 1, for example, give
// "EffectsWithNoMusic".
std::string SoundSettingsData::GetAudioMixerSnapshotName() {
    Load();
    if (isMusicEnabled) return isEffectsEnabled ? "MusicWithEffects" : "MusicWithNoEffects";
    return isEffectsEnabled ? "EffectsWithNoMusic" : "NoMusicNoEffects";
}

void SoundSettingsData::ResetForTests() {
    isMusicEnabled = true;
    isEffectsEnabled = true;
    isLoaded = false;
}
