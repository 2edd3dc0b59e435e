// The program in a window with no scene named: it starts at the main menu (through the first
// scene), the back key opens the bridge's exit panel, and its Stay button returns to the menu,
// which then still leads on.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/e2e/ChildProcess.hpp"
#include "tests/e2e/VirtualDisplay.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using namespace std::chrono_literals;

namespace {

TEST(MainMenuWindowTest, StartsAtTheMainMenuAndTheBackKeyOpensTheExitPanelThatStayCloses) {
    e2e::VirtualDisplay display;
    if (!e2e::VirtualDisplay::Installed()) GTEST_SKIP() << display.problem();
    ASSERT_TRUE(display.available()) << display.problem();
    testsupport::TempDir data;
    const auto script = data.path() / "exit_panel.json";
    {
        // Stay can be pressed only while the panel shows; Play only while nothing covers the menu.
        std::ofstream out(script);
        out << R"({"events": [{"frame": 30, "key": "escape", "action": "tap"}, {"wait": {"frames": 10}},
                              {"press": "TamseyManager/ExitPanel/bg/cancel"}, {"wait": {"frames": 10}},
                              {"press": "Canvas/Panel/Play"}]})";
    }
    e2e::ChildProcess game(
        testsupport::VornhalBinary(),
        {"--frames", "200", "--data-dir", data.path().string(), "--input", script.string()},
        {"DISPLAY=" + display.name(), "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"});
    ASSERT_TRUE(game.started());
    const int status = game.Wait(120s);
    const std::string& out = game.output();
    EXPECT_EQ(status, 0) << out;
    const std::size_t first = out.find("Scene loaded: First");
    const std::size_t menu = out.find("Scene loaded: MainMenu");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(menu, std::string::npos) << out;
    EXPECT_LT(first, menu);
    EXPECT_EQ(out.find("cannot press"), std::string::npos)
        << "the panel opened, closed, and the menu took the press\n"
        << out;
    EXPECT_NE(out.find("Scene loaded: PlayMenu"), std::string::npos) << out;
    EXPECT_NE(out.find("Frames run: 200"), std::string::npos) << "the panel's Stay let the game go on\n"
                                                              << out;
}

}  // namespace
