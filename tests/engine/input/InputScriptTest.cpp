// The input script: timing in frames and in unscaled seconds, every event kind, the press hook
// (and what the UI's press reaches), and bad scripts that are reported and played around.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/GraphicRaycaster.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Toggle.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Plays JSON input scripts through a running engine and checks in which frame each event shows up
// in Input, or which error the log holds. Start writes the text to a temporary file and passes it
// to StartFile, which sets the options and only then starts the engine, since the script is named
// there. After that a test calls Step and reads Input, InputScript and the log. Tests that try
// several files stop the engine between them with EngineTest::TearDown and call StartFile again.
class InputScriptTest : public testsupport::EngineTest {
protected:
    // Each test starts the engine itself, with its own script.
    void SetUp() override {}
    // The engine is stopped only if a test got as far as starting it; a test that fails before
    // StartFile has nothing to tear down.
    void TearDown() override {
        if (started) EngineTest::TearDown();
    }

    void Start(const std::string& text, bool touch = false) {
        // Held in a member, so the folder outlives this call and stays in place while the test
        // runs.
        scriptDir = std::make_unique<testsupport::TempDir>();
        path = (scriptDir->path() / "script.json").string();
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the engine opens the file.
        std::ofstream(path) << text;
        StartFile(path, touch);
    }
    void StartFile(const std::string& file, bool touch = false) {
        // Tests build the expected log lines from this member. Start passes the member itself,
        // which makes this a self-assignment there, and std::string allows that.
        path = file;
        options.inputScript = file;
        options.touch = touch;
        // The options must be complete by now, because the engine starts here.
        EngineTest::SetUp();
        // Set only after SetUp has returned; TearDown and the tests that restart the engine look
        // at this flag.
        started = true;
    }

    // Runs `frames` frames and lists those in which `read` was true.
    template <class F>
    std::vector<int> FramesWhere(int frames, F read, float dt = 1.0f / 60.0f) {
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            Step(1, dt);
            // Read after the step, so the number noted is that of the frame whose input was just
            // seen.
            if (read()) out.push_back(Time::frameCount());
        }
        return out;
    }

    std::unique_ptr<testsupport::TempDir> scriptDir;
    std::string path;
    bool started = false;
};

using Frames = std::vector<int>;

TEST_F(InputScriptTest, EventsTimedInFramesPlayInThoseFrames) {
    Start(R"({"events": [
        {"frame": 3, "key": "space", "action": "down"},
        {"frame": 5, "key": "space", "action": "up"},
        {"frame": 5, "key": "a", "action": "tap"}
    ]})");
    std::vector<int> spaceDown, spaceUp, aDown, aUp;
    // Eight frames reach past the last release in frame 6, so a repeated press or release soon
    // after would add a second entry to a list and fail the comparison.
    for (int i = 0; i < 8; ++i) {
        Step(1);
        int f = Time::frameCount();
        if (Input::GetKeyDown(KeyCode::SPACE)) spaceDown.push_back(f);
        if (Input::GetKeyUp(KeyCode::SPACE)) spaceUp.push_back(f);
        if (Input::GetKeyDown(KeyCode::A)) aDown.push_back(f);
        if (Input::GetKeyUp(KeyCode::A)) aUp.push_back(f);
    }
    EXPECT_EQ(spaceDown, Frames{3});
    EXPECT_EQ(spaceUp, Frames{5});
    EXPECT_EQ(aDown, Frames{5});
    EXPECT_EQ(aUp, Frames{6});  // a tap is never lost: its release comes a frame later
    EXPECT_TRUE(InputScript::isFinished());
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Input script"));
}

TEST_F(InputScriptTest, SecondsAreUnscaledSoTheScriptPlaysAtTimeScaleZero) {
    Start(R"({"events": [
        {"time": 0.5, "key": "s", "action": "tap"},
        {"wait": {"seconds": 0.25}},
        {"key": "n", "action": "tap"}
    ]})");
    // Set before the first step, so no scaled time passes at all while the script plays.
    Time::SetTimeScale(0.0f);
    std::vector<int> s, n;
    for (int i = 0; i < 20; ++i) {
        Step(1, 0.05f);
        if (Input::GetKeyDown(KeyCode::S)) s.push_back(Time::frameCount());
        if (Input::GetKeyDown(KeyCode::N)) n.push_back(Time::frameCount());
    }
    EXPECT_EQ(s, Frames{10});  // 10 x 0.05 s
    EXPECT_EQ(n, Frames{15});  // 0.25 s after the event before it
    // Scaled time stayed at zero for all 20 frames, so the two taps can only have been timed by
    // the unscaled clock.
    EXPECT_FLOAT_EQ(Time::time(), 0.0f);
}

TEST_F(InputScriptTest, WaitsInFramesAndEventsThatFollowAtOnce) {
    Start(R"({"events": [
        {"key": "g", "action": "tap"},
        {"wait": {"frames": 2}},
        {"key": "g", "action": "tap"},
        {"key": "b", "action": "down"},
        {"wait": {"frames": 0}},
        {"key": "u", "action": "down"}
    ]})");
    std::vector<int> g, b, u;
    for (int i = 0; i < 6; ++i) {
        Step(1);
        if (Input::GetKeyDown(KeyCode::G)) g.push_back(Time::frameCount());
        if (Input::GetKeyDown(KeyCode::B)) b.push_back(Time::frameCount());
        if (Input::GetKeyDown(KeyCode::U)) u.push_back(Time::frameCount());
    }
    // The first tap has no timing and plays in frame 1; a wait of 2 frames puts the second in
    // frame 3. The press of b has no timing either, and the wait of 0 frames adds nothing, so b
    // and u join it in frame 3.
    EXPECT_EQ(g, (Frames{1, 3}));
    EXPECT_EQ(b, Frames{3});
    EXPECT_EQ(u, Frames{3});
}

TEST_F(InputScriptTest, MouseEventsInPixelsAndInViewportCoordinates) {
    Start(R"({"events": [
        {"frame": 2, "mouse": "click", "at": [0.5, 0.25], "viewport": true},
        {"frame": 4, "mouse": "down", "button": 1, "at": [10, 20]},
        {"frame": 5, "mouse": "move", "at": [30, 40]},
        {"frame": 6, "mouse": "up", "button": 1, "at": [35, 45]}
    ]})");
    EXPECT_EQ(FramesWhere(3, [] { return Input::GetMouseButtonDown(0); }), Frames{2});
    // The viewport point is a fraction of the screen: 0.5 x 1280 = 640 and 0.25 x 720 = 180.
    EXPECT_EQ(Input::mousePosition(), Vector3(640, 180, 0));  // 1280 x 720
    // Three frames have run, so this is frame 3: a click lets go of the button one frame after
    // pressing it, and the pointer stays where it was.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Step(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 20, 0));
    Step(1);
    // The move in frame 5 changes the position while button 1 stays held from the frame before.
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::mousePosition(), Vector3(30, 40, 0));
    Step(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_EQ(Input::mousePosition(), Vector3(35, 45, 0));
}

TEST_F(InputScriptTest, ASwipeSpreadsItsMovesOverFrames) {
    Start(R"({"events": [
        {"frame": 2, "touch": "swipe", "finger": 1, "from": [100, 50], "to": [400, 50], "frames": 3}
    ]})");
    struct Expected {
        TouchPhase phase;
        Vector2 position;
        Vector2 delta;
    };
    // With "frames": 3 the 300 pixels are split into three moves of 100. The start and the end
    // take a frame each on top of that, so the swipe fills five frames, 2 to 6, and entry i
    // belongs to frame i + 2.
    const Expected expected[] = {
        {TouchPhase::BEGAN, {100, 50}, {0, 0}},   {TouchPhase::MOVED, {200, 50}, {100, 0}},
        {TouchPhase::MOVED, {300, 50}, {100, 0}}, {TouchPhase::MOVED, {400, 50}, {100, 0}},
        {TouchPhase::ENDED, {400, 50}, {0, 0}},
    };
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Asked before each step, this also covers the time after the last move: the swipe has
        // reached its goal by then, but the script is not finished until the finger is lifted.
        EXPECT_FALSE(InputScript::isFinished()) << "frame " << i + 2;
        Step(1);
        ASSERT_EQ(Input::touchCount(), 1) << "frame " << i + 2;
        Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, 1);
        EXPECT_EQ(t.phase, expected[i].phase) << "frame " << i + 2;
        EXPECT_EQ(t.position, expected[i].position) << "frame " << i + 2;
        EXPECT_EQ(t.deltaPosition, expected[i].delta) << "frame " << i + 2;
    }
    EXPECT_TRUE(InputScript::isFinished());
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputScriptTest, TwoFingersSwipeTogetherButOneFingerCannotSwipeTwice) {
    Start(R"({"events": [
        {"touch": "swipe", "finger": 0, "from": [0.5, 0.5], "to": [0.25, 0.5], "frames": 2, "viewport": true},
        {"touch": "swipe", "finger": 1, "from": [0.5, 0.5], "to": [0.75, 0.5], "frames": 2, "viewport": true},
        {"touch": "swipe", "finger": 1, "from": [0, 0], "to": [1, 1]}
    ]})",
          true);
    // The clash shows in the first frame, where all three swipes are due. Event 2 is refused
    // because event 1 already holds finger 1; the two accepted swipes carry on.
    Step(1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "event 2: finger 1 is still swiping (event 1)"));
    // Both swipes begin in frame 1 and move in frames 2 and 3, so they are at their goals now:
    // 0.25 x 1280 = 320 and 0.75 x 1280 = 960, with y at 0.5 x 720 = 360.
    Step(2);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(320, 360));
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(960, 360));
    Step(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::ENDED);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::ENDED);
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputScriptTest, TouchEventsOneByOneAndATap) {
    Start(R"({"events": [
        {"frame": 1, "touch": "began", "finger": 2, "at": [0.25, 0.5], "viewport": true},
        {"frame": 2, "touch": "moved", "finger": 2, "at": [330, 360]},
        {"frame": 3, "touch": "ended", "finger": 2, "at": [330, 370]},
        {"frame": 5, "touch": "tap", "at": [7, 8]}
    ]})",
          true);
    // Viewport and pixel positions are mixed on purpose within one touch: (0.25, 0.5) becomes
    // (320, 360), and the later events give pixels directly.
    const std::pair<TouchPhase, Vector2> expected[] = {
        {TouchPhase::BEGAN, {320, 360}}, {TouchPhase::MOVED, {330, 360}}, {TouchPhase::ENDED, {330, 370}}};
    for (const auto& [phase, at] : expected) {
        Step(1);
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, phase);
        EXPECT_EQ(Input::GetTouch(0).position, at);
    }
    // Frame 4 lies between the two touches: the one that ended in frame 3 is gone and the tap is
    // not due until frame 5.
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
    Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // the default finger
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::BEGAN);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the mobile platform: the finger drives the mouse
    Step(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::ENDED);
}

TEST_F(InputScriptTest, APressEventCallsTheInstalledHandlerWithThePath) {
    Start(R"({"events": [
        {"frame": 2, "press": "Canvas/Panel/PlayButton"},
        {"frame": 3, "press": "Canvas/Missing"}
    ]})");
    std::vector<std::pair<int, std::string>> pressed;
    // The handler returns true when the press worked. On false, the text it puts into its second
    // argument becomes the end of the logged error.
    InputScript::SetObjectPressHandler([&](const std::string& p, std::string& why) {
        pressed.emplace_back(Time::frameCount(), p);
        if (p != "Canvas/Missing") return true;
        why = "there is no such object";
        return false;
    });
    Step(4);
    EXPECT_EQ(pressed, (std::vector<std::pair<int, std::string>>{{2, "Canvas/Panel/PlayButton"},
                                                                 {3, "Canvas/Missing"}}));
    // A press that succeeds leaves nothing in the log.
    EXPECT_FALSE(log->Contains("PlayButton"));
    // One line with the file, the event, the path and the handler's reason.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Input script '" + path +
                                                   "': event 1: cannot press 'Canvas/Missing': there is no "
                                                   "such object"));
    // A refused press is logged once and is not tried again in the frames that follow.
    EXPECT_EQ(log->Count("Canvas/Missing"), 1);
}

TEST_F(InputScriptTest, APressReachesOnlyAUsableSelectableAtThatPathAndTheScriptGoesOn) {
    Start(R"({"events": [
        {"frame": 2, "press": "Canvas/Panel"},
        {"frame": 3, "press": "Canvas/Panel/Off"},
        {"frame": 4, "press": "Canvas/Panel/Sound"},
        {"frame": 5, "key": "k", "action": "down"}
    ]})");
    // A panel whose middle is a toggle, and a button that cannot be used beside it.
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    // Anchors and pivot at (0, 0) make the position an offset from the parent's corner to the
    // child's corner, which keeps the sums for the layout below simple.
    auto place = [](GameObject* go, GameObject* parent, Vector2 at, Vector2 size) {
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        rt->SetParent(parent->transform(), false);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(at);
        go->AddComponent<Image>();
        return go;
    };
    GameObject* panel = place(GameObject::CreateUI("Panel"), canvas, {100, 100}, {400, 400});
    // The panel spans 100 to 500 on both axes and its centre is (300, 300). The toggle starts at
    // 100 + 150 = 250 and is 100 wide, so it has the same centre. A press aimed merely at the
    // middle of the panel would therefore land on the toggle.
    auto* toggle =
        place(GameObject::CreateUI("Sound"), panel, {150, 150}, {100, 100})->AddComponent<Toggle>();
    auto* off = place(GameObject::CreateUI("Off"), panel, {0, 0}, {100, 50})->AddComponent<Button>();
    off->interactable = false;
    int offClicks = 0, changes = 0;
    off->onClick.AddListener([&] { ++offClicks; });
    toggle->onValueChanged.AddListener([&](bool) { ++changes; });
    // The toggle must start on, or finding it off at the end would not show that the press flipped
    // it.
    ASSERT_TRUE(toggle->isOn);

    // Runs frames 1 to 3, which hold both refused presses but not yet the one meant for the
    // toggle.
    Step(3);
    EXPECT_TRUE(toggle->isOn);  // the panel's press did not reach the toggle in its middle
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(offClicks, 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Input script '" + path +
                                                   "': event 0: cannot press 'Canvas/Panel': it is not a "
                                                   "Button, Toggle or other selectable"));
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "event 1: cannot press 'Canvas/Panel/Off': its Button is not "
                              "interactable"));
    // Frame 4 presses the toggle and frame 5 the key, so both results can be read after this step.
    Step(2);
    EXPECT_FALSE(toggle->isOn);  // pressed by its own path
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::K));  // and the script went on after the errors
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Canvas/Panel/Sound"));
}

TEST_F(InputScriptTest, APressWithoutAHandlerIsAnErrorNamingThePath) {
    Start(R"({"events": [
        {"frame": 1, "press": "Canvas/Panel/PlayButton"},
        {"frame": 2, "key": "p", "action": "down"}
    ]})");
    // Must come after Start, since a handler may be put in place while the engine starts, and
    // before the first step, because the press is due in frame 1.
    InputScript::SetObjectPressHandler(nullptr);  // whatever the UI installed
    Step(2);
    // The expected text stops after the path, so the wording of the reason that follows is left
    // open.
    EXPECT_TRUE(log->Contains(
        LogLevel::Error, "Input script '" + path + "': event 0: cannot press 'Canvas/Panel/PlayButton'"));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::P));  // and the script goes on
}

TEST_F(InputScriptTest, AHandlerIsReleasedWhenTheEngineShutsDown) {
    Start(R"({"events": []})");
    // A handler left behind by a finished run would be called with its captures gone.
    auto captured = std::make_shared<int>(0);
    // The lambda holds its own copy of the shared pointer, so the use count tells whether the
    // handler is still stored: 2 while it is, 1 once it has been destroyed.
    InputScript::SetObjectPressHandler([captured](const std::string&, std::string&) { return true; });
    ASSERT_EQ(captured.use_count(), 2);
    Engine::Shutdown();
    EXPECT_EQ(captured.use_count(), 1);
    // Starts the engine again because the started flag is still set, and TearDown will go on to
    // EngineTest::TearDown.
    Engine::Init(options);
}

TEST_F(InputScriptTest, AThrowingHandlerIsReportedAndTheScriptGoesOn) {
    Start(R"({"events": [{"press": "Broken"}, {"key": "k", "action": "down"}]})");
    // The exception must not leave the step. Its text ends up in the log, and the key event due in
    // the same frame still plays.
    InputScript::SetObjectPressHandler(
        [](const std::string&, std::string&) -> bool { throw std::runtime_error("no canvas"); });
    Step(1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "event 0: pressing 'Broken' failed: no canvas"));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::K));
}

TEST_F(InputScriptTest, BadEventsAreReportedWithFileAndIndexAndTheRestPlays) {
    Start(R"({"events": [
        {"key": "a", "action": "tap"},
        {"jump": true},
        {"touch": "began", "finger": 0},
        {"key": "b", "action": "tap", "fram": 3},
        {"key": "c", "action": "hold"},
        {"key": "jumpkey", "action": "tap"},
        {"frame": -1, "key": "c", "action": "tap"},
        {"frame": 2, "key": "d", "action": "tap"},
        "text",
        {"key": "e", "action": "tap", "mouse": "click"},
        {"mouse": "click", "at": [1, "x"]},
        {"touch": "swipe", "from": [0, 0], "to": [1, 1], "frames": 0},
        {"wait": 3},
        {"frame": 1, "time": 1, "quit": true},
        {"quit": "yes"},
        {"press": ""},
        {"mouse": "down", "at": [1, 1], "button": 4},
        {"key": "f"}
    ]})");
    // Each number is the event's place in the script, counted from 0. Events 0 and 7 are missing
    // from the table because they are the two good ones.
    const std::pair<int, const char*> errors[] = {
        {1, "unknown event kind (fields 'jump')"},
        {2, "missing field 'at'"},
        {3, "unknown field 'fram' for a key event"},
        {4, "unknown key action 'hold'"},
        {5, "unknown key 'jumpkey'"},
        {6, "'frame' must be a whole number"},
        {8, "expected an object, found string"},
        {9, "more than one event kind ('key' and 'mouse')"},
        {10, "'at' must be [x, y]"},
        {11, "'frames' must be a whole number, 1 or more"},
        {12, "'wait' must be {\"frames\": N} or {\"seconds\": S}"},
        {13, "give either 'frame' or 'time', not both"},
        {14, "'quit' must be true or false"},
        {15, "'press' must be an object path"},
        {16, "'button' must be 0 (left), 1 (right) or 2 (middle)"},
        {17, "missing field 'action'"},
    };
    // No frame has been stepped yet, so these errors are reported while the script is loaded and
    // not when an event falls due.
    for (const auto& [index, message] : errors) {
        std::string expected = "Input script '" + path + "': event " + std::to_string(index) + ": " + message;
        EXPECT_TRUE(log->Contains(LogLevel::Error, expected)) << expected;
    }
    for (int good : {0, 7}) EXPECT_FALSE(log->Contains("event " + std::to_string(good) + ":")) << good;

    std::vector<int> a, d;
    for (int i = 0; i < 4; ++i) {
        Step(1);
        if (Input::GetKeyDown(KeyCode::A)) a.push_back(Time::frameCount());
        if (Input::GetKeyDown(KeyCode::D)) d.push_back(Time::frameCount());
        // These four keys are named only in refused events, so seeing one held would mean that a
        // faulty event was played in part.
        EXPECT_FALSE(Input::GetKey(KeyCode::B) || Input::GetKey(KeyCode::C) || Input::GetKey(KeyCode::E) ||
                     Input::GetKey(KeyCode::F));
    }
    EXPECT_EQ(a, Frames{1});
    // The refused events around it take no time: the tap of d still comes in frame 2, as written.
    EXPECT_EQ(d, Frames{2});
    // Two refused events, 13 and 14, ask to quit, and neither may end the run.
    EXPECT_FALSE(Application::isQuitting());
    EXPECT_TRUE(InputScript::isFinished());
}

TEST_F(InputScriptTest, UnusableFilesAreReportedAndTheRunGoesOn) {
    struct Case {
        const char* name;
        const char* text;  // null: no such file
        const char* message;
    };
    const Case cases[] = {
        {"missing file", nullptr, "cannot read the file: it does not exist"},
        {"not JSON", "{\"events\": [", "not valid JSON"},
        {"an array", "[{\"key\": \"a\", \"action\": \"tap\"}]",
         "expected an object with an \"events\" array"},
        {"events not a list", "{\"events\": {}}", "expected an object with an \"events\" array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::string file = (dir.path() / "script.json").string();
        // With a null text no file is created, which makes the missing-file case; the folder
        // itself does exist.
        if (c.text) std::ofstream(file) << c.text;
        // The first pass has no engine to stop. Later ones stop the previous run, so that
        // StartFile can start the engine with the new file.
        if (started) EngineTest::TearDown();
        StartFile(file);
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Input script '" + file + "': " + c.message));
        EXPECT_FALSE(InputScript::isLoaded());
        Step(3);
        // A script that could not be loaded counts as finished, so a loop that waits for
        // isFinished still comes to an end.
        EXPECT_TRUE(InputScript::isFinished());
        EXPECT_FALSE(Input::anyKey());
    }
}

// A script in the content folder is content: a link out of the folder is refused, and so is a file
// past the cap; the log names the file. A script elsewhere is the developer's own and may be a link.
TEST_F(InputScriptTest, AScriptInTheContentFolderStaysInsideItAndEveryScriptIsCapped) {
    namespace fs = std::filesystem;
    // One folder plays the part of the game's content and the other a place elsewhere on the disk.
    // The same good script is used throughout, so a refusal can only come from where the file is
    // or how large it is.
    testsupport::TempDir content, outside;
    const std::string good = R"({"events": [{"key": "a", "action": "tap"}]})";
    std::ofstream(outside.path() / "away.json") << good;
    fs::create_directories(content.path() / "InputScripts");
    fs::create_symlink(outside.path() / "away.json", content.path() / "InputScripts" / "Linked.json");
    // The link and its target are both outside the content folder, which is the case that is
    // allowed.
    fs::create_symlink(outside.path() / "away.json", outside.path() / "alias.json");
    std::ofstream(content.path() / "InputScripts" / "Big.json") << good;
    // The shift binds tighter than the or: 16 << 20 is 16777216, and setting the lowest bit gives
    // 16777217, one byte over the cap.
    fs::resize_file(content.path() / "InputScripts" / "Big.json", std::size_t{16} << 20 | 1);
    struct Case {
        fs::path file;
        const char* error;  // part of the error, null when the script plays
    };
    const Case cases[] = {
        {content.path() / "InputScripts" / "Linked.json",
         "InputScripts/Linked.json leads outside the content folder"},
        {content.path() / "InputScripts" / "Big.json", "InputScripts/Big.json is larger than 16777216 bytes"},
        {outside.path() / "alias.json", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        if (started) EngineTest::TearDown();
        // Set while no engine is running, since the options are read when StartFile starts the
        // next one.
        options.contentDir = content.path().string();
        StartFile(c.file.string());
        EXPECT_EQ(InputScript::isLoaded(), c.error == nullptr);
        if (c.error) {
            EXPECT_TRUE(log->Contains(
                LogLevel::Error, "Input script '" + c.file.string() + "': cannot read the file: " + c.error));
        }
    }
}

TEST_F(InputScriptTest, ADirectoryIsNotAScript) {
    testsupport::TempDir dir;
    // The path exists but is a folder, so the reason logged differs from the one for a missing
    // file.
    StartFile(dir.path().string());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Input script '" + dir.path().string() +
                                                   "': cannot read the file: not a regular file"));
    // The engine must still be able to run a frame after the refusal.
    Step(1);
}

TEST_F(InputScriptTest, QuitEndsTheRunAfterTheLastEvent) {
    Start(R"({"comment": "tap, then quit", "events": [
        {"frame": 3, "key": "a", "action": "tap"},
        {"quit": true, "comment": "plays with the tap"}
    ]})");
    // Frames 1 and 2 come before the tap. The quit event has no timing of its own, so it waits for
    // the tap in frame 3 instead of firing at the start.
    Step(2);
    EXPECT_FALSE(Application::isQuitting());
    Step(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Application::isQuitting());
    // The script has a "comment" field at the top level and another in an event; neither is
    // reported as an unknown field.
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Input script"));
}

TEST_F(InputScriptTest, TheDocumentedExamplePlaysWithoutErrors) {
    StartFile(testsupport::ContentDir() + "/InputScripts/Example.json");
    std::vector<std::string> pressed;
    // Accepts any path, so the example can play here without the objects that it presses.
    InputScript::SetObjectPressHandler([&](const std::string& p, std::string&) {
        pressed.push_back(p);
        return true;
    });
    ASSERT_TRUE(InputScript::isLoaded());
    // At most 1800 frames are run, so a script that never finishes fails the check below instead
    // of hanging the test.
    for (int i = 0; i < 60 * 30 && !InputScript::isFinished(); ++i) Step(1);
    EXPECT_TRUE(InputScript::isFinished());
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Input script"));
    // Shows that the example contains a press event and that it reached the handler.
    EXPECT_FALSE(pressed.empty());
    EXPECT_TRUE(Application::isQuitting());
}

}  // namespace
