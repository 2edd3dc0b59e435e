// Headless battles with the publisher bridge as a player meets it: its start-up statistics, the
// banner, no interstitial for a new user, the automatic interstitial a minute in, the battle's own
// interstitial on a later launch once the player is no longer new, the win's gems doubled by a
// rewarded advert, and the interstitial card on leaving a won battle, which a no-advert channel
// never shows (there the doubling pays at once).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::RunProcess;
using testsupport::VornhalBinary;

namespace {

testsupport::ProcessResult RunBattle(const testsupport::TempDir& data, const std::string& seconds) {
    return RunProcess(VornhalBinary(),
                      {"--headless", "--scene", "Game", "--level", "Skirmish", "--seconds", seconds, "--seed",
                       "3", "--data-dir", data.path().string()},
                      600);
}

// Wins SkirmishWin, doubles the win's gems with the rewarded advert, and goes on through the win
// screen and the two unit unlocks, as a player would.
testsupport::ProcessResult WinAndLeave(const testsupport::TempDir& data) {
    const std::filesystem::path script = data.path() / "leave.json";
    std::ofstream(script) << R"({"events": [
        {"frame": 1600, "press": "Hud/WinScreen/DoubleGemsOffer"},
        {"frame": 1700, "press": "Hud/WinScreen/Panel/Continue"},
        {"frame": 1800, "press": "Hud/UnitUnlocked/Panel/Continue"},
        {"frame": 1900, "press": "Hud/UnitUnlocked/Panel/Continue"}]})";
    return RunProcess(VornhalBinary(),
                      {"--headless", "--scene", "Game", "--level", "SkirmishWin", "--seconds", "40", "--seed",
                       "1", "--data-dir", data.path().string(), "--input", script.string()},
                      600);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

int IndexOf(const std::vector<std::string>& lines, const std::string& fragment) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(fragment) != std::string::npos) return static_cast<int>(i);
    return -1;
}

int CountOf(const std::vector<std::string>& lines, const std::string& fragment) {
    int n = 0;
    for (const std::string& line : lines)
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

TEST(PublisherRunTest, NewPlayerGetsTheBannerAndAMinutesInterstitialThenTheBattlesOnTheNextLaunch) {
    testsupport::TempDir data;
    auto first = RunBattle(data, "62");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::vector<std::string> lines = Lines(first.output);

    EXPECT_GE(IndexOf(lines, "Publisher.TJCustomEvent(app_loading_show)"), 0);
    EXPECT_GE(IndexOf(lines, "Publisher.TJCustomEvent(app_home_show)"), 0);
    EXPECT_EQ(CountOf(lines, "Publisher.OpenAd(banner)"), 1);
    // A new player sees no interstitial when the battle starts.
    EXPECT_EQ(CountOf(lines, "Publisher.OpenAd(game_fail)"), 0);
    // A minute in, the automatic interstitial shows and finishes.
    const int plaque = IndexOf(lines, "Publisher.OpenAd(active_plaqueA)");
    ASSERT_GE(plaque, 0) << first.output;
    EXPECT_EQ(CountOf(lines, "[error] ShowPlaque"), 1);
    const int result = IndexOf(lines, "\"adName\":\"active_plaqueA\"");
    EXPECT_GT(result, plaque);

    std::ifstream statistics(data.path() / "services" / "statistics.jsonl");
    std::string text((std::istreambuf_iterator<char>(statistics)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"id\":\"app_loading_show\""), std::string::npos);
    EXPECT_NE(text.find("\"id\":\"app_home_show\""), std::string::npos);

    // The same player a launch later: the battle's interstitial shows at its start.
    auto second = RunBattle(data, "3");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    std::vector<std::string> again = Lines(second.output);
    EXPECT_EQ(CountOf(again, "Publisher.OpenAd(game_fail)"), 1);
    EXPECT_GT(IndexOf(again, "\"adName\":\"game_fail\""), IndexOf(again, "Publisher.OpenAd(game_fail)"));
}

// The gems each "Give gems: " line granted, in order.
std::vector<int> GemGrants(const std::vector<std::string>& lines) {
    std::vector<int> grants;
    for (const std::string& line : lines)
        if (auto at = line.find("Give gems: "); at != std::string::npos)
            grants.push_back(std::stoi(line.substr(at + 11)));
    return grants;
}

TEST(PublisherRunTest, AWonBattlesGemsDoubleAndLeavingItShowsTheInterstitialCardOutsideNoAdvertChannels) {
    testsupport::TempDir data;
    auto run = WinAndLeave(data);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> lines = Lines(run.output);
    const int win = IndexOf(lines, "Give gems: ");
    const int advert = IndexOf(lines, "Publisher.OpenAd(extra_win)");
    ASSERT_GE(win, 0) << run.output;
    // The rewarded advert first: its reward grants the win's gems once more.
    const int rewarded = IndexOf(lines, "Publisher.OpenAd(level_win_mfzs)");
    const int doubled = IndexOf(lines, "Ad finished so double our gem reward");
    ASSERT_GT(rewarded, win) << run.output;
    EXPECT_GT(doubled, rewarded);
    const std::vector<int> grants = GemGrants(lines);
    ASSERT_EQ(grants.size(), 2u) << run.output;
    EXPECT_GT(grants[0], 0);
    EXPECT_EQ(grants[1], grants[0]);
    ASSERT_GT(advert, doubled) << run.output;
    // The card outlives the battle scene and ends by itself.
    EXPECT_GT(IndexOf(lines, "Scene loaded: Armory"), advert);
    EXPECT_GT(IndexOf(lines, "\"adName\":\"extra_win\""), advert);

    testsupport::TempDir quiet;
    std::filesystem::create_directories(quiet.path() / "services");
    std::ofstream(quiet.path() / "services" / "Publisher.json") << R"({"channel": "sucai"})";
    auto noAdverts = WinAndLeave(quiet);
    ASSERT_EQ(noAdverts.exitCode, 0) << noAdverts.output;
    std::vector<std::string> calm = Lines(noAdverts.output);
    EXPECT_GE(IndexOf(calm, "Scene loaded: Armory"), 0) << noAdverts.output;
    EXPECT_EQ(CountOf(calm, "Publisher.OpenAd("), 0);
    EXPECT_GE(IndexOf(calm, "Ad finished so double our gem reward"), 0);
    EXPECT_EQ(GemGrants(calm).size(), 2u);
}

}  // namespace
