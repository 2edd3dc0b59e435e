// Named timers, routines and fixed steps against the frame loop.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

class Clockwork : public Behaviour {
    ENGINE_TYPE(Clockwork, Behaviour)

public:
    int ticks = 0;
    int fixedSteps = 0;
    std::vector<std::string> trace;

    void Tick() { ++ticks; }
    void Broken() { throw std::runtime_error("timer failed"); }
    Routine Named() {
        trace.push_back("named-start");
        co_await NextFrame{};
        trace.push_back("named-end");
    }

    static void Reflect(Reflector<Clockwork>& r) {
        r.method("Tick", &Clockwork::Tick);
        r.method("Broken", &Clockwork::Broken);
        r.method("Named", &Clockwork::Named);
    }

protected:
    void FixedUpdate() override { ++fixedSteps; }
};

class FakeOperation : public AsyncOperation {
public:
    bool done = false;
    bool isDone() const override { return done; }
};

class TimersAndRoutinesTest : public testsupport::EngineTest {
protected:
    Clockwork* Make(const std::string& name = "Clockwork") {
        return GameObject::Create(name)->AddComponent<Clockwork>();
    }
};

}  // namespace

TEST_F(TimersAndRoutinesTest, InvokeFiresOnceAfterItsDelayOnScaledTime) {
    auto* c = Make();
    c->Invoke("Tick", 0.5f);
    EXPECT_TRUE(c->IsInvoking("Tick"));
    StepSeconds(0.45f);
    EXPECT_EQ(c->ticks, 0);
    Time::SetTimeScale(0.0f);
    StepSeconds(2.0f);
    EXPECT_EQ(c->ticks, 0) << "paused time holds the timer";
    Time::SetTimeScale(1.0f);
    StepSeconds(0.1f);
    EXPECT_EQ(c->ticks, 1);
    EXPECT_FALSE(c->IsInvoking("Tick"));
    StepSeconds(1.0f);
    EXPECT_EQ(c->ticks, 1);
}

TEST_F(TimersAndRoutinesTest, RepeatingTimerRunsEachPeriodUntilCancelled) {
    auto* c = Make();
    c->InvokeRepeating("Tick", 1.0f, 0.5f);
    StepSeconds(2.01f);  // fires at 1.0, 1.5 and 2.0
    EXPECT_EQ(c->ticks, 3);
    c->CancelInvoke("Tick");
    StepSeconds(2.0f);
    EXPECT_EQ(c->ticks, 3);
}

TEST_F(TimersAndRoutinesTest, TimersSurviveDeactivationButNotDestruction) {
    auto* c = Make();
    c->Invoke("Tick", 0.2f);
    c->gameObject()->SetActive(false);
    StepSeconds(0.5f);
    EXPECT_EQ(c->ticks, 1) << "a timer keeps running while its object is inactive";

    auto* d = Make("Doomed");
    d->InvokeRepeating("Tick", 0.1f, 0.1f);
    Object::Destroy(d->gameObject());
    Step(1);
    StepSeconds(1.0f);  // nothing left to call, nothing crashes
    EXPECT_FALSE(GameObject::Find("Doomed"));
}

TEST_F(TimersAndRoutinesTest, UnknownTimerMethodAndFailingTimerAreLogged) {
    auto* c = Make();
    c->Invoke("NoSuchMethod", 0.1f);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Clockwork.NoSuchMethod couldn't be called"));
    EXPECT_FALSE(c->IsInvoking());
    c->Invoke("Broken", 0.0f);
    c->Invoke("Tick", 0.0f);
    Step(1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "timer failed"));
    EXPECT_EQ(c->ticks, 1) << "a failing timer ends only itself";
}

TEST_F(TimersAndRoutinesTest, RoutineRunsToItsFirstWaitAtOnceThenOncePerFrame) {
    auto* c = Make();
    int steps = 0;
    c->StartCoroutine([](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    }(steps));
    EXPECT_EQ(steps, 1);
    Step(3);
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
    Step(3);
    EXPECT_EQ(a, 1) << "deactivation stops the routine for good";

    int b = 0;
    c->StartCoroutine(counter(b));
    c->SetEnabled(false);
    Step(2);
    EXPECT_EQ(b, 1);
    c->SetEnabled(true);

    int d = 0;
    c->StartCoroutine(counter(d));
    Object::Destroy(c->gameObject());
    Step(3);
    EXPECT_LE(d, 2);
}

TEST_F(TimersAndRoutinesTest, RoutineIsRefusedOnAnInactiveObject) {
    auto* c = Make("Sleeper");
    c->gameObject()->SetActive(false);
    int n = 0;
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
    auto op = std::make_shared<FakeOperation>();
    bool flag = false;
    c->StartCoroutine([](std::vector<std::string>& o, std::shared_ptr<FakeOperation> op, bool& flag) -> Routine {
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
    StepSeconds(0.6f);
    EXPECT_EQ(order, (std::vector<std::string>{"real"})) << "real time runs while paused";
    StepSeconds(1.0f);
    EXPECT_EQ(order.size(), 1u) << "scaled time does not";
    Time::SetTimeScale(1.0f);
    StepSeconds(0.6f);
    EXPECT_EQ(order.back(), "scaled");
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
    c->StartCoroutine([](std::vector<std::string>& t, decltype(child) mk) -> Routine {
        t.push_back("parent-1");
        co_await mk(t);
        t.push_back("parent-2");
    }(trace, child));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent-1", "child-1"}));
    Step(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent-1", "child-1", "child-2", "parent-2"}));
}

TEST_F(TimersAndRoutinesTest, RoutinesStopByNameAndMethodNameStartsThem) {
    auto* c = Make();
    c->StartCoroutine("Named");
    EXPECT_EQ(c->trace, (std::vector<std::string>{"named-start"}));
    c->StopCoroutine("Named");
    Step(2);
    EXPECT_EQ(c->trace.size(), 1u);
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
    EXPECT_EQ(frameSeen, 1);
}

TEST_F(TimersAndRoutinesTest, ExceptionInARoutineEndsItAndIsLogged) {
    auto* c = Make("Brittle");
    int after = 0;
    c->StartCoroutine("Risky", [](int& a) -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("routine broke");
        ++a;  // never reached
    }(after));
    Step(3);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "routine 'Risky' of 'Brittle'"));
}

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
    EXPECT_EQ(c->fixedSteps, 8);
    Step(1, 1.0f / 60.0f);
    EXPECT_LE(c->fixedSteps, 9) << "the dropped remainder does not spiral into later frames";
}
