// The vornhal program as a player or a script starts it.

#include <gtest/gtest.h>

#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::RunProcess;
using testsupport::VornhalBinary;

TEST(AppTest, HeadlessRunOfAContentSceneExitsCleanlyAfterTheRequestedFrames) {
    testsupport::TempDir data;
    auto r = RunProcess(VornhalBinary(),
                        {"--headless", "--scene", "CoreDemo", "--frames", "120", "--data-dir", data.path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Scene loaded: CoreDemo"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Frame: 1\n"), std::string::npos);
    EXPECT_NE(r.output.find("Frame: 120\n"), std::string::npos);
    EXPECT_EQ(r.output.find("Frame: 121"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.db")) << "saves live in the data directory";
}

TEST(AppTest, SecondsCountGameTimeInHeadlessFrames) {
    testsupport::TempDir data;
    auto r = RunProcess(VornhalBinary(),
                        {"--headless", "--scene", "CoreDemo", "--seconds", "0.5", "--data-dir", data.path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Frames run: 30"), std::string::npos) << r.output;
}

struct BadRun {
    std::vector<std::string> args;
    std::string message;
};

class AppRefusalTest : public ::testing::TestWithParam<BadRun> {};

TEST_P(AppRefusalTest, BadInvocationExitsWithTwoAndSaysWhy) {
    testsupport::TempDir data;
    std::vector<std::string> args{"--data-dir", data.path().string()};
    for (auto& a : GetParam().args) args.push_back(a);
    auto r = RunProcess(VornhalBinary(), args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppRefusalTest,
    ::testing::Values(BadRun{{"--headless", "--scene", "NoSuchScene", "--frames", "1"}, "no scene named 'NoSuchScene'"},
                      BadRun{{"--headless", "--scene", "../CoreDemo"}, "no scene named '../CoreDemo'"},
                      BadRun{{"--frobnicate"}, "unknown option '--frobnicate'"},
                      BadRun{{"--frames", "many"}, "--frames needs a whole number"},
                      BadRun{{"--frames"}, "--frames needs a number of frames"},
                      BadRun{{"--seed", "-4"}, "--seed needs a whole number"},
                      BadRun{{"--screenshot", "x.png"}, "--screenshot needs --headless"}));

TEST(AppTest, HelpListsTheFlags) {
    auto r = RunProcess(VornhalBinary(), {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* flag : {"--headless", "--data-dir", "--scene", "--frames", "--seconds", "--seed", "--screenshot"})
        EXPECT_NE(r.output.find(flag), std::string::npos) << flag;
}
