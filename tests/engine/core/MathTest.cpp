/*
 * Pins down the numeric rules of Mathf and Bounds, mostly at their edges: ties, infinities, NaN,
 * signed zero and factors outside 0 to 1. The tests share no state and can run in any order.
 * SmoothDamp alone is tested over many calls, with one velocity variable passed along from frame
 * to frame.
 */
#include "engine/core/Math.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;

TEST(MathTest, RoundToIntSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float in;
        int out;
    };
    // A tie goes to the even side: 2.5 lies between 2 and 3 and gives 2, while 37.5 gives 38.
    // Values off the tie go to the nearest integer.
    const Case cases[] = {{2.5f, 2},   {3.5f, 4},   {-2.5f, -2},     {-3.5f, -4}, {0.5f, 0}, {1.5f, 2},
                          {12.5f, 12}, {37.5f, 38}, {2.4999998f, 2}, {2.6f, 3},   {-0.4f, 0}};
    for (auto c : cases) EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << "input " << c.in;
}

TEST(MathTest, FloatToIntConversionsAreDefinedForEveryInput) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Casting an out-of-range float to int is undefined in C++, so the helpers saturate at the int
    // limits and turn NaN into 0.
    EXPECT_EQ(Mathf::RoundToInt(inf), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::FloorToInt(-inf), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::TruncateToInt(nan), 0);
    EXPECT_EQ(Mathf::TruncateToInt(-2.9f), -2);
    EXPECT_EQ(Mathf::FloorToInt(-2.1f), -3);
    EXPECT_EQ(Mathf::CeilToInt(2.1f), 3);
}

TEST(MathTest, SignOfZeroIsPlusOne) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    EXPECT_EQ(Mathf::Sign(0.001f), 1.0f);
}

TEST(MathTest, InterpolationHelpersClampTheirFactor) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 2.0f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // The curve is 3t² - 2t³. At t = 0.25 that is 0.1875 - 0.03125 = 0.15625, and times 10 it is
    // 1.5625.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 3.0f), 10.0f);
}

TEST(MathTest, SmoothDampApproachesWithoutOvershooting) {
    float velocity = 0.0f;
    float x = 0.0f;
    float previous = x;
    for (int i = 0; i < 200; ++i) {
        x = Mathf::SmoothDamp(x, 10.0f, velocity, 0.3f, 1.0f / 60.0f);
        ASSERT_GE(x, previous);
        ASSERT_LE(x, 10.0f);
        previous = x;
    }
    EXPECT_NEAR(x, 10.0f, 0.01f);
}

TEST(MathTest, BoundsEncapsulateGrowsToHoldPoints) {
    // Takes a centre and a full size, so x starts as -1 to 1. Adding x = 3 stretches it to -1 to 3
    // and moves the centre to 1.
    Bounds b({0, 0, 0}, {2, 2, 0});
    b.Encapsulate(Vector3{3, -1, 0});
    EXPECT_FLOAT_EQ(b.min().x, -1.0f);
    EXPECT_FLOAT_EQ(b.max().x, 3.0f);
    EXPECT_FLOAT_EQ(b.center.x, 1.0f);
    EXPECT_TRUE(b.Contains({2.5f, 0.5f, 0}));
    EXPECT_FALSE(b.Contains({3.5f, 0.5f, 0}));
}
