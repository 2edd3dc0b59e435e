// Clips from the content folder: what a file tells about itself, load states, bad files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/audio/AudioTestSupport.hpp"

using namespace engine;
using audiotest::AudioTest;

namespace {

// Binary mode keeps line-end translation away from the bytes. The stream is a temporary, so the
// file is flushed and closed by the time the function returns.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A 16-bit mono PCM WAV header for `frames` frames, followed by that many zero frames.
std::string PcmWav(std::uint32_t frames, std::uint32_t rate) {
    // WAV numbers are stored low byte first, and shifting gives that order on any host: 0x11223344
    // becomes 44 33 22 11.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
    };
    auto le16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    };
    // A 16-bit mono frame takes 2 bytes, so 11025 frames give 22050 bytes of data. The RIFF size
    // counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the data chunk's
    // head make the 36 added to it.
    const std::uint32_t data = frames * 2;
    std::string s = "RIFF" + le32(36 + data) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
                    le32(rate * 2) + le16(2) + le16(16) + "data" + le32(data);
    s.append(data, '\0');
    return s;
}

// A content folder of its own: a good WAV, the Ogg test clip and files that are no clips.
class ScratchContentTest : public AudioTest {
protected:
    // The test framework runs constructors before SetUp, so the folder is filled and
    // options.contentDir points at it before the engine starts. The content member is built before
    // this body runs, so its path can be used here.
    ScratchContentTest() {
        const auto root = content.path();
        std::filesystem::create_directories(root / "Sounds");
        std::filesystem::copy_file(testsupport::ContentDir() + "/Sounds/Click_1.wav",
                                   root / "Sounds/Click_1.wav");
        std::filesystem::copy_file(audiotest::DataDir() + "/Tone_1.ogg", root / "Sounds/Tone_1.ogg");
        // The length is given because the literal holds zero bytes; without it the string would
        // end after the fifth byte. It counts 4 + 4 + 4 + 12 = 24.
        WriteFile(root / "Sounds/Garbage_1.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24));
        WriteFile(root / "Sounds/Text_1.ogg", "this is not a sound at all");
        // The header is valid but no frames follow, which makes this an empty clip and not a
        // broken one. The next file holds 11025 frames at 44100 a second, 0.25 s.
        WriteFile(root / "Sounds/Empty_1.wav", PcmWav(0, 22050));
        WriteFile(root / "Sounds/Quarter_1.wav", PcmWav(11025, 44100));
        options.contentDir = root.string();
    }

    testsupport::TempDir content;
};

}  // namespace

// ---------------------------------------------------------------- the game's clips

TEST_F(AudioTest, LoadAllGivesEveryClipOfAFolderSortedByName) {
    auto clips = Resources::LoadAll<AudioClip>("Sounds");
    std::vector<std::string> names;
    for (auto& c : clips) names.push_back(c->name());
    // Every .wav file of the folder, by name: the folder grows with the game's sound groups.
    std::vector<std::string> expected;
    // A directory iterator gives entries in no fixed order, so the names are sorted before they
    // are compared with the order LoadAll promises.
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::ContentDir() + "/Sounds"))
        if (entry.path().extension() == ".wav") expected.push_back(entry.path().stem().string());
    std::sort(expected.begin(), expected.end());
    // Guards against a wrong or nearly empty folder, where two short lists could agree and prove
    // nothing.
    ASSERT_GE(expected.size(), 11u);
    EXPECT_EQ(names, expected);
    for (auto& c : clips) {
        SCOPED_TRACE(c->name());
        EXPECT_EQ(c->loadState(), AudioDataLoadState::LOADED);
        EXPECT_TRUE(c->preloadAudioData());
        EXPECT_EQ(c->channels(), 1);
        EXPECT_GT(c->length(), 0.0f);
        // The cast makes this a floating-point division; whole numbers would cut off the fraction
        // of a second.
        EXPECT_NEAR(c->length(), static_cast<double>(c->samples()) / c->frequency(), 1e-6);
        EXPECT_EQ(c->path(), "Sounds/" + c->name());
    }
}

TEST_F(AudioTest, AClipKnowsItsLengthRateAndChannelsFromTheFile) {
    // The menu loop is written as 8 s of mono at 22.05 kHz; the effects at 44.1 kHz.
    auto music = Clip("Sounds/Music_Menu_1");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->frequency(), 22050);
    EXPECT_EQ(music->samples(), 8 * 22050);
    EXPECT_FLOAT_EQ(music->length(), 8.0f);
    auto error = Clip("Sounds/Error_1");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->frequency(), 44100);
    EXPECT_EQ(error->name(), "Error_1");
}

TEST_F(AudioTest, LoadingTheSamePathTwiceGivesTheSameClip) {
    // Compares the pointers and not the contents, so both loads must give one shared object.
    EXPECT_EQ(Clip("Sounds/Click_1"), Clip("Sounds/Click_1"));
}

TEST_F(AudioTest, AMissingClipIsNullAndLogsItsPath) {
    EXPECT_EQ(Clip("Sounds/Missing_7"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Sounds/Missing_7"));
    // The frame goes on, and other clips still play.
    Step(1);
    auto* s = MakeSource("Other", Clip("Sounds/Click_1"));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, UnloadingStopsItsVoicesAndAPlayDecodesAgain) {
    auto clip = Clip("Sounds/Error_1");
    auto* s = MakeSource("Speaker", clip);
    s->Play();
    ASSERT_TRUE(s->isPlaying());
    // Unloading under a playing source takes the voice away at once, with no step in between. The
    // clip object itself stays usable: the next Play on the same source decodes it again.
    EXPECT_TRUE(clip->UnloadAudioData());
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::UNLOADED);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioDevice::busyVoices(), 0);
    s->Play();
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::LOADED);
    EXPECT_TRUE(s->isPlaying());
    auto voice = VoiceOf("Speaker");
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->devicePlaying);
}

// ---------------------------------------------------------------- formats and bad files

TEST_F(ScratchContentTest, AnOggVorbisClipLoadsAndPlaysOnTheDevice) {
    auto tone = Clip("Sounds/Tone_1");
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->loadState(), AudioDataLoadState::LOADED);
    EXPECT_EQ(tone->channels(), 1);
    EXPECT_EQ(tone->frequency(), 22050);
    EXPECT_EQ(tone->samples(), 11025);
    EXPECT_FLOAT_EQ(tone->length(), 0.5f);
    auto* s = MakeSource("Tone", tone);
    s->Play();
    auto voice = VoiceOf("Tone");
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->devicePlaying);
}

TEST_F(ScratchContentTest, AFileThatIsNoClipFailsWithItsPathAndNeverPlays) {
    struct Case {
        const char* path;
    };
    // Unlike a missing file, which gives null, a file that can't be decoded gives a clip in the
    // FAILED state. Its length is 0, a further load fails too, and Play neither starts the source
    // nor takes a voice.
    for (const Case& c : {Case{"Sounds/Garbage_1"}, Case{"Sounds/Text_1"}}) {
        SCOPED_TRACE(c.path);
        auto clip = Clip(c.path);
        ASSERT_TRUE(clip) << "a file that is there still gives a clip, marked as failed";
        EXPECT_EQ(clip->loadState(), AudioDataLoadState::FAILED);
        EXPECT_EQ(clip->length(), 0.0f);
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.path));
        EXPECT_FALSE(clip->LoadAudioData());
        auto* s = MakeSource(std::string("Speaker ") + c.path, clip);
        s->Play();
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(AudioDevice::busyVoices(), 0);
    }
    // Runs a frame with both refused sources still in the scene.
    Step(1);
}

TEST_F(ScratchContentTest, AnEmptyClipLoadsButHasNothingToPlay) {
    auto empty = Clip("Sounds/Empty_1");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->loadState(), AudioDataLoadState::LOADED);
    EXPECT_EQ(empty->length(), 0.0f);
    auto* s = MakeSource("Speaker", empty);
    s->loop = true;  // a zero-length loop must not hold a voice for ever
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioDevice::busyVoices(), 0);
    EXPECT_TRUE(log->Contains("Sounds/Empty_1"));
}

TEST_F(ScratchContentTest, LoadAllSkipsNothingThatIsThereAndKeepsTheNameOrder) {
    std::vector<std::string> names;
    for (auto& c : Resources::LoadAll<AudioClip>("Sounds")) names.push_back(c->name());
    // The two undecodable files and the empty one are listed as well, and .wav and .ogg files are
    // sorted together by name without extension.
    const std::vector<std::string> expected = {"Click_1",   "Empty_1", "Garbage_1",
                                               "Quarter_1", "Text_1",  "Tone_1"};
    EXPECT_EQ(names, expected);
}

// ---------------------------------------------------------------- no device at all

class SilentTest : public ScratchContentTest {
protected:
    // Runs after the base constructor has filled the folder but still before SetUp, so the driver
    // name is in place when the device would be opened.
    SilentTest() { AudioDevice::SetDriverForTests("no-such-driver"); }
    // The driver setting is static and outlives the fixture, so without this call later tests in
    // the same process would inherit the driver that does not exist.
    ~SilentTest() override { AudioDevice::SetDriverForTests(""); }
};

TEST_F(SilentTest, WithoutADeviceOneWarningIsLoggedAndSoundsStillTakeTheirTime) {
    EXPECT_FALSE(AudioDevice::isOpen());
    EXPECT_EQ(AudioDevice::driver(), "");
    EXPECT_EQ(log->Count("no output device"), 1);

    auto quarter = Clip("Sounds/Quarter_1");
    auto tone = Clip("Sounds/Tone_1");
    ASSERT_TRUE(quarter && tone);
    EXPECT_EQ(quarter->loadState(), AudioDataLoadState::LOADED);
    EXPECT_FLOAT_EQ(quarter->length(), 0.25f);
    EXPECT_FLOAT_EQ(tone->length(), 0.5f);

    auto* s = MakeSource("Speaker", tone);
    s->Play();
    ASSERT_TRUE(s->isPlaying());
    auto voice = VoiceOf("Speaker");
    ASSERT_TRUE(voice);
    // With no device the voice still exists and the source counts as playing, but nothing reaches
    // a device channel: the device volume stays at -1. The end of the sound therefore has to come
    // from the engine's clock, which the frame count below checks.
    EXPECT_EQ(voice->deviceVolume, -1);
    EXPECT_FALSE(voice->devicePlaying);
    const int frames = StepUntil([&] { return !s->isPlaying(); });
    // 0.5 s at 60 frames a second: it ends on the frame whose clock reaches 0.5 s.
    EXPECT_EQ(frames, 30);
    // Counted again after a whole sound has played, to show that playing does not repeat the
    // warning.
    EXPECT_EQ(log->Count("no output device"), 1);
}

// ---------------------------------------------------------------- loaded before the engine

class EarlyClipTest : public AudioTest {
protected:
    // Tools read content with no engine running: the clip cannot be decoded for a device yet.
    EarlyClipTest() {
        // No engine is there to set the content root, so it is set by hand before loading.
        // Clearing the cache afterwards leaves this clip alive through the fixture's own pointer.
        Resources::SetContentRoot(testsupport::ContentDir());
        early = Resources::Load<AudioClip>("Sounds/Error_1");
        Resources::ClearCache();
    }
    std::shared_ptr<AudioClip> early;
};

TEST_F(EarlyClipTest, AClipLoadedWithoutAnEngineKnowsItsLengthAndDecodesOnFirstPlay) {
    ASSERT_TRUE(early);
    EXPECT_EQ(early->loadState(), AudioDataLoadState::UNLOADED);
    EXPECT_FALSE(early->preloadAudioData());
    // Rate and length are known although nothing is decoded yet; the Play below is what moves the
    // clip from UNLOADED to LOADED.
    EXPECT_EQ(early->frequency(), 44100);
    EXPECT_GT(early->length(), 0.0f);

    auto* s = MakeSource("Speaker", early);
    s->Play();
    EXPECT_EQ(early->loadState(), AudioDataLoadState::LOADED);
    auto voice = VoiceOf("Speaker");
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->devicePlaying);

    // Its samples are in the device's format, so they go with the device.
    Engine::Shutdown();
    // After Shutdown only the clip is used, because the fixture holds it itself. With no device
    // format to decode to, loading it again fails.
    EXPECT_EQ(early->loadState(), AudioDataLoadState::UNLOADED);
    EXPECT_FALSE(early->LoadAudioData());
}
