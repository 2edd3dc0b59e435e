// Key interpolation: held, straight and smooth segments, automatic and explicit tangents.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/AnimationCurve.hpp"
#include "engine/core/Math.hpp"

using namespace engine;

namespace {

Keyframe Key(float time, float value, KeyInterpolation mode = KeyInterpolation::LINEAR) {
    Keyframe k;
    k.time = time;
    k.value[0] = value;
    k.interpolation = mode;
    return k;
}

float At(const AnimationCurve& c, float t) {
    float v[Keyframe::MAX_CHANNELS] = {};
    c.Evaluate(t, v);
    return v[0];
}

}  // namespace

TEST(AnimationCurveTest, EachModeShapesTheSegmentAfterItsKey) {
    struct Case {
        const char* name;
        KeyInterpolation mode;
        float time;
        float expected;
    };
    // From 2 at t = 1 to 6 at t = 3.
    const Case cases[] = {
        {"constant holds the first key", KeyInterpolation::CONSTANT, 2.9f, 2.0f},
        {"linear at a quarter", KeyInterpolation::LINEAR, 1.5f, 3.0f},
        {"linear at the middle", KeyInterpolation::LINEAR, 2.0f, 4.0f},
        // Flat tangents at both ends: a smooth step, 2 + 4 * (3s^2 - 2s^3) with s = 0.25.
        {"smooth eases in", KeyInterpolation::SMOOTH, 1.5f, 2.0f + 4.0f * 0.15625f},
        {"smooth is symmetric at the middle", KeyInterpolation::SMOOTH, 2.0f, 4.0f},
        {"before the first key", KeyInterpolation::LINEAR, 0.0f, 2.0f},
        {"after the last key", KeyInterpolation::SMOOTH, 9.0f, 6.0f},
        {"on the last key", KeyInterpolation::CONSTANT, 3.0f, 6.0f},
    };
    for (const Case& c : cases) {
        AnimationCurve curve(1, false, {Key(1, 2, c.mode), Key(3, 6, c.mode)});
        EXPECT_NEAR(At(curve, c.time), c.expected, 1e-5f) << c.name;
    }
}

TEST(AnimationCurveTest, AutomaticTangentsFollowTheNeighboursWithoutOvershooting) {
    // Rising through the middle key: the slope there is taken from its neighbours.
    AnimationCurve rising(1, false,
                          {Key(0, 0, KeyInterpolation::SMOOTH), Key(1, 1, KeyInterpolation::SMOOTH),
                           Key(2, 2, KeyInterpolation::SMOOTH)});
    EXPECT_FLOAT_EQ(rising.keys()[1].outTangent[0], 1.0f);
    EXPECT_GT(At(rising, 1.1f), 1.0f) << "no flat spot at a key on a slope";

    // A peak stays a peak: every value between the keys stays at or under it.
    AnimationCurve peak(1, false,
                        {Key(0, 0, KeyInterpolation::SMOOTH), Key(1, 5, KeyInterpolation::SMOOTH),
                         Key(1.2f, 0, KeyInterpolation::SMOOTH)});
    for (float t = 0.0f; t <= 1.2f; t += 0.01f) ASSERT_LE(At(peak, t), 5.0f + 1e-5f) << "t = " << t;

    // A sharp step after a gentle ramp must not bulge past the step's top.
    AnimationCurve ramp(1, false,
                        {Key(0, 0, KeyInterpolation::SMOOTH), Key(1, 0.1f, KeyInterpolation::SMOOTH),
                         Key(1.01f, 10, KeyInterpolation::SMOOTH)});
    for (float t = 0.0f; t <= 1.01f; t += 0.001f) {
        ASSERT_GE(At(ramp, t), -1e-5f) << "t = " << t;
        ASSERT_LE(At(ramp, t), 10.0f + 1e-4f) << "t = " << t;
    }
}

TEST(AnimationCurveTest, ExplicitTangentsAreKept) {
    Keyframe a = Key(0, 0, KeyInterpolation::SMOOTH);
    Keyframe b = Key(1, 0, KeyInterpolation::SMOOTH);
    a.outTangent[0] = 4.0f;
    b.inTangent[0] = 4.0f;
    AnimationCurve curve(1, false, {a, b}, {false, true}, {true, false});
    EXPECT_FLOAT_EQ(curve.keys()[0].outTangent[0], 4.0f);
    EXPECT_FLOAT_EQ(curve.keys()[1].inTangent[0], 4.0f);
    // Hermite with m0 = m1 = 4 between equal values: 4 (s^3 - 2s^2 + s) + 4 (s^3 - s^2) at s = 0.5.
    EXPECT_NEAR(At(curve, 0.5f), 0.0f, 1e-6f);
    EXPECT_NEAR(At(curve, 0.25f), 4.0f * (0.015625f - 0.125f + 0.25f) + 4.0f * (0.015625f - 0.0625f), 1e-6f);
}

TEST(AnimationCurveTest, DiscreteCurvesHoldAndEqualTimesJump) {
    AnimationCurve flag(1, true, {Key(0, 0), Key(0.5f, 1), Key(1, 0)});
    EXPECT_EQ(At(flag, 0.49f), 0.0f) << "a discrete curve never interpolates";
    EXPECT_EQ(At(flag, 0.5f), 1.0f);
    EXPECT_EQ(At(flag, 0.99f), 1.0f);

    AnimationCurve jump(1, false, {Key(0, 0), Key(1, 1), Key(1, 5), Key(2, 5)});
    EXPECT_NEAR(At(jump, 0.999f), 0.999f, 1e-5f);
    EXPECT_EQ(At(jump, 1.0f), 5.0f);
    EXPECT_FALSE(std::isnan(At(jump, 1.0f)));
}

TEST(AnimationCurveTest, ChannelsShareKeyTimes) {
    Keyframe a;
    a.time = 0;
    a.value = {0, 10, 1, 1};
    Keyframe b;
    b.time = 2;
    b.value = {1, 0, 1, 0};
    AnimationCurve colour(4, false, {a, b});
    float v[4];
    colour.Evaluate(0.5f, v);
    EXPECT_FLOAT_EQ(v[0], 0.25f);
    EXPECT_FLOAT_EQ(v[1], 7.5f);
    EXPECT_FLOAT_EQ(v[2], 1.0f);
    EXPECT_FLOAT_EQ(v[3], 0.75f);
}
