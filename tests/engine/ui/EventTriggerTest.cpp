// Pointer-down and pointer-up bindings: a button held rather than clicked, and a background
// that hears where a drag on it ends.

#include "engine/ui/EventTrigger.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

namespace uitest {
namespace {

// Counts the pointer-down and pointer-up events that an EventTrigger on one image hears, while
// touch or mouse input is queued and the engine is stepped. A second image to its right gives the
// pointer somewhere else to start or end. Each test queues input, steps so that it is handled,
// then compares the two counters.
class EventTriggerTest : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* canvas = MakeCanvas("Canvas");
        MakeImage("Elsewhere", canvas, 600, 100, 200, 200);
        Image* held = MakeImage("Held", canvas, 100, 100, 200, 200);
        trigger = held->gameObject()->AddComponent<EventTrigger>();
        trigger->onPointerDown.AddListener([this] { ++downs; });
        trigger->onPointerUp.AddListener([this] { ++ups; });
        Step();
    }

    EventTrigger* trigger = nullptr;
    int downs = 0;
    int ups = 0;
};

TEST_F(EventTriggerTest, DownAndUpArriveWhileTheButtonIsHeldAndWhenItIsLetGo) {
    InputQueue::TouchBegan(1, {200, 200});
    Step(2);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0) << "still held";
    InputQueue::TouchMoved(1, {700, 200});
    Step(2);
    InputQueue::TouchEnded(1, {700, 200});
    Step(2);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1) << "the up goes where the pointer went down, wherever it comes up";
}

TEST_F(EventTriggerTest, APressThatBeganElsewhereIsNotItsToLetGo) {
    // The press lands on Elsewhere, which spans x 600 to 800, and only then moves over Held, so
    // the release is over Held without a press of its own.
    InputQueue::MouseDown(0, {700, 200});
    Step(2);
    InputQueue::MouseMove({200, 200});
    Step(1);
    InputQueue::MouseUp(0, {200, 200});
    Step(2);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(ups, 0);
}

}  // namespace
}  // namespace uitest
