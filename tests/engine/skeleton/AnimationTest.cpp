/*
 * Checks the building blocks of playback without an AnimationState for the most part. A Curve
 * turns the share of time between two keys into a share of the change, a Timeline uses it to find
 * the values at a time, and an Animation writes its timelines to a Skeleton. The fixture's
 * animations hold offsets that are added to the setup pose, which is why the expected angles are
 * written as sums. The last test also plays a hand-built animation on a Rig, to show that such an
 * object needs no registration.
 */
#include "engine/skeleton/Animation.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/engine/skeleton/RigFixture.hpp"

using namespace engine;
using namespace engine::rig;
using skeleton_test::LoadRig;

TEST(CurveTest, BezierEasesBetweenKeys) {
    // The classic ease-in: slow start, 0.3154 of the way at half time.
    const Curve easeIn = Curve::Bezier(0.42f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(easeIn.Ease(0.5f), 0.31536f, 1e-4f);
    // Control points on the diagonal give a straight line.
    const Curve straight = Curve::Bezier(1.0f / 3.0f, 1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f);
    // Symmetric about the centre: half-way at half time, mirrored either side.
    const Curve symmetric = Curve::Bezier(0.25f, 0.1f, 0.75f, 0.9f);
    // The samples rise, so comparing each result with the one before shows that the curve never
    // runs backwards.
    float previous = 0.0f;
    for (float p : {0.1f, 0.25f, 0.4f, 0.6f, 0.75f, 0.9f}) {
        EXPECT_NEAR(straight.Ease(p), p, 1e-4f) << p;
        // A curve symmetric about its centre gives shares for p and 1 - p that add up to 1, so
        // this needs no table of expected values.
        EXPECT_NEAR(symmetric.Ease(p) + symmetric.Ease(1.0f - p), 1.0f, 1e-4f) << p;
        const float eased = easeIn.Ease(p);
        // An ease-in lies below the diagonal: at any point between the keys it lags behind
        // straight motion.
        EXPECT_LT(eased, p) << p;
        EXPECT_GT(eased, previous) << p;
        previous = eased;
    }
    EXPECT_NEAR(symmetric.Ease(0.5f), 0.5f, 1e-4f);
    // Each kind of curve has to hit both keys exactly and clamp outside 0 to 1. Otherwise a pose
    // would jump at a key or overshoot beyond it.
    for (const Curve& curve : {easeIn, straight, symmetric, Curve::Linear(), Curve::Stepped()}) {
        EXPECT_FLOAT_EQ(curve.Ease(0.0f), 0.0f);
        EXPECT_FLOAT_EQ(curve.Ease(1.0f), 1.0f);
        EXPECT_FLOAT_EQ(curve.Ease(-3.0f), 0.0f);
        EXPECT_FLOAT_EQ(curve.Ease(7.0f), 1.0f);
    }
    // A stepped curve stays at the old value right up to the next key and changes only at 1.
    EXPECT_FLOAT_EQ(Curve::Stepped().Ease(0.99f), 0.0f);
}

// Before the first key the timeline gives the first value, after the last key the last one. In
// between, keys added without a curve run straight: at 1.0, half-way from 0.5 to 1.5, x is 2 and y
// is 15.
TEST(TimelineTest, ValuesHoldOutsideTheKeysAndInterpolateBetween) {
    Timeline timeline(TimelineKind::TRANSLATE, 2);
    const float a[2] = {0.0f, 10.0f};
    const float b[2] = {4.0f, 20.0f};
    ASSERT_TRUE(timeline.AddValueKey(0.5f, a));
    ASSERT_TRUE(timeline.AddValueKey(1.5f, b));
    struct Case {
        float time;
        float x;
        float y;
    };
    for (Case c :
         {Case{0.0f, 0, 10}, Case{0.5f, 0, 10}, Case{1.0f, 2, 15}, Case{1.5f, 4, 20}, Case{9.0f, 4, 20}}) {
        // Starts at zero, so the 10 expected for y at time 0 shows that Evaluate does write a
        // result before the first key.
        float out[2] = {};
        ASSERT_TRUE(timeline.Evaluate(c.time, out));
        EXPECT_FLOAT_EQ(out[0], c.x) << c.time;
        EXPECT_FLOAT_EQ(out[1], c.y) << c.time;
    }
    // Index 2 names a bone because of the timeline's kind; the slot index of a bone timeline is
    // -1.
    EXPECT_EQ(timeline.GetBoneIndex(), 2);
    EXPECT_EQ(timeline.GetSlotIndex(), -1);
    EXPECT_FLOAT_EQ(timeline.GetLastKeyTime(), 1.5f);
}

// Evaluation relies on keys sorted by time and of one kind, so a bad key is turned away when it is
// added.
TEST(TimelineTest, RefusesKeysOutOfOrderOrOfTheWrongKind) {
    Timeline rotate(TimelineKind::ROTATE, 0);
    const float one[1] = {1.0f};
    const float two[2] = {1.0f, 2.0f};
    EXPECT_TRUE(rotate.AddValueKey(1.0f, one));
    EXPECT_FALSE(rotate.AddValueKey(0.5f, one));  // before the last key
    EXPECT_FALSE(rotate.AddValueKey(2.0f, two));  // a rotation has one value
    EXPECT_FALSE(rotate.AddValueKey(-1.0f, one));
    EXPECT_FALSE(rotate.AddValueKey(std::numeric_limits<float>::infinity(), one));
    EXPECT_FALSE(rotate.AddAttachmentKey(2.0f, "sword"));
    EXPECT_FALSE(rotate.AddEventKey(Event{"Hit", 2.0f, 0, 0.0f, ""}));
    // The refused keys left nothing behind. The last key time is also still 1.0, which is why the
    // next key at 1.0 is accepted.
    EXPECT_EQ(rotate.GetKeyCount(), 1);
    EXPECT_TRUE(rotate.AddValueKey(1.0f, one));  // two keys at one time are allowed
}

// Applies an animation directly, with no track or mix: keyed values are set at full weight and the
// rest of the skeleton is not touched.
TEST(AnimationTest, ApplyPosesAtFullWeightAndLeavesUnkeyedPartsAlone) {
    Skeleton skeleton(LoadRig());
    auto attack = skeleton.GetData().FindAnimation("attack");
    ASSERT_NE(attack, nullptr);
    skeleton.FindBone("leg")->rotation = 5.0f;  // not keyed by the attack
    attack->Apply(skeleton, 0.3f, false);
    EXPECT_FLOAT_EQ(skeleton.FindBone("rightarm")->rotation, -90.0f + 90.0f);
    EXPECT_FLOAT_EQ(skeleton.FindBone("torso")->rotation, 90.0f - 10.0f);
    EXPECT_FLOAT_EQ(skeleton.FindBone("leg")->rotation, 5.0f);
    EXPECT_EQ(skeleton.FindSlot("weapon")->GetAttachment()->image, "axe.svg");

    // Past the end a non-looping pose holds its last key; a looping one wraps.
    attack->Apply(skeleton, 5.0f, false);
    // Time 5.0 is held at the end of the attack, 0.6, where the arm's last key is 45.
    EXPECT_FLOAT_EQ(skeleton.FindBone("rightarm")->rotation, -90.0f + 45.0f);
    auto run = skeleton.GetData().FindAnimation("run");
    // Time 1.25 wraps to 0.25 in the 1 s run, where leftarm is at 20 and the hip is 2 above its
    // setup height.
    run->Apply(skeleton, 1.25f, true);
    EXPECT_FLOAT_EQ(skeleton.FindBone("leftarm")->rotation, 20.0f);
    EXPECT_FLOAT_EQ(skeleton.FindBone("hip")->y, 50.0f + 2.0f);
}

// One moment, three curves: at half time the ease-in has covered 0.31536 of its 100 degrees, the
// symmetric curve 50 degrees, and the stepped one nothing. At the last key the easing no longer
// matters.
TEST(AnimationTest, BezierAndSteppedKeysEase) {
    Skeleton skeleton(LoadRig());
    auto wave = skeleton.GetData().FindAnimation("wave");
    ASSERT_NE(wave, nullptr);
    wave->Apply(skeleton, 0.5f, false);
    EXPECT_NEAR(skeleton.FindBone("leftarm")->rotation, 31.536f, 0.01f);          // ease-in lags
    EXPECT_NEAR(skeleton.FindBone("rightarm")->rotation, -90.0f + 50.0f, 0.01f);  // symmetric: on time
    EXPECT_FLOAT_EQ(skeleton.FindBone("leg")->rotation, -90.0f);                  // stepped: holds
    wave->Apply(skeleton, 1.0f, false);
    EXPECT_FLOAT_EQ(skeleton.FindBone("leftarm")->rotation, 100.0f);
    EXPECT_FLOAT_EQ(skeleton.FindBone("leg")->rotation, 10.0f);
}

TEST(AnimationTest, ColourAndAttachmentKeysChangeSlots) {
    Skeleton skeleton(LoadRig());
    auto fade = skeleton.GetData().FindAnimation("fade");
    ASSERT_NE(fade, nullptr);
    fade->Apply(skeleton, 0.25f, false);
    // The channels move separately: red stays at 1 while green and alpha have dropped by a
    // quarter.
    const Color body = skeleton.FindSlot("body")->color;
    EXPECT_FLOAT_EQ(body.r, 1.0f);
    EXPECT_FLOAT_EQ(body.g, 0.75f);
    EXPECT_FLOAT_EQ(body.a, 0.75f);
    // Before its first key (0.5) the attachment timeline leaves the slot alone; then null clears it.
    EXPECT_NE(skeleton.FindSlot("weapon")->GetAttachment(), nullptr);
    // A key counts from its exact time on, so 0.5 itself already clears the slot.
    fade->Apply(skeleton, 0.5f, false);
    EXPECT_EQ(skeleton.FindSlot("weapon")->GetAttachment(), nullptr);
}

TEST(AnimationTest, AnArmsOnlyAnimationBuiltFromTheRunMovesOnlyTheArms) {
    auto data = LoadRig();
    auto run = data->FindAnimation("run");
    ASSERT_NE(run, nullptr);
    std::vector<std::shared_ptr<const Timeline>> arms;
    for (const auto& timeline : run->GetTimelines()) {
        // The bone index is used as an array position below, so timelines that move no bone have
        // to be passed over first.
        if (!timeline->IsBoneTimeline()) continue;
        const std::string& bone = data->GetBones()[static_cast<std::size_t>(timeline->GetBoneIndex())].name;
        if (bone.find("arm") != std::string::npos) arms.push_back(timeline);
    }
    // The run's length is handed over as it is, so the arms loop in step with the run.
    auto armsOnly = std::make_shared<const Animation>("RunWithOnlyArms", arms, run->GetDuration());
    EXPECT_FLOAT_EQ(armsOnly->GetDuration(), run->GetDuration());
    ASSERT_EQ(armsOnly->GetTimelines().size(), 2u);
    EXPECT_EQ(armsOnly->GetTimelines()[0].get(), run->GetTimelines()[1].get());  // shared, not copied
    EXPECT_TRUE(armsOnly->GetEventTimelines().empty());
    EXPECT_EQ(data->FindAnimation("RunWithOnlyArms"), nullptr);  // registered nowhere

    // Played by object on a track, it moves the arms as the run does and nothing else.
    skeleton_test::Rig rig;
    // The timelines name their bones by index, so the animation can play on a rig from a separate
    // LoadRig call, as the bones are in the same order there.
    ASSERT_NE(rig.state.SetAnimation(0, armsOnly, true), nullptr);
    rig.Step(0.25f);
    EXPECT_FLOAT_EQ(rig.Rotation("leftarm"), 20.0f);
    EXPECT_FLOAT_EQ(rig.Rotation("rightarm"), -90.0f - 20.0f);
    EXPECT_FLOAT_EQ(rig.Rotation("leg"), -90.0f);
    EXPECT_FLOAT_EQ(rig.BoneOf("hip").y, 50.0f);
    // Only bone timelines were copied, so the run's Step events stay behind.
    EXPECT_TRUE(rig.recorder.With("event").empty());

    // Null timelines and bad durations are tolerated.
    Animation odd("odd", {nullptr, arms[0]}, -3.0f);
    // The null entry is dropped when the animation is built, so code that walks the timelines
    // needs no null check. The negative length becomes 0.
    EXPECT_EQ(odd.GetTimelines().size(), 1u);
    EXPECT_FLOAT_EQ(odd.GetDuration(), 0.0f);
}
