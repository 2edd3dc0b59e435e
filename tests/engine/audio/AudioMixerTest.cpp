// Mixer groups multiply down the tree, snapshots move them over real time, exposed
// parameters set them, and the channels follow while they play.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/engine/audio/AudioTestSupport.hpp"

using namespace engine;
using audiotest::AudioTest;

namespace {

// Levels are in dB and add up from a group to the root: UI is -6 - 6 = -12 and Menu is -20 - 6 - 6
// = -32. Each snapshot leaves some groups unnamed, so that the tests can see those go to the
// defaults given in the tree.
constexpr const char* TEST_MIXER = R"({
  "root": {"name": "Master", "volume": -6, "children": [
    {"name": "UI", "volume": -6, "children": [{"name": "Menu", "volume": -20}]},
    {"name": "Music", "volume": 0}
  ]},
  "exposedParameters": {"MasterVolume": "Master", "MusicVolume": "Music"},
  "snapshots": [
    {"name": "Loud", "volumes": {"Master": 0, "Music": 0}},
    {"name": "Quiet", "volumes": {"Music": -20}},
    {"name": "Silent", "volumes": {"Master": -80}}
  ]
})";

float Gain(float db) { return std::pow(10.0f, db / 20.0f); }

class MixerTest : public AudioTest {
protected:
    void SetUp() override {
        // The base must run first, as the game's own mixer is in use after it; SetMixer below then
        // replaces that one with the small test tree. If parsing fails, the fatal check in SetUp
        // keeps the test body from running.
        AudioTest::SetUp();
        mixer = AudioMixer::Parse(TEST_MIXER, "Test/Mixer");
        ASSERT_TRUE(mixer);
        AudioDevice::SetMixer(mixer);
    }

    AudioMixerGroup& Group(const char* name) {
        AudioMixerGroup* g = mixer->FindGroup(name);
        // A fatal check can't be used in a function that returns a value, so an unknown name
        // throws. The test framework reports that as a failure, and no null reference is handed
        // out.
        if (!g) throw std::runtime_error(std::string("no group ") + name);
        return *g;
    }

    std::shared_ptr<AudioMixer> mixer;
};

}  // namespace

// ---------------------------------------------------------------- the tree

TEST_F(MixerTest, TheTreeHasItsGroupsParentsFirst) {
    std::vector<std::string> paths;
    for (auto* g : mixer->groups()) paths.push_back(g->path());
    // Groups come in file order with a whole branch before the next sibling, so Menu stands ahead
    // of Music.
    EXPECT_EQ(paths, (std::vector<std::string>{"Master", "Master/UI", "Master/UI/Menu", "Master/Music"}));
    EXPECT_EQ(mixer->master(), &Group("Master"));
    EXPECT_EQ(Group("Menu").parent(), &Group("UI"));
    EXPECT_EQ(mixer->FindGroup("Master/UI/Menu"), &Group("Menu"));
    // A bare name finds a group at any depth, but a path must be complete: this one leaves out UI
    // and finds nothing.
    EXPECT_EQ(mixer->FindGroup("Master/Menu"), nullptr);
    EXPECT_EQ(mixer->FindGroup("Nope"), nullptr);
}

TEST_F(MixerTest, ASourceIsHeardAtItsVolumeTimesEveryGroupUpTheTree) {
    struct Case {
        const char* group;
        float totalDb;  // the groups' dB added up from the source's group to the root
    };
    const Case cases[] = {{"", 0.0f},       {"Master", -6.0f},          {"UI", -12.0f},
                          {"Menu", -32.0f}, {"Master/UI/Menu", -32.0f}, {"Music", -6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        auto* s = MakeSource(std::string("Speaker ") + c.group, Clip("Sounds/Music_Menu_1"));
        s->volume = 0.5f;
        s->outputAudioMixerGroup = c.group;
        s->Play();
        Step(1);
        const float expected = 0.5f * Gain(c.totalDb);
        EXPECT_NEAR(s->effectiveVolume(), expected, 1e-5);
        auto voice = VoiceOf(s->gameObject()->name());
        ASSERT_TRUE(voice);
        EXPECT_NEAR(voice->volume, expected, 1e-5);
        // The device takes whole steps of 0 to 128, so quiet levels are coarse. For Menu, 0.5
        // times the gain of -32 dB is about 0.01256, and times 128 that is 1.6, which rounds to 2.
        EXPECT_EQ(voice->deviceVolume, Mathf::RoundToInt(expected * 128.0f));
        s->Stop();
    }
}

TEST_F(MixerTest, AnUnknownGroupIsLoggedOnceAndBypassesTheMixer) {
    auto* s = MakeSource("Speaker", Clip("Sounds/Error_1"));
    s->outputAudioMixerGroup = "Nowhere";
    s->Play();
    // The group is looked for over several frames, yet the message is logged once. The source
    // plays at its full volume meanwhile.
    Step(5);
    EXPECT_FLOAT_EQ(s->effectiveVolume(), 1.0f);
    EXPECT_EQ(log->Count("has no group 'Nowhere'"), 1);
}

TEST_F(MixerTest, GroupChangesReachPlayingChannelsWithinTheFrame) {
    auto* s = MakeSource("Music", Clip("Sounds/Music_Menu_1"));
    s->outputAudioMixerGroup = "Music";
    s->Play();
    Step(1);
    EXPECT_EQ(VoiceOf("Music")->deviceVolume, Mathf::RoundToInt(Gain(-6.0f) * 128.0f));
    // Music itself stays at 0 dB; only its parent changes, and the playing channel follows on the
    // next step. At -80 dB the product is exactly 0.
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", -80.0f));
    Step(1);
    EXPECT_EQ(VoiceOf("Music")->deviceVolume, 0);
    EXPECT_TRUE(s->isPlaying()) << "a silent group does not stop its sounds";
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", 0.0f));
    // Moves a sound that is already playing to another group. With Master at 0 the sum is now -20
    // - 6 = -26 dB, a device volume of 6.
    s->outputAudioMixerGroup = "Menu";
    Step(1);
    EXPECT_EQ(VoiceOf("Music")->deviceVolume, Mathf::RoundToInt(Gain(-26.0f) * 128.0f));
}

// ---------------------------------------------------------------- snapshots

TEST_F(MixerTest, ASnapshotTransitionIsLinearOverItsSecondsAndThenStays) {
    AudioMixerSnapshot* quiet = mixer->FindSnapshot("Quiet");
    ASSERT_NE(quiet, nullptr);
    auto* s = MakeSource("Music", Clip("Sounds/Music_Menu_1"));
    s->outputAudioMixerGroup = "Music";
    s->Play();

    quiet->TransitionTo(0.5f);
    // A transition with a duration changes nothing in the call itself; the levels start to move
    // with the next step.
    EXPECT_FLOAT_EQ(Group("Music").volume(), 0.0f);
    Step(15);  // 0.25 s
    // The path is linear in dB, not in loudness: half of the way from 0 to -20 is -10 dB, a factor
    // of about 0.32, where a straight line between the two factors would give 0.55.
    EXPECT_NEAR(Group("Music").volume(), -10.0f, 0.01f);
    EXPECT_NEAR(VoiceOf("Music")->volume, Gain(-6.0f) * Gain(-10.0f), 1e-3);
    Step(15);  // 0.5 s
    EXPECT_NEAR(Group("Music").volume(), -20.0f, 1e-4);
    Step(60);
    EXPECT_FLOAT_EQ(Group("Music").volume(), -20.0f);
    EXPECT_NEAR(VoiceOf("Music")->volume, Gain(-6.0f) * Gain(-20.0f), 1e-4);
    // Groups the snapshot does not name go to their own defaults.
    EXPECT_FLOAT_EQ(Group("Master").volume(), -6.0f);
    EXPECT_FLOAT_EQ(Group("Menu").volume(), -20.0f);
}

TEST_F(MixerTest, ATransitionStartsFromWhereTheGroupsAreNow) {
    mixer->FindSnapshot("Quiet")->TransitionTo(0.5f);
    Step(15);  // Music at -10, half-way
    // The second transition replaces the first before that has finished. Music goes from -10 to 0
    // and Master, which Quiet left at its default, from -6 to 0, so after 30 of 60 frames they
    // stand at -5 and -3.
    mixer->FindSnapshot("Loud")->TransitionTo(1.0f);
    EXPECT_NEAR(Group("Music").volume(), -10.0f, 0.01f);
    EXPECT_NEAR(Group("Master").volume(), -6.0f, 1e-4);
    Step(30);  // half of the new second
    EXPECT_NEAR(Group("Music").volume(), -5.0f, 0.01f);
    EXPECT_NEAR(Group("Master").volume(), -3.0f, 0.01f);
    Step(30);
    EXPECT_FLOAT_EQ(Group("Music").volume(), 0.0f);
    EXPECT_FLOAT_EQ(Group("Master").volume(), 0.0f);
}

TEST_F(MixerTest, TransitionsRunOnRealTimeAndZeroSecondsIsAtOnce) {
    // Game time stands still from here on, so whatever moves below is driven by real time.
    // Half-way from -6 to -80 is -43.
    Time::SetTimeScale(0.0f);
    mixer->FindSnapshot("Silent")->TransitionTo(0.5f);
    Step(15);
    EXPECT_NEAR(Group("Master").volume(), -43.0f, 0.01f);
    mixer->FindSnapshot("Loud")->TransitionTo(0.0f);
    EXPECT_FLOAT_EQ(Group("Master").volume(), 0.0f);
    // A negative duration acts like zero: the levels are set within the call, with no step needed.
    // Menu keeps its own -20 dB but is silent because Master above it is.
    mixer->FindSnapshot("Silent")->TransitionTo(-1.0f);
    EXPECT_FLOAT_EQ(Group("Master").volume(), -80.0f);
    EXPECT_FLOAT_EQ(Group("Menu").effectiveVolume(), 0.0f) << "-80 dB and below is silence";
}

TEST_F(MixerTest, ASnapshotReportsTheLevelItSetsForEachGroup) {
    const AudioMixerSnapshot* quiet = mixer->FindSnapshot("Quiet");
    ASSERT_NE(quiet, nullptr);
    EXPECT_FLOAT_EQ(quiet->GetVolume(Group("Music")), -20.0f);
    // Quiet does not name UI, so the level reported is the group's default from the tree.
    EXPECT_FLOAT_EQ(quiet->GetVolume(Group("UI")), -6.0f);
    EXPECT_EQ(mixer->FindSnapshot("Nope"), nullptr);
    EXPECT_EQ(mixer->snapshots().size(), 3u);
}

// ---------------------------------------------------------------- exposed parameters

TEST_F(MixerTest, ExposedParametersSetAndGetGroupVolumes) {
    // Starts at a value the group does not have, so the first check proves that GetFloat wrote to
    // it.
    float db = 1.0f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", db));
    EXPECT_FLOAT_EQ(db, 0.0f);
    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -12.5f));
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", db));
    EXPECT_FLOAT_EQ(db, -12.5f);
    EXPECT_FLOAT_EQ(Group("Music").volume(), -12.5f);

    EXPECT_FALSE(mixer->SetFloat("Nope", 0.0f));
    EXPECT_FALSE(mixer->GetFloat("Nope", db));
    EXPECT_FLOAT_EQ(db, -12.5f) << "a failed read leaves the value alone";
    // NaN is refused with false, while a number above the range is accepted and limited to MAX_DB,
    // as the read after it shows.
    EXPECT_FALSE(mixer->SetFloat("MusicVolume", std::nanf("")));
    EXPECT_TRUE(mixer->SetFloat("MusicVolume", 500.0f));
    mixer->GetFloat("MusicVolume", db);
    EXPECT_FLOAT_EQ(db, AudioMixer::MAX_DB);
}

TEST_F(MixerTest, SetFloatEndsATransitionAndALaterOneMovesItAgain) {
    mixer->FindSnapshot("Quiet")->TransitionTo(0.5f);
    Step(10);
    // Ten of the transition's 30 frames have run. Setting the level by hand must end it for this
    // group, or the next 30 steps would carry Music on to -20.
    mixer->SetFloat("MusicVolume", -3.0f);
    Step(30);
    EXPECT_FLOAT_EQ(Group("Music").volume(), -3.0f);
    mixer->FindSnapshot("Quiet")->TransitionTo(0.5f);
    Step(30);
    EXPECT_FLOAT_EQ(Group("Music").volume(), -20.0f);
}

// ---------------------------------------------------------------- bad mixer files

TEST_F(AudioTest, MixerFileMistakesAreLoggedWithThePath) {
    struct Case {
        const char* name;
        const char* text;
        // Tells whether Parse still gives a mixer. Without a usable root, as in the first four
        // cases, it gives null; the later mistakes are logged and loading goes on.
        bool loads;
        const char* error;
    };
    const Case cases[] = {
        {"not JSON", "{root", false, "AudioMixer Bad/Mixer: "},
        {"not an object", "[]", false, "must hold an object"},
        {"no root", "{}", false, "there is no root group"},
        {"nameless root", R"({"root": {"volume": 0}})", false, "a group needs a name"},
        {"duplicate group", R"({"root": {"name": "M", "children": [{"name": "A"}, {"name": "A"}]}})", true,
         "there is already a group 'A'"},
        {"slash in a name", R"({"root": {"name": "M", "children": [{"name": "A/B"}]}})", true,
         "has a '/' in it"},
        {"volume out of range", R"({"root": {"name": "M", "volume": 30}})", true, "is out of -80..20"},
        {"volume not a number", R"({"root": {"name": "M", "volume": "loud"}})", true,
         "must be a number of dB"},
        {"children not a list", R"({"root": {"name": "M", "children": 3}})", true, "children must be a list"},
        {"snapshot names an unknown group",
         R"({"root": {"name": "M"}, "snapshots": [{"name": "S", "volumes": {"Nope": -10, "M": -5}}]})", true,
         "snapshot 'S': there is no group 'Nope'"},
        {"duplicate snapshot", R"({"root": {"name": "M"}, "snapshots": [{"name": "S"}, {"name": "S"}]})",
         true, "there is already a snapshot 'S'"},
        {"nameless snapshot", R"({"root": {"name": "M"}, "snapshots": [{"volumes": {}}]})", true,
         "a snapshot needs a name"},
        {"exposed to an unknown group", R"({"root": {"name": "M"}, "exposedParameters": {"V": "Nope"}})",
         true, "exposed parameter 'V': there is no group 'Nope'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case logs under the same path, so a message left from the case before could
        // satisfy the checks of this one.
        log->Clear();
        auto m = AudioMixer::Parse(c.text, "Bad/Mixer");
        EXPECT_EQ(m != nullptr, c.loads);
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.error)) << c.error;
        EXPECT_TRUE(log->Contains(LogLevel::Error, "AudioMixer Bad/Mixer: "));
    }
}

TEST_F(AudioTest, WhatIsGoodInAFlawedMixerFileStays) {
    auto m = AudioMixer::Parse(R"({
      "root": {"name": "M", "volume": 30, "children": [{"name": "A", "volume": -3}, {"name": "A", "volume": -9}]},
      "exposedParameters": {"V": "Nope", "W": "A"},
      "snapshots": [{"name": "S", "volumes": {"Nope": -10, "A": -5}}]
    })",
                               "Bad/Mixer");
    ASSERT_TRUE(m);
    EXPECT_FLOAT_EQ(m->master()->volume(), AudioMixer::MAX_DB);
    // M and the first A remain; the second A, with its -9 dB, is dropped.
    EXPECT_EQ(m->groups().size(), 2u);
    EXPECT_FLOAT_EQ(m->FindGroup("A")->volume(), -3.0f) << "the first of two same-named groups is kept";
    float db = 0.0f;
    // A bad entry costs only itself: V, which points at no group, is gone while W still works, and
    // the snapshot keeps its level for A without the one for Nope.
    EXPECT_FALSE(m->GetFloat("V", db));
    EXPECT_TRUE(m->GetFloat("W", db));
    const AudioMixerSnapshot* s = m->FindSnapshot("S");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->GetVolume(*m->FindGroup("A")), -5.0f);
}

// ---------------------------------------------------------------- the game's mixer

TEST_F(AudioTest, TheGameMixerHasTheGroupsTheSoundPlayerRoutesTo) {
    auto m = AudioDevice::mixer();
    ASSERT_TRUE(m);
    // Compares pointers: the device uses the very object that a load by path gives, so a change
    // made through either is a change to both.
    EXPECT_EQ(m, Resources::Load<AudioMixer>("Audio/Mixer"));
    EXPECT_EQ(m->master()->name(), "Master");
    std::vector<std::string> children;
    for (auto* g : m->master()->children()) children.push_back(g->name());
    // The comparison includes the order of the children, so moving a group in the mixer file
    // breaks this test even if no sound is affected.
    EXPECT_EQ(children, (std::vector<std::string>{"UI", "DEFAULT", "DUCK1", "DUCK2", "DUCK3", "Music"}));
    EXPECT_FALSE(log->Contains(LogLevel::Error, "AudioMixer"));
}

TEST_F(AudioTest, TheGameMixerSnapshotsSilenceWhatTheySay) {
    auto m = AudioDevice::mixer();
    ASSERT_TRUE(m);
    struct Case {
        const char* snapshot;
        bool music;    // Music audible
        bool effects;  // UI, DEFAULT and the duck groups audible
    };
    const Case cases[] = {
        {"Normal", true, true},
        {"MusicOff", false, true},
        {"EffectsOff", true, false},
        {"AllOff", false, false},
        {"Ducked", true, true},
        // The names the game's sound settings ask for.
        {"MusicWithEffects", true, true},
        {"MusicWithNoEffects", true, false},
        {"EffectsWithNoMusic", false, true},
        {"NoMusicNoEffects", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapshot);
        AudioMixerSnapshot* s = m->FindSnapshot(c.snapshot);
        ASSERT_NE(s, nullptr);
        // Zero seconds applies the snapshot at once, so no step is needed. The cases share one
        // mixer, and groups a snapshot does not name go back to their defaults, so the result does
        // not depend on the case before.
        s->TransitionTo(0.0f);
        EXPECT_EQ(m->FindGroup("Music")->effectiveVolume() > 0.0f, c.music);
        for (const char* g : {"UI", "DEFAULT", "DUCK1", "DUCK2", "DUCK3"})
            EXPECT_EQ(m->FindGroup(g)->effectiveVolume() > 0.0f, c.effects) << g;
    }
}

TEST_F(AudioTest, TheDuckedSnapshotLowersMusicAndBattleSoundsButNotTheRest) {
    auto m = AudioDevice::mixer();
    ASSERT_TRUE(m);
    // Puts the mixer in a known state before the levels to compare with are read.
    m->FindSnapshot("Normal")->TransitionTo(0.0f);
    const float music = m->FindGroup("Music")->effectiveVolume();
    const float battle = m->FindGroup("DEFAULT")->effectiveVolume();
    const float ui = m->FindGroup("UI")->effectiveVolume();
    const float duck = m->FindGroup("DUCK2")->effectiveVolume();
    m->FindSnapshot("Ducked")->TransitionTo(0.5f);
    Step(30);
    // The values are factors and not dB, so half means a drop of more than about 6 dB. The 30
    // steps above cover the whole 0.5 s, so this is the final level and not one on the way.
    EXPECT_LT(m->FindGroup("Music")->effectiveVolume(), music * 0.5f);
    EXPECT_LT(m->FindGroup("DEFAULT")->effectiveVolume(), battle * 0.5f);
    EXPECT_FLOAT_EQ(m->FindGroup("UI")->effectiveVolume(), ui);
    EXPECT_FLOAT_EQ(m->FindGroup("DUCK2")->effectiveVolume(), duck);
}
