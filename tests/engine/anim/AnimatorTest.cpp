// The animator: transitions, cross-fades, clocks, curves on objects and fields, events,
// parameters and what enabling and disabling do.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "tests/engine/anim/AnimTestSupport.hpp"

using namespace engine;
using animtest::EnableProbe;
using animtest::EventLog;
using animtest::Gauge;
using animtest::PoseProbe;

namespace {

// Runs animators frame by frame and checks states, poses, fields and events against values worked
// out from the frame count. A test builds a controller from JSON or loads one, gives it to
// MakeAnimator, sets parameters, calls Step and then reads State, X or a probe component. Step
// takes a frame count and optionally a frame length; without one a frame lasts 1/60 s, the value
// of DT. Transitions are decided from the time reached in earlier frames, so an exit time reached
// in one frame changes the state in the next. The time scale is shared by the whole engine, so
// tests that change it set it back to 1.
constexpr float DT = 1.0f / 60.0f;

// Builds a controller with one state, Play, whose speed comes from the FLOAT parameter pace. As
// pace defaults to 1, the clip runs at normal speed until a test sets it. extra is pasted inside
// the state object after its last entry, so it has to start with a comma.
std::string OneState(const std::string& clip, const std::string& extra = "") {
    return R"({"parameters": [{"name": "pace", "type": "FLOAT", "default": 1}],
               "layers": [{"states": [{"name": "Play", "clip": ")" +
           clip + R"(", "speedParameter": "pace")" + extra + "}]}]}";
}

// Two states, A holding x = 0 and B holding x = 10 (and more, for the fade), and the
// triggers between them.
const char* const TOGGLE = R"({
    "parameters": [{"name": "flip", "type": "TRIGGER"}, {"name": "back", "type": "TRIGGER"}],
    "layers": [{"states": [
        {"name": "A", "clip": "Animations/Hold0",
         "transitions": [{"to": "B", "conditions": [{"parameter": "flip"}]}]},
        {"name": "B", "clip": "Animations/Hold10",
         "transitions": [{"to": "A", "conditions": [{"parameter": "flip"}]},
                         {"to": "A", "conditions": [{"parameter": "back"}]}]}
    ]}]})";

class AnimatorTest : public animtest::AnimTest {};

}  // namespace

// ---------------------------------------------------------------- transitions

TEST_F(AnimatorTest, TriggerMovesToTheNextStateAndIsUsedUp) {
    Animator* a = MakeAnimator("Toggle", Controller(TOGGLE));
    // Lets the default state run before anything is set, so the later change can be put down to
    // the trigger.
    Step(2);
    EXPECT_EQ(State(a), "A");
    EXPECT_EQ(X(a), 0.0f);

    a->SetTrigger("flip");
    Step(1);
    EXPECT_EQ(State(a), "B");
    EXPECT_EQ(X(a), 10.0f) << "the new state's pose is written in the frame it starts";
    // B has its own transition on flip. Had the trigger stayed set, the first of these frames
    // would already have gone back to A.
    Step(5);
    EXPECT_EQ(State(a), "B")
        << "the transition used the trigger, so B -> A on the same trigger must not fire";
}

TEST_F(AnimatorTest, AnUnusedTriggerWaitsUntilATransitionUsesIt) {
    Animator* a = MakeAnimator("Toggle", Controller(TOGGLE));
    a->SetTrigger("back");  // A has no transition on it
    Step(5);
    EXPECT_EQ(State(a), "A");
    // back and flip are now both set. A listens for flip alone, so the first frame goes to B,
    // where back is still waiting and returns to A one frame later.
    a->SetTrigger("flip");
    Step(1);
    EXPECT_EQ(State(a), "B");
    Step(1);
    EXPECT_EQ(State(a), "A") << "the waiting trigger fires as soon as a transition listens for it";

    a->SetTrigger("back");
    a->ResetTrigger("back");
    a->SetTrigger("flip");
    // One frame reaches B; the other two would take it back to A if back were still set.
    Step(3);
    EXPECT_EQ(State(a), "B") << "a reset trigger is gone";
}

TEST_F(AnimatorTest, ExitTimeLeavesTheStateWhenItsNormalisedTimeIsReached) {
    // The clips last one second, so the frame that reaches the exit time is exitTime * 60: 0.25
    // gives frame 15. For a looping clip the normalised time keeps counting past 1, so 2.0 is
    // reached at frame 120.
    struct Case {
        const char* clip;
        float exitTime;
        int lastFrameInState;  // at 60 frames a second
    };
    const Case cases[] = {
        {"Animations/Open", 1.0f, 60},  // one second, not looping
        {"Animations/Open", 0.25f, 15},
        {"Animations/Slide", 0.5f, 30},   // looping: half-way through the first loop
        {"Animations/Slide", 2.0f, 120},  // after two loops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " exit " + std::to_string(c.exitTime));
        // std::to_string writes 0.25 as 0.250000, which JSON reads as the same number.
        Animator* a = MakeAnimator("Exit", Controller(R"({"layers": [{"states": [
            {"name": "First", "clip": ")" + std::string(c.clip) +
                                                      R"(",
             "transitions": [{"to": "Next", "hasExitTime": true, "exitTime": )" +
                                                      std::to_string(c.exitTime) + R"(}]},
            {"name": "Next", "clip": "Animations/Hold10"}]}]})"));
        // Stops one frame short, then goes on singly: for 0.25, frame 14 is below the exit time,
        // frame 15 reaches it while still in First, and frame 16 shows Next.
        Step(c.lastFrameInState - 1);
        EXPECT_EQ(State(a), "First");
        EXPECT_LT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, c.exitTime);
        Step(1);
        EXPECT_EQ(State(a), "First") << "the frame that reaches the exit time still shows the state";
        EXPECT_GE(a->GetCurrentAnimatorStateInfo(0).normalizedTime, c.exitTime);
        Step(1);
        EXPECT_EQ(State(a), "Next");
        // Removes this row's object at once, so the next row starts without a second animator
        // running beside it.
        Object::DestroyImmediate(a->gameObject());
    }
}

TEST_F(AnimatorTest, LoopingStateReachesAnExitTimeBelowOneOnEveryLoop) {
    const std::string controller = R"({
        "parameters": [{"name": "ready", "type": "BOOL"}],
        "layers": [{"states": [
            {"name": "First", "clip": "Animations/Slide",
             "transitions": [{"to": "Next", "hasExitTime": true, "exitTime": EXIT,
                              "conditions": [{"parameter": "ready"}]}]},
            {"name": "Next"}]}]})";
    // Works on a copy of the text, so each call starts again from the placeholder. The search is
    // case-sensitive and passes over hasExitTime and exitTime to find EXIT.
    auto withExit = [&](const char* exit) {
        std::string text = controller;
        text.replace(text.find("EXIT"), 4, exit);
        return Controller(text);
    };

    // Ready only in the second loop, past its exit time: it waits for the next loop's.
    Animator* late = MakeAnimator("Late", withExit("0.5"));
    Step(72);  // 1.2 loops
    // At 1.2 loops the exit point of the first loop, 0.5, has already gone by without the
    // condition. The next one is at 1.5, which is 18 frames on, and the state changes in the frame
    // after that.
    late->SetBool("ready", true);
    Step(18);  // 1.5 loops: reached during this frame
    EXPECT_EQ(State(late), "First");
    Step(1);
    EXPECT_EQ(State(late), "Next");

    // Long frames jump over the exit time without landing in [0.95, 1): still reached.
    Animator* jumpy = MakeAnimator("Jumpy", withExit("0.95"));
    jumpy->SetBool("ready", true);
    // The fourth frame goes from 0.9 to 1.2 and so passes 0.95. Its place within the loop is then
    // about 0.2, so looking at that alone would miss the exit; the stretch covered by the frame
    // has to be tested.
    Step(4, 0.3f);  // 0.3, 0.6, 0.9, 1.2
    EXPECT_EQ(State(jumpy), "First");
    Step(1, 0.3f);
    EXPECT_EQ(State(jumpy), "Next");
}

TEST_F(AnimatorTest, HigherLayerOverridesWhatItAnimates) {
    Animator* a = MakeAnimator("Layered", Controller(R"({
        "parameters": [{"name": "top", "type": "TRIGGER"}],
        "layers": [
            {"name": "Base", "states": [{"name": "Slide", "clip": "Animations/Slide"}]},
            {"name": "Top", "states": [
                {"name": "Off", "transitions": [{"to": "On", "conditions": [{"parameter": "top"}]}]},
                {"name": "On", "clip": "Animations/Hold10"}]}]})"));
    // Slide moves x from 0 to 10 in one second, so 15 frames give 10 * 15 / 60 = 2.5.
    Step(15);
    EXPECT_NEAR(X(a), 2.5f, 1e-3f) << "a layer state without a clip leaves the base showing";
    a->SetTrigger("top");
    Step(1);
    EXPECT_EQ(State(a, 1), "On");
    // The base layer stays in its own state and its clock runs on while the upper layer covers its
    // x.
    EXPECT_EQ(State(a, 0), "Slide");
    EXPECT_FLOAT_EQ(X(a), 10.0f);
    // No layer is given, so the state is looked up by name across the layers.
    a->Play("Off");  // found on layer 1
    Step(1);
    EXPECT_EQ(State(a, 1), "Off");
    // 15 + 1 + 1 frames have run. x shows where Slide stands after 17 of them, so the base did not
    // pause or restart while it was covered.
    EXPECT_NEAR(X(a), 10.0f * 17.0f / 60.0f, 1e-3f);
}

TEST_F(AnimatorTest, CrossFadeBlendsNumbersAndSwitchesFlagsAtTheStart) {
    Animator* a = MakeAnimator("Fader", Controller(R"({
        "parameters": [{"name": "go", "type": "TRIGGER"}],
        "layers": [{"states": [
            {"name": "A", "clip": "Animations/Hold0",
             "transitions": [{"to": "B", "duration": 0.5, "conditions": [{"parameter": "go"}]}]},
            {"name": "B", "clip": "Animations/FadeIn"}]}]})"));
    // The gauge and the card are added after MakeAnimator, so Rebind is called below once they are
    // in place and the curves can find them.
    auto* gauge = a->gameObject()->AddComponent<Gauge>();
    gauge->fill = 0.2f;  // A does not animate it: the fade starts from here
    GameObject* card = GameObject::Create("Card");
    card->transform()->SetParent(a->transform());
    a->Rebind();
    Step(3);
    EXPECT_EQ(X(a), 0.0f);

    a->SetTrigger("go");
    Step(1);
    EXPECT_TRUE(a->IsInTransition(0));
    // From the first frame of a fade the state it leads to counts as the current one, even though
    // the pose is still mostly A's.
    EXPECT_EQ(State(a), "B");
    EXPECT_FALSE(card->activeSelf()) << "an active flag takes the new state's value when the fade starts";
    Step(14);  // 15 frames: half of 0.5 s
    EXPECT_TRUE(a->IsInTransition(0));
    // Half-way through, each number is the mean of its two ends: x is (0 + 10) / 2 = 5 and fill is
    // (0.2 + 1) / 2 = 0.6. A has no curve for fill, so the value set on the gauge serves as the
    // starting end.
    EXPECT_NEAR(X(a), 5.0f, 1e-3f);
    EXPECT_NEAR(gauge->fill, 0.6f, 1e-3f);
    // Together with the 15 frames above this makes 30, the full 0.5 s of the fade, after which B's
    // values stand unmixed.
    Step(15);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_FLOAT_EQ(X(a), 10.0f);
    EXPECT_FLOAT_EQ(gauge->fill, 1.0f);
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEveryStateAndReentersItselfOnlyWhenAllowed) {
    for (bool toSelf : {false, true}) {
        SCOPED_TRACE(toSelf ? "can transition to self" : "cannot transition to self");
        Animator* a = MakeAnimator("Soldier", Controller(R"({
            "parameters": [{"name": "hit", "type": "TRIGGER"}, {"name": "walk", "type": "BOOL"}],
            "layers": [{
                "states": [
                    {"name": "Idle", "clip": "Animations/Hold0",
                     "transitions": [{"to": "Walk", "conditions": [{"parameter": "walk"}]}]},
                    {"name": "Walk", "clip": "Animations/Slide",
                     "transitions": [{"to": "Idle", "conditions": [{"parameter": "walk", "mode": "FALSE"}]}]},
                    {"name": "Hit", "clip": "Animations/Open",
                     "transitions": [{"to": "Idle", "hasExitTime": true}]}],
                "anyStateTransitions": [{"to": "Hit", "conditions": [{"parameter": "hit"}],
                                         "canTransitionToSelf": )" +
                                                         std::string(toSelf ? "true" : "false") + "}]}]}"));
        // walk is a BOOL, so it stays true for the whole pass, unlike the hit trigger, which a
        // transition uses up.
        a->SetBool("walk", true);
        Step(1);
        ASSERT_EQ(State(a), "Walk");
        a->SetTrigger("hit");
        Step(30);
        ASSERT_EQ(State(a), "Hit");
        // The frame that enters Hit already moves its clock, so 30 frames after the trigger the
        // one-second clip is at 30/60.
        EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);

        a->SetTrigger("hit");
        Step(1);
        EXPECT_EQ(State(a), "Hit");
        if (toSelf) {
            // A restart puts the clock at 0 and the same frame then advances it once, hence DT and
            // not 0.
            EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, DT, 1e-4f) << "restarted";
        } else {
            EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f + DT, 1e-4f) << "went on";
            // The trigger was not used: once Hit has ended and Idle begins, it fires again.
            Step(40);
            EXPECT_EQ(State(a), "Hit");
            // Hit needs 29 more frames to end, leaves in the next, and is entered again by the
            // waiting trigger. That leaves about 10 of the 40 frames for the second run, near
            // 0.17. Without the trigger the state would not be Hit.
            EXPECT_LT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f);
        }
        Object::DestroyImmediate(a->gameObject());
    }
}

TEST_F(AnimatorTest, ConditionsCompareParametersWithTheirThresholds) {
    // condition is the inside of one JSON condition object, without its braces. set is run on the
    // new animator before its first frame and may do nothing, which tests the parameter's default.
    struct Case {
        const char* condition;
        std::function<void(Animator*)> set;
        bool moves;
    };
    // GREATER and LESS are strict: 3 is not greater than 3, and 0.5 is not greater than 0.5. Rows
    // with an empty set rely on the defaults: n has none given and counts as 0, so it differs from
    // 3 and is not below -1, while f starts at 0.75. A BOOL condition without a mode means TRUE.
    const Case cases[] = {
        {R"("parameter": "n", "mode": "EQUALS", "value": 3)", [](Animator* a) { a->SetInteger("n", 3); },
         true},
        {R"("parameter": "n", "mode": "EQUALS", "value": 3)", [](Animator* a) { a->SetInteger("n", 2); },
         false},
        {R"("parameter": "n", "mode": "NOT_EQUALS", "value": 3)", [](Animator*) {}, true},
        {R"("parameter": "n", "mode": "NOT_EQUALS", "value": 3)", [](Animator* a) { a->SetInteger("n", 3); },
         false},
        {R"("parameter": "n", "mode": "GREATER", "value": 3)", [](Animator* a) { a->SetInteger("n", 4); },
         true},
        {R"("parameter": "n", "mode": "GREATER", "value": 3)", [](Animator* a) { a->SetInteger("n", 3); },
         false},
        {R"("parameter": "n", "mode": "LESS", "value": -1)", [](Animator* a) { a->SetInteger("n", -2); },
         true},
        {R"("parameter": "n", "mode": "LESS", "value": -1)", [](Animator*) {}, false},
        {R"("parameter": "f", "mode": "GREATER", "value": 0.5)", [](Animator* a) { a->SetFloat("f", 0.6f); },
         true},
        {R"("parameter": "f", "mode": "GREATER", "value": 0.5)", [](Animator* a) { a->SetFloat("f", 0.5f); },
         false},
        {R"("parameter": "f", "mode": "LESS", "value": 0.5)", [](Animator* a) { a->SetFloat("f", 0.4f); },
         true},
        {R"("parameter": "f", "mode": "LESS", "value": 0.5)", [](Animator*) {}, false},  // default 0.75
        {R"("parameter": "b")", [](Animator* a) { a->SetBool("b", true); }, true},
        {R"("parameter": "b", "mode": "TRUE")", [](Animator*) {}, false},
        {R"("parameter": "b", "mode": "FALSE")", [](Animator*) {}, true},
        {R"("parameter": "b", "mode": "FALSE")", [](Animator* a) { a->SetBool("b", true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        Animator* a = MakeAnimator("Conditions", Controller(R"({
            "parameters": [{"name": "n", "type": "INT"}, {"name": "f", "type": "FLOAT", "default": 0.75},
                           {"name": "b", "type": "BOOL"}],
            "layers": [{"states": [
                {"name": "From", "transitions": [{"to": "To", "conditions": [{)" +
                                                            std::string(c.condition) + R"(}]}]},
                {"name": "To"}]}]})"));
        c.set(a);
        // Neither state has a clip and the transition has no exit time, so the condition alone
        // decides what this single frame does.
        Step(1);
        EXPECT_EQ(State(a), c.moves ? "To" : "From");
        Object::DestroyImmediate(a->gameObject());
    }
}

// ---------------------------------------------------------------- clocks

TEST_F(AnimatorTest, UnscaledAnimatorKeepsRunningAtTimeScaleZero) {
    Animator* scaled = MakeAnimator("Scaled", Controller(OneState("Animations/Slide")));
    Animator* unscaled = MakeAnimator("Unscaled", Controller(OneState("Animations/Slide")));
    unscaled->updateMode = AnimatorUpdateMode::UNSCALED_TIME;
    Step(6);
    // Both run alike while the time scale is 1: six frames of Slide give 10 * 6 / 60 = 1.
    EXPECT_NEAR(X(scaled), 1.0f, 1e-4f);
    EXPECT_NEAR(X(unscaled), 1.0f, 1e-4f);

    Time::SetTimeScale(0.0f);
    const float frozen = X(scaled);
    const float frozenTime = scaled->GetCurrentAnimatorStateInfo(0).normalizedTime;
    Step(30);
    // Exact equality is meant: with no time passing, neither the pose nor the clock may drift even
    // slightly.
    EXPECT_EQ(X(scaled), frozen);
    EXPECT_EQ(scaled->GetCurrentAnimatorStateInfo(0).normalizedTime, frozenTime);
    // 6 + 30 frames have counted for this animator, so x is 10 * 36 / 60 = 6.
    EXPECT_NEAR(X(unscaled), 6.0f, 1e-3f);
    Time::SetTimeScale(1.0f);
}

TEST_F(AnimatorTest, AnimatorSpeedAndTheStateSpeedParameterMultiplyTheClock) {
    struct Case {
        float animatorSpeed;
        float pace;
        float x;  // after 15 frames of a clip going 0 -> 10 in one second
    };
    // The clip time is 0.25 s times both factors, so 0.5 and 2 cancel out to 2.5, and a pace of 0
    // stops the clip whatever the animator's speed. At speed -1 the time is -0.25, which wraps in
    // the looping clip to 0.75 and gives 7.5.
    const Case cases[] = {{1, 1, 2.5f}, {1, 2, 5.0f}, {0.5f, 2, 2.5f}, {2, 0, 0.0f}, {-1, 1, 7.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.animatorSpeed) + " pace " + std::to_string(c.pace));
        Animator* a = MakeAnimator("Speedy", Controller(OneState("Animations/Slide")));
        a->speed = c.animatorSpeed;
        a->SetFloat("pace", c.pace);
        Step(15);
        EXPECT_NEAR(X(a), c.x, 1e-3f);
        Object::DestroyImmediate(a->gameObject());
    }
}

// ---------------------------------------------------------------- what clips drive

TEST_F(AnimatorTest, ClipSwitchesADescendantOffAndOnWithItsCallbacks) {
    Animator* a = MakeAnimator("Chest", Controller(OneState("Animations/Reveal")));
    GameObject* reward = GameObject::Create("Reward");
    reward->transform()->SetParent(a->transform());
    GameObject* gem = GameObject::Create("Gem");
    gem->transform()->SetParent(reward->transform());
    auto* probe = gem->AddComponent<EnableProbe>();
    // The animator was made before Reward and Gem existed, so the targets are looked up again now
    // that the hierarchy is complete.
    a->Rebind();
    // Adding the probe to an active object has already enabled it once; the counts below build on
    // that 1.
    ASSERT_EQ(probe->enables, 1);

    Step(1);
    EXPECT_FALSE(gem->activeSelf());
    EXPECT_EQ(probe->disables, 1);
    Step(28);  // 29 frames: just before 0.5 s
    EXPECT_FALSE(gem->activeSelf());
    // This is frame 30, exactly 0.5 s, where the clip switches the gem back on. The frame before
    // stood at about 0.483 s.
    Step(1);
    EXPECT_TRUE(gem->activeSelf());
    EXPECT_EQ(probe->enables, 2);
    Step(60);
    EXPECT_EQ(probe->enables, 2) << "a flag already right is not set again";
    EXPECT_EQ(probe->disables, 1);
}

TEST_F(AnimatorTest, CurvesDriveReflectedFieldsOfAnyKind) {
    Animator* a = MakeAnimator("Dial", Controller(OneState("Animations/GaugeSweep")));
    auto* gauge = a->gameObject()->AddComponent<Gauge>();
    GameObject* needle = GameObject::Create("Needle");
    needle->transform()->SetParent(a->transform());
    auto* needleGauge = needle->AddComponent<Gauge>();
    a->Rebind();
    // Half of the sweep: the numeric curves are read in mid-course, while the int and the flag
    // must hold the value of a key.
    Step(30);  // 0.5 s
    EXPECT_NEAR(gauge->fill, 0.5f, 1e-3f);
    EXPECT_NEAR(gauge->tint.a, 0.5f, 1e-3f) << "one colour channel";
    EXPECT_FLOAT_EQ(gauge->tint.r, 0.5f) << "the other channels are left alone";
    EXPECT_EQ(gauge->frame, 3) << "an int held by constant keys";
    EXPECT_TRUE(gauge->lit);
    EXPECT_NEAR(gauge->offset.y, -1.0f, 1e-3f);
    // The clip has a curve for offset.y alone, so x must keep the value the gauge came with.
    // Writing the whole vector back from the curve would lose it.
    EXPECT_FLOAT_EQ(gauge->offset.x, 3.0f);
    EXPECT_NEAR(gauge->style.weight, 2.0f, 1e-3f) << "a field of a nested record";
    EXPECT_NEAR(needleGauge->tint.r, 0.5f, 1e-3f) << "a whole colour keyed with three values";
    EXPECT_NEAR(needleGauge->tint.b, 0.5f, 1e-3f);
    // The whole-colour keys here hold three values and so carry no alpha, which is expected to be
    // 1.
    EXPECT_FLOAT_EQ(needleGauge->tint.a, 1.0f);
    EXPECT_FLOAT_EQ(needleGauge->fill, 0.0f) << "curves without a path stay on the animated object";
}

TEST_F(AnimatorTest, MissingTargetIsLoggedOnceAndTheOtherCurvesStillPlay) {
    Animator* a = MakeAnimator("Box", Controller(OneState("Animations/MissingTarget")));
    Step(15);
    // A curve whose target exists must run normally beside those whose target is missing.
    EXPECT_NEAR(a->transform()->localPosition().y, 1.0f, 1e-3f);
    EXPECT_EQ(X(a), 0.0f);
    // Switches off and on twice, once through the component and once through the object, so the
    // missing targets are met again on each way of enabling. The counts below must still be 1.
    a->SetEnabled(false);
    a->SetEnabled(true);  // binds again
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    Step(15);
    EXPECT_EQ(log->Count("no object at path 'Nope'"), 1);
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "Animation clip Animations/MissingTarget: no object at path 'Nope'"));
    EXPECT_TRUE(log->Contains("Nope localPosition.x"));
    // A second kind of missing target: the object is found but lacks the component, and this too
    // is reported a single time.
    EXPECT_EQ(log->Count("has no Gauge for Gauge.fill"), 1);
}

// ---------------------------------------------------------------- events

TEST_F(AnimatorTest, EventsFireOncePerLoopIncludingAcrossTheWrap) {
    Animator* a = MakeAnimator("Ticker", Controller(OneState("Animations/Ticker")));
    auto* receiver = a->gameObject()->AddComponent<EventLog>();
    auto* second = a->gameObject()->AddComponent<EventLog>();
    // The frame counter may already be past 0 when the test begins, so expected frames are given
    // relative to this value.
    const int f = Time::frameCount();
    // Builds an entry in the form EventLog records, frame number first, so a comparison covers
    // both the order of the calls and the frame they came in.
    auto at = [f](int frame, const std::string& call) { return std::to_string(f + frame) + " " + call; };
    Step(10, 0.3f);  // three loops of one second, frames crossing each wrap
    // Frame 4 runs from 0.9 to 1.2 s and crosses the wrap: the late event of the old loop must
    // come before Ping at the start of the new one. Frame 10 ends at about 3.0 s, and no fourth
    // Ping is expected within it.
    const std::vector<std::string> expected = {
        at(1, "Ping"),     at(2, "Count 7"), at(4, "Say late"), at(4, "Ping"),      at(5, "Count 7"),
        at(7, "Say late"), at(7, "Ping"),    at(9, "Count 7"),  at(10, "Say late"),
    };
    EXPECT_EQ(receiver->calls, expected);
    EXPECT_EQ(second->calls, expected) << "every behaviour of the object that has the method hears it";
}

TEST_F(AnimatorTest, EventsDoNotFireWhileTheClockStandsStill) {
    // fires says whether any event may arrive. setup runs after the receiver is added and before
    // the first frame, so no event can slip through while the clock still moves.
    struct Case {
        const char* name;
        std::function<void(Animator*)> setup;
        bool fires;
    };
    const Case cases[] = {
        {"animator speed 0", [](Animator* a) { a->speed = 0.0f; }, false},
        {"state speed 0", [](Animator* a) { a->SetFloat("pace", 0.0f); }, false},
        {"time scale 0", [](Animator*) { Time::SetTimeScale(0.0f); }, false},
        {"time scale 0, unscaled",
         [](Animator* a) {
             Time::SetTimeScale(0.0f);
             a->updateMode = AnimatorUpdateMode::UNSCALED_TIME;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator* a = MakeAnimator("Ticker", Controller(OneState("Animations/Ticker")));
        auto* receiver = a->gameObject()->AddComponent<EventLog>();
        c.setup(a);
        // Ping sits at the very start of the clip and fires in the first frame of a moving clock.
        // An empty list thus also shows that a stopped clock does not send the event at time 0
        // over and over.
        Step(30);
        EXPECT_EQ(!receiver->calls.empty(), c.fires);
        // Has to happen inside the loop, because two of the rows leave the scale at 0 and would
        // stop the clocks of whatever runs next.
        Time::SetTimeScale(1.0f);
        Object::DestroyImmediate(a->gameObject());
    }
}

TEST_F(AnimatorTest, EventsAreSentAfterEveryAnimatorHasWrittenItsPose) {
    // The ticker steps first; its event reads where the slider (stepped after it) stands.
    Animator* ticker = MakeAnimator("Ticker", Controller(OneState("Animations/Ticker")));
    // Made second on purpose: were events sent in the middle of the ticker's own step, the probe
    // would still read the slider at 0.
    Animator* slider = MakeAnimator("Slider", Controller(OneState("Animations/Slide")));
    auto* probe = ticker->gameObject()->AddComponent<PoseProbe>();
    probe->watched = slider->transform();
    // One frame of 0.3 s takes the slider to 10 * 0.3 = 3 and covers just the ticker's first
    // event, which is why a single reading is expected.
    Step(1, 0.3f);
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_NEAR(probe->seen[0], 3.0f, 1e-4f);
}

TEST_F(AnimatorTest, EventWithoutReceiverIsLoggedOnce) {
    Animator* a = MakeAnimator("Deaf", Controller(OneState("Animations/Ticker")));
    // Three loops bring Ping and Count up three times each, yet each must give one message.
    Step(10, 0.3f);
    EXPECT_EQ(log->Count("Animation event 'Ping' of clip Animations/Ticker has no receiver on 'Deaf'"), 1);
    EXPECT_EQ(log->Count("Animation event 'Count' of clip Animations/Ticker has no receiver"), 1);
    EXPECT_EQ(State(a), "Play") << "the animator plays on";
}

// ---------------------------------------------------------------- parameters and control

TEST_F(AnimatorTest, UnknownOrMistypedParameterIsLoggedOnceAndChangesNothing) {
    auto controller = Resources::Load<AnimatorController>("Animations/Popup");
    ASSERT_NE(controller, nullptr);
    Animator* a = MakeAnimator("Popup", controller);
    a->SetTrigger("nope");
    a->SetTrigger("nope");
    a->SetBool("nope", true);
    EXPECT_EQ(a->GetInteger("nope"), 0);
    // Four calls used the unknown name, through a trigger, a bool and an int. The message depends
    // on the parameter and the controller, not on which call was made, so it appears once.
    EXPECT_EQ(
        log->Count("Animator on 'Popup': parameter 'nope' does not exist in controller Animations/Popup"), 1);

    a->SetBool("open", true);
    EXPECT_EQ(log->Count("parameter 'open' of controller Animations/Popup is a TRIGGER, not a BOOL"), 1);
    // open is the trigger that leads out of Hidden, so frames are run to show that the refused
    // SetBool left it unset.
    Step(2);
    EXPECT_EQ(State(a), "Hidden") << "a mistyped set does not pull the trigger";
}

TEST_F(AnimatorTest, PlayJumpsToAStateAndStopPlaybackFreezes) {
    Animator* a = MakeAnimator("Popup", Resources::Load<AnimatorController>("Animations/Popup"));
    // The arguments are the state, the layer and the normalised time to start from; no frame has
    // run yet.
    a->Play("Open", 0, 0.5f);
    EXPECT_EQ(State(a), "Open") << "at once, not on the next frame";
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    Step(6);
    // Six frames add 0.1 to the starting 0.5. The scale in Open equals its normalised time, so it
    // reads 0.6 as well.
    EXPECT_NEAR(a->transform()->localScale().x, 0.6f, 1e-4f);

    a->Play("Open");  // already playing: goes on
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4f);
    // Giving a time, even 0, restarts a state that is already playing, whereas the call above
    // without one left its clock alone.
    a->Play("Open", 0, 0.0f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    Step(30);

    a->StopPlayback();
    const float scale = a->transform()->localScale().x;
    Step(20);
    EXPECT_EQ(a->transform()->localScale().x, scale);
    // The 30 frames since the restart brought the clock to 0.5, and the 20 frames after
    // StopPlayback added nothing.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    a->Play("Open");
    Step(6);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4f)
        << "Play resumes where it stood";

    // With and without a layer the same missing state is asked for, and the two calls share one
    // message.
    a->Play("Missing");
    a->Play("Missing", 0);
    EXPECT_EQ(log->Count("state 'Missing' not found in controller Animations/Popup"), 1);
    a->Play("Open", 3);
    EXPECT_TRUE(log->Contains("has no layer 3"));
    // Neither the unknown state nor the unknown layer may disturb what is playing.
    EXPECT_EQ(State(a), "Open");
}

TEST_F(AnimatorTest, DisabledAnimatorWritesNothingAndReenablingStartsOverUnlessKept) {
    struct Case {
        bool keep;
        bool viaObject;  // deactivate the object (a pooled copy) rather than the component
    };
    // Covers both values of keep with both ways of disabling, as the setting has to act the same
    // for each.
    for (Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.keep ? "kept" : "not kept") + (c.viaObject ? ", object" : ", component"));
        Animator* a = MakeAnimator("Popup", Resources::Load<AnimatorController>("Animations/Popup"));
        // Set before the animator is disabled, since it decides what survives that.
        a->keepAnimatorStateOnDisable = c.keep;
        a->SetTrigger("open");
        Step(30);
        ASSERT_EQ(State(a), "Open");
        // Taken half-way through Open, where the scale is neither at its start nor at its end, so
        // either a reset or further movement would show.
        const float scale = a->transform()->localScale().x;
        if (c.viaObject)
            a->gameObject()->SetActive(false);
        else
            a->SetEnabled(false);
        Step(20);
        EXPECT_EQ(a->transform()->localScale().x, scale) << "disabled: nothing moves, nothing is put back";
        if (c.viaObject)
            a->gameObject()->SetActive(true);
        else
            a->SetEnabled(true);
        // No frame is run after enabling: the kept or restarted state must be readable straight
        // away. Kept means going on from the 0.5 reached before; otherwise the default state
        // stands at time 0.
        if (c.keep) {
            EXPECT_EQ(State(a), "Open");
            EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
        } else {
            EXPECT_EQ(State(a), "Hidden");
            EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
        }
        Object::DestroyImmediate(a->gameObject());
    }
}

TEST_F(AnimatorTest, TriggerSetWhileDisabledIsUsedOnceEnabled) {
    Animator* a = MakeAnimator("Popup", Resources::Load<AnimatorController>("Animations/Popup"));
    Step(1);
    a->gameObject()->SetActive(false);
    a->SetTrigger("open");
    Step(3);
    // The state can be read while the object is inactive, and the trigger is stored without being
    // acted on.
    EXPECT_EQ(State(a), "Hidden");
    a->gameObject()->SetActive(true);
    // The first frame after enabling takes the transition, so enabling must not clear triggers
    // that were set in the meantime.
    Step(1);
    EXPECT_EQ(State(a), "Open");
}

TEST_F(AnimatorTest, TemplateAnimatorLoadsItsControllerAsAnAsset) {
    auto tpl = Resources::Load("Templates/Popup");
    ASSERT_NE(tpl, nullptr);
    GameObject* popup = Instantiate(tpl);
    auto* a = popup->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    // The template names its controller by path; the instance must come with the loaded asset,
    // ready to use without further set-up.
    ASSERT_NE(a->controller, nullptr);
    EXPECT_EQ(a->controller->path(), "Animations/Popup");
    EXPECT_EQ(a->updateMode, AnimatorUpdateMode::UNSCALED_TIME);
    // Stops scaled time, so the popup can open below only if the unscaled mode from the template
    // is really in effect.
    Time::SetTimeScale(0.0f);
    a->SetTrigger("open");
    Step(30);
    EXPECT_EQ(State(a), "Open");
    // 30 unscaled frames are half of the one-second Open clip, where the scale is 0.5.
    EXPECT_NEAR(popup->transform()->localScale().x, 0.5f, 1e-3f);
    Time::SetTimeScale(1.0f);
    EXPECT_FALSE(AnimationErrorLogged()) << "no error on a clean load";
}

TEST_F(AnimatorTest, ZeroLengthClipsAndStatesWithoutClipsAreSafe) {
    // Pose has a single key at 0 and an event there: a clip of length 0 that loops.
    auto controller = Controller(R"({"layers": [{"states": [
        {"name": "Pose", "clip": "Animations/Pose", "transitions": [{"to": "Empty", "hasExitTime": true}]},
        {"name": "Empty", "transitions": [{"to": "Pose", "hasExitTime": true, "duration": 0}]}]}]})");
    Animator* a = MakeAnimator("Poser", controller);
    auto* receiver = a->gameObject()->AddComponent<EventLog>();
    Step(1);
    EXPECT_EQ(State(a), "Pose");
    // Time divided by a length of 0 gives no usable number, so such a clip counts as finished, at
    // exactly 1, after its first frame. That also lets its exit time be reached.
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f)
        << "an empty clip is done once it has run";
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 0.0f);
    Step(5);
    // Six frames have run and the last one was in Empty, which has no clip, so x keeps what Pose
    // wrote.
    EXPECT_EQ(X(a), 4.0f);
    // The two states change places every frame: Pose runs in frames 1, 3 and 5 and Empty in 2, 4
    // and 6. Three starts of Pose give three calls, even though the clip is set to loop and has no
    // length.
    EXPECT_EQ(receiver->calls.size(), 3u) << "the event at 0 fires each time the pose state starts";
}
