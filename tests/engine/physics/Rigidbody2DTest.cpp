// Bodies in the fixed step: gravity, drag, kinematic motion, teleports, mass and bad values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestSupport.hpp"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

// Pushes its body every fixed step, the way unit code does.
class Pusher : public Behaviour {
    ENGINE_TYPE(Pusher, Behaviour)

public:
    // Applied as a continuous force, so its effect depends on the length of the step; the impulse
    // below changes the velocity at once.
    Vector2 force;
    Vector2 impulse;
    // Lets a test prove that fixed updates really ran, or that none did, before it draws
    // conclusions from an unchanged velocity.
    int fixedSteps = 0;

protected:
    void FixedUpdate() override {
        ++fixedSteps;
        // The result is used without a check, so a Pusher needs a Rigidbody2D on its own object.
        auto* rb = GetComponent<Rigidbody2D>();
        rb->AddForce(force);
        rb->AddForce(impulse, ForceMode2D::IMPULSE);
    }
};

class Rigidbody2DTest : public PhysicsTest {};

}  // namespace

TEST_F(Rigidbody2DTest, GravityScaleScalesTheFallAndZeroKeepsTheBodyLevel) {
    // Semi-implicit Euler, as Box2D integrates: after n steps y = s * g * dt^2 * n (n + 1) / 2.
    const std::vector<float> scales = {0.0f, 1.0f, 2.0f, -0.5f};
    std::vector<Rigidbody2D*> bodies;
    for (std::size_t i = 0; i < scales.size(); ++i)
        bodies.push_back(Body("Body" + std::to_string(i), {3.0f * static_cast<float>(i), 1.0f}, scales[i]));
    // For scale 1 this gives a drop of 9.81 * 0.02^2 * 25 * 26 / 2, about 1.275, and a final speed
    // of 9.81 * 0.5 = 4.905 downwards.
    const int n = 25;
    FixedSteps(n);
    for (std::size_t i = 0; i < scales.size(); ++i) {
        SCOPED_TRACE("gravity scale " + std::to_string(scales[i]));
        Vector3 p = bodies[i]->transform()->position();
        // Negative for a falling body, so it is added to the starting height of 1; the scale of
        // -0.5 makes it positive and the body rises.
        float expectedDrop = scales[i] * -9.81f * dt() * dt() * n * (n + 1) / 2.0f;
        EXPECT_FLOAT_EQ(p.x, 3.0f * static_cast<float>(i)) << "gravity pulls straight down";
        EXPECT_NEAR(p.y, 1.0f + expectedDrop, 1e-4f);
        EXPECT_NEAR(bodies[i]->velocity().y, scales[i] * -9.81f * dt() * n, 1e-4f);
        if (scales[i] == 0.0f) {
            EXPECT_EQ(p.y, 1.0f) << "a weightless body stays exactly level";
        }
    }
}

TEST_F(Rigidbody2DTest, DragSlowsTheBodyByTheDampingFormulaEachStep) {
    // From mild to infinite. A drag of 0.5 gives a factor of 1 / 1.01 per step and leaves about
    // 2.0 of the speed of 3 after 40 steps; infinity gives a factor of 0, so the body stops before
    // it has moved.
    const std::vector<float> drags = {0.5f, 5.0f, 60.0f, 1e6f, std::numeric_limits<float>::infinity()};
    std::vector<Rigidbody2D*> bodies;
    for (std::size_t i = 0; i < drags.size(); ++i) {
        auto* rb = Body("Dragged" + std::to_string(i), {0.0f, 2.0f * static_cast<float>(i)});
        rb->drag = drags[i];
        rb->SetVelocity({3.0f, -1.0f});
        bodies.push_back(rb);
    }
    const int n = 40;
    FixedSteps(n);
    for (std::size_t i = 0; i < drags.size(); ++i) {
        SCOPED_TRACE("drag " + std::to_string(drags[i]));
        // The same arithmetic, step by step: v *= 1 / (1 + dt * drag), then x += v * dt.
        float factor = 1.0f / (1.0f + dt() * drags[i]);
        float vx = 3.0f, x = 0.0f;
        for (int k = 0; k < n; ++k) {
            vx *= factor;
            x += vx * dt();
        }
        Vector2 v = bodies[i]->velocity();
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "huge drag must stay stable";
        // The tolerance has a fixed part for speeds damped to almost nothing and a relative part
        // for those still large. The y speed starts at -1/3 of x and shares its factor, so it
        // keeps that ratio.
        EXPECT_NEAR(v.x, vx, 1e-5f + 1e-4f * vx);
        EXPECT_NEAR(v.y, -vx / 3.0f, 1e-5f + 1e-4f * vx);
        EXPECT_NEAR(bodies[i]->transform()->position().x, x, 1e-4f);
    }
    EXPECT_FALSE(log->Contains(LogLevel::Error, "drag")) << "large drags are valid";
}

TEST_F(Rigidbody2DTest, DragChangedEveryFrameTakesEffectInTheNextStep) {
    auto* rb = Body("Runner", {0, 0});
    rb->SetVelocity({2.0f, 0.0f});
    FixedSteps(5);
    EXPECT_FLOAT_EQ(rb->velocity().x, 2.0f);
    // The value is 1e6, which leaves 2 / (1 + 0.02 * 1e6), about 0.0001, after a single step.
    rb->drag = 10.0f / 0.00001f;  // the largest value unit code sets
    FixedSteps(1);
    EXPECT_NEAR(rb->velocity().x, 2.0f / (1.0f + dt() * 1e6f), 1e-7f);
    rb->drag = 0.0f;
    // The drag has used up the old velocity, so a new one is set; it must come through the next
    // step whole, which shows that no earlier damping lingers.
    rb->SetVelocity({2.0f, 0.0f});
    FixedSteps(1);
    EXPECT_FLOAT_EQ(rb->velocity().x, 2.0f);
}

TEST_F(Rigidbody2DTest, KinematicBodyIgnoresForcesAndGravityButKeepsItsVelocity) {
    auto* rb = Body("Cart", {1.0f, 2.0f}, 1.0f);
    rb->SetKinematic(true);
    EXPECT_TRUE(rb->isKinematic());
    rb->SetVelocity({2.0f, 0.5f});
    auto* pusher = rb->gameObject()->AddComponent<Pusher>();
    pusher->force = {500.0f, 500.0f};
    pusher->impulse = {10.0f, -10.0f};
    const int n = 30;
    FixedSteps(n);
    // Proves that the pushes were really made on each step; otherwise the unchanged velocity below
    // would show nothing.
    ASSERT_EQ(pusher->fixedSteps, n);
    EXPECT_EQ(rb->velocity(), (Vector2{2.0f, 0.5f}));
    Vector3 p = rb->transform()->position();
    EXPECT_NEAR(p.x, 1.0f + 2.0f * dt() * n, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f + 0.5f * dt() * n, 1e-4f);

    // Dynamic again: the same pushes now act, and gravity with them.
    pusher->force = {};
    pusher->impulse = {};
    rb->SetKinematic(false);
    // Clears the speed kept from the kinematic phase, so that one step of gravity alone explains
    // the result.
    rb->SetVelocity({});
    FixedSteps(1);
    EXPECT_NEAR(rb->velocity().y, -9.81f * dt(), 1e-5f);
}

TEST_F(Rigidbody2DTest, KinematicSwitchKeepsTheMass) {
    auto* rb = Body("Unit", {0, 0});
    rb->mass = 4.0f;
    // The collider gives the body a shape, so a mass worked out from the shape could replace the
    // one set above when the body turns dynamic again.
    Box(rb->gameObject(), {1, 1});
    FixedSteps(1);
    rb->SetKinematic(true);
    FixedSteps(1);
    rb->SetKinematic(false);
    rb->SetVelocity({});
    // An impulse acts at once, without a step: 8 / 4 = 2.
    rb->AddForce({8.0f, 0.0f}, ForceMode2D::IMPULSE);
    EXPECT_FLOAT_EQ(rb->velocity().x, 2.0f) << "impulse / mass with the mass set on the component";
}

TEST_F(Rigidbody2DTest, NoStepRunsAtTimeScaleZero) {
    auto* rb = Body("Faller", {0.0f, 5.0f}, 1.0f);
    rb->SetVelocity({1.0f, 0.0f});
    auto* pusher = rb->gameObject()->AddComponent<Pusher>();
    FixedSteps(3);
    const Vector3 before = rb->transform()->position();
    const Vector2 velocity = rb->velocity();
    const int stepsBefore = pusher->fixedSteps;
    // At time scale 0 frames still pass but no fixed step may run, hence the exact comparisons and
    // the unchanged step count.
    Time::SetTimeScale(0.0f);
    Step(60);
    EXPECT_EQ(rb->transform()->position(), before);
    EXPECT_EQ(rb->velocity(), velocity);
    EXPECT_EQ(pusher->fixedSteps, stepsBefore);
    Time::SetTimeScale(1.0f);
    FixedSteps(1);
    EXPECT_LT(rb->transform()->position().y, before.y);
}

TEST_F(Rigidbody2DTest, TeleportedTransformMovesTheBodyBeforeTheNextStep) {
    auto* rb = Body("Jumper", {0, 0});
    rb->SetVelocity({1.0f, 0.0f});
    FixedSteps(3);
    // The new depth of 7 is set along with x and y, to show that the step writes back x and y
    // without touching z. One step at speed 1 then adds 0.02 to x.
    rb->transform()->SetPosition({10.0f, 5.0f, 7.0f});
    EXPECT_EQ(rb->position(), (Vector2{10.0f, 5.0f})) << "the body reads the teleport at once";
    FixedSteps(1);
    Vector3 p = rb->transform()->position();
    EXPECT_NEAR(p.x, 10.0f + dt(), 1e-5f);
    EXPECT_FLOAT_EQ(p.y, 5.0f);
    EXPECT_FLOAT_EQ(p.z, 7.0f) << "depth belongs to the game, not to physics";
    EXPECT_EQ(rb->velocity(), (Vector2{1.0f, 0.0f})) << "a teleport keeps the velocity";
}

TEST_F(Rigidbody2DTest, DepthOnlyWritesDoNotDisturbTheBody) {
    // Game code sets z from y every frame; that must not reset or nudge the body.
    auto* rb = Body("Walker", {0.3f, -1.7f});
    rb->SetVelocity({0.7f, 0.2f});
    auto* parent = GameObject::Create("Row");
    // The parent's offset sends each world position through local coordinates and back, so x and y
    // may return with a tiny rounding difference. That must not count as a teleport.
    parent->transform()->SetPosition({0.1f, 0.2f, 0.0f});
    rb->transform()->SetParent(parent->transform());
    float x = rb->transform()->position().x;
    for (int i = 0; i < 20; ++i) {
        Vector3 p = rb->transform()->position();
        rb->transform()->SetPosition({p.x, p.y, p.y});
        FixedSteps(1);
        // Follows the undisturbed path, 0.7 * 0.02 = 0.014 per step and 0.28 in all, which the
        // body has to match.
        x += 0.7f * dt();
    }
    EXPECT_NEAR(rb->transform()->position().x, x, 1e-4f);
    EXPECT_EQ(rb->velocity(), (Vector2{0.7f, 0.2f}));
}

TEST_F(Rigidbody2DTest, MovingTheParentCarriesTheBody) {
    auto* parent = GameObject::Create("Formation");
    auto* rb = Body("Member", {1.0f, 0.0f});
    rb->transform()->SetParent(parent->transform());
    FixedSteps(1);
    // Only the parent is written here. The member's world position becomes (1 + 5, 0 + 5), and the
    // body has to follow it like a direct move of its own transform.
    parent->transform()->SetPosition({5.0f, 5.0f, 0.0f});
    FixedSteps(1);
    EXPECT_EQ(rb->position(), (Vector2{6.0f, 5.0f}));
    EXPECT_EQ(rb->transform()->position().xy(), (Vector2{6.0f, 5.0f}));
}

TEST_F(Rigidbody2DTest, MassStaysWhenItsColliderIsDisabled) {
    auto* rb = Body("Unit", {0, 0});
    rb->mass = 2.0f;
    auto* box = Box(rb->gameObject(), {0.5f, 2.0f});
    auto* small = Circle(rb->gameObject(), 0.1f);
    FixedSteps(1);
    // Each impulse adds 4 / 2 = 2, so the speed reads 2, 4 and 6 as the colliders go. A mass
    // worked out again from the remaining shapes would change the size of the jumps.
    rb->AddForce({4.0f, 0.0f}, ForceMode2D::IMPULSE);
    EXPECT_FLOAT_EQ(rb->velocity().x, 2.0f);

    box->SetEnabled(false);
    FixedSteps(1);
    rb->AddForce({4.0f, 0.0f}, ForceMode2D::IMPULSE);
    EXPECT_FLOAT_EQ(rb->velocity().x, 4.0f) << "one collider left: the mass is still 2";

    small->SetEnabled(false);
    FixedSteps(1);
    rb->AddForce({4.0f, 0.0f}, ForceMode2D::IMPULSE);
    EXPECT_FLOAT_EQ(rb->velocity().x, 6.0f) << "no collider at all: the mass is still 2";

    // A continuous force over one step: dv = F / m * dt.
    rb->SetVelocity({});
    // A continuous force does nothing until the step applies it: 100 / 2 * 0.02 = 1.
    rb->AddForce({100.0f, 0.0f});
    FixedSteps(1);
    EXPECT_NEAR(rb->velocity().x, 100.0f / 2.0f * dt(), 1e-5f);
}

TEST_F(Rigidbody2DTest, MassSetAfterTheBodyEnteredTheWorldApplies) {
    auto* rb = Body("Heavy", {0, 0});
    Box(rb->gameObject(), {1, 1});
    FixedSteps(1);
    // No step runs between this write and the impulse, so AddForce itself must already use the new
    // mass: 8 / 8 = 1.
    rb->mass = 8.0f;
    rb->AddForce({8.0f, 0.0f}, ForceMode2D::IMPULSE);
    EXPECT_FLOAT_EQ(rb->velocity().x, 1.0f);
}

TEST_F(Rigidbody2DTest, AngularVelocityTurnsTheTransformUnlessRotationIsFrozen) {
    auto* spinner = Body("Spinner", {0, 0});
    Box(spinner->gameObject(), {1, 1});
    // Without this, angular damping could slow the spin and the turn would fall short of 90
    // degrees per second times one second.
    spinner->angularDrag = 0.0f;
    spinner->SetAngularVelocity(90.0f);
    auto* frozen = Body("Frozen", {5, 0});
    Box(frozen->gameObject(), {1, 1});
    frozen->freezeRotation = true;
    frozen->SetAngularVelocity(90.0f);
    FixedSteps(50);  // one second
    EXPECT_NEAR(spinner->transform()->rotation(), 90.0f, 1e-2f);
    EXPECT_NEAR(spinner->rotation(), 90.0f, 1e-2f);
    EXPECT_EQ(frozen->transform()->rotation(), 0.0f);
}

TEST_F(Rigidbody2DTest, MovePositionOfAKinematicBodyArrivesInOneStepAndKeepsItsVelocity) {
    auto* rb = Body("Lift", {0, 0});
    rb->SetKinematic(true);
    rb->SetVelocity({0.0f, 1.0f});
    rb->MovePosition({1.0f, 0.5f});
    rb->MoveRotation(30.0f);
    FixedSteps(1);
    EXPECT_EQ(rb->transform()->position().xy(), (Vector2{1.0f, 0.5f}));
    EXPECT_NEAR(rb->transform()->rotation(), 30.0f, 1e-4f);
    // The speed needed to reach the target within the step must not remain as the body's velocity.
    // The next step proves it, moving by the body's own 1 * 0.02.
    EXPECT_EQ(rb->velocity(), (Vector2{0.0f, 1.0f}));
    FixedSteps(1);
    EXPECT_NEAR(rb->transform()->position().y, 0.5f + dt(), 1e-5f);

    // Farther than a body may sweep in one step: placed there.
    rb->MovePosition({40.0f, 0.5f});
    // From x = 1 to x = 40 is 39 units in one step, and it still has to arrive exactly.
    FixedSteps(1);
    EXPECT_EQ(rb->transform()->position().xy(), (Vector2{40.0f, 0.5f}));
}

TEST_F(Rigidbody2DTest, KinematicMovePushesADynamicBodyInTheWay) {
    auto* pusher = Body("Pusher", {0, 0});
    pusher->SetKinematic(true);
    Box(pusher->gameObject(), {1, 1});
    auto* crate = Body("Crate", {1.2f, 0});
    Box(crate->gameObject(), {1, 1});
    for (int i = 1; i <= 20; ++i) {
        // The pusher gains 0.05 per step. The gap between the boxes is 0.2, so they meet after
        // about 4 steps; at the end its right edge is at 1.5, which puts the center of a crate in
        // contact at 2. The limit of 1.9 allows for a slight overlap.
        pusher->MovePosition({0.05f * static_cast<float>(i), 0.0f});
        FixedSteps(1);
    }
    EXPECT_GT(crate->transform()->position().x, 1.9f) << "the crate was pushed along";
}

TEST_F(Rigidbody2DTest, RigidbodyPositionSetterTeleportsBodyAndTransform) {
    auto* rb = Body("Ghost", {0, 0});
    // No step runs in this test: the setters have to write both the body and the transform
    // straight away.
    rb->SetPosition({3.0f, -2.0f});
    rb->SetRotation(45.0f);
    EXPECT_EQ(rb->transform()->position().xy(), (Vector2{3.0f, -2.0f}));
    EXPECT_FLOAT_EQ(rb->transform()->rotation(), 45.0f);
    EXPECT_EQ(rb->position(), (Vector2{3.0f, -2.0f}));
    EXPECT_NEAR(rb->rotation(), 45.0f, 1e-4f);
}

TEST_F(Rigidbody2DTest, BodyNotSimulatedStaysWhereItIs) {
    auto* rb = Body("Statue", {0, 3}, 1.0f);
    // Gravity is on for this body, so staying exactly at y = 3 is due to this flag alone.
    rb->simulated = false;
    FixedSteps(10);
    EXPECT_EQ(rb->transform()->position(), (Vector3{0, 3, 0}));
    rb->simulated = true;
    FixedSteps(1);
    EXPECT_LT(rb->transform()->position().y, 3.0f);
}

TEST_F(Rigidbody2DTest, VelocitySetWhileOutOfTheWorldIsKeptForItsReturn) {
    auto* rb = Body("Pooled", {0, 0});
    rb->gameObject()->SetActive(false);
    // With its object inactive the body is out of the world, so the component has to hold the
    // value itself and pass it on when the body returns; the first step then moves it by 2 * 0.02
    // = 0.04.
    rb->SetVelocity({2.0f, 0.0f});
    EXPECT_EQ(rb->velocity(), (Vector2{2.0f, 0.0f}));
    rb->gameObject()->SetActive(true);
    FixedSteps(1);
    EXPECT_NEAR(rb->transform()->position().x, 2.0f * dt(), 1e-6f);
}

TEST_F(Rigidbody2DTest, BadValuesAreReportedAndMadeSafe) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto* rb = Body("Broken", {1.0f, 1.0f});
    Box(rb->gameObject(), {1, 1});
    rb->SetVelocity({1.0f, 0.0f});

    // A call with NaN is refused as a whole, and the velocity of (1, 0) set before it stays.
    rb->SetVelocity({nan, 0.0f});
    rb->AddForce({0.0f, nan});
    rb->MovePosition({nan, nan});
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Rigidbody2D on 'Broken': velocity is not a number"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Rigidbody2D on 'Broken': force is not a number"));
    EXPECT_EQ(rb->velocity(), (Vector2{1.0f, 0.0f}));

    // These are plain fields, so nothing is expected in the log at the moment of writing; the step
    // that reads them has to report them and use replacements.
    rb->drag = -3.0f;
    rb->mass = 0.0f;
    rb->gravityScale = nan;
    FixedSteps(1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "drag must be a number of at least 0"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "mass must be a positive number"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "gravityScale is not a number"));
    EXPECT_FLOAT_EQ(rb->velocity().x, 1.0f) << "a negative drag acts as none";
    EXPECT_NEAR(rb->velocity().y, -9.81f * dt(), 1e-5f) << "a NaN gravity scale acts as 1";

    // A transform moved to NaN: the body stays, and the next step puts the transform back.
    rb->transform()->SetPosition({nan, 0.0f, 0.0f});
    FixedSteps(1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "not a number; the body stays"));
    Vector3 p = rb->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // The body had moved on to about 1.02 before the transform was spoiled, so this shows that it
    // goes on from there and does not restart from its first position.
    EXPECT_GT(p.x, 1.0f);
}

TEST_F(Rigidbody2DTest, OverflowingMotionIsStoppedInsteadOfPoisoningTheWorld) {
    auto* rb = Body("Rocket", {0, 0});
    rb->mass = 1e-30f;
    auto* other = Body("Bystander", {5, 0});
    other->SetVelocity({1.0f, 0.0f});
    // Divided by a mass of 1e-30 this overflows a float, and so does the impulse below: 1e30 /
    // 1e-30 = 1e60, far above the limit of about 3.4e38. Both ways of applying a force are
    // covered.
    rb->AddForce({std::numeric_limits<float>::max(), 0.0f});
    rb->AddForce({0.0f, 1e30f}, ForceMode2D::IMPULSE);
    FixedSteps(1);
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "Rigidbody2D on 'Rocket': a force too large for its mass was ignored"));
    Vector3 p = rb->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    Vector2 v = rb->velocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    // The other body shares the world with the rocket and must still make its normal step of 0.02.
    EXPECT_NEAR(other->transform()->position().x, 5.0f + dt(), 1e-5f);
}

TEST_F(Rigidbody2DTest, ContentFieldsAreReflectedUnderTheirNames) {
    const TypeInfo* type = TypeRegistry::Find("Rigidbody2D");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    // Collected as std::string so that std::find compares the text with the expected literals and
    // not their addresses.
    for (const FieldInfo* f : type->AllFields()) names.push_back(f->name);
    for (const char* expected :
         {"bodyType", "simulated", "mass", "drag", "angularDrag", "gravityScale", "freezeRotation"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // Content names the body type as text, so the enum has to be readable from its own name.
    EXPECT_EQ(EnumFromString<RigidbodyType2D>("KINEMATIC"), RigidbodyType2D::KINEMATIC);
}
