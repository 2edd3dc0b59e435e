// Collider shapes: world bounds from the transform (also while out of the world), attachment
// to bodies, shapes following the transform, bad sizes, and content fields.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/internal/ObjectBuilder.hpp"
#include "engine/data/Json.hpp"
#include "tests/engine/physics/PhysicsTestSupport.hpp"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

// Checks how a collider turns its size or radius, its offset and the object's transform into world
// bounds and into a shape the queries can hit. A table drives the bounds arithmetic; the other
// tests build small scenes with the fixture's makers, advance them with FixedSteps and compare
// OverlapPoint, attachedRigidbody and BodyCount with the expected state. Fields are written after
// the component was added, often with no step before the check, so bounds and queries have to pick
// up late writes by themselves. Expected positions follow from a fixed step of 0.02 s.
class Collider2DTest : public PhysicsTest {};

// One row of the bounds table: the shape and transform going in, then the expected world center
// and extents. Extents are half sizes. Depth has no column because the test expects position.z as
// the center's z and zero thickness.
struct BoundsCase {
    const char* name;
    bool circle;
    Vector2 sizeOrRadius;  // box size, or (radius, unused)
    Vector2 offset;
    Vector3 position;
    float rotation;
    Vector3 scale;
    Vector2 center;
    Vector2 extents;
};

// The center is position plus the scaled and turned offset, and extents stay positive under
// mirroring. Scaled box: (3 + 1 * 2, 4 + 0.5 * 3) = (5, 5.5), half sizes (1 * 2, 0.5 * 3) = (2,
// 1.5). Turned box: 90 degrees take offset (1, 0) to (0, 1) and swap the half sizes. A stretched
// circle stays a circle and takes the larger absolute scale: 0.5 * max(2, 3) = 1.5.
const BoundsCase BOUNDS_CASES[] = {
    {"plain box", false, {2, 1}, {1, 0.5f}, {3, 4, 2}, 0, {1, 1, 1}, {4, 4.5f}, {1, 0.5f}},
    {"scaled box", false, {2, 1}, {1, 0.5f}, {3, 4, 2}, 0, {2, 3, 1}, {5, 5.5f}, {2, 1.5f}},
    {"mirrored box", false, {2, 1}, {1, 0.5f}, {3, 4, 2}, 0, {-1, 1, 1}, {2, 4.5f}, {1, 0.5f}},
    {"turned box", false, {2, 1}, {1, 0}, {0, 0, 0}, 90, {1, 1, 1}, {0, 1}, {0.5f, 1}},
    {"plain circle", true, {0.5f, 0}, {0, 1}, {3, 4, 0}, 0, {1, 1, 1}, {3, 5}, {0.5f, 0.5f}},
    {"stretched circle", true, {0.5f, 0}, {0, 1}, {3, 4, 0}, 0, {2, -3, 1}, {3, 1}, {1.5f, 1.5f}},
    {"mirrored circle", true, {0.5f, 0}, {2, 0}, {0, 0, 0}, 0, {-1, 1, 1}, {-2, 0}, {0.5f, 0.5f}},
};

Collider2D* AddShape(GameObject* go, const BoundsCase& c) {
    if (c.circle) {
        auto* circle = go->AddComponent<CircleCollider2D>();
        circle->radius = c.sizeOrRadius.x;
        circle->offset = c.offset;
        return circle;
    }
    auto* box = go->AddComponent<BoxCollider2D>();
    box->size = c.sizeOrRadius;
    box->offset = c.offset;
    return box;
}

// The thickness is compared exactly because a flat shape has none, while the other values get a
// tolerance for rounding in the rotation and scale arithmetic.
void ExpectBounds(const Bounds& b, Vector2 center, Vector2 extents, float z) {
    EXPECT_NEAR(b.center.x, center.x, 1e-5f);
    EXPECT_NEAR(b.center.y, center.y, 1e-5f);
    EXPECT_NEAR(b.center.z, z, 1e-6f);
    EXPECT_NEAR(b.extents.x, extents.x, 1e-5f);
    EXPECT_NEAR(b.extents.y, extents.y, 1e-5f);
    EXPECT_EQ(b.extents.z, 0.0f);
}

}  // namespace

TEST_F(Collider2DTest, BoundsFollowTheTransformWhileEnabledDisabledOrInactive) {
    for (const BoundsCase& c : BOUNDS_CASES) {
        SCOPED_TRACE(c.name);
        auto* go = GameObject::Create(c.name);
        go->transform()->SetPosition(c.position);
        go->transform()->SetRotation(c.rotation);
        go->transform()->SetLocalScale(c.scale);
        Collider2D* col = AddShape(go, c);
        // No step has run since the object was made, so the bounds must come from the transform
        // and the fields rather than from a simulated shape.
        ExpectBounds(col->bounds(), c.center, c.extents, c.position.z);
        col->SetEnabled(false);
        ExpectBounds(col->bounds(), c.center, c.extents, c.position.z);
        // Enabled again first, so that the next check covers an inactive object with an enabled
        // collider and not both conditions together.
        col->SetEnabled(true);
        go->SetActive(false);
        ExpectBounds(col->bounds(), c.center, c.extents, c.position.z);
    }
}

TEST_F(Collider2DTest, BoundsOfADisabledColliderOnAMovingBodyTrackItsTransform) {
    // A unit switches its collider off after the first frame and still reads its bounds.
    auto* rb = Body("Unit", {0, 0});
    rb->SetVelocity({5.0f, 0.0f});
    auto* box = Box(rb->gameObject(), {0.5f, 2.0f});
    // A box 2 high raised by 1 spans y from 0 to 2, which is where the expected top edge of 2
    // comes from.
    box->offset = {0.0f, 1.0f};
    FixedSteps(1);
    box->SetEnabled(false);
    // The body goes on without its collider: 5 units per second over 1 + 9 steps of 0.02 s put it
    // at x = 1. Bounds remembered from the moment of disabling would still say 0.1.
    FixedSteps(9);
    Bounds b = box->bounds();
    EXPECT_NEAR(b.center.x, 5.0f * dt() * 10, 1e-4f);
    EXPECT_NEAR(b.max().y, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 0.25f, 1e-6f);
}

TEST_F(Collider2DTest, BoundsUnderAMirroredParentMirrorTheChildOffset) {
    auto* parent = GameObject::Create("Unit");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalScale({-1, 1, 1});
    auto* child = GameObject::Create("Hitbox");
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->SetLocalPosition({1, 0, 0});
    auto* box = Box(child, {1, 1});
    box->offset = {0.5f, 0.0f};
    // The child sits at 10 + 1 * -1 = 9 and its offset is mirrored as well, giving 9 - 0.5 = 8.5.
    // Forgetting the mirror for the offset would give 9.5.
    ExpectBounds(box->bounds(), {8.5f, 0.0f}, {0.5f, 0.5f}, 0.0f);
}

TEST_F(Collider2DTest, ColliderWithoutABodyIsStaticAndMovesWithItsTransform) {
    auto* wall = Make("Wall", {0, 0});
    Box(wall, {1, 4});
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 1.5f})->name(), "Wall");
    FixedSteps(5);
    EXPECT_EQ(wall->transform()->position(), (Vector3{0, 0, 0})) << "static: gravity does not move it";
    // There is no step between this move and the queries, so the query itself has to bring the
    // static shape up to date. Both the old and the new place are probed.
    wall->transform()->SetPosition({20, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 1.5f}), nullptr);
    ASSERT_NE(Physics2D::OverlapPoint({20.0f, 1.5f}), nullptr);
    EXPECT_EQ(BodyCount(), 1);
}

TEST_F(Collider2DTest, AddingARigidbodyLaterTakesTheColliderAlong) {
    auto* go = Make("Crate", {0, 2});
    auto* box = Box(go, {1, 1});
    FixedSteps(1);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    auto* rb = go->AddComponent<Rigidbody2D>();
    // The attachment changes as soon as the body is added, without waiting for a step.
    EXPECT_EQ(box->attachedRigidbody(), rb);
    // Under unscaled gravity 30 steps drop the crate by 9.81 * 0.02^2 * 30 * 31 / 2, about 1.82,
    // from y = 2 to about 0.18.
    FixedSteps(30);
    float y = go->transform()->position().y;
    EXPECT_LT(y, 1.0f) << "the crate falls";
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, y}), box) << "its collider falls with it";
    EXPECT_EQ(BodyCount(), 1) << "the collider's own static body is gone";

    // Disabling the body hands the collider back to a static body of its own, so it can still be
    // found at the height where the fall ended.
    rb->SetEnabled(false);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    FixedSteps(5);
    EXPECT_EQ(go->transform()->position().y, y) << "static again";
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, y}), box);
}

TEST_F(Collider2DTest, ChildColliderRidesOnTheParentBody) {
    auto* rb = Body("Unit", {0, 0});
    rb->SetVelocity({1.0f, 0.0f});
    auto* child = GameObject::Create("Hitbox");
    child->transform()->SetParent(rb->transform(), false);
    child->transform()->SetLocalPosition({0, 2, 0});
    auto* box = Box(child, {1, 1});
    EXPECT_EQ(box->attachedRigidbody(), rb);
    FixedSteps(50);
    EXPECT_NEAR(child->transform()->position().x, 1.0f, 1e-4f);
    EXPECT_EQ(Physics2D::OverlapPoint({1.0f, 2.0f}), box);
    EXPECT_EQ(BodyCount(), 1) << "one body carries both";

    // Flipping the unit mirrors where the child's shape sits on the body.
    child->transform()->SetLocalPosition({1.5f, 2, 0});
    // The unit has reached x = 1, so the child's local 1.5 now lands at 1 - 1.5 = -0.5 instead of
    // 2.5. Both places are probed to show that the shape moved and was not merely added.
    rb->transform()->SetLocalScale({-1, 1, 1});
    EXPECT_EQ(Physics2D::OverlapPoint({2.5f, 2.0f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({-0.5f, 2.0f}), box);
}

TEST_F(Collider2DTest, ShapeFollowsSizeAndScaleChanges) {
    auto* go = Make("Giant", {0, 0});
    auto* box = Box(go, {1, 1});
    EXPECT_EQ(Physics2D::OverlapPoint({1.2f, 0.0f}), nullptr);
    box->size = {3, 1};
    EXPECT_EQ(Physics2D::OverlapPoint({1.2f, 0.0f}), box);
    box->size = {1, 1};
    // Half the width becomes 0.5 * 1.1 = 0.55. The probe at 0.52 lies outside the unscaled box and
    // 0.58 outside the scaled one, so even this small change of scale must reach the shape.
    go->transform()->SetLocalScale({1.1f, 1.1f, 1});
    EXPECT_EQ(Physics2D::OverlapPoint({0.52f, 0.0f}), box);
    EXPECT_EQ(Physics2D::OverlapPoint({0.58f, 0.0f}), nullptr);
}

TEST_F(Collider2DTest, DegenerateShapesAreSafeAndReported) {
    auto* flat = Make("Flat", {0, 0});
    auto* zero = Box(flat, {0, 0});
    auto* thin = Box(Make("Thin", {5, 0}), {2, 0});
    auto* negative = Circle(Make("Negative", {10, 0}), -1.0f);
    auto* bad = Box(Make("Bad", {15, 0}), {std::numeric_limits<float>::quiet_NaN(), 1});
    auto* squashed = Box(Make("Squashed", {20, 0}), {1, 1});
    // The size is valid here; it is the zero scale that takes the width away.
    squashed->transform()->SetLocalScale({0, 1, 1});
    // With gravity off, the velocity alone should carry the zero-size box up by 10 * 0.02 = 0.2.
    auto* rb = flat->AddComponent<Rigidbody2D>();
    rb->gravityScale = 0.0f;
    rb->SetVelocity({0.0f, 1.0f});
    FixedSteps(10);

    EXPECT_TRUE(log->Contains(LogLevel::Error, "CircleCollider2D on 'Negative': radius is negative"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "BoxCollider2D on 'Bad': size is not a number"));
    EXPECT_EQ(zero->bounds().extents, (Vector3{0, 0, 0}));
    EXPECT_NEAR(negative->bounds().extents.x, 1.0f, 1e-6f) << "a negative radius counts as its size";
    EXPECT_EQ(Physics2D::OverlapPoint({10.9f, 0.0f}), negative);
    // The box has no height, yet a point on its line and within its half width of 1 still hits it.
    EXPECT_EQ(Physics2D::OverlapPoint({5.9f, 0.0f}), thin);
    EXPECT_EQ(Physics2D::OverlapPoint({20.0f, 0.0f}), squashed);
    // The NaN width is replaced by something usable: the collider is still found at its own
    // center.
    EXPECT_EQ(Physics2D::OverlapPoint({15.0f, 0.0f}), bad);
    EXPECT_NEAR(flat->transform()->position().y, 10 * dt(), 1e-5f)
        << "a body with a zero-size box still moves";
}

TEST_F(Collider2DTest, ContentTemplateBuildsBodyAndColliderFromTheirFields) {
    auto document = json::Parse(R"({
        "name": "Arrow",
        "transform": {"localPosition": [1, 2, 0]},
        "components": [
            {"type": "Rigidbody2D", "bodyType": "KINEMATIC", "mass": 3, "drag": 0.5, "gravityScale": 0,
             "freezeRotation": true},
            {"type": "BoxCollider2D", "size": [2, 0.5], "offset": [0.5, 0], "isTrigger": true},
            {"type": "CircleCollider2D", "radius": 0.25, "offset": [-1, 0], "enabled": false}
        ]
    })");
    ASSERT_TRUE(document.has_value());
    // The prototype is a template outside the world; Instantiate makes the live copy that the rest
    // of the test looks at. The string names the source, and the log is searched for it below.
    GameObject* prototype = content::BuildPrototype(*document, "physics test");
    ASSERT_NE(prototype, nullptr);
    GameObject* arrow = Instantiate(prototype);
    auto* rb = arrow->GetComponent<Rigidbody2D>();
    auto* box = arrow->GetComponent<BoxCollider2D>();
    auto* circle = arrow->GetComponent<CircleCollider2D>();
    ASSERT_TRUE(rb && box && circle);
    EXPECT_EQ(rb->bodyType, RigidbodyType2D::KINEMATIC);
    EXPECT_EQ(rb->mass, 3.0f);
    EXPECT_EQ(rb->drag, 0.5f);
    EXPECT_TRUE(rb->freezeRotation);
    EXPECT_EQ(box->size, (Vector2{2, 0.5f}));
    EXPECT_TRUE(box->isTrigger);
    EXPECT_FALSE(circle->enabled());
    EXPECT_FALSE(log->Contains(LogLevel::Error, "physics test"));

    FixedSteps(5);
    EXPECT_EQ(arrow->transform()->position(), (Vector3{1, 2, 0})) << "kinematic: no gravity";
    // The box covers x from 1 + 0.5 - 1 = 0.5 to 2.5, so 2.4 also proves that the offset was read.
    EXPECT_EQ(Physics2D::OverlapPoint({2.4f, 2.0f}), box);
    // The circle would be centered at (1 - 1, 2) with radius 0.25 and contain this point if it
    // were enabled; the box starts at 0.5 and cannot answer for it.
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 2.1f}), nullptr) << "the disabled circle is not in the world";
    EXPECT_EQ(prototype->GetComponent<BoxCollider2D>()->attachedRigidbody(), nullptr)
        << "the template's prototype never enters the world";
    EXPECT_EQ(BodyCount(), 1);
}
