// The service queue: deliveries on later frames, real-time delays at time scale 0, cancellation.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/services/ServiceQueue.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Tests post labelled callbacks, step the engine by frames or seconds, and read the labels back to
// see what ran, when and in which order.
class ServiceQueueTest : public testsupport::EngineTest {
protected:
    // Labels in the order their callbacks ran.
    std::vector<std::string> ran;
    // Builds a callback that adds its label when run. The label is captured by value because the
    // callback runs long after this call returns, and the fixture is captured by pointer, so it
    // has to be alive at that time.
    std::function<void()> Note(std::string what) {
        return [this, what] { ran.push_back(what); };
    }
};

}  // namespace

TEST_F(ServiceQueueTest, DeliveryWaitsForItsDelayAndNeverRunsInsideThePost) {
    struct Case {
        const char* name;
        ServiceDelay delay;
        int framesBefore;  // frames after which it has not run yet
        int framesUntil;   // frames after which it has run
    };
    // At 60 frames a second.
    const Case cases[] = {
        {"next frame", ServiceDelay::NextFrame(), 0, 1},
        {"zero seconds still waits a frame", ServiceDelay::Seconds(0.0), 0, 1},
        {"zero frames still waits a frame", ServiceDelay::Frames(0), 0, 1},
        {"three frames", ServiceDelay::Frames(3), 2, 3},
        {"half a second", ServiceDelay::Seconds(0.5), 29, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        ServiceQueue::Post("Test", c.delay, Note("x"));
        EXPECT_TRUE(ran.empty());
        // This is Step(0) for the one-frame rows. The next Step makes up the difference, for
        // example 3 - 2 = 1 frame.
        Step(c.framesBefore);
        EXPECT_TRUE(ran.empty());
        Step(c.framesUntil - c.framesBefore);
        EXPECT_EQ(ran.size(), 1u);
        // Extra frames would show a delivery that stayed in the queue after running.
        Step(5);
        EXPECT_EQ(ran.size(), 1u) << "runs once";
    }
}

TEST_F(ServiceQueueTest, SecondsAreRealTimeSoTheyRunAtTimeScaleZero) {
    Time::SetTimeScale(0.0f);
    ServiceQueue::Post("Test", ServiceDelay::Seconds(1.0), Note("late"));
    // The steps add up to 0.9 and then 1.1 seconds, which leaves a margin on both sides of the
    // one-second delay.
    StepSeconds(0.9f);
    EXPECT_TRUE(ran.empty());
    StepSeconds(0.2f);
    EXPECT_EQ(ran, std::vector<std::string>{"late"});
    // Game time stood still throughout, so the delay cannot have been measured on it.
    EXPECT_EQ(Time::time(), 0.0f);
}

TEST_F(ServiceQueueTest, DueDeliveriesRunInPostingOrderAndNewPostsWaitForTheNextFrame) {
    // The inner post has no delay at all and is made while the queue is delivering. Holding it
    // back for the next frame keeps a callback that posts again from running endlessly within one
    // frame.
    ServiceQueue::Post("Test", ServiceDelay::NextFrame(), [this] {
        ran.push_back("first");
        ServiceQueue::Post("Test", ServiceDelay::Seconds(0.0), Note("posted while delivering"));
    });
    ServiceQueue::Post("Test", ServiceDelay::NextFrame(), Note("second"));
    Step(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    Step(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted while delivering"}));
}

TEST_F(ServiceQueueTest, CancelledDeliveryNeverRunsEvenWhenCancelledByAnEarlierOneOfTheSameFrame) {
    ServiceQueue::Id later = 0;
    // The id is captured by reference because it is assigned after this post. Posting order makes
    // this callback run before the one it cancels.
    ServiceQueue::Post("Test", ServiceDelay::NextFrame(), [&] {
        ran.push_back("canceller");
        // The other delivery is due in this same frame but has not run yet, so cancelling it still
        // succeeds.
        EXPECT_TRUE(ServiceQueue::Cancel(later));
    });
    later = ServiceQueue::Post("Test", ServiceDelay::NextFrame(), Note("cancelled"));
    ServiceQueue::Id plain = ServiceQueue::Post("Test", ServiceDelay::Frames(2), Note("plain"));
    EXPECT_TRUE(ServiceQueue::Cancel(plain));
    // The first call already removed the delivery, so there is nothing left to cancel under this
    // id.
    EXPECT_FALSE(ServiceQueue::Cancel(plain));
    Step(3);
    EXPECT_EQ(ran, std::vector<std::string>{"canceller"});
    EXPECT_EQ(ServiceQueue::pendingCount("Test"), 0u);
}

TEST_F(ServiceQueueTest, ThrowingDeliveryIsLoggedAndTheOthersStillRun) {
    // The throwing callback is posted first, so "after" can run just when the exception is caught
    // around the single delivery and not around the whole frame.
    ServiceQueue::Post("Broken", ServiceDelay::NextFrame(), [] { throw std::runtime_error("bad answer"); });
    ServiceQueue::Post("Test", ServiceDelay::NextFrame(), Note("after"));
    Step(1);
    EXPECT_EQ(ran, std::vector<std::string>{"after"});
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Broken failed: bad answer"));
}

TEST_F(ServiceQueueTest, DeliverAllNowRunsOnlyThatOwnersDeliveriesWhateverTheirDelay) {
    ServiceQueue::Post("Mine", ServiceDelay::Seconds(100.0), Note("mine slow"));
    ServiceQueue::Post("Other", ServiceDelay::NextFrame(), Note("other"));
    ServiceQueue::Post("Mine", ServiceDelay::Frames(50), Note("mine frames"));
    // Returns how many deliveries it ran. Delays of 100 seconds and 50 frames are ignored, posting
    // order is kept, and the other owner's delivery stays pending.
    EXPECT_EQ(ServiceQueue::DeliverAllNow("Mine"), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"mine slow", "mine frames"}));
    EXPECT_EQ(ServiceQueue::pendingCount("Mine"), 0u);
    EXPECT_EQ(ServiceQueue::pendingCount("Other"), 1u);
}

TEST_F(ServiceQueueTest, InvalidDelayIsLoggedAndTakenAsTheNextFrame) {
    // NaN needs its own case because each ordering comparison with it is false, so a plain test
    // for negative values lets it through.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        ran.clear();
        ServiceQueue::Post("Test", ServiceDelay::Seconds(bad), Note("x"));
        EXPECT_TRUE(ran.empty());
        Step(1);
        EXPECT_EQ(ran.size(), 1u) << bad;
    }
    EXPECT_EQ(log->Count("invalid delay"), 3);
}
