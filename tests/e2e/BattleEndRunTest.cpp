// A won battle as a player plays it, run as the program: the SkirmishWin level's win screen, its
// rewards saved, the unit-unlocked screens pressed through by the input script, and the road on to
// the armory behind the loading overlay.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/PlayerPrefs.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::RunProcess;
using testsupport::VornhalBinary;

namespace {

// One long run checked from two sides: first the log, which must show the steps in order, then the
// records left in the data directory after the program has ended.
TEST(BattleEndRunTest, AWonSkirmishPaysSavesShowsTheUnlocksAndGoesOnToTheArmory) {
    testsupport::TempDir data;
    const std::string script = testsupport::ContentDir() + "/InputScripts/SkirmishWin.json";
    // 150 s of game time are 9000 frames. The seed is fixed so that the battle repeats and the
    // script's presses meet the same screens each time.
    auto r = RunProcess(VornhalBinary(),
                        {"--headless", "--scene", "Game", "--level", "SkirmishWin", "--seconds", "150",
                         "--seed", "1", "--data-dir", data.path().string(), "--input", script},
                        600);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& out = r.output;

    // The road, in order.
    const std::vector<std::string> road = {
        "Load level: SkirmishWin",
        "Was campaign already finished: False",
        "Finish Level 1",
        "Is not finished campaign: True",
        "Level Completed",
        "Give gems: ",
        "Stars popup animation init",
        "Show unlock: 2",
        "Unlock unit: ARCHER",
        "Unlock unit: CASTLE_ARCHER",
        "Check for more to unlock",
        "extra_win",
        "Scene loaded: Armory",
    };
    // Each search starts where the last step was found, so a step logged too early counts as
    // missing. It starts at the match itself, not behind it, so listing the same text twice would
    // not demand two occurrences.
    std::size_t last = 0;
    for (const std::string& step : road) {
        const std::size_t at = out.find(step, last);
        // Fatal, because a position of npos could not serve as the start of the next search.
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << step << "\n" << out;
        last = at;
    }
    EXPECT_EQ(out.find("cannot press"), std::string::npos) << "every press of the script reached its button";
    EXPECT_EQ(out.find("Exception in"), std::string::npos) << out;
    EXPECT_EQ(out.find("Scene loaded: Map"), std::string::npos) << "a won level goes to the armory";

    // The saved records.
    ASSERT_TRUE(engine::PlayerPrefs::Open(data.path() / engine::PlayerPrefs::FILE_NAME));
    // The three records are copied into strings before the reset, since PlayerPrefs is reached
    // through static calls and its state would otherwise stay behind for later tests in the same
    // process.
    const std::string campaign = engine::PlayerPrefs::GetString("campaign0");
    const std::string items = engine::PlayerPrefs::GetString("items");
    const std::string stars = engine::PlayerPrefs::GetString("lootBoxSaveData");
    engine::PlayerPrefs::ResetForTests();
    EXPECT_NE(campaign.find("\"level\":2"), std::string::npos) << campaign;
    EXPECT_NE(campaign.find("\"upgradePoints\":2"), std::string::npos) << campaign;
    // With nothing after the 0, this turns down each value that begins with it: a time of 0.7
    // fails just as 0 does.
    EXPECT_EQ(campaign.find("\"totalTime\":0"), std::string::npos)
        << "the battle's time counts: " << campaign;
    EXPECT_NE(items.find("\"gems\":"), std::string::npos) << items;
    EXPECT_EQ(items.find("\"gems\":0,"), std::string::npos) << "the win's gems are saved: " << items;
    EXPECT_NE(stars.find("\"lootBoxUnlockWithStars\":3"), std::string::npos) << stars;
}

}  // namespace
