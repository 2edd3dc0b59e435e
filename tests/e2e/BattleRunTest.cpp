// Headless battles as tools run them: --level starts the battle past its scroll, and the end of
// the run reports the battle's state digest and each side's tally.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::RunProcess;
using testsupport::VornhalBinary;

namespace {

// What the tests need from one battle. The digest stays empty when the output has no digest line,
// and since two empty digests would compare equal, the tests check for 16 characters before they
// compare.
struct BattleRun {
    int exitCode = -1;
    std::string output;
    std::string digest;
};

// `screenshot` draws the run offscreen (and so poses every skeleton each frame).
BattleRun RunSkirmish(const std::string& seed, const std::string& seconds, bool screenshot = false) {
    // Each run gets its own empty data directory, so no save from one battle can change the next
    // and only the seed and the flags differ.
    testsupport::TempDir data;
    std::vector<std::string> args{"--headless",        "--scene", "Game",   "--level", "Skirmish",
                                  "--seconds",         seconds,   "--seed", seed,      "--data-dir",
                                  data.path().string()};
    if (screenshot) {
        // The image goes into the temporary directory too, since only the digest of a drawn run
        // matters.
        args.push_back("--screenshot");
        args.push_back((data.path() / "last.png").string());
    }
    auto r = RunProcess(VornhalBinary(), args, 600);
    BattleRun run{r.exitCode, r.output, {}};
    std::smatch m;
    static const std::regex digestLine("State digest: ([0-9a-f]{16})\n");
    // The match holds iterators into the searched string, so it is run.output that is searched,
    // which outlives it. Assigning m[1] copies the 16 digits out.
    if (std::regex_search(run.output, m, digestLine)) run.digest = m[1];
    return run;
}

// "Enemy side: alive 3, built 15, killed 12" -> {3, 15, 12}.
std::vector<int> Tally(const std::string& output, const std::string& side) {
    // Gives an empty vector when the side has no line, so callers that index the result check for
    // 3 entries first. The side's name becomes part of the pattern and must hold no regex
    // characters.
    std::smatch m;
    const std::regex line(side + " side: alive ([0-9]+), built ([0-9]+), killed ([0-9]+)");
    if (!std::regex_search(output, m, line)) return {};
    return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

// Two runs with seed 1 must agree and one with seed 2 must differ, which shows that the seed
// really reaches the battle. The tallies say in plain numbers where two equal seeds drifted apart;
// a digest only says that they did.
TEST(BattleRunTest, TheSameSeedGivesTheSameBattleAndAnotherSeedAnother) {
    BattleRun first = RunSkirmish("1", "40");
    BattleRun again = RunSkirmish("1", "40");
    BattleRun other = RunSkirmish("2", "40");
    for (const BattleRun* run : {&first, &again, &other}) {
        ASSERT_EQ(run->exitCode, 0) << run->output;
        ASSERT_EQ(run->digest.size(), 16u) << run->output;
    }
    EXPECT_EQ(first.digest, again.digest);
    EXPECT_NE(first.digest, other.digest);
    EXPECT_EQ(Tally(first.output, "Friendly"), Tally(again.output, "Friendly"));
    EXPECT_EQ(Tally(first.output, "Enemy"), Tally(again.output, "Enemy"));
}

TEST(BattleRunTest, ABattleNobodySeesPlaysAsOneThatIsDrawn) {
    // The same seed and length both times, so drawing is the only difference. Posing skeletons for
    // the picture must therefore leave the battle's state alone, for example by taking no random
    // numbers from it.
    BattleRun undrawn = RunSkirmish("3", "40");
    BattleRun drawn = RunSkirmish("3", "40", true);
    ASSERT_EQ(undrawn.exitCode, 0) << undrawn.output;
    ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
    ASSERT_EQ(undrawn.digest.size(), 16u) << undrawn.output;
    EXPECT_EQ(undrawn.digest, drawn.digest);
}

TEST(BattleRunTest, ASkirmishIsFoughtOutAndTheDeadLeaveTheField) {
    // 120 s leave time for units to die and then lie for more than 25 s before the run ends; a run
    // of 40 s could end before that.
    BattleRun run = RunSkirmish("1", "120");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Load level: Skirmish"), std::string::npos);
    EXPECT_NE(run.output.find("Build starting units"), std::string::npos);
    const std::vector<int> friendly = Tally(run.output, "Friendly");
    const std::vector<int> enemy = Tally(run.output, "Enemy");
    ASSERT_EQ(friendly.size(), 3u) << run.output;
    ASSERT_EQ(enemy.size(), 3u) << run.output;
    // Index 2 is the killed count, after alive and built.
    EXPECT_GT(friendly[2], 0) << "the player's side lost units";
    EXPECT_GT(enemy[2], 0) << "the computer's side lost units";
    // Units dead for more than 25 s are back in their pools.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, std::regex("Units back in their pools: ([0-9]+)")))
        << run.output;
    EXPECT_GT(std::stoi(m[1]), 0);
}

// No input script is given, so nothing closes the scroll: after 3 s the level is loaded but both
// the log and the friendly tally must show that no unit was built.
TEST(BattleRunTest, WithoutALevelFlagTheBattleLoadsLevelOneAndWaitsForTheScroll) {
    testsupport::TempDir data;
    auto r = RunProcess(VornhalBinary(), {"--headless", "--scene", "Game", "--seconds", "3", "--data-dir",
                                          data.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Load level: Level1"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Build starting units"), std::string::npos) << "nobody closed the scroll";
    EXPECT_NE(r.output.find("Friendly side: alive 0, built 0, killed 0"), std::string::npos) << r.output;
}

TEST(BattleRunTest, TheMainMenusButtonLeadsIntoABattle) {
    testsupport::TempDir data;
    const auto script = data.path() / "play.json";
    {
        // The stream lives in its own block so that it is closed, and the text written out, before
        // the program reads the file.
        std::ofstream out(script);
        // The first press comes at frame 5 and each wait adds 60 frames, so the last falls near
        // frame 125. That leaves about 75 of the 200 frames for the battle to load.
        out << R"({"events": [{"frame": 5, "press": "Canvas/Panel/Play"}, {"wait": {"seconds": 1.0}},
                              {"press": "Canvas/Panel/Campaign"}, {"wait": {"seconds": 1.0}},
                              {"press": "Canvas/NewCampaign/Panel/Normal"}]})";
    }
    auto r = RunProcess(VornhalBinary(), {"--headless", "--scene", "MainMenu", "--frames", "200", "--input",
                                          script.string(), "--data-dir", data.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Scene loaded: MainMenu"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Scene loaded: Game"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Load level: Level1"), std::string::npos) << r.output;
}

TEST(BattleRunTest, AnUnknownLevelIsRefusedWithAReason) {
    testsupport::TempDir data;
    auto r = RunProcess(VornhalBinary(), {"--headless", "--level", "NoSuchLevel", "--frames", "1",
                                          "--data-dir", data.path().string()});
    // The same exit code as for a malformed option, so a script can tell a refused level from a
    // battle that failed while running.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("there is no level 'NoSuchLevel'"), std::string::npos) << r.output;
}

TEST(BattleRunTest, TheHelpListsTheLevelOption) {
    auto r = RunProcess(VornhalBinary(), {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // Includes the placeholder, so the help must also show that the option takes a value.
    EXPECT_NE(r.output.find("--level NAME"), std::string::npos) << r.output;
}

}  // namespace
