// The frame's input state: edges in frame order, the mouse, touches on desktop and on the mobile
// platform, and the state seen by fixed steps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputQueue.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Checks how posted input events turn into the state a frame reads. A test posts events through
// InputQueue, calls Step to run one or more frames, then reads the result back through Input;
// events posted before the same Step compete for one frame, so the order of posts and steps is the
// substance of these tests. InputTest covers desktop rules, with one edge table driving both keys
// and mouse buttons, and MobileInputTest covers touches and the mouse and finger standing in for
// each other. Both fixtures take options, log and Step from testsupport::EngineTest.
constexpr float DT = 1.0f / 60.0f;

// ---------------------------------------------------------------- edges

// Presses and releases posted before each frame ('d' down, 'u' up), and what each frame reads:
// held (H), down (D), up (U) or '-'.
struct EdgeCase {
    const char* name;
    // One string per frame, posted in character order; an empty string is a frame without new
    // events.
    std::vector<std::string> posts;
    // Must be as long as posts, because the loops run over posts and index this with the same f.
    std::vector<std::string> expected;
};

// At most one edge of a key shows per frame, and later ones wait. "dudu" therefore spreads over
// four frames: down, up, down, up. A repeated press changes nothing and costs no frame, so in "d",
// "d", "dd", "u" the release still shows in frame 4. In "du", "d" the second press queues behind
// the waiting release and shows in frame 3.
const std::vector<EdgeCase> EDGE_CASES = {
    {"held across frames", {"d", "", "", "u", ""}, {"HD-", "H--", "H--", "--U", "---"}},
    {"press and release in one frame", {"du", "", ""}, {"HD-", "--U", "---"}},
    {"release and press again in one frame", {"d", "ud", ""}, {"HD-", "--U", "HD-"}},
    {"two taps in one frame", {"dudu", "", "", "", ""}, {"HD-", "--U", "HD-", "--U", "---"}},
    {"repeated presses are one press", {"d", "d", "dd", "u"}, {"HD-", "H--", "H--", "--U"}},
    {"a release of what was not held", {"u", ""}, {"---", "---"}},
    {"a press behind a pending release", {"du", "d", ""}, {"HD-", "--U", "HD-"}},
};

// Letter order must match the expected strings. The frame of a press reads "HD-", held and down
// together, while the frame of a release reads "--U", no longer held.
std::string Read(bool held, bool down, bool up) {
    return std::string(held ? "H" : "-") + (down ? "D" : "-") + (up ? "U" : "-");
}

class InputTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Input's own screen rules, without the render layer's view mapping.
        Input::SetWindowToScreenMapping({});
    }
};

TEST_F(InputTest, KeyEdgesComeInFrameOrder) {
    for (const auto& c : EDGE_CASES) {
        SCOPED_TRACE(c.name);
        Engine::Init(options);  // a fresh input state for each case
        for (std::size_t f = 0; f < c.posts.size(); ++f) {
            // Any character but 'd' posts a release.
            for (char op : c.posts[f])
                op == 'd' ? InputQueue::KeyDown(KeyCode::SPACE) : InputQueue::KeyUp(KeyCode::SPACE);
            // Steps only after the whole string is posted, so that its events meet in one frame.
            Step(1);
            EXPECT_EQ(Read(Input::GetKey(KeyCode::SPACE), Input::GetKeyDown(KeyCode::SPACE),
                           Input::GetKeyUp(KeyCode::SPACE)),
                      c.expected[f])
                << "frame " << f + 1;
        }
    }
}

TEST_F(InputTest, MouseButtonEdgesComeInFrameOrder) {
    for (const auto& c : EDGE_CASES) {
        SCOPED_TRACE(c.name);
        // Some cases end with the button held, such as "release and press again in one frame";
        // without a new Init that press would leak into the next case.
        Engine::Init(options);
        for (std::size_t f = 0; f < c.posts.size(); ++f) {
            // The position stays fixed so that only the button edges vary.
            for (char op : c.posts[f])
                op == 'd' ? InputQueue::MouseDown(1, {5, 5}) : InputQueue::MouseUp(1, {5, 5});
            Step(1);
            EXPECT_EQ(
                Read(Input::GetMouseButton(1), Input::GetMouseButtonDown(1), Input::GetMouseButtonUp(1)),
                c.expected[f])
                << "frame " << f + 1;
        }
    }
}

TEST_F(InputTest, KeysAreIndependent) {
    // A tap of A waiting for its release must not hold back a press of B.
    InputQueue::KeyTap(KeyCode::A);
    // Posted behind A's release, which has to wait a frame. If a waiting event stopped the whole
    // queue, B would go down one frame late.
    InputQueue::KeyDown(KeyCode::B);
    Step(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::B));
    Step(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    // B was only pressed, so A's late release must not show up on it.
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::B));
    EXPECT_TRUE(Input::GetKey(KeyCode::B));
}

TEST_F(InputTest, KeysByNameReadTheSameState) {
    Log::ResetOnceForTests();  // these errors are logged once per process
    InputQueue::KeyDown(KeyCode::ESCAPE);
    InputQueue::KeyDown(KeyCode::ALPHA1);
    Step(1);
    EXPECT_TRUE(Input::GetKeyDown("escape"));
    EXPECT_TRUE(Input::GetKey("1"));
    // Lookup ignores case here: "escape" and "Escape" reach the same key, and "1" reaches ALPHA1.
    EXPECT_TRUE(Input::GetKey("Escape"));
    // A known name that is not held also reads false, but without an error, which is what tells it
    // apart from "jump" below.
    EXPECT_FALSE(Input::GetKey("space"));
    EXPECT_FALSE(log->Contains(LogLevel::Error, "unknown key name"));

    EXPECT_FALSE(Input::GetKeyDown("jump"));
    EXPECT_FALSE(Input::GetKey("jump"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "unknown key name 'jump'"));
    // The two calls above go through different functions yet share one log entry.
    EXPECT_EQ(log->Count("unknown key name 'jump'"), 1);  // once, not every frame
}

TEST_F(InputTest, AnyKeyCountsKeysAndMouseButtons) {
    Step(1);
    EXPECT_FALSE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());

    InputQueue::MouseDown(0, {1, 1});
    Step(1);
    EXPECT_TRUE(Input::anyKey());
    EXPECT_TRUE(Input::anyKeyDown());
    Step(1);
    EXPECT_TRUE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());

    // The button's release and G's press belong to different controls, so both land in this frame;
    // anyKey stays true because G takes over.
    InputQueue::MouseUp(0, {1, 1});
    InputQueue::KeyDown(KeyCode::G);
    Step(1);
    EXPECT_TRUE(Input::anyKey());
    EXPECT_TRUE(Input::anyKeyDown());
    InputQueue::KeyUp(KeyCode::G);
    Step(1);
    EXPECT_FALSE(Input::anyKey());
}

// ---------------------------------------------------------------- fixed steps

class KeyWatcher : public Behaviour {
    ENGINE_TYPE(KeyWatcher, Behaviour)

public:
    // One entry per callback in call order, so the sizes also count how many steps or frames ran.
    std::vector<bool> fixedDown, fixedUp, updateDown;
    static void Reflect(Reflector<KeyWatcher>&) {}

protected:
    void FixedUpdate() override {
        fixedDown.push_back(Input::GetKeyDown(KeyCode::SPACE));
        fixedUp.push_back(Input::GetKeyUp(KeyCode::SPACE));
    }
    void Update() override { updateDown.push_back(Input::GetKeyDown(KeyCode::SPACE)); }
};

TEST_F(InputTest, EveryFixedStepOfAFrameSeesTheFramesState) {
    auto* w = GameObject::Create("Watcher")->AddComponent<KeyWatcher>();
    InputQueue::KeyTap(KeyCode::SPACE);
    // 0.05 s holds two steps of 0.02 s and leaves 0.01 s over. The release half of the tap waits
    // for the next frame, so both steps see the press.
    Step(1, 0.05f);  // two fixed steps of 0.02 s
    ASSERT_EQ(w->fixedDown.size(), 2u);
    EXPECT_EQ(w->fixedDown, (std::vector<bool>{true, true}));
    EXPECT_EQ(w->updateDown, (std::vector<bool>{true}));

    Step(1, 0.05f);
    // 0.01 s carried plus 0.05 s gives 0.06 s, three steps, and 2 + 3 = 5 entries. This has to be
    // an ASSERT: the iterators below start at entry 2 and would be invalid on a shorter vector.
    ASSERT_EQ(w->fixedUp.size(), 5u);  // the carried 0.01 s adds a third step
    // Skips the two entries of the first frame.
    EXPECT_EQ(std::vector<bool>(w->fixedUp.begin() + 2, w->fixedUp.end()),
              (std::vector<bool>{true, true, true}));
    EXPECT_EQ(std::vector<bool>(w->fixedDown.begin() + 2, w->fixedDown.end()),
              (std::vector<bool>{false, false, false}));
}

// ---------------------------------------------------------------- mouse

TEST_F(InputTest, MousePositionAndScrollOnDesktop) {
    // Queue positions are already screen points: they read back unchanged, with no y flip.
    InputQueue::MouseMove({100, 200});
    InputQueue::MouseScroll({0, 1});
    InputQueue::MouseScroll({0, 2});
    Step(1);
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
    // Scrolls within a frame add up, 1 + 2 = 3, whereas for moves the last position counts.
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
    Step(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));  // per frame
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
}

TEST_F(InputTest, AClickInOneFrameIsDownThenUpAtItsPlace) {
    InputQueue::MouseMove({10, 10});
    // The press shows in frame 1 at (300, 40), overriding the earlier move, and the release waits
    // for frame 2. Unlike the independent keys above, the later move waits behind that release, so
    // it is applied in frame 2 and the position ends at (500, 60).
    InputQueue::MouseClick(0, {300, 40});
    InputQueue::MouseMove({500, 60});  // after the click: must not jump ahead of its release
    Step(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(300, 40, 0));
    Step(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(500, 60, 0));
}

TEST_F(InputTest, UnknownMouseButtonsReadFalseAndAreLogged) {
    Log::ResetOnceForTests();  // these errors are logged once per process
    // Button 0 goes down in this frame, so an index of -1 folded onto it would read true.
    InputQueue::MouseDown(0, {1, 1});
    Step(1);
    EXPECT_FALSE(Input::GetMouseButton(3));
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no mouse button 3"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no mouse button -1"));
}

TEST_F(InputTest, NoTouchesOnDesktopFromTheMouse) {
    EXPECT_FALSE(Input::touchSupported());
    InputQueue::MouseDown(0, {50, 50});
    Step(1);
    // Press and drag is what would make a moving finger on the mobile platform.
    InputQueue::MouseMove({80, 50});
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(InputTest, PostedTouchesExistOnDesktopButLeaveTheMouseAlone) {
    InputQueue::MouseMove({1, 2});
    InputQueue::TouchBegan(3, {40, 50});
    Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    // GetTouch takes an index, not a finger id: finger 3 is at index 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::BEGAN);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(1, 2, 0));
}

TEST_F(InputTest, GetTouchOutOfRangeIsLoggedAndHarmless) {
    Log::ResetOnceForTests();  // these errors are logged once per process
    Step(1);
    Touch t = Input::GetTouch(0);
    // An index out of range yields a placeholder whose id and phase cannot pass for a live finger.
    EXPECT_EQ(t.fingerId, -1);
    EXPECT_EQ(t.phase, TouchPhase::CANCELED);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no touch at index 0"));
}

TEST_F(InputTest, ScreenSizeDefaultsToTheOptionsAndConvertsViewportPoints) {
    EXPECT_EQ(Input::screenWidth(), options.width);
    EXPECT_EQ(Input::screenHeight(), options.height);
    Input::SetScreenSize(800, 600);
    // 0.5 * 800 = 400 and 0.25 * 600 = 150.
    EXPECT_EQ(Input::ViewportToScreenPoint({0.5f, 0.25f}), Vector2(400, 150));
    // Window points have y down: the top pixel row is the screen's top row.
    EXPECT_EQ(Input::WindowToScreenPoint({10, 0}), Vector2(10, 599));
    // The default flip is height - 1 - y, so 600 - 1 - 599 = 0.
    EXPECT_EQ(Input::WindowToScreenPoint({10, 599}), Vector2(10, 0));

    Input::SetScreenSize(0, 600);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "screen size must be positive"));
    // A rejected size leaves the previous one in force.
    EXPECT_EQ(Input::screenWidth(), 800);

    // A custom mapping replaces the flip entirely: 150 - 100 = 50 and 500 - 20 = 480.
    Input::SetWindowToScreenMapping([](Vector2 p) { return Vector2{p.x - 100, 500 - p.y}; });
    EXPECT_EQ(Input::WindowToScreenPoint({150, 20}), Vector2(50, 480));
    // Null brings the default flip back: 599 - 20 = 579.
    Input::SetWindowToScreenMapping(nullptr);
    EXPECT_EQ(Input::WindowToScreenPoint({150, 20}), Vector2(150, 579));
}

// ---------------------------------------------------------------- the mobile platform

class MobileInputTest : public testsupport::EngineTest {
protected:
    // gtest constructs the fixture before it calls SetUp, so the option is set before SetUp runs.
    MobileInputTest() { options.touch = true; }

    // Uses EXPECT because gtest's ASSERT macros need a void function. With no touch present the
    // caller gets the placeholder from GetTouch, and its own checks fail too.
    Touch Only() {
        EXPECT_EQ(Input::touchCount(), 1);
        return Input::GetTouch(0);
    }
};

TEST_F(MobileInputTest, TheMouseIsFingerZero) {
    ASSERT_TRUE(Application::isMobilePlatform());
    EXPECT_TRUE(Input::touchSupported());

    InputQueue::MouseMove({5, 5});  // hover is not a touch
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);

    InputQueue::MouseDown(0, {100, 100});
    Step(1);
    Touch t = Only();
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::BEGAN);
    EXPECT_EQ(t.position, Vector2(100, 100));
    EXPECT_EQ(t.deltaPosition, Vector2(0, 0));
    EXPECT_FLOAT_EQ(t.deltaTime, 0.0f);
    EXPECT_EQ(t.tapCount, 1);

    InputQueue::MouseMove({110, 95});
    InputQueue::MouseMove({130, 90});  // two motions in a frame are one move
    Step(1);
    t = Only();
    EXPECT_EQ(t.phase, TouchPhase::MOVED);
    EXPECT_EQ(t.position, Vector2(130, 90));
    // Measured from the last frame's position, not between the two motions: 130 - 100 = 30 and 90
    // - 100 = -10.
    EXPECT_EQ(t.deltaPosition, Vector2(30, -10));
    EXPECT_NEAR(t.deltaTime, DT, 1e-6);

    Step(1);
    t = Only();
    EXPECT_EQ(t.phase, TouchPhase::STATIONARY);
    EXPECT_EQ(t.deltaPosition, Vector2(0, 0));

    // A second still frame, so that the next move comes three frames after the last one.
    Step(1);
    InputQueue::MouseMove({140, 90});
    Step(1);
    t = Only();
    EXPECT_EQ(t.phase, TouchPhase::MOVED);
    EXPECT_EQ(t.deltaPosition, Vector2(10, 0));
    EXPECT_NEAR(t.deltaTime, 3 * DT, 1e-5);  // since the last move, across the still frames

    InputQueue::MouseUp(0, {150, 90});
    Step(1);
    t = Only();
    EXPECT_EQ(t.phase, TouchPhase::ENDED);
    EXPECT_EQ(t.position, Vector2(150, 90));
    // A release at a new place carries its motion in the ENDED touch, 150 - 140 = 10, without a
    // MOVED frame first.
    EXPECT_EQ(t.deltaPosition, Vector2(10, 0));

    // An ended touch is visible for one frame and then gone.
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
    InputQueue::MouseMove({200, 200});  // released: motion is hover again
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(MobileInputTest, TheFirstFingerDrivesTheMouseWhileSimulationIsOn) {
    ASSERT_TRUE(Input::simulateMouseWithTouches());
    InputQueue::TouchBegan(4, {60, 70});
    Step(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(60, 70, 0));

    InputQueue::TouchBegan(5, {300, 300});  // a second finger does not take the mouse
    InputQueue::TouchMoved(4, {65, 70});
    Step(1);
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(65, 70, 0));

    InputQueue::TouchEnded(4, {65, 70});
    Step(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Step(1);
    // Finger 5 is still down, but it does not inherit the mouse when finger 4 lifts.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(MobileInputTest, WithSimulationOffTouchesDoNotPressTheMouse) {
    Input::SetSimulateMouseWithTouches(false);
    // Becomes finger zero, as the count shows. On this platform the button state comes back only
    // through touch simulation, so with that off the press never reaches it.
    InputQueue::MouseDown(0, {100, 100});
    Step(1);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::anyKey());
}

// Other buttons and the wheel are dropped here: they make no touch and do not reach the mouse
// state either.
TEST_F(MobileInputTest, OnlyTheLeftButtonIsAFinger) {
    InputQueue::MouseDown(1, {10, 10});
    InputQueue::MouseDown(2, {10, 10});
    InputQueue::MouseScroll({0, 1});
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}

TEST_F(MobileInputTest, ATapInOneFrameBeginsThenEnds) {
    // Begin and end are split over two frames like a key tap, and the simulated button's edges
    // follow in the same frames.
    InputQueue::TouchTap(0, {20, 30});
    Step(1);
    EXPECT_EQ(Only().phase, TouchPhase::BEGAN);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Step(1);
    EXPECT_EQ(Only().phase, TouchPhase::ENDED);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(MobileInputTest, AFingerLiftedAndPutDownInOneFrameIsTwoTouches) {
    InputQueue::TouchBegan(1, {10, 10});
    Step(1);
    InputQueue::TouchEnded(1, {10, 10});
    // The same finger id must end before it can begin again. Merged into one frame, this would
    // look like a jump from x 10 to x 400.
    InputQueue::TouchBegan(1, {400, 10});
    Step(1);
    EXPECT_EQ(Only().phase, TouchPhase::ENDED);
    EXPECT_EQ(Only().position, Vector2(10, 10));
    Step(1);
    EXPECT_EQ(Only().phase, TouchPhase::BEGAN);
    EXPECT_EQ(Only().position, Vector2(400, 10));
}

TEST_F(MobileInputTest, CanceledTouchesEndWithoutMoving) {
    InputQueue::TouchBegan(2, {10, 10});
    Step(1);
    // Takes no position, so the touch ends where it was last seen.
    InputQueue::TouchCanceled(2);
    Step(1);
    EXPECT_EQ(Only().phase, TouchPhase::CANCELED);
    EXPECT_EQ(Only().position, Vector2(10, 10));
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(MobileInputTest, QuickTapsAtOnePlaceCountUp) {
    struct Tap {
        Vector2 at;
        // Frames run after this tap, so it sets the gap before the next row, not its own.
        int framesAfter;
        int expectedCount;
    };
    // 720 px tall: taps within 36 px and 0.5 s of the last one count on.
    const std::vector<Tap> taps = {
        {{100, 100}, 5, 1},  {{105, 102}, 5, 2},
        {{100, 100}, 40, 3}, {{100, 100}, 5, 1},  // 40 frames after the last one
        {{300, 100}, 5, 1},                       // quick, but far away
    };
    for (std::size_t i = 0; i < taps.size(); ++i) {
        InputQueue::TouchTap(0, taps[i].at);
        Step(1);
        EXPECT_EQ(Only().tapCount, taps[i].expectedCount) << "tap " << i;
        // These frames also deliver the tap's release; with none, the next tap of the same finger
        // would queue behind it.
        Step(taps[i].framesAfter);
    }
}

}  // namespace
