// The one list of process-wide statics: walked when the engine starts and stops, never on a
// scene load, in name order.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Core.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Screen.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Registers three resets that append their names to a shared log, then stops and starts the engine
// and reads from that log which resets ran and in what order. A parameterised suite goes on to
// change one engine static at a time and checks that Shutdown and Init each put it back. The reset
// lambdas capture nothing, so the log and the failure switch have to be globals. The fixture
// therefore empties them between tests, after the base SetUp, so that resets run while the engine
// was being set up are not counted.
std::vector<std::string> resetLog;
// Makes test.middle throw while it is true. It has to be false again before the engine is set up
// or torn down for another test.
bool breakReset = false;

// Registered out of name order on purpose: the walk must sort them.
ENGINE_STATIC_RESET("test.zeta", [] { resetLog.push_back("zeta"); });
ENGINE_STATIC_RESET("test.alpha", [] { resetLog.push_back("alpha"); });
// The throw comes before the push_back, so a failed run leaves no "middle" in the log.
ENGINE_STATIC_RESET("test.middle", [] {
    if (breakReset) throw std::runtime_error("store file locked");
    resetLog.push_back("middle");
});

class StaticResetTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetLog.clear();
        breakReset = false;
    }
    void TearDown() override {
        // Put back before the base TearDown, so that a walk of the resets there does not run into
        // the throw.
        breakReset = false;
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(StaticResetTest, RunsAtShutdownAndInitInNameOrderButNeverOnASceneLoad) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("CoreDemo"));
    Step(2);
    ASSERT_TRUE(SceneManager::LoadSceneNow("EngineDemo"));
    Step(2);
    // SetUp emptied the log, so an empty log here means that two scene loads and four frames ran
    // none of the three test resets.
    EXPECT_TRUE(resetLog.empty()) << "a scene load keeps process-lifetime state";

    Engine::Shutdown();
    EXPECT_EQ(resetLog, (std::vector<std::string>{"alpha", "middle", "zeta"}));
    Engine::Init(options);
    // The log is not cleared between the two calls, so Init's walk adds a second set of three
    // names to the three from Shutdown.
    EXPECT_EQ(resetLog, (std::vector<std::string>{"alpha", "middle", "zeta", "alpha", "middle", "zeta"}));
}

TEST_F(StaticResetTest, TheEnginesOwnEntriesRunBeforeTheGames) {
    const auto names = StaticResetNames();
    // Plain string order is what puts the engine first: "engine.time" sorts before "test.alpha"
    // because 'e' comes before 't'. A game entry named to sort before "engine." would run ahead of
    // the engine's.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    auto time = std::find(names.begin(), names.end(), "engine.time");
    auto alpha = std::find(names.begin(), names.end(), "test.alpha");
    ASSERT_NE(time, names.end());
    // If test.alpha were missing, alpha would be end() and the comparison below would pass for the
    // wrong reason.
    ASSERT_NE(alpha, names.end());
    EXPECT_LT(time, alpha);
}

TEST_F(StaticResetTest, ADuplicateNameIsReportedAndIgnored) {
    // Static so that the handler lambda can count without a capture. It is set to zero on the next
    // line because a static keeps its value when the test is repeated in one process.
    static int reported = 0;
    reported = 0;
    AssertHandler previous = SetAssertHandler([](const char*, const char*, const char*, int) { ++reported; });
    RegisterStaticReset("test.alpha", [] { resetLog.push_back("impostor"); });
    // The old handler goes back before Shutdown, so the count covers the registration alone.
    SetAssertHandler(previous);
    // With asserts compiled out nothing is reported, but the checks below still expect the second
    // registration to be ignored.
    EXPECT_EQ(reported, ENGINE_ASSERTS_ENABLED ? 1 : 0);
    Engine::Shutdown();
    EXPECT_EQ(std::count(resetLog.begin(), resetLog.end(), "alpha"), 1);
    EXPECT_EQ(std::count(resetLog.begin(), resetLog.end(), "impostor"), 0);
}

TEST_F(StaticResetTest, AFailingResetIsLoggedAndTheRestStillRun) {
    breakReset = true;
    Engine::Shutdown();
    // test.middle sits between the other two in name order, so "zeta" in the log proves that the
    // walk went on past the exception.
    EXPECT_EQ(resetLog, (std::vector<std::string>{"alpha", "zeta"}));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Static reset 'test.middle' failed: store file locked"));
}

// Each engine area's statics go back to their first-use state both when the engine stops and
// when it starts (a value changed between two runs is gone too).
namespace {

// Holds plain function pointers, so the lambdas in the table cannot capture and must reach their
// static through the engine's own functions.
struct StaticCase {
    const char* name;
    void (*change)();
    bool (*isFresh)();
};
// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes.
void PrintTo(const StaticCase& c, std::ostream* os) { *os << c.name; }

class EngineStaticsTest : public StaticResetTest, public ::testing::WithParamInterface<StaticCase> {};

}  // namespace

TEST_P(EngineStaticsTest, ComeBackFreshAtShutdownAndAtInit) {
    const StaticCase& c = GetParam();
    ASSERT_TRUE(c.isFresh()) << "fresh in a new engine";
    c.change();
    // Frames run so that a change has to last beyond the call; for Time they also move time() and
    // frameCount() away from zero.
    Step(2);
    // Without this check, a change that had no effect would let the later checks pass without
    // testing anything.
    ASSERT_FALSE(c.isFresh()) << "the change must show";
    Engine::Shutdown();
    EXPECT_TRUE(c.isFresh()) << "after Shutdown";
    // Changed again while the engine is stopped. Otherwise the static would still be fresh from
    // Shutdown and the check after Init would prove nothing.
    c.change();
    Engine::Init(options);
    EXPECT_TRUE(c.isFresh()) << "after Init";
}

INSTANTIATE_TEST_SUITE_P(
    Areas, EngineStaticsTest,
    ::testing::Values(
        StaticCase{
            "Time", [] { Time::SetTimeScale(0.25f); },
            [] { return Time::timeScale() == 1.0f && Time::time() == 0.0f && Time::frameCount() == 0; }},
        StaticCase{"RandomScript",
                   [] {
                       Random::Script({0.5f, 0.25f});
                   },
                   [] { return Random::scriptedRemaining() == 0; }},
        StaticCase{"Application",
                   [] {
                       Application::SetTargetFrameRate(30);
                       Application::SetRunInBackground(false);
                       Application::Quit();
                   },
                   [] {
                       return Application::targetFrameRate() == -1 && Application::runInBackground() &&
                              !Application::isQuitting();
                   }},
        StaticCase{"LogOnce", [] { Log::ErrorOnce("Content error: once per run"); },
                   [] {
                       // Fresh when the line would be logged again (and then it is, so forget it).
                       LogCapture probe;
                       Log::ErrorOnce("Content error: once per run");
                       const bool logged = probe.Contains("Content error: once per run");
                       // The probe has just used up the one logging, so without this the check
                       // itself would leave the static changed.
                       if (logged) Log::ResetOnceForTests();
                       return logged;
                   }},
        StaticCase{"Input", [] { Input::SetSimulateMouseWithTouches(false); },
                   [] { return Input::simulateMouseWithTouches(); }},
        StaticCase{"ServiceJournal", [] { ServiceJournal::Record("Analytics", "LogEvent", {"level_start"}); },
                   [] { return ServiceJournal::Entries().empty(); }},
        StaticCase{"Screen", [] { Screen::SetDesignResolution(640, 480); },
                   [] { return Screen::designWidth() == 1280 && Screen::designHeight() == 720; }},
        StaticCase{"LightIntensity", [] { RenderSettings::lightIntensity = 2.0f; },
                   [] { return RenderSettings::lightIntensity == 1.0f; }},
        StaticCase{"ListenerVolume",
                   [] {
                       AudioListener::SetVolume(0.2f);
                       AudioListener::SetPause(true);
                   },
                   [] { return AudioListener::volume() == 1.0f && !AudioListener::pause(); }},
        StaticCase{"Gravity",
                   [] {
                       Physics2D::SetGravity({1.0f, 2.0f});
                   },
                   [] { return Physics2D::gravity() == Physics2D::DEFAULT_GRAVITY; }}),
    [](const ::testing::TestParamInfo<StaticCase>& info) { return std::string(info.param.name); });
