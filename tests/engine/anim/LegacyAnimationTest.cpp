// The legacy clip player: wrap modes, automatic play, clips by name, stop, and events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/anim/AnimTestSupport.hpp"

using namespace engine;
using animtest::EventLog;

namespace {

// x from 0 to 10 over one second.
std::string Ramp(const std::string& wrapMode) {
    // The wrap mode is pasted into the JSON as it stands, so it must be text that needs no
    // escaping. No length is given, and the clip ends at its last key, 1 s.
    return R"({"wrapMode": ")" + wrapMode + R"(",
               "curves": [{"property": "localPosition.x", "keys": [[0, 0], [1, 10]]}]})";
}

class LegacyAnimationTest : public animtest::AnimTest {
protected:
    // The object stays in the scene until it is destroyed, so a test that makes several players in
    // a loop must destroy each before the next case. The clip is set only after the component is
    // added, which is why the test of automatic play builds its own object instead.
    LegacyAnimation* MakePlayer(const std::string& name, std::shared_ptr<AnimationClip> clip) {
        auto* go = GameObject::Create(name);
        auto* player = go->AddComponent<LegacyAnimation>();
        player->clip = std::move(clip);
        return player;
    }
};

}  // namespace

TEST_F(LegacyAnimationTest, WrapModesDecideWhatHappensPastTheEnd) {
    struct Case {
        const char* wrap;
        int quarters;  // steps of 0.25 s
        float x;
        bool playing;
    };
    // The ramp gives x = 10 times the clip time. Five quarters are 1.25 s: LOOP wraps that to 0.25
    // s, so x is 2.5, while PING_PONG is on its way back at 0.75 s, so x is 7.5. After nine
    // quarters PING_PONG has begun its second way out and is at 0.25 s. CLAMP_FOREVER holds 10
    // like ONCE but still counts as playing.
    const Case cases[] = {
        {"ONCE", 2, 5.0f, true},
        {"ONCE", 4, 10.0f, false},  // stops on the frame that reaches the end,
                                    // holding it
        {"ONCE", 9, 10.0f, false},
        {"LOOP", 5, 2.5f, true},
        {"LOOP", 8, 0.0f, true},
        {"PING_PONG", 5, 7.5f, true},
        {"PING_PONG", 9, 2.5f, true},
        {"CLAMP_FOREVER", 6, 10.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wrap) + " after " + std::to_string(c.quarters) + " quarters");
        LegacyAnimation* player = MakePlayer("Mover", Clip(Ramp(c.wrap)));
        ASSERT_TRUE(player->Play());
        // A quarter is exact in binary, so four steps add up to exactly 1 s and the cases that
        // land on the end or on a wrap don't depend on rounding.
        Step(c.quarters, 0.25f);
        EXPECT_NEAR(X(player), c.x, 1e-4f);
        EXPECT_EQ(player->isPlaying(), c.playing);
        Object::DestroyImmediate(player->gameObject());
    }
}

TEST_F(LegacyAnimationTest, TransformCurvesGoThroughTheTransform) {
    // A curve without a component means the Transform, and path names a child relative to the
    // player's object. A rotation key is one number, in degrees, and a position key may hold fewer
    // values than the vector has.
    LegacyAnimation* player = MakePlayer("Arm", Clip(R"({"curves": [
        {"component": "Transform", "property": "localRotation", "keys": [[0, 0], [1, 90]]},
        {"property": "localPosition", "keys": [[0, [0, 0]], [1, [2, 4]]]},
        {"path": "Hand", "property": "localScale.z", "keys": [[0, 1], [1, 3]]}]})"));
    player->transform()->SetLocalPosition({0, 0, 7});
    GameObject* hand = GameObject::Create("Hand");
    hand->transform()->SetParent(player->transform());
    player->Play();  // binds now: the hand exists
    // Read after Play and before the first step, so a difference at the end can only come from the
    // steps.
    const auto handVersion = hand->transform()->version();
    // Half a second is half-way between the keys: rotation 45, position (1, 2) and the hand's z
    // scale 1 + (3 - 1) / 2 = 2.
    Step(2, 0.25f);
    EXPECT_NEAR(player->transform()->localRotation(), 45.0f, 1e-4f);
    EXPECT_NEAR(player->transform()->localPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(player->transform()->localPosition().y, 2.0f, 1e-4f);
    EXPECT_EQ(player->transform()->localPosition().z, 7.0f) << "two values key x and y only";
    EXPECT_NEAR(hand->transform()->localScale().z, 2.0f, 1e-4f);
    EXPECT_EQ(hand->transform()->localScale().x, 1.0f);
    EXPECT_NE(hand->transform()->version(), handVersion) << "moved through the setters, so caches refresh";
}

TEST_F(LegacyAnimationTest, FinishedOnceClipLeavesTheLastValueAlone) {
    LegacyAnimation* player = MakePlayer("Mover", Clip(Ramp("ONCE")));
    player->Play();
    Step(5, 0.25f);
    ASSERT_FALSE(player->isPlaying());
    EXPECT_EQ(X(player), 10.0f);
    // The ramp never reaches 42, so a single further write by the player would show.
    player->transform()->SetLocalPosition({42, 0, 0});
    Step(3, 0.25f);
    EXPECT_EQ(X(player), 42.0f) << "a stopped player writes nothing";

    ASSERT_TRUE(player->Play());
    Step(1, 0.25f);
    EXPECT_NEAR(X(player), 2.5f, 1e-4f) << "playing a finished clip again starts it over";
}

TEST_F(LegacyAnimationTest, PlaysAutomaticallyWhenEnabledAndStopsWhenDisabled) {
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "playAutomatically" : "played from code only");
        GameObject* go = GameObject::Create("Banner");
        // The object is inactive while the component is set up, so that the clip and
        // playAutomatically are in place when SetActive(true) enables it. Enabling is the moment
        // at which the automatic play is decided.
        go->SetActive(false);
        auto* player = go->AddComponent<LegacyAnimation>();
        player->clip = Clip(Ramp("LOOP"));
        player->playAutomatically = automatic;
        go->SetActive(true);
        EXPECT_EQ(player->isPlaying(), automatic);
        Step(2, 0.25f);
        EXPECT_NEAR(X(player), automatic ? 5.0f : 0.0f, 1e-4f);

        go->SetActive(false);
        EXPECT_FALSE(player->isPlaying());
        go->SetActive(true);
        EXPECT_EQ(player->isPlaying(), automatic) << "a pooled copy plays again from the start";
        Step(1, 0.25f);
        // One step after enabling again gives 2.5, the value at 0.25 s. Had the clip gone on from
        // the 0.5 s it had reached before, x would be 7.5.
        EXPECT_NEAR(X(player), automatic ? 2.5f : 0.0f, 1e-4f);
        Object::DestroyImmediate(go);
    }
}

// Play by name finds both the default clip, Slide, and those in the clips list, Open.
TEST_F(LegacyAnimationTest, PlayByNameAndStop) {
    LegacyAnimation* player = MakePlayer("Mover", Resources::Load<AnimationClip>("Animations/Slide"));
    player->clips = {Resources::Load<AnimationClip>("Animations/Open")};
    ASSERT_TRUE(player->Play("Open"));
    Step(2, 0.25f);
    EXPECT_NEAR(player->transform()->localScale().y, 0.5f, 1e-4f);
    EXPECT_EQ(X(player), 0.0f) << "only the playing clip writes";

    // Playing the clip that is already playing returns true but does not rewind it: three quarter
    // steps in all bring the scale to 0.75. Naming another clip, as below, switches to it from its
    // beginning.
    EXPECT_TRUE(player->Play("Open"));
    Step(1, 0.25f);
    EXPECT_NEAR(player->transform()->localScale().y, 0.75f, 1e-4f) << "the playing clip goes on";

    ASSERT_TRUE(player->Play("Slide"));
    Step(1, 0.25f);
    EXPECT_NEAR(X(player), 2.5f, 1e-4f);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    Step(2, 0.25f);
    EXPECT_NEAR(X(player), 2.5f, 1e-4f) << "Stop leaves the pose";

    EXPECT_FALSE(player->Play("Gone"));
    // The second call fails like the first, but the message is logged only once for the same
    // missing name.
    EXPECT_FALSE(player->Play("Gone"));
    EXPECT_EQ(log->Count("Animation on 'Mover': no clip named 'Gone'"), 1);
}

TEST_F(LegacyAnimationTest, PingPongFiresEachEventOnTheWayOutAndBackAndTurningPointsOnce) {
    LegacyAnimation* player = MakePlayer("Swing", Clip(R"({"length": 1, "wrapMode": "PING_PONG", "events": [
        {"time": 0, "method": "Ping"}, {"time": 0.5, "method": "Count", "int": 5},
        {"time": 1, "method": "Say", "string": "end"}]})"));
    auto* receiver = player->gameObject()->AddComponent<EventLog>();
    player->Play();
    const int f = Time::frameCount();
    // Builds an entry the way the receiver records it, the frame number and then the call, with
    // frames counted from the Play. Frame 4 is 1 s, the far turning point, and frame 8 is 2 s,
    // back at the start. The event at time 0 fires in the first step, not inside Play.
    auto at = [f](int frame, const std::string& call) { return std::to_string(f + frame) + " " + call; };
    Step(8, 0.25f);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{at(1, "Ping"), at(2, "Count 5"), at(4, "Say end"),
                                                         at(6, "Count 5"), at(8, "Ping")}));
}

TEST_F(LegacyAnimationTest, EventArgumentsReachTheMethod) {
    struct Case {
        const char* event;
        const char* call;     // recorded by the receiver, or null
        const char* message;  // logged instead, or null
    };
    // An int is accepted where the method takes a float, and a method without a parameter ignores
    // the argument. A string for an int, or no argument at all, is refused with an error and the
    // method is not called. Exactly one of call and message is set in each case.
    const Case cases[] = {
        {R"("method": "Say", "string": "hi")", "Say hi", nullptr},
        {R"("method": "Count", "int": 3)", "Count 3", nullptr},
        {R"("method": "Scale", "int": 2)", "Scale 2.000000", nullptr},
        {R"("method": "Scale", "float": 0.5)", "Scale 0.500000", nullptr},
        {R"("method": "Ping", "int": 9)", "Ping", nullptr},
        {R"("method": "Count", "string": "x")", nullptr,
         "EventLog.Count on 'Listener' takes an int but the event gives a string"},
        {R"("method": "Count")", nullptr, "takes an int but the event gives no argument"},
        {R"("method": "Missing")", nullptr,
         "Animation event 'Missing' of clip test has no receiver on 'Listener'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        LegacyAnimation* player = MakePlayer(
            "Listener", Clip(R"({"length": 1, "events": [{"time": 0.1, )" + std::string(c.event) + "}]}"));
        auto* receiver = player->gameObject()->AddComponent<EventLog>();
        player->Play();
        // The first step already passes 0.1 s. The two further steps show that the event isn't
        // fired again.
        Step(3, 0.25f);
        if (c.call) {
            ASSERT_EQ(receiver->calls.size(), 1u);
            // Cuts off the frame number up to the first space, since only the method and its
            // argument matter here.
            EXPECT_EQ(receiver->calls[0].substr(receiver->calls[0].find(' ') + 1), c.call);
        } else {
            EXPECT_TRUE(receiver->calls.empty());
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.message)) << c.message;
        }
        Object::DestroyImmediate(player->gameObject());
    }
}
