// The task scheduler: delays in game and real time, conditions, keyed loops and their stops.

#include "game/frontend/DelayTimer.hpp"

#include <vector>

#include "tests/support/TestSupport.hpp"

namespace {

// An empty component that gives the scheduler something to run its routines on. Its game object
// matters more than the class: the last two tests switch that object off or destroy it.
class Host : public engine::Behaviour {};

class DelayTimerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        host = engine::GameObject::Create("Host")->AddComponent<Host>();
    }
    // Steps in 0.1 s frames until `seconds` of game time have passed.
    void Advance(float seconds) { Step(static_cast<int>(seconds * 10.0f + 0.5f), 0.1f); }

    Host* host = nullptr;
};

TEST_F(DelayTimerTest, AKeyedLoopRunsEveryPeriodUntilItsKeyIsStopped) {
    std::vector<float> runs;
    DelayTimer::StartSchedule(
        host, 2.0f, [&] { runs.push_back(engine::Time::time()); }, "tick", true);
    // 6.05 s becomes 61 frames, or 6.1 s, so the tick due at 6 s has happened even if the summed
    // frame times fall slightly short.
    Advance(6.05f);
    ASSERT_EQ(runs.size(), 3u);
    // A tick can come up to one 0.1 s frame after its due time; the extra 0.01 absorbs float
    // error.
    EXPECT_NEAR(runs[0], 2.0f, 0.11f);
    EXPECT_NEAR(runs[1], 4.0f, 0.11f);
    EXPECT_NEAR(runs[2], 6.0f, 0.11f);
    DelayTimer::StopSchedule(host, "tick");
    EXPECT_FALSE(DelayTimer::CanStopTaskDic.contains("tick"));
    // A stop does two things: it removes the key's entry and it records the key in StopKeys.
    ASSERT_EQ(DelayTimer::StopKeys, std::vector<std::string>{"tick"});
    Advance(6.0f);
    EXPECT_EQ(runs.size(), 3u) << "a stopped loop does not run again";
}

TEST_F(DelayTimerTest, TheSameKeyScheduledTwiceRunsTwoLoopsThatEachReplaceTheEntry) {
    int first = 0, second = 0;
    DelayTimer::StartSchedule(
        host, 2.0f, [&] { ++first; }, "dup", true);
    Advance(1.0f);
    DelayTimer::StartSchedule(
        host, 2.0f, [&] { ++second; }, "dup", true);
    Advance(5.05f);  // t = 6: the first ran at 2, 4, 6; the second at 3, 5
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 2);
    // Stopping stops the routine in the entry now (the one that ticked last) and marks the key;
    // the other loop finds the entry gone at its next tick and ends without running.
    DelayTimer::StopSchedule(host, "dup");
    Advance(6.0f);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(DelayTimer::CanStopTaskDic.contains("dup"));
}

TEST_F(DelayTimerTest, StoppingAKeyWithoutAnEntryDoesNothing) {
    Host* other = engine::GameObject::Create("Other")->AddComponent<Host>();
    // Makes host the remembered component first, so a change made by the stop through other would
    // show below.
    DelayTimer::Schedule(host, 1.0f, [] {});
    // No entry exists for this key, so the call must leave both StopKeys and hostComponent as they
    // were.
    DelayTimer::StopSchedule(other, "never");
    EXPECT_TRUE(DelayTimer::StopKeys.empty());
    EXPECT_EQ(DelayTimer::hostComponent.Get(), host) << "the host is not even remembered";
}

TEST_F(DelayTimerTest, RealTimeDelaysRunWhileTimeStandsStillAndGameTimeDelaysWait) {
    int real = 0, scaled = 0;
    engine::Time::SetTimeScale(0.0f);
    DelayTimer::Schedule(
        host, 0.5f, [&] { ++real; }, true);
    DelayTimer::Schedule(
        host, 0.5f, [&] { ++scaled; }, false);
    // Ten frames are 1 s of real time, twice the delay, while the game clock stays where it is.
    Step(10, 0.1f);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
    engine::Time::SetTimeScale(1.0f);
    // The scaled task still has its full 0.5 s to wait, which 0.6 s of running time covers. The
    // real-time task must not run a second time.
    Step(6, 0.1f);
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(real, 1);
}

TEST_F(DelayTimerTest, AConditionIsTestedEachFrameAndItsTaskRunsOnce) {
    bool ready = false;
    int runs = 0;
    DelayTimer::Schedile_Untils(
        host, [&] { return ready; }, [&] { ++runs; });
    Step(5);
    EXPECT_EQ(runs, 0);
    ready = true;
    // The condition stays true for three frames but the task runs once, so the routine ends after
    // running it.
    Step(3);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayTimerTest, AOneShotKeyedTaskKeepsItsEntryAndAStopOnlyMarksTheKey) {
    int runs = 0;
    DelayTimer::StartSchedule(
        host, 1.0f, [&] { ++runs; }, "once", false);
    Advance(3.0f);
    EXPECT_EQ(runs, 1);
    // A finished one-shot task does not clean up its entry, so an entry here does not prove that
    // something is still waiting to run.
    EXPECT_TRUE(DelayTimer::CanStopTaskDic.contains("once"));
    DelayTimer::StopSchedule(host, "once");
    EXPECT_FALSE(DelayTimer::CanStopTaskDic.contains("once"));
    EXPECT_EQ(DelayTimer::StopKeys, std::vector<std::string>{"once"});
    // Scheduling the key again clears its mark.
    DelayTimer::StartSchedule(
        host, 1.0f, [&] { ++runs; }, "once", false);
    EXPECT_TRUE(DelayTimer::StopKeys.empty());
}

TEST_F(DelayTimerTest, ALoopWhoseHostIsInactiveAtTheEndOfAPeriodIsNotRestarted) {
    int runs = 0;
    DelayTimer::StartSchedule(
        host, 1.0f,
        [&] {
            ++runs;
            host->gameObject()->SetActive(false);
        },
        "pause", true);
    // Eleven frames reach the tick at 1 s, where the task switches off its own host before the
    // next period can be started.
    Advance(1.05f);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(DelayTimer::CanStopTaskDic.contains("pause")) << "its entry stays";
    host->gameObject()->SetActive(true);
    // Reactivating the host does not resume the loop, although the key still has an entry.
    Advance(3.0f);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayTimerTest, RoutinesEndWithTheirHost) {
    int runs = 0;
    DelayTimer::StartSchedule(
        host, 1.0f, [&] { ++runs; }, "gone", true);
    // Destroyed before the first period is over, so a run counted later could come only from a
    // routine that outlived its host.
    engine::Object::DestroyImmediate(host->gameObject());
    Advance(3.0f);
    EXPECT_EQ(runs, 0);
}

}  // namespace
