// The intro as the program plays it: every panel of the sequence in turn, then the end of the
// last one loads the battle of the first campaign level behind the loading overlay.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::RunProcess;
using testsupport::VornhalBinary;

namespace {

TEST(IntroRunTest, TheSequencePlaysToItsEndAndLoadsTheFirstBattle) {
    testsupport::TempDir data;
    auto r = RunProcess(VornhalBinary(),
                        {"--headless", "--scene", "Intro", "--seconds", "30", "--seed", "1", "--data-dir",
                         data.path().string()},
                        600);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& out = r.output;
    const std::size_t intro = out.find("Scene loaded: Intro");
    ASSERT_NE(intro, std::string::npos) << out;
    const std::size_t game = out.find("Scene loaded: Game", intro);
    ASSERT_NE(game, std::string::npos) << "the end of the sequence loads the battle\n" << out;
    EXPECT_NE(out.find("Load level: Level1", game), std::string::npos) << out;
    EXPECT_EQ(out.find("Scene loaded: Game", game + 1), std::string::npos) << "one load only\n" << out;
    EXPECT_EQ(out.find("Exception in"), std::string::npos) << out;
    EXPECT_EQ(out.substr(intro, game - intro).find("[error]"), std::string::npos)
        << "the intro plays cleanly\n"
        << out;
}

}  // namespace
