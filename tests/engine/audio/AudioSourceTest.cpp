// Sources on the dummy device: how long a sound lasts, pausing, muting, looping, seeking,
// one-shots, enabled state and the one-shot objects of PlayClipAtPoint.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/content/Instantiate.hpp"
#include "engine/content/SceneManager.hpp"
#include "tests/engine/audio/AudioTestSupport.hpp"

using namespace engine;
using audiotest::AudioTest;
using audiotest::DT;

namespace {

// The frames a sound of `seconds` lasts when it starts before a frame: it ends on the first
// frame whose clock reaches its length.
int FramesFor(double seconds) {
    // Adds DT frame by frame instead of dividing, so the count follows a clock that moves in whole
    // frames. The 1e-9 slack lets a sum that falls just short through rounding count as reached,
    // which avoids one frame too many. For 0.3 s, 17 frames give 0.283 and 18 give 0.300, so the
    // result is 18; a length of 0 gives 0.
    double t = 0.0;
    int frames = 0;
    while (t + 1e-9 < seconds) {
        t += static_cast<double>(DT);
        ++frames;
    }
    return frames;
}

}  // namespace

// ---------------------------------------------------------------- the device

TEST_F(AudioTest, HeadlessRunsOpenTheDummyDriverWithTheVoiceLimit) {
    EXPECT_TRUE(AudioDevice::isOpen());
    EXPECT_EQ(AudioDevice::driver(), "dummy");
    EXPECT_EQ(AudioDevice::busyVoices(), 0);
    EXPECT_FALSE(log->Contains(LogLevel::Warning, "Audio"));
}

TEST_F(AudioTest, AClipPlaysForItsLengthInFrames) {
    auto clip = Clip("Sounds/Error_1");
    auto* s = MakeSource("Speaker", clip);
    s->Play();
    ASSERT_TRUE(s->isPlaying());
    auto voice = VoiceOf("Speaker");
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->devicePlaying);
    // Full volume comes out as 128 on the device scale; the volume tests below rely on the same
    // scale, where 0.5 gives 64.
    EXPECT_EQ(voice->deviceVolume, 128);
    EXPECT_EQ(voice->clip, "Error_1");

    const int expected = FramesFor(clip->length());
    // Stops one frame short, so the checks on either side of the last step pin the end to an exact
    // frame. The 0.3 s clip still plays after 17 frames and is over after 18.
    Step(expected - 1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), (expected - 1) * DT, 1e-4);
    Step(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioDevice::busyVoices(), 0);
    EXPECT_FALSE(VoiceOf("Speaker"));
    // Once a sound has run out its time reads 0, not the clip's length.
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, TheDummyDeviceReallyMixesWhileTheEngineClockDecidesTheEnd) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Click_1"));  // 45 ms
    s->Play();
    ASSERT_TRUE(VoiceOf("Speaker"));
    // No frame runs: the mixer thread plays the clip out on the wall clock...
    EXPECT_TRUE(WaitForDevice([] {
        // The voice has to stay listed after the device has finished with it, because no frame has
        // run to release it. If it vanished early, this condition would stay false until the
        // deadline and the test would fail.
        auto v = VoiceOf("Speaker");
        return v && !v->devicePlaying;
    }));
    // ...but the game's view only moves with the frames.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    // Now the frames catch up: 45 ms needs three of them, as two reach only 33 ms.
    Step(FramesFor(s->clip->length()));
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, SoundsKeepRealTimeWhenTheTimeScaleIsZero) {
    Time::SetTimeScale(0.0f);
    auto* s = MakeSource("Speaker", Clip("Sounds/Error_1"));
    s->Play();
    // StepUntil gives -1 when the sound never ends, so a clip frozen by the zero time scale fails
    // this comparison instead of hanging the run.
    EXPECT_EQ(StepUntil([&] { return !s->isPlaying(); }), FramesFor(s->clip->length()));
}

TEST_F(AudioTest, PlayAgainRestartsFromTheBeginningOnOneVoice) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Error_1"));
    s->Play();
    Step(10);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    // The second Play must not leave the first voice running beside the new one.
    EXPECT_EQ(AudioDevice::busyVoices(), 1);
    // That makes 10 + 17 = 27 frames since the first Play, well past the 18 the clip lasts. The
    // sound can only still be playing if the second Play reset its end as well as its time.
    Step(FramesFor(s->clip->length()) - 1);
    EXPECT_TRUE(s->isPlaying());
}

// ---------------------------------------------------------------- mute and pause

TEST_F(AudioTest, AMutedSourceKeepsPlayingSilently) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Error_1"));
    s->volume = 0.5f;
    s->Play();
    Step(2);
    s->mute = true;
    Step(1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.0f);
    EXPECT_EQ(VoiceOf("Speaker")->deviceVolume, 0);
    // The muted frame counts like the two before it: muting silences the voice but does not stop
    // its clock.
    EXPECT_NEAR(s->time(), 3 * DT, 1e-4);
    s->mute = false;
    Step(1);
    EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.5f);
    EXPECT_EQ(VoiceOf("Speaker")->deviceVolume, 64);
    // Four of the 18 frames are gone, the muted one included, so 14 are left.
    EXPECT_EQ(StepUntil([&] { return !s->isPlaying(); }), FramesFor(s->clip->length()) - 4);
}

TEST_F(AudioTest, PauseHoldsTheTimeAndUnPauseGoesOnFromThere) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Error_1"));
    s->Play();
    Step(6);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    const float held = s->time();
    EXPECT_NEAR(held, 6 * DT, 1e-4);
    Step(100);  // far longer than the clip
    EXPECT_FLOAT_EQ(s->time(), held);
    // A paused source keeps its voice, so it still takes up one of the limited set while it is
    // silent.
    EXPECT_EQ(AudioDevice::busyVoices(), 1);
    EXPECT_TRUE(VoiceOf("Speaker")->paused);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(VoiceOf("Speaker")->paused);
    // Only the 6 frames before the pause count, which leaves 12 of 18; the 100 paused frames take
    // nothing off.
    EXPECT_EQ(StepUntil([&] { return !s->isPlaying(); }), FramesFor(s->clip->length()) - 6);
}

TEST_F(AudioTest, UnPauseOfAStoppedSourceDoesNothing) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Error_1"));
    // Covers both ways of having nothing to resume: a source that was never played, and further
    // down one that was stopped after playing.
    s->UnPause();
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    s->Stop();
    s->UnPause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioDevice::busyVoices(), 0);
}

TEST_F(AudioTest, TheListenerPauseHoldsEverySoundWhichStillCountsAsPlaying) {
    auto* a = MakeSource("A", Clip("Sounds/Error_1"));
    auto* b = MakeSource("B", Clip("Sounds/Death_1"));
    a->Play();
    b->Play();
    Step(3);
    AudioListener::SetPause(true);
    auto* late = MakeSource("Late", Clip("Sounds/Error_1"));
    late->Play();  // started during the pause: waits with the others
    Step(200);
    // This differs from the source's own Pause, after which isPlaying is false. Code that waits
    // for a sound to end keeps waiting through a listener pause.
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    EXPECT_TRUE(late->isPlaying());
    EXPECT_NEAR(a->time(), 3 * DT, 1e-4);
    EXPECT_FLOAT_EQ(late->time(), 0.0f);
    for (auto& v : AudioDevice::Voices()) EXPECT_TRUE(v.paused) << v.source;
    AudioListener::SetPause(false);
    // The first source had used 3 of its 18 frames, so it ends 15 after the resume. The late one
    // starts from 0 at the resume and still has 3 frames to go at that point, which the next check
    // relies on.
    EXPECT_EQ(StepUntil([&] { return !a->isPlaying(); }), FramesFor(a->clip->length()) - 3);
    EXPECT_TRUE(late->isPlaying());
}

TEST_F(AudioTest, APausedSourceStaysPausedWhenTheListenerResumes) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Error_1"));
    s->Play();
    Step(2);
    s->Pause();
    // The two pauses are separate holds on the same voice: lifting the listener's must leave the
    // source's own in place. Only the 2 frames before Pause count, so the time stays there through
    // all 10 that follow.
    AudioListener::SetPause(true);
    Step(5);
    AudioListener::SetPause(false);
    Step(5);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_NEAR(s->time(), 2 * DT, 1e-4);
    s->UnPause();
    Step(1);
    EXPECT_NEAR(s->time(), 3 * DT, 1e-4);
}

TEST_F(AudioTest, TheListenerVolumeScalesEveryChannel) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Error_1"));
    s->Play();
    AudioListener::SetVolume(0.25f);
    // No frame runs between the call and this check, so the new volume has to reach voices that
    // are already playing at once. A quarter of 128 is 32.
    EXPECT_EQ(VoiceOf("Speaker")->deviceVolume, 32);
    AudioListener::SetVolume(7.0f);  // clamped
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(VoiceOf("Speaker")->deviceVolume, 128);
}

// ---------------------------------------------------------------- loop and seek

TEST_F(AudioTest, ALoopedSourceKeepsPlayingAndItsTimeWraps) {
    auto clip = Clip("Sounds/Error_1");  // 0.3 s
    auto* s = MakeSource("Speaker", clip);
    s->loop = true;
    s->Play();
    Step(100);  // 1.67 s: five passes and a bit
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GE(s->time(), 0.0f);
    EXPECT_LT(s->time(), clip->length());
    // 100 frames make 1.667 s; taking off five passes of 0.3 s leaves about 0.167 s into the
    // sixth.
    EXPECT_NEAR(s->time(), std::fmod(100 * DT, clip->length()), 1e-3);
    auto voice = VoiceOf("Speaker");
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->loop);
    EXPECT_TRUE(voice->devicePlaying);
}

TEST_F(AudioTest, TurningLoopOffEndsTheSoundAtTheEndOfThePassUnderWay) {
    auto clip = Clip("Sounds/Error_1");  // 0.3 s = 18 frames
    auto* s = MakeSource("Speaker", clip);
    s->loop = true;
    s->Play();
    Step(24);  // 6 frames into the second pass
    s->loop = false;
    const int left = StepUntil([&] { return !s->isPlaying(); });
    // With 6 of 18 frames of the second pass done, 12 remain. One frame either way is allowed,
    // since the time left over after the wrap is rounded and may end just before or just after a
    // frame.
    EXPECT_NEAR(left, FramesFor(clip->length()) - 6, 1);
}

TEST_F(AudioTest, SeekingMovesTheTimeAndTheEnd) {
    auto clip = Clip("Sounds/Music_Menu_1");  // 8 s
    auto* s = MakeSource("Music", clip);
    s->Play();
    Step(3);
    s->SetTime(7.5f);
    EXPECT_FLOAT_EQ(s->time(), 7.5f);
    EXPECT_TRUE(VoiceOf("Music")->devicePlaying);
    // The end is worked out from the new position: 8 - 7.5 leaves 0.5 s, or 30 frames, whatever
    // was played before the seek.
    EXPECT_EQ(StepUntil([&] { return !s->isPlaying(); }), FramesFor(0.5));
}

TEST_F(AudioTest, TimeSetWhileStoppedIsWhereTheNextPlayStarts) {
    auto clip = Clip("Sounds/Music_Menu_1");
    auto* s = MakeSource("Music", clip);
    s->SetTime(6.0f);
    EXPECT_FLOAT_EQ(s->time(), 6.0f);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 6.0f);
    // From 6 s there are 2 s left, which is 120 frames. The source must still play after 119 and
    // be over after one more.
    Step(FramesFor(2.0) - 1);
    EXPECT_TRUE(s->isPlaying());
    Step(1);
    EXPECT_FALSE(s->isPlaying());
    // A later Play starts from the beginning again.
    s->Play();
    // The position set while stopped serves one Play only; otherwise this would read 6 again.
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, SeekingIsClampedToTheClip) {
    auto clip = Clip("Sounds/Music_Menu_1");
    auto* s = MakeSource("Music", clip);
    s->Play();
    s->SetTime(-3.0f);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    // NaN compares false with every number, so ordinary range checks let it through. It has to end
    // up as 0 like a negative time does.
    s->SetTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->SetTime(99.0f);  // past the end: over
    // The end is handled by the frame, so a seek past it shows in isPlaying after a step.
    Step(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ASeekedLoopComesRoundToTheStart) {
    auto clip = Clip("Sounds/Music_Menu_1");
    auto* s = MakeSource("Music", clip);
    s->loop = true;
    s->Play();
    // Leaves 0.1 s of the 8 s clip. The device has to play just that remainder once and then go
    // back to looping the whole clip, and this test covers the handover.
    s->SetTime(7.9f);
    // The channel plays the last 0.1 s once; let the mixer thread get through it.
    ASSERT_TRUE(WaitForDevice([] {
        auto v = VoiceOf("Music");
        return v && !v->devicePlaying;
    }));
    Step(12);  // 0.2 s of game time: round the end of the clip
    EXPECT_TRUE(s->isPlaying());
    // 7.9 s plus 12 frames of 0.2 s is 8.1 s, which wraps to 0.1 s into the next pass. The time
    // spent waiting for the mixer thread adds nothing, as no frame ran.
    EXPECT_NEAR(s->time(), 0.1f, 1e-3);
    auto voice = VoiceOf("Music");
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->devicePlaying) << "the channel started over with the whole clip";
}

// ---------------------------------------------------------------- one-shots

TEST_F(AudioTest, AOneShotPlaysOverTheSourceAndStopEndsBoth) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Music_Menu_1"));
    s->volume = 0.5f;
    s->Play();
    s->PlayOneShot(Clip("Sounds/Error_1"), 0.5f);
    EXPECT_EQ(AudioDevice::busyVoices(), 2);
    // Both voices carry the source's object name, so the flag is needed to pick the one-shot
    // rather than the music.
    auto shot = VoiceOf("Speaker", true);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->clip, "Error_1");
    // The one-shot's scale is multiplied by the source's volume: 0.5 * 0.5 = 0.25, which is 32 of
    // 128 on the device.
    EXPECT_FLOAT_EQ(shot->volume, 0.25f);
    EXPECT_EQ(shot->deviceVolume, 32);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioDevice::busyVoices(), 0);
}

TEST_F(AudioTest, AOneShotAloneDoesNotMakeTheSourcePlaying) {
    auto* s = MakeSource("Speaker", nullptr);
    s->PlayOneShot(Clip("Sounds/Error_1"));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioDevice::busyVoices(), 1);
    // The source itself is not playing here, yet Pause still has to reach its one-shot.
    s->Pause();
    Step(100);
    EXPECT_EQ(AudioDevice::busyVoices(), 1) << "pause holds one-shots too";
    s->UnPause();
    // No frame ran between PlayOneShot and Pause, so the one-shot still has its full 18 frames to
    // play.
    Step(FramesFor(0.3));
    EXPECT_EQ(AudioDevice::busyVoices(), 0);
}

// ---------------------------------------------------------------- enabled and active

TEST_F(AudioTest, ADisabledSourceDoesNotPlayAndSaysWhy) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Error_1"));
    s->SetEnabled(false);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "can't play a disabled audio source"));
    // Second half: the component is enabled but its object is inactive, which must refuse a sound
    // just as well. The object is switched off first, so the source is not able to play at any
    // point in between.
    s->gameObject()->SetActive(false);
    s->SetEnabled(true);
    s->PlayOneShot(s->clip);
    EXPECT_EQ(AudioDevice::busyVoices(), 0);
}

TEST_F(AudioTest, DisablingStopsAndEnablingReplaysWithPlayOnAwake) {
    struct Case {
        const char* name;
        bool viaObject;  // deactivate the object rather than disable the component
        bool playOnAwake;
    };
    for (const Case& c : {Case{"component", false, true}, Case{"object", true, true},
                          Case{"component, no play on awake", false, false}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own object name, so sources left over from earlier cases are not
        // confused with this one.
        auto* s = MakeSource(std::string("Speaker ") + c.name, Clip("Sounds/Music_Menu_1"));
        s->playOnAwake = c.playOnAwake;
        s->Play();
        s->PlayOneShot(Clip("Sounds/Error_1"));
        // Half a second in, the time has moved well away from 0. That is what lets the later check
        // tell a replay from a resume.
        Step(30);
        // Passing true switches the source off and false switches it on again, through the object
        // or the component depending on the case.
        auto off = [&](bool value) {
            if (c.viaObject)
                s->gameObject()->SetActive(!value);
            else
                s->SetEnabled(!value);
        };
        off(true);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(AudioDevice::busyVoices(), 0);
        off(false);
        // Without playOnAwake the source stays silent after being enabled again, even though it
        // was playing when it was disabled.
        EXPECT_EQ(s->isPlaying(), c.playOnAwake);
        if (c.playOnAwake) {
            EXPECT_FLOAT_EQ(s->time(), 0.0f);
        }
        // Gives back the voice of a source that replayed, since the next case expects the count of
        // busy voices to reach 0.
        s->Stop();
    }
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenTheObjectComesToLife) {
    auto* go = GameObject::Create("Jukebox");
    // The object is inactive before the source is added, so the clip is in place by the time it
    // wakes. MakeSource would not do here, because it turns playOnAwake off.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = Clip("Sounds/Error_1");
    EXPECT_FALSE(s->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, DestroyingASourceFreesItsVoices) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Music_Menu_1"));
    s->Play();
    s->PlayOneShot(Clip("Sounds/Error_1"));
    Object::Destroy(s->gameObject());
    // The voices are counted after a frame. The music lasts 8 s and the one-shot 18 frames, so
    // neither could have ended by itself in that time.
    Step(1);
    EXPECT_EQ(AudioDevice::busyVoices(), 0);
}

TEST_F(AudioTest, PlayWithoutAClipWarnsOnceAndTheFrameGoesOn) {
    auto* s = MakeSource("Speaker", nullptr);
    s->Play();
    s->Play();
    // Two calls give one message. The fixture's SetUp calls ResetOnceForTests, so a warning given
    // in an earlier test does not use up the one expected here.
    EXPECT_EQ(log->Count("there is no clip to play"), 1);
    EXPECT_FALSE(s->isPlaying());
    Step(1);
}

// ---------------------------------------------------------------- one-shot objects

TEST_F(AudioTest, PlayClipAtPointMakesAnObjectThatGoesWhenTheSoundIsOver) {
    Time::SetTimeScale(0.0f);  // the pause menu: sounds still end on real time
    auto clip = Clip("Sounds/Error_1");
    AudioSource::PlayClipAtPoint(clip, Vector3{3.0f, -2.0f, 0.0f}, 0.5f);
    GameObject* go = GameObject::Find("One shot audio");
    ASSERT_NE(go, nullptr);
    // The handle turns false once the object is destroyed, which makes it the thing to poll below;
    // the raw pointer must not be used after that.
    Handle<GameObject> handle(go);
    EXPECT_EQ(go->transform()->position().x, 3.0f);
    EXPECT_EQ(go->transform()->position().y, -2.0f);
    auto* s = go->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    const int frames = StepUntil([&] { return !handle; });
    // The object goes on the very frame its sound ends, 18 for this clip, with no extra frame in
    // between.
    EXPECT_EQ(frames, FramesFor(clip->length()));
    EXPECT_EQ(AudioDevice::busyVoices(), 0);
}

TEST_F(AudioTest, PlayClipAtPointWithoutAVoiceCleansUpAtOnce) {
    std::vector<AudioSource*> busy;
    for (int i = 0; i < AudioDevice::VOICE_COUNT; ++i) {
        // Priority 0 is the highest there is and equals do not steal, so the one-shot finds no
        // voice whatever its own priority.
        busy.push_back(MakeSource("Busy" + std::to_string(i), Clip("Sounds/Music_Menu_1"), 0));
        busy.back()->Play();
    }
    AudioSource::PlayClipAtPoint(Clip("Sounds/Error_1"), Vector3{}, 1.0f);
    Handle<GameObject> handle(GameObject::Find("One shot audio"));
    // The object does exist right after the call, even with no voice to play on; it is gone once a
    // frame has run.
    ASSERT_TRUE(handle);
    Step(1);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(std::all_of(busy.begin(), busy.end(), [](AudioSource* s) { return s->isPlaying(); }));
}

TEST_F(AudioTest, PlayClipAtPointWithNoClipMakesNothing) {
    AudioSource::PlayClipAtPoint(nullptr, Vector3{}, 1.0f);
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "PlayClipAtPoint"));
}

// ---------------------------------------------------------------- finding sources

TEST_F(AudioTest, FindObjectsOfTypeListsTheSourcesOfTheLoadedScenes) {
    auto* active = MakeSource("Active", nullptr);
    auto* inactive = MakeSource("Inactive", nullptr);
    inactive->gameObject()->SetActive(false);
    auto* kept = MakeSource("Kept", nullptr);
    // A source kept across scene loads must still be found along with those of the scene itself.
    Object::DontDestroyOnLoad(kept->gameObject());
    auto* child = MakeSource("Child", nullptr);
    child->transform()->SetParent(active->transform());

    auto all = GameObject::FindObjectsOfType<AudioSource>(true);
    // Looks each source up by pointer, so the test does not depend on the order of the results.
    auto has = [&](AudioSource* s) { return std::find(all.begin(), all.end(), s) != all.end(); };
    EXPECT_EQ(all.size(), 4u);
    EXPECT_TRUE(has(active) && has(inactive) && has(kept) && has(child));
    auto activeOnly = GameObject::FindObjectsOfType<AudioSource>(false);
    // Only the source on the inactive object drops out; the kept one and the child remain.
    EXPECT_EQ(activeOnly.size(), 3u);
}

// ---------------------------------------------------------------- content

class SpeakerTemplateTest : public AudioTest {
protected:
    // Builds a small content folder of its own. GoogleTest constructs the fixture before it calls
    // SetUp, so the files and the changed contentDir are in place by the time the engine's set-up
    // runs.
    SpeakerTemplateTest() {
        const auto root = content.path();
        std::filesystem::create_directories(root / "Sounds");
        std::filesystem::create_directories(root / "Templates");
        std::filesystem::create_directories(root / "Audio");
        std::filesystem::copy_file(testsupport::ContentDir() + "/Sounds/Error_1.wav",
                                   root / "Sounds/Error_1.wav");
        std::filesystem::copy_file(testsupport::ContentDir() + "/Audio/Mixer.mixer.json",
                                   root / "Audio/Mixer.mixer.json");
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before anything reads it. The JSON leaves playOnAwake out on purpose of the
        // test below, which checks its default.
        std::ofstream(root / "Templates/Speaker.json") << R"({
  "name": "Speaker",
  "components": [{"type": "AudioSource", "clip": {"asset": "Sounds/Error_1"}, "volume": 0.5,
                  "priority": 7, "loop": true, "outputAudioMixerGroup": "UI"}]
})";
        // Names a clip that is not among the files copied above, so loading it has to fail.
        std::ofstream(root / "Templates/Broken.json") << R"({
  "name": "Broken",
  "components": [{"type": "AudioSource", "clip": {"asset": "Sounds/Nowhere_3"}}]
})";
        options.contentDir = root.string();
    }
    // Initialised before the constructor body, which needs its path, and destroyed after TearDown
    // has run, so the folder outlives the test.
    testsupport::TempDir content;
};

TEST_F(SpeakerTemplateTest, ASourceFromContentReadsItsFieldsAndPlaysOnAwake) {
    auto tpl = Resources::Load("Templates/Speaker");
    ASSERT_TRUE(tpl);
    GameObject* go = Instantiate(tpl);
    auto* s = go->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->clip);
    EXPECT_EQ(s->clip->name(), "Error_1");
    EXPECT_EQ(s->priority, 7);
    EXPECT_TRUE(s->loop);
    EXPECT_EQ(s->outputAudioMixerGroup, "UI");
    EXPECT_TRUE(s->isPlaying()) << "playOnAwake defaults to on";
    // The voice is listed under the name of the instantiated object, so the lookup asks the object
    // instead of repeating the template's name.
    auto voice = VoiceOf(go->name());
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->priority, 7);
    EXPECT_TRUE(voice->loop);
    EXPECT_EQ(AudioDevice::busyVoices(), 1) << "the template's own copy never plays";
}

TEST_F(SpeakerTemplateTest, AMissingClipInContentLogsItsPathAndTheFrameGoesOn) {
    auto tpl = Resources::Load("Templates/Broken");
    ASSERT_TRUE(tpl);
    // The error is logged while the template loads, before any copy is made, and the template
    // itself is still usable.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Sounds/Nowhere_3"));
    GameObject* go = Instantiate(tpl);
    auto* s = go->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->clip);
    // The source wakes with playOnAwake at its default but has no clip, so nothing starts.
    EXPECT_FALSE(s->isPlaying());
    Step(1);
    // One bad asset must not spoil the next: a good template still loads and plays after it.
    auto* other = Instantiate(Resources::Load("Templates/Speaker"))->GetComponent<AudioSource>();
    EXPECT_TRUE(other->isPlaying());
}
