// Reading clip and controller files: what a good file gives, and what each kind of mistake
// reports (always the file and the bad item).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/anim/AnimTestSupport.hpp"

using namespace engine;

namespace {

// Loads clip and controller files through Resources::Load and checks both the objects they give
// and the errors they log. The two good-file tests on this fixture read ready-made assets and
// check counts, indices and shared pointers. The bad-file tests use BadFilesTest, which writes
// JSON into a temporary content folder, loads it by a path without its extension, and searches the
// captured log. Two of those run tables where a row holds a file body, a fragment of the expected
// message and what should survive the load. The order within a row matters: write the file, clear
// the log, load, then look for the error.
class AnimationFilesTest : public animtest::AnimTest {};

// Content written for each case into a fresh folder.
class BadFilesTest : public testsupport::EngineTest {
protected:
    // The folder has to exist before its path can be copied into options. Doing this in the
    // constructor puts contentDir in place before gtest calls SetUp, where the base fixture does
    // its own set-up.
    BadFilesTest() : content(std::make_unique<testsupport::TempDir>()) {
        options.contentDir = content->path().string();
    }
    void SetUp() override {
        EngineTest::SetUp();
        Log::ResetOnceForTests();
    }
    // Puts one content file in the temporary folder, replacing an earlier one of the same path.
    // Callers give the full file name, such as Bad/Clip0.anim.json, while Resources::Load takes
    // Bad/Clip0.
    void Write(const std::string& path, const std::string& text) {
        auto file = content->path() / path;
        // An ofstream does not create missing folders, so without this a path like
        // Bad/Clip0.anim.json could not be opened.
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the text is on disk before the caller loads it.
        std::ofstream(file) << text;
    }
    // Messages that name the file must name it exactly; the fixture checks each expected
    // fragment appears in one error line together with the file's prefix.
    bool ErrorWith(const std::string& prefix, const std::string& fragment) const {
        // rfind with position 0 can match at the start of the line and nowhere else, which makes
        // it a starts-with test. An empty fragment is found in any text, so a row with "" accepts
        // whatever error line carries the prefix; the rows for broken JSON rely on that.
        for (const LogLine& line : log->Lines())
            if (line.level == LogLevel::Error && line.text.rfind(prefix, 0) == 0 &&
                line.text.find(fragment) != std::string::npos)
                return true;
        return false;
    }

    // Owns the folder for as long as the fixture lives, while options.contentDir holds just its
    // path as a string.
    std::unique_ptr<testsupport::TempDir> content;
};

}  // namespace

// ---------------------------------------------------------------- good files

TEST_F(AnimationFilesTest, ClipFileGivesCurvesEventsAndTiming) {
    auto ticker = Resources::Load<AnimationClip>("Animations/Ticker");
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->name(), "Ticker");
    EXPECT_TRUE(ticker->loop());
    EXPECT_EQ(ticker->wrapMode(), AnimationWrapMode::LOOP) << "a looping clip loops in the legacy player too";
    // ASSERT rather than EXPECT, because the lines below index events 0 to 2 and would read past
    // the end of a shorter list.
    ASSERT_EQ(ticker->events().size(), 3u);
    EXPECT_EQ(ticker->events()[0].method, "Ping") << "events are sorted by time";
    EXPECT_EQ(ticker->events()[1].argument.kind, ArgKind::INT);
    EXPECT_EQ(ticker->events()[1].argument.intValue, 7);
    EXPECT_EQ(ticker->events()[2].argument.stringValue, "late");

    auto sweep = Resources::Load<AnimationClip>("Animations/GaugeSweep");
    ASSERT_NE(sweep, nullptr);
    EXPECT_FALSE(sweep->loop());
    EXPECT_EQ(sweep->wrapMode(), AnimationWrapMode::ONCE);
    EXPECT_EQ(sweep->curves().size(), 7u);
    // Curves and channels are counted apart: six curves with one channel each plus the tint curve
    // with three make 9 channels from 7 curves.
    EXPECT_EQ(sweep->channelCount(), 9) << "the whole tint is keyed with three channels";
    const CurveTarget& tint = sweep->curves()[1].target;
    EXPECT_EQ(tint.kind, CurveTarget::Kind::FIELD);
    EXPECT_EQ(tint.leafKind, ValueKind::COLOR);
    // Channels of a colour count from 0 in the order r, g, b, a, so 3 is alpha: this curve drives
    // one part of the tint, although its leaf kind is the whole COLOR.
    EXPECT_EQ(tint.firstChannel, 3);

    auto slide = Resources::Load<AnimationClip>("Animations/Slide");
    ASSERT_NE(slide, nullptr);
    EXPECT_FLOAT_EQ(slide->length(), 1.0f) << "without a length, the last key ends the clip";
    // Checked last so that it covers the loads of all three clips above.
    EXPECT_FALSE(AnimationErrorLogged());
}

TEST_F(AnimationFilesTest, ControllerFileGivesParametersLayersAndTransitions) {
    auto popup = Resources::Load<AnimatorController>("Animations/Popup");
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->parameters().size(), 1u);
    EXPECT_EQ(popup->parameters()[0].type, AnimatorParameterType::TRIGGER);
    ASSERT_EQ(popup->layers().size(), 1u);
    const AnimatorLayer& base = popup->layers()[0];
    EXPECT_EQ(base.name, "Base");
    ASSERT_EQ(base.states.size(), 3u);
    // States are referred to by their index in the layer, here and in a transition's destination
    // below, not by name.
    EXPECT_EQ(base.defaultState, 0);
    // Compares pointers, not contents: the controller must hold the very clip that a separate Load
    // returns.
    EXPECT_EQ(base.states[1].clip, Resources::Load<AnimationClip>("Animations/Open"))
        << "clips are shared assets";
    // A state may have no clip, and that is a null pointer rather than an error.
    EXPECT_EQ(base.states[2].clip, nullptr);
    ASSERT_EQ(base.states[1].transitions.size(), 1u);
    EXPECT_TRUE(base.states[1].transitions[0].hasExitTime);
    EXPECT_EQ(base.states[1].transitions[0].destination, 2);
    // popup still holds the first controller here, so equal addresses mean the same object and
    // cannot come from memory being reused.
    EXPECT_EQ(popup.get(), Resources::Load<AnimatorController>("Animations/Popup").get()) << "loaded once";
}

// ---------------------------------------------------------------- bad files

TEST_F(BadFilesTest, ClipMistakesNameTheFileAndTheItem) {
    // One broken clip file. curvesKept is compared only if the load returns a clip, so a row with
    // 0 passes both when nothing loads and when a clip without curves does.
    struct Case {
        const char* body;
        const char* fragment;
        std::size_t curvesKept;
    };
    // Keys come in two forms, the short [time, value] and an object with time, value and
    // interpolation. Items in messages count from 0: with key times 0, 1 and 0.5 the third is out
    // of order, so the error names keys[2] and prints 0.500000 against 1.000000. The localPos.x
    // row is the one that keeps a curve, since its localScale.y curve is sound.
    const Case cases[] = {
        {R"({"curves": [)", "", 0},  // not JSON: the parser's message
        {R"([1, 2])", "expected an object, found an array", 0},
        {R"({"lenght": 1})", "unknown key 'lenght'", 0},
        {R"({"length": -1})", "length: expected seconds from 0", 0},
        {R"({"wrapMode": "BOUNCE"})", "wrapMode: expected ONCE, LOOP, PING_PONG or CLAMP_FOREVER", 0},
        {R"({"curves": [{"property": "localPos.x", "keys": [[0, 1]]}, {"property": "localScale.y",
            "keys": [[0, 1]]}]})",
         "curves[0] (localPos.x): unknown property 'localPos.x'", 1},
        {R"({"curves": [{"property": "localPosition.w", "keys": [[0, 1]]}]})",
         "curves[0] (localPosition.w): unknown property", 0},
        {R"({"curves": [{"component": "Transform", "property": "localPos", "keys": [[0, 1]]}]})",
         "unknown property 'localPos'; on Transform a curve animates localPosition", 0},
        {R"({"curves": [{"component": "Nope", "property": "alpha", "keys": [[0, 1]]}]})",
         "curves[0] (Nope.alpha): unknown component type 'Nope'", 0},
        {R"({"curves": [{"path": "Icon", "component": "Gauge", "property": "fil", "keys": [[0, 1]]}]})",
         "curves[0] (Icon Gauge.fil): Gauge has no field 'fil'", 0},
        {R"({"curves": [{"component": "Gauge", "property": "label", "keys": [[0, 1]]}]})",
         "Gauge.label is text, which curves cannot animate", 0},
        {R"({"curves": [{"component": "Gauge", "property": "tint.w", "keys": [[0, 1]]}]})",
         "Gauge.tint is a Color and has no part 'w'", 0},
        {R"({"curves": [{"component": "Gauge", "property": "style", "keys": [[0, 1]]}]})",
         "Gauge.style is a record; name one of its fields", 0},
        {R"({"curves": [{"component": "Gauge", "property": "tint", "keys": [[0, [1, 1]]]}]})",
         "keys of tint take arrays of 3 to 4 numbers", 0},
        {R"({"curves": [{"component": "Gauge", "property": "fill", "keys": [[0, true]]}]})",
         "keys[0]: keys of fill must be numbers", 0},
        {R"({"curves": [{"path": "Gem", "property": "active", "keys": [[0, 1]]}]})",
         "curves[0] (Gem active).keys[0]: keys of active must be true or false", 0},
        {R"({"curves": [{"property": "localPosition.x", "keys": [[0, 0], [1, 1], [0.5, 2]]}]})",
         "curves[0] (localPosition.x).keys[2]: time 0.500000 comes before the previous key's 1.000000", 0},
        {R"({"curves": [{"property": "localPosition.x", "keys": [[0, 0], [1, [1, 2]]]}]})",
         "keys[1]: every key of a curve needs the same kind of value as the first", 0},
        {R"({"curves": [{"property": "localPosition.x", "keys": []}]})", "a curve needs at least one key", 0},
        {R"({"curves": [{"property": "localPosition.x", "keys": [{"time": 0, "value": 0,
            "interpolation": "CUBIC"}]}]})",
         "keys[0]: interpolation must be CONSTANT, LINEAR or SMOOTH", 0},
        {R"({"curves": [{"property": "localPosition.x", "keys": [{"time": -1, "value": 0}]}]})",
         "keys[0]: time must be a number of seconds from 0", 0},
        {R"({"events": [{"time": 0.5}]})", "events[0]: an event needs a method name", 0},
        {R"({"events": [{"time": 0.5, "method": "Hit", "int": 1, "string": "x"}]})",
         "events[0] (Hit): an event takes at most one of int, float and string", 0},
        {R"({"events": [{"time": 0.5, "method": "Hit", "int": 1.5}]})",
         "int: expected a whole number, found 1.5", 0},
        {R"({"events": [{"time": 0.5, "method": "Hit", "int": 18446744073709551615}]})",
         "int: expected a whole number that fits an int, found 18446744073709551615", 0},
        {R"({"length": 1, "events": [{"time": 2, "method": "Late"}]})",
         "event Late at 2.000000 s is past the clip's length", 0},
    };
    // Gives each row its own path. Loaded assets are shared by path, so a reused name could return
    // the previous row's clip instead of reading the new text.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string path = "Bad/Clip" + std::to_string(index++);
        Write(path + ".anim.json", c.body);
        // Drops the lines of earlier rows, so a match below comes from this load.
        log->Clear();
        auto clip = Resources::Load<AnimationClip>(path);
        // The colon and space that end the prefix matter: without them the search for Bad/Clip1
        // would also accept a line about Bad/Clip10.
        EXPECT_TRUE(ErrorWith("Animation clip " + path + ": ", c.fragment)) << "expected: " << c.fragment;
        if (clip) {
            EXPECT_EQ(clip->curves().size(), c.curvesKept) << "the good curves of a file still load";
        }
    }
}

TEST_F(BadFilesTest, ControllerMistakesNameTheFileAndTheItem) {
    // A sound clip for the defaultState row, so that the wrong default is what that row tests.
    // Anim/Nothing is deliberately not written, as another row needs a clip that cannot be found.
    Write("Anim/Idle.anim.json", R"({"curves": [{"property": "localPosition.x", "keys": [[0, 0]]}]})");
    // One broken controller file; loads says whether a controller must still come back in spite of
    // the error.
    struct Case {
        const char* body;
        const char* fragment;
        bool loads;
    };
    // The rows that give no controller are the ones left without a usable state: broken JSON, no
    // layers, and a layer with an empty state list. Mistakes in a parameter, clip, transition or
    // condition are reported and the controller still loads. A wrong defaultState falls back to
    // the layer's first state, 'A' in that row.
    const Case cases[] = {
        {R"({"layers": )", "", false},
        {R"({"layers": []})", "layers: no layer with a state; the controller is not loaded", false},
        {R"({"layers": [{"states": []}]})", "layers[0]: a layer needs at least one state", false},
        {R"({"layers": [{"states": [{"name": "A"}], "extra": 1}]})", "layers[0]: unknown key 'extra'", true},
        {R"({"parameters": [{"name": "p", "type": "STRING"}], "layers": [{"states": [{"name": "A"}]}]})",
         "parameters[0] 'p': type must be TRIGGER, BOOL, INT or FLOAT", true},
        {R"({"parameters": [{"name": "n", "type": "INT", "default": 18446744073709551615}],
            "layers": [{"states": [{"name": "A"}]}]})",
         "parameters[0] 'n': default: expected a whole number that fits an int, found 18446744073709551615",
         true},
        {R"({"parameters": [{"name": "p", "type": "INT"}, {"name": "p", "type": "BOOL"}],
            "layers": [{"states": [{"name": "A"}]}]})",
         "parameters[1] 'p': a parameter of that name comes earlier", true},
        {R"({"layers": [{"states": [{"name": "A", "clip": "Anim/Nothing"}]}]})",
         "layers[0].states[0] 'A': clip 'Anim/Nothing' not found", true},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})",
         "layers[0].states[1] 'A': a state of that name comes earlier in the layer", true},
        {R"({"layers": [{"defaultState": "B", "states": [{"name": "A", "clip": "Anim/Idle"}]}]})",
         "layers[0]: defaultState 'B' is not a state of the layer; using 'A'", true},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "Z", "hasExitTime": true}]}]}]})",
         "layers[0].states[0] 'A'.transitions[0] (to 'Z'): no state 'Z' in the layer", true},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
         "transitions[0] (to 'A'): a transition needs conditions or an exit time", true},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [
            {"parameter": "go"}]}]}]}]})",
         "transitions[0] (to 'A').conditions[0]: no parameter 'go' in the controller", true},
        {R"({"parameters": [{"name": "f", "type": "FLOAT"}], "layers": [{"states": [{"name": "A",
              "transitions": [{"to": "A", "conditions": [
                  {"parameter": "f", "mode": "EQUALS", "value": 1}]}]}]}]})",
         "conditions[0] 'f': the mode of FLOAT conditions must be GREATER or LESS, not EQUALS", true},
        {R"({"parameters": [{"name": "n", "type": "INT"}], "layers": [{"states": [{"name": "A",
              "transitions": [{"to": "A", "conditions": [{"parameter": "n", "mode": "GREATER"}]}]}]}]})",
         "conditions[0] 'n': INT conditions need a value", true},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "hasExitTime": true,
            "duration": -1}]}]}]})",
         "(to 'A'): duration must be from 0 seconds", true},
        {R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "hasExitTime": true,
            "canTransitionToSelf": true}]}]}]})",
         "canTransitionToSelf applies to any-state transitions only", true},
        {R"({"parameters": [{"name": "s", "type": "INT"}], "layers": [{"states": [{"name": "A",
            "speedParameter": "s"}]}]})",
         "layers[0].states[0] 'A': speedParameter 's' is not a FLOAT parameter of the controller", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string path = "Bad/Controller" + std::to_string(index++);
        Write(path + ".controller.json", c.body);
        log->Clear();
        auto controller = Resources::Load<AnimatorController>(path);
        EXPECT_TRUE(ErrorWith("Animator controller " + path + ": ", c.fragment))
            << "expected: " << c.fragment;
        // Unlike the clip test, this checks the outcome in both directions: a controller that
        // loads when it should not fails the row too.
        EXPECT_EQ(controller != nullptr, c.loads);
    }
}

TEST_F(BadFilesTest, BadTransitionIsLeftOutAndTheRestOfTheControllerWorks) {
    Write("Anim/Idle.anim.json", R"({"curves": [{"property": "localPosition.x", "keys": [[0, 3]]}]})");
    // Both transitions of A wait for the same trigger and the broken one stands first. Moving to B
    // therefore shows that the entry for Nowhere neither uses up the trigger nor blocks the one
    // after it.
    Write("Anim/Menu.controller.json", R"({
        "parameters": [{"name": "go", "type": "TRIGGER"}],
        "layers": [{"states": [
            {"name": "A", "transitions": [{"to": "Nowhere", "conditions": [{"parameter": "go"}]},
                                          {"to": "B", "conditions": [{"parameter": "go"}]}]},
            {"name": "B", "clip": "Anim/Idle"}]}]})");
    auto controller = Resources::Load<AnimatorController>("Anim/Menu");
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(ErrorWith("Animator controller Anim/Menu: ", "no state 'Nowhere'"));
    auto* go = GameObject::Create("Menu");
    auto* a = go->AddComponent<Animator>();
    a->controller = controller;
    a->SetTrigger("go");
    // One frame is enough to take the transition and write B's pose, so both checks below can
    // follow at once.
    Step(1);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "B");
    // Anim/Idle has a single key with value 3, which the clip holds, so x shows that B's clip is
    // really playing.
    EXPECT_EQ(go->transform()->localPosition().x, 3.0f);
}
