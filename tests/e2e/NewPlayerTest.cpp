// A new player through the menus, as the program runs them: from the first scene to the main
// menu, Play, Campaign (no save: the difficulties for slot 0), Normal and the first battle; then a
// campaign card that shows its level and time, and a deletion that takes two presses; and the whole
// first campaign road, from the menus through a won Level1, the armory, the shop and the map into
// Level2, whose saved campaign the campaign menu then shows and deletes.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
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

TEST(NewPlayerTest, AFirstCampaignRunsFromTheMenusThroughAWonLevelTheArmoryAndTheMapIntoLevel2) {
    testsupport::TempDir data;
    const std::string script = testsupport::ContentDir() + "/InputScripts/NewPlayerCampaign.json";
    auto r = RunProcess(VornhalBinary(),
                        {"--headless", "--seconds", "30", "--seed", "1", "--data-dir", data.path().string(),
                         "--input", script},
                        600);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The flag is the map's play button: pressing it works only once the dots have marched to the
    // new place and the flag has landed there.
    ExpectInOrder(r.output,
                  {"Scene loaded: MainMenu", "Scene loaded: PlayMenu", "Scene loaded: CampaignMenu",
                   "Scene loaded: Game", "Load level: Level1", "UI press 'Hud/StartOfGameScroll/StartButton'",
                   "Build starting units", "Finish Level 1", "UI press 'Hud/WinScreen/Panel/Continue'",
                   "Unlock unit: ARCHER", "Scene loaded: Armory", "Select Upgrade: miner_bag",
                   "UI press 'Canvas/BottomBar/UpgradeButton'", "Scene loaded: Shop", "Scene loaded: Map",
                   "UI press 'Canvas/Road/Flag'", "Scene loaded: Game", "Load level: Level2"});
    EXPECT_EQ(r.output.find("cannot press"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Exception in"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;

    // The saved campaign: at level 2 on Normal, one of the two points of the win spent on the bag.
    const std::string saved = Saved(data, "campaign0");
    const auto campaign = nlohmann::json::parse(saved, nullptr, false);
    ASSERT_TRUE(campaign.is_object()) << saved;
    EXPECT_EQ(campaign.value("level", 0), 2) << saved;
    EXPECT_EQ(campaign.value("difficulty", -1), 0) << saved;
    EXPECT_EQ(campaign.value("upgradePoints", -1), 1) << saved;
    ASSERT_TRUE(campaign.contains("upgrades")) << saved;
    EXPECT_EQ(campaign["upgrades"].value("miner_bag", 0), 1) << saved;
    const float time = campaign.value("time", 0.0f);
    EXPECT_GT(time, 0.0f) << saved;
    EXPECT_GT(campaign.value("totalTime", 0.0f), 0.0f) << saved;

    // A second run on the same data: the card shows the saved level and time; two presses delete it.
    char shown[16];
    const int seconds = static_cast<int>(time);
    std::snprintf(shown, sizeof shown, "%02d:%02d", seconds / 60, seconds % 60);
    const std::string deleteScript = testsupport::ContentDir() + "/InputScripts/SaveSlotDelete.json";
    auto card = RunProcess(VornhalBinary(),
                           {"--headless", "--scene", "CampaignMenu", "--frames", "60", "--data-dir",
                            data.path().string(), "--input", deleteScript},
                           300);
    ASSERT_EQ(card.exitCode, 0) << card.output;
    ExpectInOrder(card.output,
                  {"Save slot 0: Continue Campaign (" + std::string(shown) + ") / Level 2 (Normal)",
                   "UI press 'Canvas/Slots/Cards/Slot0/Delete'",
                   "UI press 'Canvas/Slots/Cards/Slot0/Confirm/Yes'", "Save slot 0: New Campaign / "});
    EXPECT_EQ(card.output.find("cannot press"), std::string::npos) << card.output;
    EXPECT_EQ(Saved(data, "campaign0"), "") << "the slot's record is gone";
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
