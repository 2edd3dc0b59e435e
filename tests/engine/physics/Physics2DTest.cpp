// The queries game code asks of the world, and the gravity setting.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestSupport.hpp"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

// A box (2 x 2 at the origin), a trigger circle (radius 1 at (5, 0)), a disabled box at
// (10, 0) and a box on an inactive object at (15, 0).
class Physics2DTest : public PhysicsTest {
protected:
    // The base set-up clears the journal, the step counter and the log's once-only state before
    // any object exists. Box is made before Circle, and the test of OverlapCircleAll relies on
    // that order. The last two shapes are at places where a query would find them if being
    // disabled or inactive were ignored.
    void SetUp() override {
        PhysicsTest::SetUp();
        box = Box(Make("Box", {0, 0}), {2, 2});
        circle = Circle(Make("Circle", {5, 0}), 1.0f, true);
        Box(Make("Disabled", {10, 0}), {2, 2})->SetEnabled(false);
        auto* inactive = Make("Inactive", {15, 0});
        Box(inactive, {2, 2});
        inactive->SetActive(false);
    }

    // Keeps the order of the result, so comparing the names also checks the order, and a failure
    // prints names instead of pointers.
    static std::vector<std::string> Names(const std::vector<Collider2D*>& colliders) {
        std::vector<std::string> out;
        for (auto* c : colliders) out.push_back(c->name());
        return out;
    }

    Collider2D* box = nullptr;
    Collider2D* circle = nullptr;
};

}  // namespace

TEST_F(Physics2DTest, OverlapPointFindsTheColliderContainingThePoint) {
    struct Case {
        Vector2 point;
        const char* expected;  // null: nothing
    };
    // The points near the circle tell its shape from its bounding square: (5.75, 0.75) is about
    // 1.06 from the center and misses, although the square contains it, while (5.6, 0.6) is about
    // 0.85 away and hits.
    const Case cases[] = {
        {{0, 0}, "Box"},          {{0.99f, -0.99f}, "Box"}, {{1.01f, 0}, nullptr}, {{5.75f, 0.75f}, nullptr},
        {{5.6f, 0.6f}, "Circle"}, {{10, 0}, nullptr},       {{15, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        Collider2D* hit = Physics2D::OverlapPoint(c.point);
        if (c.expected) {
            // Joined into one condition so that a missing hit fails the check instead of being
            // dereferenced.
            EXPECT_TRUE(hit && hit->name() == c.expected);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
    }
    EXPECT_EQ(Physics2D::OverlapPoint({std::numeric_limits<float>::quiet_NaN(), 0}), nullptr);
}

TEST_F(Physics2DTest, OverlapCircleAllListsTouchedCollidersInTheOrderTheyWereMade) {
    // The query spans x from 0.5 to 4.5 and reaches both the box's edge at 1 and the circle's at
    // 4. The next one ends at 2 + 1.4 = 3.4, short of the circle.
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({2.5f, 0}, 2.0f)),
              (std::vector<std::string>{"Box", "Circle"}));
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({2.0f, 0}, 1.4f)), (std::vector<std::string>{"Box"}));
    // Spans 8.5 to 16.5 and so covers the disabled and the inactive box, while the live circle
    // ends at 6.
    EXPECT_TRUE(Physics2D::OverlapCircleAll({12.5f, 0}, 4.0f).empty())
        << "disabled and inactive are not there";
    // A zero radius is a valid point query; a negative one gives an empty list and an error in the
    // log.
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0.5f, 0.5f}, 0.0f)), (std::vector<std::string>{"Box"}));
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, -1.0f).empty());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "OverlapCircleAll"));
}

TEST_F(Physics2DTest, RaycastReturnsTheNearestHit) {
    // The direction has length 2 but the range is still 20 world units, so the direction must be
    // normalized. The box's left edge at -1 is 9 away, and 9 / 20 gives the fraction of 0.45.
    RaycastHit2D hit = Physics2D::Raycast({-10, 0.5f}, {2, 0}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.point.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    EXPECT_NEAR(hit.fraction, 0.45f, 1e-5f);

    // The ray passes the places of the inactive and the disabled box before it meets the circle's
    // right edge at x = 6, which is 14 away.
    hit = Physics2D::Raycast({20, 0}, {-1, 0});
    ASSERT_TRUE(hit) << "an endless ray";
    EXPECT_EQ(hit.collider, circle) << "triggers are hit too";
    EXPECT_NEAR(hit.distance, 14.0f, 1e-3f);

    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, 10.0f).collider, circle)
        << "the box the ray starts in is skipped";
    // The box's edge is 9 away, so a range of 8.9 ends just before it.
    EXPECT_FALSE(Physics2D::Raycast({-10, 0}, {1, 0}, 8.9f)) << "too short";
    EXPECT_FALSE(Physics2D::Raycast({-10, 5}, {1, 0}, 100.0f)) << "passes above everything";
    EXPECT_FALSE(Physics2D::Raycast({-10, 0}, {0, 0}, 100.0f)) << "no direction";
    EXPECT_FALSE(Physics2D::Raycast({-10, 0}, {1, 0}, 0.0f));
    EXPECT_FALSE(Physics2D::Raycast({std::numeric_limits<float>::quiet_NaN(), 0}, {1, 0}, 10.0f));
}

TEST_F(Physics2DTest, QueriesSeeTransformsMovedSinceTheLastStep) {
    // This test runs no step at all: moving and disabling have to show in the very next query.
    box->transform()->SetPosition({30, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({30, 0}), box);
    box->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({30, 0}), nullptr) << "a disabled collider leaves at once";
}

TEST_F(Physics2DTest, GravityIsASettingOfTheWorld) {
    EXPECT_EQ(Physics2D::gravity(), (Vector2{0.0f, -9.81f}));
    auto* rb = Body("Faller", {0, 0}, 1.0f);
    // Set after the body was made, so a body already there must feel the new pull: 2 * 0.02 = 0.04
    // along x after one step, and nothing along y.
    Physics2D::SetGravity({2.0f, 0.0f});
    FixedSteps(1);
    EXPECT_NEAR(rb->velocity().x, 2.0f * dt(), 1e-6f);
    EXPECT_EQ(rb->velocity().y, 0.0f);
    // A gravity that is not finite is refused as a whole, and the last good value stays in force.
    Physics2D::SetGravity({std::numeric_limits<float>::infinity(), 0.0f});
    EXPECT_EQ(Physics2D::gravity(), (Vector2{2.0f, 0.0f}));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "gravity must be finite"));

    // A new engine starts from the default again.
    Engine::Shutdown();
    Engine::Init(options);
    EXPECT_EQ(Physics2D::gravity(), (Vector2{0.0f, -9.81f}));
}
