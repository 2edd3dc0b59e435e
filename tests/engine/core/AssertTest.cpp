// Engine invariants are checked in Debug and sanitizer builds and cost nothing in Release.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Assert.hpp"
#include "engine/core/Core.hpp"
#include "engine/core/internal/World.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

struct Failure {
    std::string condition;
    std::string message;
};

// Shared by Record and the tests. SetUp empties it, so a count such as `failures.size() == 1`
// covers one test only.
std::vector<Failure> failures;

// Copies both texts and returns normally, so the code that failed the assertion carries on. The
// list index test needs this, because it checks how the engine recovers afterwards.
void Record(const char* condition, const char* message, const char*, int) {
    failures.push_back({condition, message});
}

class Ticker : public Behaviour {
    ENGINE_TYPE(Ticker, Behaviour)

public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

class AssertTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        failures.clear();
        // The handler is process-wide, so the one it replaces is kept here and put back in
        // TearDown.
        previous = SetAssertHandler(&Record);
    }
    void TearDown() override {
        SetAssertHandler(previous);
        EngineTest::TearDown();
    }
    AssertHandler previous = nullptr;
};

}  // namespace

TEST_F(AssertTest, ReportsOnlyAFailedConditionWithItsMessage) {
    int evaluated = 0;
    // The counter is bumped inside the condition through the comma operator, so it shows whether
    // the macro ran the expression at all: 2 after both lines with assertions on, 0 with them off.
    ENGINE_ASSERT((++evaluated, true), "never reported");
    ENGINE_ASSERT((++evaluated, 1 + 1 == 3), "arithmetic broke");
#if ENGINE_ASSERTS_ENABLED
    EXPECT_EQ(evaluated, 2);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].message, "arithmetic broke");
    EXPECT_NE(failures[0].condition.find("1 + 1 == 3"), std::string::npos);
#else
    EXPECT_EQ(evaluated, 0) << "a Release build does not even evaluate the condition";
    EXPECT_TRUE(failures.empty());
#endif
}

TEST_F(AssertTest, AMismatchedBehaviourListIndexIsReportedAndTheBehaviourStillLeavesTheLoop) {
    auto* doomed = GameObject::Create("Doomed")->AddComponent<Ticker>();
    auto* survivor = GameObject::Create("Survivor")->AddComponent<Ticker>();
    Step(1);
    // Corrupt the bookkeeping as a bug elsewhere would.
    BehaviourAccess::SetListIndex(*doomed, BehaviourAccess::ListIndex(*survivor));
    Object::DestroyImmediate(doomed->gameObject());
#if ENGINE_ASSERTS_ENABLED
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].message.find("list index"), std::string::npos);
#endif
    // The frame loop must neither call the destroyed behaviour nor lose the one it pointed at.
    Step(2);
    // One update from Step(1) and two from Step(2) make 3. Had the survivor been dropped in place
    // of the doomed behaviour, it would have stayed at 1.
    EXPECT_EQ(survivor->updates, 3);
}
