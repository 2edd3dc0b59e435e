// Timed hiding: on demand, and from each time the object is shown; on scaled time.

#include "game/units/SetInActiveAfterTimeOnDemand.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

class SetInActiveAfterTimeTest : public testsupport::EngineTest {};

TEST_F(SetInActiveAfterTimeTest, OnDemandWaitsOnlyOnceStarted) {
    auto* go = GameObject::Create("Flame");
    auto* timer = go->AddComponent<SetInActiveAfterTimeOnDemand>();
    timer->secondsToWait = 1.0f;
    StepSeconds(3.0f, 0.02f);
    EXPECT_TRUE(go->activeSelf()) << "nothing started it";
    timer->StartTimer();
    StepSeconds(0.9f, 0.02f);
    EXPECT_TRUE(go->activeSelf());
    StepSeconds(0.2f, 0.02f);
    EXPECT_FALSE(go->activeSelf());
    // Shown again, it stays until started again.
    go->SetActive(true);
    StepSeconds(2.0f, 0.02f);
    EXPECT_TRUE(go->activeSelf());
}

TEST_F(SetInActiveAfterTimeTest, OnDemandRunsOnScaledTime) {
    auto* go = GameObject::Create("Flame");
    auto* timer = go->AddComponent<SetInActiveAfterTimeOnDemand>();
    timer->secondsToWait = 0.5f;
    timer->StartTimer();
    Time::SetTimeScale(0.0f);
    StepSeconds(2.0f, 0.02f);
    EXPECT_TRUE(go->activeSelf()) << "paused";
    Time::SetTimeScale(1.0f);
    StepSeconds(0.6f, 0.02f);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(SetInActiveAfterTimeTest, EachShowingStartsAFreshWait) {
    auto* go = GameObject::Create("Impact");
    go->AddComponent<SetInActiveAfterTime>()->secondsToWait = 1.0f;
    StepSeconds(0.6f, 0.02f);
    // Hidden early and shown again: the first wait ended with it.
    go->SetActive(false);
    go->SetActive(true);
    StepSeconds(0.6f, 0.02f);
    EXPECT_TRUE(go->activeSelf());
    StepSeconds(0.5f, 0.02f);
    EXPECT_FALSE(go->activeSelf());
    go->SetActive(true);
    StepSeconds(1.1f, 0.02f);
    EXPECT_FALSE(go->activeSelf());
}

}  // namespace
