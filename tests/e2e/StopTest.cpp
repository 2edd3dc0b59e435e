// Ending a run from outside: Ctrl+C or SIGTERM (as `timeout` or a system shutdown sends), and
// another program destroying the window. Each must end the run as quitting does: preferences saved,
// exit status 0.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.hpp"
#include "tests/e2e/VirtualDisplay.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using namespace std::chrono_literals;
using e2e::ChildProcess;
using e2e::VirtualDisplay;

namespace {

// Safety nets against a run that never ends; not speed goals.
constexpr auto START_DEADLINE = 60s;
constexpr auto END_DEADLINE = 30s;

// A windowed run loads the system's graphics drivers, whose allocations at exit are not ours to
// judge; memory errors are still caught.
const std::string WINDOWED_ASAN = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0";

std::vector<std::string> RunArgs(const testsupport::TempDir& data, bool headless) {
    // No frame or time limit: only the signal or the window may end these runs (a test that gives up
    // kills the program).
    std::vector<std::string> args{"--scene", "CoreDemo", "--data-dir", data.path().string()};
    if (headless) args.insert(args.begin(), "--headless");
    return args;
}

// The preferences database is closed cleanly (and so saved) only when its write-ahead log is gone:
// a killed run leaves it behind.
void ExpectPreferencesClosed(const testsupport::TempDir& data) {
    EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.db"));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "prefs.db-wal")) << "the preferences were not closed";
}

void ExpectCleanEnd(const ChildProcess& game, int status) {
    EXPECT_EQ(status, 0) << game.output();
    EXPECT_EQ(game.endedBySignal(), 0) << game.output();
    EXPECT_NE(game.output().find("Frames run: "), std::string::npos) << game.output();
    for (const char* bad : {"X Error", "AddressSanitizer", "double free", "[error]"})
        EXPECT_EQ(game.output().find(bad), std::string::npos) << bad << "\n" << game.output();
}

struct SignalCase {
    int signal;
    const char* name;
    bool headless;
};

class StopOnSignalTest : public ::testing::TestWithParam<SignalCase> {};

}  // namespace

TEST_P(StopOnSignalTest, EndsTheRunGracefully) {
    const SignalCase& c = GetParam();
    std::unique_ptr<VirtualDisplay> display;
    std::vector<std::string> environment{"DISPLAY"};
    if (!c.headless) {
        display = std::make_unique<VirtualDisplay>();
        if (!VirtualDisplay::Installed()) GTEST_SKIP() << display->problem();
        ASSERT_TRUE(display->available()) << display->problem();
        environment = {"DISPLAY=" + display->name(), WINDOWED_ASAN};
    }
    testsupport::TempDir data;
    ChildProcess game(testsupport::VornhalBinary(), RunArgs(data, c.headless), environment);
    ASSERT_TRUE(game.started()) << game.output();
    ASSERT_TRUE(game.WaitForOutput("Scene loaded: CoreDemo", START_DEADLINE)) << game.output();

    game.Signal(c.signal);
    const int status = game.Wait(END_DEADLINE);
    ExpectCleanEnd(game, status);
    EXPECT_NE(game.output().find(std::string("Stopping: ") + c.name + " received"), std::string::npos)
        << game.output();
    ExpectPreferencesClosed(data);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StopOnSignalTest,
    ::testing::Values(SignalCase{SIGINT, "SIGINT", true}, SignalCase{SIGTERM, "SIGTERM", true},
                      SignalCase{SIGINT, "SIGINT", false}, SignalCase{SIGTERM, "SIGTERM", false}),
    [](const ::testing::TestParamInfo<SignalCase>& info) {
        return std::string(info.param.name) + (info.param.headless ? "Headless" : "Windowed");
    });

TEST(StopTest, WindowDestroyedByAnotherProgramEndsTheRunCleanly) {
    VirtualDisplay display;
    if (!VirtualDisplay::Installed()) GTEST_SKIP() << display.problem();
    ASSERT_TRUE(display.available()) << display.problem();
    testsupport::TempDir data;
    ChildProcess game(testsupport::VornhalBinary(), RunArgs(data, false),
                      {"DISPLAY=" + display.name(), WINDOWED_ASAN});
    ASSERT_TRUE(game.WaitForOutput("Scene loaded: CoreDemo", START_DEADLINE)) << game.output();

    bool destroyed = false;
    const auto deadline = std::chrono::steady_clock::now() + START_DEADLINE;
    while (!destroyed && std::chrono::steady_clock::now() < deadline) {
        destroyed = display.DestroyWindowTitled("Vornhal");
        if (!destroyed) game.WaitForOutput("\n[never printed]", 100ms);
    }
    ASSERT_TRUE(destroyed) << "no window titled Vornhal\n" << game.output();

    const int status = game.Wait(END_DEADLINE);
    ExpectCleanEnd(game, status);
    EXPECT_NE(game.output().find("the window was destroyed by another program"), std::string::npos)
        << game.output();
    ExpectPreferencesClosed(data);
}
