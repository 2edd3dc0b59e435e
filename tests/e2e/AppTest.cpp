// The vornhal program as a player or a script starts it.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::RunProcess;
using testsupport::VornhalBinary;

// The data directory is a temporary one, so the run neither reads nor changes the saves of a real
// player, and the prefs file found at the end must come from this run.
TEST(AppTest, HeadlessRunOfAContentSceneExitsCleanlyAfterTheRequestedFrames) {
    testsupport::TempDir data;
    auto r = RunProcess(VornhalBinary(), {"--headless", "--scene", "CoreDemo", "--frames", "120",
                                          "--data-dir", data.path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Scene loaded: CoreDemo"), std::string::npos) << r.output;
    // The newline is part of the search: without it a count of 1200 would match too.
    EXPECT_NE(r.output.find("Frames run: 120\n"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.db")) << "saves live in the data directory";
}

// Headless game time moves in steps of 1/60 s, so half a second must be exactly 30 frames, however
// long the run takes on the clock.
TEST(AppTest, SecondsCountGameTimeInHeadlessFrames) {
    testsupport::TempDir data;
    auto r = RunProcess(VornhalBinary(), {"--headless", "--scene", "CoreDemo", "--seconds", "0.5",
                                          "--data-dir", data.path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Frames run: 30"), std::string::npos) << r.output;
}

// One counted run: the flags that limit it, the progress lines expected from it and the total it
// reports at the end.
struct ProgressRun {
    std::vector<std::string> limit;
    std::vector<std::string> progressLines;  // in order
    int framesRun;
};

class AppProgressTest : public ::testing::TestWithParam<ProgressRun> {};

// A counted headless run says how far it is once per second of game time, not once per frame.
TEST_P(AppProgressTest, ProgressIsLoggedOncePerSecondOfGameTime) {
    testsupport::TempDir data;
    std::vector<std::string> args{"--headless", "--scene", "CoreDemo", "--data-dir", data.path().string()};
    for (const auto& a : GetParam().limit) args.push_back(a);
    auto r = RunProcess(VornhalBinary(), args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> progress;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Frame: ") != std::string::npos) progress.push_back(line.substr(line.find("Frame: ")));
    // Compares the whole list, so a missing, extra or misplaced line fails, and so does any line
    // at all when none is expected.
    EXPECT_EQ(progress, GetParam().progressLines);
    EXPECT_NE(r.output.find("Frames run: " + std::to_string(GetParam().framesRun) + "\n"), std::string::npos)
        << r.output;
}

// The cases sit around whole seconds. 59 frames end one short of the first, so nothing is logged;
// 120 end right on the second, which is still logged; 2.5 s make 150 frames, whose last 30 earn no
// line.
INSTANTIATE_TEST_SUITE_P(
    Runs, AppProgressTest,
    ::testing::Values(ProgressRun{{"--frames", "59"}, {}, 59},
                      ProgressRun{{"--frames", "120"}, {"Frame: 60", "Frame: 120"}, 120},
                      ProgressRun{{"--seconds", "2.5"}, {"Frame: 60", "Frame: 120"}, 150},
                      ProgressRun{{"--frames", "600"},
                                  {"Frame: 60", "Frame: 120", "Frame: 180", "Frame: 240", "Frame: 300",
                                   "Frame: 360", "Frame: 420", "Frame: 480", "Frame: 540", "Frame: 600"},
                                  600}));

// An invocation that must be refused. The message is searched for as a part of the output, so a
// case may give just the beginning of it.
struct BadRun {
    std::vector<std::string> args;
    std::string message;
};

class AppRefusalTest : public ::testing::TestWithParam<BadRun> {};

TEST_P(AppRefusalTest, BadInvocationExitsWithTwoAndSaysWhy) {
    testsupport::TempDir data;
    // The data directory goes first so that the case's own flags end the command line. A case such
    // as a lone "--frames" then really has nothing after it.
    std::vector<std::string> args{"--data-dir", data.path().string()};
    for (auto& a : GetParam().args) args.push_back(a);
    auto r = RunProcess(VornhalBinary(), args);
    // The code must be exactly 2, which tells a refused command line from a crash or another
    // failure.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

// The two limits agree at 60 frames a second: 1000000 s make 60000000 frames. 1000001 and 60000001
// each lie one step past the limit, and 99999999999999999999 does not even fit in 64 bits. Values
// such as "2s", "1e3" and " 2" check that no readable part of a value is accepted by itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppRefusalTest,
    ::testing::Values(
        BadRun{{"--headless", "--scene", "NoSuchScene", "--frames", "1"}, "no scene named 'NoSuchScene'"},
        BadRun{{"--headless", "--scene", "../CoreDemo"}, "no scene named '../CoreDemo'"},
        BadRun{{"--frobnicate"}, "unknown option '--frobnicate'"},
        BadRun{{"--frames", "many"}, "--frames needs a whole number"},
        BadRun{{"--frames"}, "--frames needs a number of frames"},
        BadRun{{"--seed", "-4"}, "--seed needs a whole number"},
        BadRun{{"--screenshot", "x.png"}, "--screenshot needs --headless"},
        // Numbers are read whole and in range.
        BadRun{{"--headless", "--seconds", ""}, "--seconds needs a number of seconds, not an empty value"},
        BadRun{{"--headless", "--seconds", "1e38"}, "--seconds needs a number from 0 to 1000000, not '1e38'"},
        BadRun{{"--headless", "--seconds", "1000001"}, "--seconds needs a number from 0 to 1000000"},
        BadRun{{"--headless", "--seconds", "inf"}, "--seconds needs a number from 0 to 1000000"},
        BadRun{{"--headless", "--seconds", "nan"}, "--seconds needs a number from 0 to 1000000"},
        BadRun{{"--headless", "--seconds", "-1"}, "--seconds needs a number from 0 to 1000000"},
        BadRun{{"--headless", "--seconds", " 2"}, "--seconds needs a number from 0 to 1000000"},
        BadRun{{"--headless", "--seconds", "2s"}, "--seconds needs a number from 0 to 1000000"},
        BadRun{{"--headless", "--seconds", "0x10"}, "--seconds needs a number from 0 to 1000000"},
        BadRun{{"--headless", "--frames", "1e3"}, "--frames needs a whole number from 0 to 60000000"},
        BadRun{{"--headless", "--frames", "60000001"}, "--frames needs a whole number from 0 to"},
        BadRun{{"--headless", "--frames", "99999999999999999999"}, "--frames needs a whole number"},
        BadRun{{"--headless", "--frames", "+5"}, "--frames needs a whole number"},
        BadRun{{"--width", ""}, "--width needs a size in pixels, not an empty value"},
        // A flag is never taken as the value of the one before it.
        BadRun{{"--headless", "--scene", "--frames", "1"},
               "--scene needs a scene name, not the option '--frames'"},
        BadRun{{"--headless", "--seconds", "--frames"},
               "--seconds needs a number of seconds, not the option '--frames'"},
        BadRun{{"--input", "--touch"}, "--input needs a file name, not the option '--touch'"}));

TEST(AppTest, AFlagAfterDataDirIsRefusedAndMakesNoFolder) {
    // Were the flag taken as the directory, the relative path "--headless" would name a folder in
    // the working directory, so that is where the test looks.
    const auto folder = std::filesystem::current_path() / "--headless";
    // Fatal, because a folder that is already there would make the check after the run
    // meaningless.
    ASSERT_FALSE(std::filesystem::exists(folder)) << "left over from an earlier run";
    auto r = RunProcess(VornhalBinary(), {"--data-dir", "--headless", "--frames", "1"});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("--data-dir needs a directory, not the option '--headless'"), std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(folder));
    std::error_code ec;
    // Cleans up when the check above has failed, so the next run does not stop at its first
    // assertion. With the error code passed in, a failed removal does not throw, and a folder that
    // does not exist is no error.
    std::filesystem::remove_all(folder, ec);
}

// Help is a request that succeeds, hence exit code 0 where a bad command line gives 2.
TEST(AppTest, HelpListsTheFlags) {
    auto r = RunProcess(VornhalBinary(), {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* flag :
         {"--headless", "--data-dir", "--scene", "--frames", "--seconds", "--seed", "--screenshot"})
        EXPECT_NE(r.output.find(flag), std::string::npos) << flag;
}
