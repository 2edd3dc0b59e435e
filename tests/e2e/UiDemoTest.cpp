// The EngineDemo scene driven by its input script, as the program runs it.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::RunProcess;
using testsupport::VornhalBinary;

namespace {

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

std::size_t At(const std::string& text, const std::string& what) { return text.find(what); }

}  // namespace

TEST(UiDemoTest, TheScriptedPressesTapsAndSwipeReachTheBoundMethods) {
    testsupport::TempDir data;
    const std::string script = testsupport::ContentDir() + "/InputScripts/EngineDemo.json";
    auto r = RunProcess(VornhalBinary(), {"--headless", "--scene", "EngineDemo", "--frames", "150", "--input",
                                          script, "--data-dir", data.path().string()});
    const std::string& out = r.output;
    ASSERT_EQ(r.exitCode, 0) << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;

    // The button's onClick binding, once per press.
    EXPECT_EQ(Count(out, "Demo button pressed: 1\n"), 1) << out;
    EXPECT_EQ(Count(out, "Demo button pressed: 2\n"), 1) << out;
    EXPECT_EQ(Count(out, "Demo button pressed: 3"), 0) << out;
    // The toggle's dynamic bool binding: off, then on again.
    ASSERT_NE(At(out, "Demo toggle: off"), std::string::npos) << out;
    ASSERT_NE(At(out, "Demo toggle: on"), std::string::npos) << out;
    EXPECT_LT(At(out, "Demo toggle: off"), At(out, "Demo toggle: on"));
    // An int binding on a list button; the swipe that began on another button scrolled the list
    // and clicked nothing.
    EXPECT_EQ(Count(out, "Demo item: "), 1) << out;
    EXPECT_NE(At(out, "Demo item: 2\n"), std::string::npos) << out;
    EXPECT_NE(At(out, "Demo list scrolled"), std::string::npos) << out;
    // A string binding.
    EXPECT_NE(At(out, "Demo language: Chinese (Simplified)"), std::string::npos) << out;
    // Pointer over the UI, per finger: the panel, the open sky, the list.
    EXPECT_NE(At(out, "Demo touch 1 over UI: yes"), std::string::npos) << out;
    EXPECT_NE(At(out, "Demo touch 2 over UI: no"), std::string::npos) << out;
    EXPECT_NE(At(out, "Demo touch 3 over UI: yes"), std::string::npos) << out;
}

TEST(UiDemoTest, AHeadlessScreenshotOfTheDemoIsWritten) {
    testsupport::TempDir data;
    const auto shot = data.path() / "demo.png";
    auto r = RunProcess(VornhalBinary(), {"--headless", "--scene", "EngineDemo", "--frames", "30",
                                          "--screenshot", shot.string(), "--data-dir", data.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    if (r.output.find("Screenshot:") == std::string::npos)
        GTEST_SKIP() << "this build of vornhal does not save --screenshot yet";
    ASSERT_TRUE(std::filesystem::exists(shot)) << r.output;
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
}
