/*
 * Checks the two switches for music and effects, which are saved as integers in PlayerPrefs and
 * together choose one of four audio mixer snapshot names. SoundSettingsData also holds the
 * switches in static members, but a stored value replaces the one in memory when it is read. A
 * switch that was never stored counts as on.
 */
#include <string>

#include "engine/data/PlayerPrefs.hpp"
#include "game/progression/SoundSettingsData.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;

namespace {

class SoundSettingsDataTest : public testsupport::EngineTest {};

TEST_F(SoundSettingsDataTest, StoredValuesPickTheSnapshot) {
    struct Case {
        int music;  // -1: no key stored
        int effects;
        bool musicOn;
        bool effectsOn;
        const char* snapshot;
    };
    // Any stored number other than 1 is off, so 2 and -3 both switch off, while a missing key is
    // on. In the last row, music has no key and effects holds -3, which gives
    // "MusicWithNoEffects".
    const Case cases[] = {
        {-1, -1, true, true, "MusicWithEffects"},    {1, 0, true, false, "MusicWithNoEffects"},
        {0, 1, false, true, "EffectsWithNoMusic"},   {0, 0, false, false, "NoMusicNoEffects"},
        {2, -1, false, true, "EffectsWithNoMusic"},  // only 1 means on
        {-1, -3, true, false, "MusicWithNoEffects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.music) + "/" + std::to_string(c.effects));
        // An absent key has a meaning of its own here, so values left from the row before would
        // spoil the rows with -1.
        PlayerPrefs::DeleteAll();
        if (c.music != -1) PlayerPrefs::SetInt("isMusicEnabled", c.music);
        if (c.effects != -1) PlayerPrefs::SetInt("isEffectsEnabled", c.effects);
        EXPECT_EQ(SoundSettingsData::IsMusicEnabled(), c.musicOn);
        EXPECT_EQ(SoundSettingsData::IsSoundEnabled(), c.effectsOn);
        EXPECT_EQ(SoundSettingsData::GetAudioMixerSnapshotName(), c.snapshot);
    }
}

TEST_F(SoundSettingsDataTest, SwitchesAreStoredAsOneOrZero) {
    SoundSettingsData::SetMusicEnabled(false);
    // The fallback 7 is neither 0 nor 1, so a key that was never written fails the check instead
    // of passing as a stored value.
    EXPECT_EQ(PlayerPrefs::GetInt("isMusicEnabled", 7), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("isEffectsEnabled"));

    // Effects off while music is off writes both switches from memory.
    SoundSettingsData::SetEffectsEnabled(false);
    EXPECT_EQ(PlayerPrefs::GetInt("isMusicEnabled", 7), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("isEffectsEnabled", 7), 0);
    EXPECT_EQ(SoundSettingsData::GetAudioMixerSnapshotName(), "NoMusicNoEffects");

    SoundSettingsData::SetMusicEnabled(true);
    EXPECT_EQ(PlayerPrefs::GetInt("isMusicEnabled", 7), 1);
    // Effects stay off from the step before: switching music on does not bring them back.
    EXPECT_EQ(SoundSettingsData::GetAudioMixerSnapshotName(), "MusicWithNoEffects");
}

TEST_F(SoundSettingsDataTest, StoredValuesWinOverMemory) {
    SoundSettingsData::SetMusicEnabled(true);
    // Written past the setter, so memory still says on while the store says off.
    PlayerPrefs::SetInt("isMusicEnabled", 0);
    EXPECT_FALSE(SoundSettingsData::IsMusicEnabled());
    // Reading the switch also brings the copy in memory into line with the stored value.
    EXPECT_FALSE(SoundSettingsData::isMusicEnabled);
    EXPECT_TRUE(SoundSettingsData::isLoaded);
}

TEST_F(SoundSettingsDataTest, SwitchesSurviveARestart) {
    SoundSettingsData::SetEffectsEnabled(false);
    ASSERT_TRUE(PlayerPrefs::Save());
    // Plays a restart within one process: the file is saved and closed, and the static state of
    // both classes is cleared before the same file is opened again. If SoundSettingsData kept its
    // state, the check could pass from memory without reading the file.
    PlayerPrefs::Close();
    PlayerPrefs::ResetForTests();
    SoundSettingsData::ResetForTests();
    ASSERT_TRUE(PlayerPrefs::Open(dataDir->path() / PlayerPrefs::FILE_NAME));
    EXPECT_FALSE(SoundSettingsData::IsSoundEnabled());
    // Music was never switched, so it must still come up as on after the restart.
    EXPECT_TRUE(SoundSettingsData::IsMusicEnabled());
}

}  // namespace
