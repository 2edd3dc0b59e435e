// A Skirmish played by a scripted player, run as the program, once on each input path: the HUD's
// buttons build miners, zazuveveros and archers, the stance toggles move the army (the garrison
// mans the castle archers), a tap takes a unit under control, it is steered, attacks and blocks,
// and the release button lets it go; on the touch path the joystick steers and a drag shoots an
// archer's arrow. The computer side builds and attacks by itself, and the player wins.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/data/PlayerPrefs.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::RunProcess;
using testsupport::VornhalBinary;

namespace {

struct ControlRun {
    const char* name;
    const char* script;
    bool touch;
    // The story the log tells, in order.
    std::vector<std::string> road;
};

// "Steered ZAZUVEVERO: moved 40 steps, attacked 12, blocked 8, shot 0" -> {40, 12, 8, 0}.
std::vector<int> Steered(const std::string& output, const std::string& kind) {
    std::smatch m;
    const std::regex line("Steered " + kind +
                          ": moved ([0-9]+) steps, attacked ([0-9]+), blocked ([0-9]+), shot ([0-9]+)");
    if (!std::regex_search(output, m, line)) return {};
    return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

// "Enemy side: alive 3, built 15, killed 12" -> {3, 15, 12}.
std::vector<int> Tally(const std::string& output, const std::string& side) {
    std::smatch m;
    const std::regex line(side + " side: alive ([0-9]+), built ([0-9]+), killed ([0-9]+)");
    if (!std::regex_search(output, m, line)) return {};
    return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

class ControlRunTest : public ::testing::TestWithParam<ControlRun> {};

TEST_P(ControlRunTest, TheScriptedPlayerBuildsSteersAndWins) {
    const ControlRun& c = GetParam();
    testsupport::TempDir data;
    std::vector<std::string> args{"--headless",
                                  "--scene",
                                  "Game",
                                  "--level",
                                  "Skirmish",
                                  "--seconds",
                                  "240",
                                  "--seed",
                                  "1",
                                  "--data-dir",
                                  data.path().string(),
                                  "--input",
                                  testsupport::ContentDir() + "/InputScripts/" + c.script};
    if (c.touch) args.push_back("--touch");
    auto r = RunProcess(VornhalBinary(), args, 900);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& out = r.output;

    std::size_t last = 0;
    for (const std::string& step : c.road) {
        const std::size_t at = out.find(step, last);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << step << "\n" << out;
        last = at;
    }
    EXPECT_EQ(out.find("cannot press"), std::string::npos) << "every press reached its button\n" << out;
    EXPECT_EQ(out.find("Exception in"), std::string::npos) << out;
    EXPECT_EQ(out.find("[info] Lose\n"), std::string::npos) << out;

    const std::vector<int> zazuvevero = Steered(out, "ZAZUVEVERO");
    ASSERT_EQ(zazuvevero.size(), 4u) << out;
    EXPECT_GT(zazuvevero[0], 20) << "steered for a while";
    EXPECT_GT(zazuvevero[1], 5) << "attacked";
    EXPECT_GT(zazuvevero[2], 5) << "blocked";
    const std::vector<int> archer = Steered(out, "ARCHER");
    ASSERT_EQ(archer.size(), 4u) << out;
    EXPECT_GE(archer[3], 1) << "the steered archer shot";

    // The computer side built by itself on top of its starting twelve, and lost them all.
    const std::vector<int> enemy = Tally(out, "Enemy");
    ASSERT_EQ(enemy.size(), 3u) << out;
    EXPECT_GT(enemy[1], 12) << out;
    const std::vector<int> friendly = Tally(out, "Friendly");
    ASSERT_EQ(friendly.size(), 3u) << out;
    EXPECT_GE(friendly[1], 14 + 3) << "the starting units and the three the HUD built";
    EXPECT_GT(friendly[2], 0) << "the computer side attacked";

    ASSERT_TRUE(engine::PlayerPrefs::Open(data.path() / engine::PlayerPrefs::FILE_NAME));
    const std::string campaign = engine::PlayerPrefs::GetString("campaign0");
    engine::PlayerPrefs::ResetForTests();
    EXPECT_NE(campaign.find("\"level\":2"), std::string::npos) << "the won level is saved: " << campaign;
    EXPECT_EQ(campaign.find("\"totalTime\":0"), std::string::npos)
        << "the battle's time counts: " << campaign;
}

// What both runs do, in order: the HUD's presses, control taken and given back, the win.
const std::vector<std::string> ROAD = {
    "Load level: Skirmish",
    "UI press 'Hud/BuildButtons/Miner'",
    "UI press 'Hud/BuildButtons/Zazuvevero'",
    "UI press 'Hud/BuildButtons/Archer'",
    "UI press 'Hud/Stances/Garrison'",
    "UI press 'Hud/Stances/Defend'",
    "Take control: ZAZUVEVERO",
    "UI press 'Hud/SelectedUnit/Release'",
    "Release control: ZAZUVEVERO",
    "Steered ZAZUVEVERO",
    "Take control: ARCHER",
    "Release control: ARCHER",
    "Steered ARCHER",
    "UI press 'Hud/Stances/Attack'",
    "Unit lost: EnemyStatue",
    "Finish Level 1",
    "Level Completed",
};

INSTANTIATE_TEST_SUITE_P(
    Paths, ControlRunTest,
    ::testing::Values(ControlRun{"KeyboardAndMouse", "SkirmishKeyboard.json", false, ROAD},
                      ControlRun{"Touch", "SkirmishTouch.json", true, ROAD}),
    [](const ::testing::TestParamInfo<ControlRun>& info) { return std::string(info.param.name); });

}  // namespace
