// The world's membership: bodies and colliders enter and leave with their components and
// objects, scene changes and engine restarts leave nothing behind.

#include <gtest/gtest.h>

#include <string>

#include "engine/content/SceneManager.hpp"
#include "tests/engine/physics/PhysicsTestSupport.hpp"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

// Checks that the world holds exactly the bodies that the living components call for.
// ExpectedBodies works the number out from the objects and BodyCount asks the physics system, so a
// body left behind or lost shows as a difference between the two. The tests compare them across
// removals and a scene load, and expect an empty world after an engine restart. Trigger callbacks
// are read from the shared journal, which can still be checked after the objects named in it are
// gone.
class PhysicsSystemTest : public PhysicsTest {
protected:
    // The bodies the world should hold: one per rigidbody in it, one per static collider.
    static int ExpectedBodies() {
        // A collider attached to a body shares that body and adds nothing. One object with a
        // rigidbody and two colliders counts as 1; with its rigidbody disabled it counts as 2, one
        // static body for each collider.
        int n = 0;
        for (auto* rb : GameObject::FindObjectsOfType<Rigidbody2D>())
            if (rb->isActiveAndEnabled()) ++n;
        for (auto* c : GameObject::FindObjectsOfType<Collider2D>())
            if (c->isActiveAndEnabled() && !c->attachedRigidbody()) ++n;
        return n;
    }
};

}  // namespace

TEST_F(PhysicsSystemTest, BodiesLeaveTheWorldWithTheirComponentOrObject) {
    enum class Removal { DISABLE_BODY, DESTROY_BODY, DEACTIVATE, DESTROY_OBJECT };
    struct Case {
        const char* name;
        Removal removal;
        int bodiesAfter;  // a collider left without its body stays as a static one
        bool colliderStays;
    };
    const Case cases[] = {
        {"rigidbody disabled", Removal::DISABLE_BODY, 1, true},
        {"rigidbody destroyed", Removal::DESTROY_BODY, 1, true},
        {"object deactivated", Removal::DEACTIVATE, 0, false},
        {"object destroyed", Removal::DESTROY_OBJECT, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rb = Body("Unit", {0, 0}, 1.0f);
        GameObject* go = rb->gameObject();
        // The raw pointer must not be used once the object is destroyed, so the handle decides
        // below whether go may still be read.
        Handle<GameObject> handle(go);
        Box(go, {1, 1});
        FixedSteps(1);
        ASSERT_EQ(BodyCount(), 1);
        switch (c.removal) {
            case Removal::DISABLE_BODY:
                rb->SetEnabled(false);
                break;
            case Removal::DESTROY_BODY:
                Object::DestroyImmediate(rb);
                break;
            case Removal::DEACTIVATE:
                go->SetActive(false);
                break;
            case Removal::DESTROY_OBJECT:
                Object::Destroy(go);
                break;
        }
        // Object::Destroy, unlike DestroyImmediate, may take effect later in the frame, so the
        // count is read after steps have run.
        FixedSteps(2);
        EXPECT_EQ(BodyCount(), c.bodiesAfter);
        EXPECT_EQ(BodyCount(), ExpectedBodies());
        if (handle) {
            float y = go->transform()->position().y;
            FixedSteps(5);
            EXPECT_EQ(go->transform()->position().y, y) << "nothing moves it any more";
            // Asked at the height where the object came to rest, since it had already begun to
            // fall in the first step.
            EXPECT_EQ(Physics2D::OverlapPoint({0.0f, y}) != nullptr, c.colliderStays);
        }
        if (c.removal == Removal::DEACTIVATE) {
            float y = go->transform()->position().y;
            go->SetActive(true);
            FixedSteps(1);
            EXPECT_EQ(BodyCount(), 1) << "back in the world when active again";
            EXPECT_LT(go->transform()->position().y, y) << "and falling again";
        }
        // Each case must leave an empty world, because the next one expects exactly one body after
        // its own set-up.
        if (handle) Object::DestroyImmediate(handle.Get());
        EXPECT_EQ(BodyCount(), 0);
    }
}

TEST_F(PhysicsSystemTest, SceneChangeTakesTheOldScenesBodiesAlong) {
    auto* kept = Body("Kept", {0, 0});
    kept->SetVelocity({1.0f, 0.0f});
    Box(kept->gameObject(), {1, 1}, true);
    Recorder(kept->gameObject(), "kept");
    Object::DontDestroyOnLoad(kept->gameObject());
    Handle<GameObject> old[3];
    // The old bodies stand 2 apart with radius 0.5. The kept box reaches to about x = 0.5 and so
    // overlaps Old0 but not Old1, whose edge is at 1.5, and the journal gets a single enter line.
    for (int i = 0; i < 3; ++i) {
        auto* rb = Body("Old" + std::to_string(i), {2.0f * static_cast<float>(i), 0});
        Circle(rb->gameObject(), 0.5f, true);
        old[i] = rb->gameObject();
    }
    Box(Make("Wall", {0, 5}), {1, 1});
    FixedSteps(1);
    // Kept, the three old bodies, and the static body of the wall.
    ASSERT_EQ(BodyCount(), 5);
    ASSERT_EQ(physicstest::JournalTexts(), (std::vector<std::string>{"kept enter Old0"}));

    ASSERT_TRUE(SceneManager::LoadScene("CoreDemo"));
    // A step runs between the load request and the checks, giving the change of scene a frame to
    // take place.
    FixedSteps(1);
    for (auto& h : old) EXPECT_FALSE(h);
    // Compared with a fresh count and not with a fixed number, because the loaded scene may bring
    // bodies of its own.
    EXPECT_EQ(BodyCount(), ExpectedBodies());
    const float x = kept->transform()->position().x;
    FixedSteps(10);
    EXPECT_NEAR(kept->transform()->position().x, x + 10 * dt(), 1e-4f) << "the kept body goes on";
    // The exit line has to appear once although the partner was destroyed and did not move away.
    EXPECT_EQ(physicstest::JournalTexts(), (std::vector<std::string>{"kept enter Old0", "kept exit Old0"}))
        << "the kept trigger hears that its partner went with the old scene";
}

TEST_F(PhysicsSystemTest, EngineRestartWithOverlappingTriggersIsClean) {
    auto* a = Body("A", {0, 0});
    Circle(a->gameObject(), 1.0f, true);
    Recorder(a->gameObject(), "a");
    auto* b = Body("B", {0.5f, 0});
    Circle(b->gameObject(), 1.0f, true);
    FixedSteps(1);
    ASSERT_EQ(physicstest::CountOf("a enter B"), 1);
    // Shut down while the pair still overlaps, so teardown has to deal with a live contact. The
    // pointers a and b are not used after this.
    Engine::Shutdown();
    EXPECT_EQ(PhysicsSystem::World(), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr) << "queries answer nothing without an engine";
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}));
    Engine::Init(options);
    ASSERT_NE(PhysicsSystem::World(), nullptr);
    // The new engine starts with an empty world; neither body of the old run comes back.
    EXPECT_EQ(BodyCount(), 0);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
}
