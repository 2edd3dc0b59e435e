// Named timers, routines and fixed steps against the frame loop.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Drives timers, coroutines and fixed steps through frames of chosen length and checks when each
// of them runs. Tests schedule work on a component that counts its calls, advance the engine with
// Step or StepSeconds, and then compare counters, traces and the captured log. Timers and
// coroutines started by name depend on the methods registered in Reflect. Later suites feed the
// loop very long or invalid frame lengths, where the number of fixed steps is capped and the
// clocks must still agree.
class Clockwork : public Behaviour {
    ENGINE_TYPE(Clockwork, Behaviour)

public:
    int ticks = 0;
    int fixedSteps = 0;
    // Written by Named, so a test can tell whether the routine was stopped before or after its
    // wait.
    std::vector<std::string> trace;

    void Tick() { ++ticks; }
    void Broken() { throw std::runtime_error("timer failed"); }
    Routine Named() {
        trace.push_back("named-start");
        co_await NextFrame{};
        trace.push_back("named-end");
    }

    // Invoke and StartCoroutine take method names as text, and this is where those names are
    // bound. "NoSuchMethod" is not registered here, which is why invoking it logs an error.
    static void Reflect(Reflector<Clockwork>& r) {
        r.method("Tick", &Clockwork::Tick);
        r.method("Broken", &Clockwork::Broken);
        r.method("Named", &Clockwork::Named);
    }

protected:
    void FixedUpdate() override { ++fixedSteps; }
};

// An operation that finishes when the test sets done, so the frame in which a waiting routine goes
// on is under the test's control.
class FakeOperation : public AsyncOperation {
public:
    bool done = false;
    bool isDone() const override { return done; }
};

class TimersAndRoutinesTest : public testsupport::EngineTest {
protected:
    // The name turns up in logged errors, so tests that check such a message pass their own.
    Clockwork* Make(const std::string& name = "Clockwork") {
        return GameObject::Create(name)->AddComponent<Clockwork>();
    }
};

}  // namespace

TEST_F(TimersAndRoutinesTest, InvokeFiresOnceAfterItsDelayOnScaledTime) {
    auto* c = Make();
    c->Invoke("Tick", 0.5f);
    EXPECT_TRUE(c->IsInvoking("Tick"));
    // The timer sees 0.45 s, then nothing while the scale is 0, then 0.1 s more. That makes 0.55
    // s, just past its 0.5 s delay, although far more real time has gone by.
    StepSeconds(0.45f);
    EXPECT_EQ(c->ticks, 0);
    Time::SetTimeScale(0.0f);
    StepSeconds(2.0f);
    EXPECT_EQ(c->ticks, 0) << "paused time holds the timer";
    Time::SetTimeScale(1.0f);
    StepSeconds(0.1f);
    EXPECT_EQ(c->ticks, 1);
    EXPECT_FALSE(c->IsInvoking("Tick"));
    // Twice the delay again, to show that a fired timer does not start over.
    StepSeconds(1.0f);
    EXPECT_EQ(c->ticks, 1);
}

TEST_F(TimersAndRoutinesTest, RepeatingTimerRunsEachPeriodUntilCancelled) {
    auto* c = Make();
    c->InvokeRepeating("Tick", 1.0f, 0.5f);
    StepSeconds(2.01f);  // fires at 1.0, 1.5 and 2.0
    EXPECT_EQ(c->ticks, 3);
    c->CancelInvoke("Tick");
    // Four more periods of 0.5 s would fit in here, so a timer that was still alive would show.
    StepSeconds(2.0f);
    EXPECT_EQ(c->ticks, 3);
}

TEST_F(TimersAndRoutinesTest, TimersSurviveDeactivationButNotDestruction) {
    auto* c = Make();
    c->Invoke("Tick", 0.2f);
    // Unlike a routine, which deactivation stops for good, the timer still fires at 0.2 s.
    c->gameObject()->SetActive(false);
    StepSeconds(0.5f);
    EXPECT_EQ(c->ticks, 1) << "a timer keeps running while its object is inactive";

    auto* d = Make("Doomed");
    d->InvokeRepeating("Tick", 0.1f, 0.1f);
    Object::Destroy(d->gameObject());
    // Gives the destruction a frame to take effect. In the second that follows, about ten ticks
    // would have been due.
    Step(1);
    StepSeconds(1.0f);  // nothing left to call, nothing crashes
    EXPECT_FALSE(GameObject::Find("Doomed"));
}

TEST_F(TimersAndRoutinesTest, UnknownTimerMethodAndFailingTimerAreLogged) {
    auto* c = Make();
    c->Invoke("NoSuchMethod", 0.1f);
    // The bad name is reported by Invoke itself, before any frame has run, and nothing is left
    // pending.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Clockwork.NoSuchMethod couldn't be called"));
    EXPECT_FALSE(c->IsInvoking());
    c->Invoke("Broken", 0.0f);
    // Both timers are due in the same frame, with the failing one queued first, so the tick shows
    // that the exception did not cut the others off.
    c->Invoke("Tick", 0.0f);
    Step(1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "timer failed"));
    EXPECT_EQ(c->ticks, 1) << "a failing timer ends only itself";
}

TEST_F(TimersAndRoutinesTest, RoutineRunsToItsFirstWaitAtOnceThenOncePerFrame) {
    auto* c = Make();
    int steps = 0;
    // State is passed as a parameter and not captured. The lambda is a temporary that is gone
    // after this statement, while the coroutine lives on; parameters are kept in the coroutine's
    // own frame, but captures would dangle.
    c->StartCoroutine([](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    }(steps));
    EXPECT_EQ(steps, 1);
    Step(3);
    // One step from StartCoroutine itself and one from each of the three frames.
    EXPECT_EQ(steps, 4);
}

TEST_F(TimersAndRoutinesTest, RoutinesStopOnDeactivationDisableAndDestroy) {
    auto* c = Make();
    int a = 0;
    auto counter = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    c->StartCoroutine(counter(a));
    c->gameObject()->SetActive(false);
    c->gameObject()->SetActive(true);
    // The object is active again during these frames, so a count that stays at 1 shows that
    // reactivation does not resume the routine.
    Step(3);
    EXPECT_EQ(a, 1) << "deactivation stops the routine for good";

    int b = 0;
    c->StartCoroutine(counter(b));
    // Disabling the component alone is enough to stop its routine; the object stays active here.
    c->SetEnabled(false);
    Step(2);
    EXPECT_EQ(b, 1);
    c->SetEnabled(true);

    int d = 0;
    c->StartCoroutine(counter(d));
    Object::Destroy(c->gameObject());
    Step(3);
    // The count is 1 at the start, and one more resume is allowed in the frame that carries out
    // the destruction. A routine that lived on would reach 4.
    EXPECT_LE(d, 2);
}

TEST_F(TimersAndRoutinesTest, RoutineIsRefusedOnAnInactiveObject) {
    auto* c = Make("Sleeper");
    c->gameObject()->SetActive(false);
    int n = 0;
    // The refusal must come before the body runs at all. n stays 0, so calling the coroutine does
    // not start it; StartCoroutine does.
    auto id = c->StartCoroutine([](int& x) -> Routine {
        ++x;
        co_return;
    }(n));
    EXPECT_FALSE(id);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "'Sleeper' is inactive"));
}

TEST_F(TimersAndRoutinesTest, WaitsForScaledAndRealSecondsPredicatesAndOperations) {
    auto* c = Make();
    std::vector<std::string> order;
    // Shared, because the test sets done while the coroutine holds its own copy of the pointer.
    auto op = std::make_shared<FakeOperation>();
    bool flag = false;
    c->StartCoroutine(
        [](std::vector<std::string>& o, std::shared_ptr<FakeOperation> op, bool& flag) -> Routine {
            co_await WaitForSecondsRealtime{0.5f};
            o.push_back("real");
            co_await WaitForSeconds{0.5f};
            o.push_back("scaled");
            co_await WaitUntil{[&flag] { return flag; }};
            o.push_back("predicate");
            co_await op;
            o.push_back("operation");
        }(order, op, flag));

    Time::SetTimeScale(0.0f);
    // 0.6 s of real time ends the first wait of 0.5 s. The scaled wait that follows cannot move
    // while the scale is 0, even over the next whole second.
    StepSeconds(0.6f);
    EXPECT_EQ(order, (std::vector<std::string>{"real"})) << "real time runs while paused";
    StepSeconds(1.0f);
    EXPECT_EQ(order.size(), 1u) << "scaled time does not";
    Time::SetTimeScale(1.0f);
    StepSeconds(0.6f);
    EXPECT_EQ(order.back(), "scaled");
    // The predicate is false in these frames, so the routine must stay where it is. The same is
    // done below for the operation before done is set.
    Step(5);
    EXPECT_EQ(order.back(), "scaled");
    flag = true;
    Step(1);
    EXPECT_EQ(order.back(), "predicate");
    Step(5);
    op->done = true;
    Step(1);
    EXPECT_EQ(order.back(), "operation");
}

TEST_F(TimersAndRoutinesTest, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
    auto* c = Make();
    std::vector<std::string> trace;
    auto child = [](std::vector<std::string>& t) -> Routine {
        t.push_back("child-1");
        co_await NextFrame{};
        t.push_back("child-2");
    };
    // The child is handed over as a parameter for the same reason as the trace: a capture would
    // not outlive this statement.
    c->StartCoroutine([](std::vector<std::string>& t, decltype(child) mk) -> Routine {
        t.push_back("parent-1");
        co_await mk(t);
        t.push_back("parent-2");
    }(trace, child));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent-1", "child-1"}));
    // A single frame finishes the child and resumes the parent, so the end of a nested routine
    // costs no extra frame.
    Step(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent-1", "child-1", "child-2", "parent-2"}));
}

TEST_F(TimersAndRoutinesTest, RoutinesStopByNameAndMethodNameStartsThem) {
    auto* c = Make();
    c->StartCoroutine("Named");
    EXPECT_EQ(c->trace, (std::vector<std::string>{"named-start"}));
    // Stopped before any frame has run, so "named-end" must not appear.
    c->StopCoroutine("Named");
    Step(2);
    EXPECT_EQ(c->trace.size(), 1u);
    // A second start begins from the top, so the trace ends up as named-start, named-start,
    // named-end.
    c->StartCoroutine("Named");
    Step(1);
    EXPECT_EQ(c->trace.back(), "named-end");
}

TEST_F(TimersAndRoutinesTest, EndOfFrameWaitResumesAfterLateUpdateInTheSameFrame) {
    auto* c = Make();
    int frameSeen = -1;
    c->StartCoroutine([](int& f) -> Routine {
        co_await WaitForEndOfFrame{};
        f = Time::frameCount();
    }(frameSeen));
    Step(1);
    // The routine starts before the first frame, when the count is 0. A value of 1 means it
    // resumed within that frame and not in the next.
    EXPECT_EQ(frameSeen, 1);
}

TEST_F(TimersAndRoutinesTest, ExceptionInARoutineEndsItAndIsLogged) {
    auto* c = Make("Brittle");
    int after = 0;
    // This overload gives the routine a name, which the error then shows together with the name of
    // its object.
    c->StartCoroutine("Risky", [](int& a) -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("routine broke");
        ++a;  // never reached
    }(after));
    Step(3);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "routine 'Risky' of 'Brittle'"));
}

// The expected steps are the scaled time divided by the fixed step: 60 frames of 1/60 s at scale
// 0.5 make 0.5 s, and 0.5 / 0.02 = 25.
struct FixedStepCase {
    float timeScale;
    int frames;
    int expectedSteps;
};

class FixedStepTest : public testsupport::EngineTest, public ::testing::WithParamInterface<FixedStepCase> {};

TEST_P(FixedStepTest, RunsTheRightNumberOfStepsForTheTimeScale) {
    const auto& p = GetParam();
    auto* c = GameObject::Create("Physics")->AddComponent<Clockwork>();
    Time::SetTimeScale(p.timeScale);
    Step(p.frames, 1.0f / 60.0f);
    EXPECT_EQ(c->fixedSteps, p.expectedSteps);
}

INSTANTIATE_TEST_SUITE_P(Scales, FixedStepTest,
                         ::testing::Values(FixedStepCase{0.0f, 120, 0},   // paused: none at all
                                           FixedStepCase{1.0f, 60, 50},   // 1 s at 0.02 s
                                           FixedStepCase{2.0f, 60, 100},  // twice as many
                                           FixedStepCase{0.5f, 60, 25}));

TEST_F(TimersAndRoutinesTest, LongFrameRunsAtMostEightFixedSteps) {
    auto* c = Make();
    Step(1, 1.0f);
    // A frame of 1 s would need 50 steps of 0.02 s. Eight run and the other 42 are dropped; if
    // they were carried over, the next frame would run eight more and reach 16.
    EXPECT_EQ(c->fixedSteps, 8);
    Step(1, 1.0f / 60.0f);
    EXPECT_LE(c->fixedSteps, 9) << "the dropped remainder does not spiral into later frames";
}

namespace {

// Awaiting a routine that holds nothing (an empty one, one already handed over) goes straight on.
Routine Nothing() { return Routine{}; }
Routine Child() { co_return; }

// fill works on the caller's slot, because the moved-from case has to leave that very object
// empty.
struct EmptyAwaitCase {
    const char* name;
    void (*fill)(Routine& slot);
};
void PrintTo(const EmptyAwaitCase& c, std::ostream* os) { *os << c.name; }

class EmptyRoutineAwaitTest : public TimersAndRoutinesTest,
                              public ::testing::WithParamInterface<EmptyAwaitCase> {};

}  // namespace

TEST_P(EmptyRoutineAwaitTest, GoesOnAtOnce) {
    auto* c = Make();
    std::vector<std::string> trace;
    c->StartCoroutine([](std::vector<std::string>& t, void (*fill)(Routine&)) -> Routine {
        t.push_back("before");
        Routine awaited;
        fill(awaited);
        co_await std::move(awaited);
        t.push_back("after");
        co_await NextFrame{};
        t.push_back("next");
    }(trace, GetParam().fill));
    // "after" is there before any frame has run, so awaiting an empty routine does not even wait
    // for the next frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "after"}));
    Step(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "after", "next"}));
    EXPECT_FALSE(log->Contains(LogLevel::Error, "routine"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EmptyRoutineAwaitTest,
    ::testing::Values(EmptyAwaitCase{"DefaultConstructed", [](Routine& r) { r = Routine{}; }},
                      EmptyAwaitCase{"MethodReturningNone", [](Routine& r) { r = Nothing(); }},
                      EmptyAwaitCase{"MovedFrom",
                                     [](Routine& r) {
                                         r = Child();
                                         // taken now owns the child and destroys it unstarted at
                                         // the end of this lambda, leaving r with nothing to
                                         // await.
                                         Routine taken = std::move(r);
                                     }}),
    [](const ::testing::TestParamInfo<EmptyAwaitCase>& info) { return std::string(info.param.name); });

TEST_F(TimersAndRoutinesTest, FixedClockKeepsUpWithTheFrameClockAfterLongFrames) {
    Make();
    // Each frame of 1/3 s needs more than 16 steps of 0.02 s, but eight cover just 0.16 s. If the
    // fixed clock advanced by those steps alone, it would be about 1.7 s behind after ten frames;
    // the check allows one step.
    Step(10, 1.0f / 3.0f);  // a stalled device: more each frame than the fixed steps can run
    EXPECT_NEAR(Time::fixedTime(), Time::time(), Time::fixedDeltaTime() + 1e-4f);
    Step(30);
    EXPECT_NEAR(Time::fixedTime(), Time::time(), Time::fixedDeltaTime() + 1e-4f);
}

namespace {

// Work scheduled from FixedUpdate after long frames waits its full delay on the frame clock.
class FixedScheduler : public Behaviour {
    ENGINE_TYPE(FixedScheduler, Behaviour)

public:
    // Work to run once, inside the next fixed step. The test also reads it: empty means that the
    // work has been started.
    std::function<void(FixedScheduler&)> schedule;
    bool fired = false;
    void Fire() { fired = true; }
    static void Reflect(Reflector<FixedScheduler>& r) { r.method("Fire", &FixedScheduler::Fire); }

protected:
    void FixedUpdate() override {
        if (!schedule) return;
        auto s = std::move(schedule);
        // A moved-from std::function is not guaranteed to be empty, so it is cleared by hand. This
        // comes before the call, so the work could set a new schedule without losing it.
        schedule = nullptr;
        s(*this);
    }
};

struct DelayedWorkCase {
    const char* name;
    void (*schedule)(FixedScheduler& self, GameObject* target);
    bool (*done)(const FixedScheduler& self, const Handle<GameObject>& target);
};
void PrintTo(const DelayedWorkCase& c, std::ostream* os) { *os << c.name; }

class DelayedFromFixedStepTest : public TimersAndRoutinesTest,
                                 public ::testing::WithParamInterface<DelayedWorkCase> {};

}  // namespace

TEST_P(DelayedFromFixedStepTest, WaitsTheWholeDelay) {
    auto* s = GameObject::Create("Scheduler")->AddComponent<FixedScheduler>();
    // A handle turns false once its object is destroyed, which is how the delayed destroy is
    // noticed; a raw pointer would dangle.
    Handle<GameObject> target(GameObject::Create("Target"));
    // Long frames come first, so a fixed clock that had fallen behind would make the delay below
    // end too early.
    Step(10, 1.0f / 3.0f);
    const auto& c = GetParam();
    s->schedule = [&c, target](FixedScheduler& self) { c.schedule(self, target.Get()); };
    Step(1, 0.02f);
    ASSERT_FALSE(s->schedule) << "the work was scheduled in this frame's fixed step";
    const float scheduledAt = Time::time();
    float doneAt = -1.0f;
    // Stops after 200 frames of 0.01 s, twice the delay, so work that never happens fails the test
    // instead of hanging it.
    for (int i = 0; i < 200 && doneAt < 0.0f; ++i) {
        Step(1, 0.01f);
        if (c.done(*s, target)) doneAt = Time::time();
    }
    ASSERT_GE(doneAt, 0.0f) << "never happened";
    // With a fixed step of 0.02 s the result must lie between 0.979 and 1.02 s. The start is taken
    // from the frame clock, while the work was scheduled in a fixed step that may be up to one
    // step away from it.
    EXPECT_GE(doneAt - scheduledAt, 1.0f - Time::fixedDeltaTime() - 1e-3f);
    EXPECT_LE(doneAt - scheduledAt, 1.0f + 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DelayedFromFixedStepTest,
    ::testing::Values(
        DelayedWorkCase{"Invoke", [](FixedScheduler& self, GameObject*) { self.Invoke("Fire", 1.0f); },
                        [](const FixedScheduler& self, const Handle<GameObject>&) { return self.fired; }},
        DelayedWorkCase{"WaitForSeconds",
                        [](FixedScheduler& self, GameObject*) {
                            self.StartCoroutine([](FixedScheduler& me) -> Routine {
                                co_await WaitForSeconds{1.0f};
                                me.fired = true;
                            }(self));
                        },
                        [](const FixedScheduler& self, const Handle<GameObject>&) { return self.fired; }},
        DelayedWorkCase{"DelayedDestroy",
                        [](FixedScheduler&, GameObject* target) { Object::Destroy(target, 1.0f); },
                        [](const FixedScheduler&, const Handle<GameObject>& target) { return !target; }}),
    [](const ::testing::TestParamInfo<DelayedWorkCase>& info) { return std::string(info.param.name); });

namespace {

struct BadDeltaCase {
    const char* name;
    float dt;
};
void PrintTo(const BadDeltaCase& c, std::ostream* os) { *os << c.name; }

class BadFrameDeltaTest : public TimersAndRoutinesTest, public ::testing::WithParamInterface<BadDeltaCase> {};

}  // namespace

TEST_P(BadFrameDeltaTest, IsTreatedAsAnEmptyFrame) {
    auto* c = Make();
    // Moves the clocks off zero, so that a clock left alone can be told from one that was reset.
    Step(6);
    const float time = Time::time();
    const float unscaled = Time::unscaledTime();
    const float fixed = Time::fixedTime();
    const int steps = c->fixedSteps;
    Step(1, GetParam().dt);
    // Compared exactly, since an empty frame adds nothing. A clock that had become NaN would fail
    // too, as NaN equals nothing.
    EXPECT_EQ(Time::time(), time);
    EXPECT_EQ(Time::unscaledTime(), unscaled);
    EXPECT_EQ(Time::fixedTime(), fixed);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(c->fixedSteps, steps);
    // And the clocks go on normally afterwards.
    Step(6);
    // Six normal frames of 1/60 s add 0.1 s. A NaN or infinity that had slipped into a running sum
    // would stay there and show up here.
    EXPECT_NEAR(Time::time(), time + 0.1f, 1e-4f);
    EXPECT_NEAR(Time::unscaledTime(), unscaled + 0.1f, 1e-4f);
    EXPECT_NEAR(Time::fixedTime(), Time::time(), Time::fixedDeltaTime() + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadFrameDeltaTest,
    ::testing::Values(BadDeltaCase{"NaN", std::numeric_limits<float>::quiet_NaN()},
                      BadDeltaCase{"Infinite", std::numeric_limits<float>::infinity()},
                      BadDeltaCase{"MinusInfinite", -std::numeric_limits<float>::infinity()},
                      BadDeltaCase{"Negative", -0.5f}),
    [](const ::testing::TestParamInfo<BadDeltaCase>& info) { return std::string(info.param.name); });
