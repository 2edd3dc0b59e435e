// What InputQueue refuses: bad arguments are logged and never reach the frame's state.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Core.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputQueue.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Posts input with arguments outside the allowed range, steps a frame and checks that Input shows
// no trace of it while the log holds an error naming the call. Posts are queued and show up in
// Input with the next Step, so a check made before stepping would prove nothing about a refused
// event. Two further tests cover the accepted side: the highest finger id, and the frame in which
// a good post appears.
class InputQueueTest : public testsupport::EngineTest {};

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

TEST_F(InputQueueTest, BadArgumentsAreLoggedAndDropped) {
    struct Case {
        const char* logged;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*post)();
    };
    const Case cases[] = {
        {"KeyDown: no key with code 0", [] { InputQueue::KeyDown(KeyCode::NONE); }},
        {"KeyTap: no key with code 999", [] { InputQueue::KeyTap(static_cast<KeyCode>(999)); }},
        {"MouseDown: no mouse button 3",
         [] {
             InputQueue::MouseDown(3, {1, 1});
         }},
        {"MouseClick: no mouse button -1",
         [] {
             InputQueue::MouseClick(-1, {1, 1});
         }},
        {"MouseMove: the position",
         [] {
             InputQueue::MouseMove({NOT_A_NUMBER, 0});
         }},
        {"MouseDown: the position",
         [] {
             InputQueue::MouseDown(0, {0, INFINITE});
         }},
        {"MouseScroll: the position",
         [] {
             InputQueue::MouseScroll({0, NOT_A_NUMBER});
         }},
        {"TouchBegan: finger id -1",
         [] {
             InputQueue::TouchBegan(-1, {1, 1});
         }},
        {"TouchTap: finger id 64",
         [] {
             InputQueue::TouchTap(64, {1, 1});
         }},
        {"TouchBegan: the position",
         [] {
             InputQueue::TouchBegan(1, {INFINITE, 1});
         }},
    };
    for (const auto& c : cases) {
        // Clearing the log first keeps a message from an earlier case from satisfying this one;
        // two of the cases, for instance, report a MouseDown.
        log->Clear();
        c.post();
        Step(1);
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.logged)) << c.logged;
        EXPECT_EQ(Input::touchCount(), 0) << c.logged;
        EXPECT_FALSE(Input::anyKey()) << c.logged;
        // isfinite is false for NaN and for both infinities, so a bad coordinate that got through
        // would show here, whatever valid position the pointer has.
        EXPECT_TRUE(std::isfinite(Input::mousePosition().x) && std::isfinite(Input::mousePosition().y))
            << c.logged;
        EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0)) << c.logged;
    }
}

TEST_F(InputQueueTest, TheHighestFingerIdIsAccepted) {
    // Finger id 64 is refused in the table above; this is the accepted side of the limit.
    InputQueue::TouchBegan(InputQueue::MAX_FINGER_ID, {1, 1});
    Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, InputQueue::MAX_FINGER_ID);
    EXPECT_FALSE(log->Contains(LogLevel::Error, "finger id"));
}

TEST_F(InputQueueTest, PostsWaitForTheNextFrame) {
    // Runs one frame first, so that the key is posted after a frame has already taken its input.
    Step(1);
    InputQueue::KeyDown(KeyCode::Q);
    EXPECT_FALSE(Input::GetKey(KeyCode::Q));  // not inside the current frame
    Step(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Q));
}

}  // namespace
