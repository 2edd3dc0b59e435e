// The voice limit: when every voice is busy a sound steals the lowest-priority one only if
// its own priority is higher (a smaller number).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/engine/audio/AudioTestSupport.hpp"

using namespace engine;
using audiotest::AudioTest;

namespace {

// One row of the table below: how the voices are filled, what the newcomer asks for and who loses.
// Priorities may lie outside 0 to 256, because two rows check how such numbers are clamped.
struct StealCase {
    const char* name;
    int fill;                                  // the priority of every busy voice...
    std::vector<std::pair<int, int>> special;  // ...but these (voice index, priority)
    int request;
    int victim;  // the index whose sound is taken, or -1 when the request is refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StealCase. Failures then show the name of the case instead of its raw bytes.
void PrintTo(const StealCase& c, std::ostream* os) { *os << c.name; }

// AudioTest is a plain fixture, so WithParamInterface is mixed in to supply the GetParam that
// TEST_P needs.
class VoicePriorityTest : public AudioTest, public ::testing::WithParamInterface<StealCase> {
protected:
    // Fills every voice with the long menu loop, in index order, so that index 0 is the oldest.
    std::vector<AudioSource*> FillVoices(const StealCase& c) {
        std::vector<AudioSource*> fillers;
        for (int i = 0; i < AudioDevice::VOICE_COUNT; ++i) {
            // Every voice gets the common priority unless its index is listed in special. With
            // fill 50 and {17, 200}, voice 17 gets 200 and the rest get 50.
            int priority = c.fill;
            for (auto& [index, p] : c.special)
                if (index == i) priority = p;
            fillers.push_back(
                MakeSource("Filler" + std::to_string(i), Clip("Sounds/Music_Menu_1"), priority));
            fillers.back()->Play();
        }
        return fillers;
    }
};

}  // namespace

TEST_P(VoicePriorityTest, AFullSetOfVoicesStealsOrRefuses) {
    const StealCase& c = GetParam();
    auto fillers = FillVoices(c);
    ASSERT_EQ(AudioDevice::busyVoices(), AudioDevice::VOICE_COUNT);
    ASSERT_TRUE(std::all_of(fillers.begin(), fillers.end(), [](AudioSource* s) { return s->isPlaying(); }));
    // Drops what the fillers logged, so the messages checked below can only come from the
    // newcomer.
    log->Clear();

    auto* newcomer = MakeSource("Newcomer", Clip("Sounds/Error_1"), c.request);
    newcomer->Play();

    EXPECT_EQ(AudioDevice::busyVoices(), AudioDevice::VOICE_COUNT);
    // No index equals -1, so in a refused case every filler must still be playing; otherwise
    // exactly the victim has stopped.
    for (int i = 0; i < AudioDevice::VOICE_COUNT; ++i)
        EXPECT_EQ(fillers[i]->isPlaying(), i != c.victim) << "Filler" << i;
    if (c.victim >= 0) {
        EXPECT_TRUE(newcomer->isPlaying());
        const AudioSource* v = fillers[c.victim];
        // The log shows clamped priorities while the fields keep the raw ones, hence the clamps
        // here. A request of -5 against fillers at 1 reads "Error_1 (priority 0)" taking
        // "Music_Menu_1 (priority 1)" from Filler0.
        const std::string line = "Error_1 (priority " + std::to_string(std::clamp(c.request, 0, 256)) +
                                 ") on 'Newcomer' took the voice of Music_Menu_1 (priority " +
                                 std::to_string(std::clamp(v->priority, 0, 256)) + ") on 'Filler" +
                                 std::to_string(c.victim) + "'";
        EXPECT_TRUE(log->Contains(LogLevel::Info, line)) << line;
        auto voice = VoiceOf("Newcomer");
        ASSERT_TRUE(voice);
        EXPECT_TRUE(voice->devicePlaying);
    } else {
        EXPECT_FALSE(newcomer->isPlaying());
        EXPECT_FALSE(VoiceOf("Newcomer"));
        EXPECT_TRUE(log->Contains(LogLevel::Info, "no voice for Error_1"));
    }
    Step(1);
}

// Two rows worth tracing: with 256 at voices 20 and 3, a request of 255 beats both and takes 3,
// which was filled first. With fillers at 300 and a request of 256, both count as 256 and the tie
// is refused, whereas the raw numbers would have allowed a steal.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoicePriorityTest,
    ::testing::Values(StealCase{"higher priority steals the oldest of equals", 128, {}, 0, 0},
                      StealCase{"one step higher is enough", 128, {}, 127, 0},
                      StealCase{"equal priority does not steal", 128, {}, 128, -1},
                      StealCase{"lower priority does not steal", 128, {}, 200, -1},
                      StealCase{"the lowest one is taken wherever it is", 50, {{17, 200}}, 100, 17},
                      StealCase{"equal to the lowest does not steal", 50, {{5, 100}}, 100, -1},
                      StealCase{"of two lowest, the older goes", 0, {{20, 256}, {3, 256}}, 255, 3},
                      StealCase{"the lowest priority never steals", 256, {}, 256, -1},
                      StealCase{"a number below 0 counts as 0", 1, {}, -5, 0},
                      StealCase{"a number above 256 counts as 256", 300, {}, 256, -1}),
    [](const ::testing::TestParamInfo<StealCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique. "one step higher is enough" becomes "one_step_higher_is_enough".
        std::string n = info.param.name;
        std::replace_if(
            n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

TEST_F(AudioTest, AFreeVoiceIsTakenBeforeAnyIsStolen) {
    std::vector<AudioSource*> busy;
    for (int i = 0; i < AudioDevice::VOICE_COUNT - 1; ++i) {
        busy.push_back(MakeSource("Busy" + std::to_string(i), Clip("Sounds/Music_Menu_1"), 0));
        busy.back()->Play();
    }
    // At 256 this source can steal from nobody, so it can only play by getting the one voice the
    // loop left free.
    auto* last = MakeSource("Last", Clip("Sounds/Error_1"), 256);
    last->Play();
    EXPECT_TRUE(last->isPlaying());
    EXPECT_TRUE(std::all_of(busy.begin(), busy.end(), [](AudioSource* s) { return s->isPlaying(); }));
    EXPECT_FALSE(log->Contains("took the voice"));
}

TEST_F(AudioTest, AFinishedSoundGivesItsVoiceBack) {
    std::vector<AudioSource*> shortOnes;
    for (int i = 0; i < AudioDevice::VOICE_COUNT; ++i) {
        shortOnes.push_back(MakeSource("Short" + std::to_string(i), Clip("Sounds/Click_1"), 0));
        shortOnes.back()->Play();
    }
    auto* late = MakeSource("Late", Clip("Sounds/Error_1"), 256);
    late->Play();
    EXPECT_FALSE(late->isPlaying());
    // Three frames are 50 ms, just past the clip's 45; after two, at 33 ms, every voice would
    // still be busy.
    Step(3);  // the 45 ms clicks are over
    // A refused Play is not queued: the source has to ask again once a voice is free.
    late->Play();
    EXPECT_TRUE(late->isPlaying());
}

TEST_F(AudioTest, AStolenSourceCanPlayAgainLater) {
    std::vector<AudioSource*> fillers;
    for (int i = 0; i < AudioDevice::VOICE_COUNT; ++i) {
        fillers.push_back(MakeSource("Filler" + std::to_string(i), Clip("Sounds/Error_1"), 128));
        fillers.back()->Play();
    }
    auto* urgent = MakeSource("Urgent", Clip("Sounds/Music_Menu_1"), 0);
    urgent->Play();
    // All fillers have equal priority, so the oldest one, at index 0, was the one to lose its
    // voice.
    ASSERT_FALSE(fillers[0]->isPlaying());
    // Half a second outlasts the 0.3 s fillers but not the 8 s music. The stolen source then finds
    // free voices, which it needs, as its 128 could not take one from the urgent sound at 0.
    Step(30);  // the other fillers end
    fillers[0]->Play();
    EXPECT_TRUE(fillers[0]->isPlaying());
    EXPECT_TRUE(urgent->isPlaying());
}
