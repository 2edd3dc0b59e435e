// A new player through the menus, as the program runs them: from the first scene to the main
// menu, Play, Campaign (no save: the difficulties for slot 0), Normal and the first battle; then a
// campaign card that shows its level and time, and a deletion that takes two presses.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/data/PlayerPrefs.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::RunProcess;
using testsupport::VornhalBinary;

namespace {

void ExpectInOrder(const std::string& out, const std::vector<std::string>& road) {
    std::size_t last = 0;
    for (const std::string& step : road) {
        const std::size_t at = out.find(step, last);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << step << "\n" << out;
        last = at;
    }
}

std::string Saved(const testsupport::TempDir& data, const std::string& key) {
    EXPECT_TRUE(engine::PlayerPrefs::Open(data.path() / engine::PlayerPrefs::FILE_NAME));
    const std::string value = engine::PlayerPrefs::GetString(key);
    engine::PlayerPrefs::Close();
    return value;
}

TEST(NewPlayerTest, TheMenusLeadANewPlayerFromTheFirstSceneIntoTheFirstBattle) {
    testsupport::TempDir data;
    const std::string script = testsupport::ContentDir() + "/InputScripts/NewPlayerMenus.json";
    auto r = RunProcess(VornhalBinary(),
                        {"--headless", "--seconds", "6", "--seed", "1", "--data-dir", data.path().string(),
                         "--input", script},
                        300);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ExpectInOrder(r.output, {"Scene loaded: First", "Scene loaded: MainMenu", "Scene loaded: PlayMenu",
                             "Play Button Classic", "Scene loaded: CampaignMenu", "Scene loaded: Game",
                             "Load level: Level1"});
    EXPECT_EQ(r.output.find("cannot press"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Exception in"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Give longer term users a free chest"), std::string::npos) << "a first launch";

    // The saved records: the new campaign in slot 0 on Normal, timed; the gift decided once.
    const std::string campaign = Saved(data, "campaign0");
    EXPECT_NE(campaign.find("\"level\":1"), std::string::npos) << campaign;
    EXPECT_NE(campaign.find("\"difficulty\":0"), std::string::npos) << campaign;
    EXPECT_NE(campaign.find("\"isTrackingTotalPlayTime\":true"), std::string::npos) << campaign;
    ASSERT_TRUE(engine::PlayerPrefs::Open(data.path() / engine::PlayerPrefs::FILE_NAME));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HasAttemptedToGiveLongTermUserFreeChest", 0), 1);
    engine::PlayerPrefs::Close();
}

TEST(NewPlayerTest, ACampaignCardShowsItsLevelAndTimeAndDeletingItTakesTwoPresses) {
    testsupport::TempDir data;
    ASSERT_TRUE(engine::PlayerPrefs::Open(data.path() / engine::PlayerPrefs::FILE_NAME));
    engine::PlayerPrefs::SetString(
        "campaign0",
        R"({"level":2,"difficulty":0,"upgradePoints":0,"time":125.5,"hasShownAttackTip":false,)"
        R"("hasShownDefendTip":false,"isCampaignFinished":false,"finishedCampaignLevelSelected":13,)"
        R"("isTrackingTotalPlayTime":true,"totalTime":125.5,"upgrades":{}})");
    engine::PlayerPrefs::Close();

    const std::string script = testsupport::ContentDir() + "/InputScripts/SaveSlotDelete.json";
    auto r = RunProcess(VornhalBinary(),
                        {"--headless", "--scene", "CampaignMenu", "--frames", "60", "--data-dir",
                         data.path().string(), "--input", script},
                        300);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ExpectInOrder(r.output, {"Save slot 0: Continue Campaign (02:05) / Level 2 (Normal)",
                             "Save slot 0: New Campaign / "});
    EXPECT_NE(r.output.find("Save slot 1: New Campaign"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("cannot press"), std::string::npos) << r.output;
    EXPECT_EQ(Saved(data, "campaign0"), "") << "the slot's record is gone";
}

TEST(NewPlayerTest, ADeletionNotConfirmedKeepsTheCampaign) {
    testsupport::TempDir data;
    ASSERT_TRUE(engine::PlayerPrefs::Open(data.path() / engine::PlayerPrefs::FILE_NAME));
    engine::PlayerPrefs::SetString("campaign0", R"({"level":2,"difficulty":1,"time":10})");
    engine::PlayerPrefs::Close();
    const auto script = data.path() / "one_press.json";
    {
        std::ofstream out(script);
        out << R"({"events": [{"frame": 20, "press": "Canvas/Slots/Cards/Slot0/Delete"}]})";
    }
    auto r = RunProcess(VornhalBinary(),
                        {"--headless", "--scene", "CampaignMenu", "--frames", "40", "--data-dir",
                         data.path().string(), "--input", script.string()},
                        300);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(Saved(data, "campaign0"), "");
}

}  // namespace
