// Trigger contacts: one enter and one exit per pair, told to both objects after the step,
// exits when a collider leaves the world, and callbacks that change the world while told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestSupport.hpp"

using namespace engine;
using physicstest::CountOf;
using physicstest::Find;
using physicstest::Journal;
using physicstest::JournalTexts;
using physicstest::PhysicsTest;
using physicstest::TriggerRecorder;
using Texts = std::vector<std::string>;

namespace {

// Tests which trigger callbacks two objects receive as their colliders begin and stop overlapping,
// and what happens when a callback changes the world. A test builds a mover and a gate through the
// fixture, runs fixed steps, then compares the journal written by the recorders with an exact,
// ordered list. An entry reads as the recorder's label, the event and the other object's name, so
// "mover enter Gate" comes from the recorder on the mover. The recorders share one journal that
// keeps growing across steps, so tests that build several scenes clear it between them.
class Thrower : public Behaviour {
    ENGINE_TYPE(Thrower, Behaviour)

protected:
    // The text is looked up in the error log later, so it has to stay the same as in the test that
    // adds this behaviour.
    void OnTriggerEnter2D(Collider2D*) override { throw std::runtime_error("bad handler"); }
};

class TriggerContactsTest : public PhysicsTest {
protected:
    // A trigger circle (radius 0.5) that crosses the gate box (1 x 1 at the origin) at 0.1 per
    // step: it overlaps from step 41 (x = -0.93) and leaves in step 61 (x = 1.07).
    Rigidbody2D* MakeMover(RigidbodyType2D type = RigidbodyType2D::DYNAMIC, bool trigger = true) {
        // The odd 0.03 keeps the path clear of exact touching at x = -1 and x = 1. Step 40 ends at
        // -1.03 and step 60 at 0.97, so rounding cannot move an enter or exit into a neighbouring
        // step.
        auto* rb = Body("Mover", {-5.03f, 0.0f});
        rb->bodyType = type;
        moverCollider = Circle(rb->gameObject(), 0.5f, trigger);
        Recorder(rb->gameObject(), "mover");
        rb->SetVelocity({5.0f, 0.0f});
        return rb;
    }
    // Without a rigidbody the gate is a static collider. Tests that need a moving or kinematic
    // gate add the body themselves.
    GameObject* MakeGate(bool trigger = false) {
        auto* gate = Make("Gate", {0, 0});
        gateCollider = Box(gate, {1, 1}, trigger);
        Recorder(gate, "gate");
        return gate;
    }
    // A stationary trigger already overlapping the gate, both told of the enter.
    void MakeOverlappingPair() {
        // The circle spans x from 0 to 1 and the gate from -0.5 to 0.5, so they overlap from the
        // first step without any motion.
        auto* rb = Body("Mover", {0.5f, 0.0f});
        moverCollider = Circle(rb->gameObject(), 0.5f, true);
        Recorder(rb->gameObject(), "mover");
        // The gate comes second on purpose: the order in which the colliders are made decides who
        // is told first, and the list below expects the mover first.
        MakeGate();
        FixedSteps(1);
        ASSERT_EQ(JournalTexts(), (Texts{"mover enter Gate", "gate enter Mover"}));
        // The enter entries are dropped so that callers compare only what their own action causes.
        Journal().clear();
    }

    // Both pointers refer to the newest mover and gate. They are plain pointers that nothing
    // resets when the object is destroyed, so build a new pair before using them again.
    Collider2D* moverCollider = nullptr;
    Collider2D* gateCollider = nullptr;
};

}  // namespace

TEST_F(TriggerContactsTest, BodyMovingThroughAGateEntersAndExitsOnceOnBothSides) {
    MakeMover();
    MakeGate();
    const int moverId = moverCollider->GetInstanceID();
    const int gateId = gateCollider->GetInstanceID();
    // The mover ends at x = 9.97, 89 steps after the exit, which leaves plenty of time for a
    // repeated enter or exit to show up.
    FixedSteps(150);
    EXPECT_EQ(JournalTexts(),
              (Texts{"mover enter Gate", "gate enter Mover", "mover exit Gate", "gate exit Mover"}));
    // The EXPECT above lets the test go on after a mismatch. This stops it on a wrong count,
    // before the pointers returned by Find are dereferenced.
    ASSERT_EQ(Journal().size(), 4u);
    // Told in the step the overlap began and ended, with the other side's collider.
    EXPECT_EQ(Find("mover enter Gate")->step, 41);
    EXPECT_EQ(Find("gate enter Mover")->step, 41);
    EXPECT_EQ(Find("mover exit Gate")->step, 61);
    EXPECT_EQ(Find("gate exit Mover")->step, 61);
    // Each side gets the collider of the other one, not its own, so the ids are crossed.
    EXPECT_EQ(Find("mover enter Gate")->otherColliderId, gateId);
    EXPECT_EQ(Find("gate enter Mover")->otherColliderId, moverId);
    EXPECT_EQ(Find("gate exit Mover")->otherColliderId, moverId);
}

// At least one side is a trigger and at least one has a body in each case. The journal must come
// out the same whichever side carries the trigger and whatever the body types are.
TEST_F(TriggerContactsTest, EveryPairingOfBodyKindsReportsItsOverlap) {
    struct Case {
        const char* name;
        RigidbodyType2D mover;
        bool moverTrigger;
        bool gateBody;  // the gate has a rigidbody of its own
        // Read only when gateBody is true; the cases without a gate body leave it as {}.
        RigidbodyType2D gate;
        bool gateTrigger;
    };
    const Case cases[] = {
        {"dynamic trigger, static gate", RigidbodyType2D::DYNAMIC, true, false, {}, false},
        {"kinematic trigger, static gate", RigidbodyType2D::KINEMATIC, true, false, {}, false},
        {"dynamic box, static trigger gate", RigidbodyType2D::DYNAMIC, false, false, {}, true},
        {"kinematic box, kinematic trigger gate", RigidbodyType2D::KINEMATIC, false, true,
         RigidbodyType2D::KINEMATIC, true},
        {"dynamic trigger, dynamic trigger gate", RigidbodyType2D::DYNAMIC, true, true,
         RigidbodyType2D::DYNAMIC, true},
        {"kinematic trigger, static-type body gate", RigidbodyType2D::KINEMATIC, true, true,
         RigidbodyType2D::STATIC, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        physicstest::CurrentStep() = 0;
        auto* mover = MakeMover(c.mover, c.moverTrigger);
        GameObject* gate = MakeGate(c.gateTrigger);
        if (c.gateBody) {
            auto* rb = gate->AddComponent<Rigidbody2D>();
            rb->bodyType = c.gate;
            // Gravity could pull a dynamic gate away from the origin, which would spoil both the
            // overlap and the position check below.
            rb->gravityScale = 0.0f;
        }
        FixedSteps(150);
        EXPECT_EQ(JournalTexts(),
                  (Texts{"mover enter Gate", "gate enter Mover", "mover exit Gate", "gate exit Mover"}));
        EXPECT_EQ(gate->transform()->position(), (Vector3{0, 0, 0})) << "a trigger pushes nothing";
        // The objects are removed before the next case, since a leftover gate at the origin would
        // also report the next mover. The pair has already ended by then.
        Object::DestroyImmediate(mover->gameObject());
        Object::DestroyImmediate(gate);
    }
}

// A pair needs a rigidbody on at least one side, even when one collider is a trigger and even when
// a static collider is moved into the other.
TEST_F(TriggerContactsTest, StaticCollidersNeverReportEachOther) {
    auto* a = Make("Sign", {0, 0});
    Box(a, {1, 1}, true);
    Recorder(a, "sign");
    auto* b = Make("Post", {3, 0});
    Box(b, {1, 1});
    FixedSteps(2);
    // From x = 3 the two unit boxes are apart; at 0.2 they overlap by 0.8, and still nothing may
    // be reported.
    b->transform()->SetPosition({0.2f, 0, 0});
    FixedSteps(2);
    EXPECT_TRUE(Journal().empty());
    // Give the post a body and the pair counts.
    b->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::KINEMATIC;
    // One step is enough for the overlap that already exists to count as an enter. Only the sign
    // has a recorder, hence the single entry.
    FixedSteps(1);
    EXPECT_EQ(JournalTexts(), (Texts{"sign enter Post"}));
}

// The child has no rigidbody of its own, so its box belongs to the body of its parent. All three
// shapes overlap at the origin, two of them triggers, yet none may report another.
TEST_F(TriggerContactsTest, CollidersOfOneBodyDoNotTriggerEachOther) {
    auto* rb = Body("Unit", {0, 0});
    Circle(rb->gameObject(), 1.0f, true);
    Box(rb->gameObject(), {1, 1});
    auto* child = GameObject::Create("Hitbox");
    child->transform()->SetParent(rb->transform(), false);
    Box(child, {1, 1}, true);
    Recorder(rb->gameObject(), "unit");
    Recorder(child, "hitbox");
    FixedSteps(5);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(TriggerContactsTest, EveryEnabledBehaviourOfTheCollidersObjectIsTold) {
    MakeOverlappingPair();
    // This leaves a recorded mover in place without a gate. The removal itself writes a mover
    // exit, which the next line throws away.
    Object::DestroyImmediate(gateCollider->gameObject());
    Journal().clear();

    auto* gate = MakeGate();
    // The thrower sits between two recorders, so the entry from "second" proves that the exception
    // did not stop the remaining behaviours from being told.
    gate->AddComponent<Thrower>();
    Recorder(gate, "second");
    Recorder(gate, "off")->SetEnabled(false);
    auto* child = GameObject::Create("Decor");
    child->transform()->SetParent(gate->transform(), false);
    Recorder(child, "child");
    FixedSteps(1);
    EXPECT_EQ(JournalTexts(), (Texts{"mover enter Gate", "gate enter Mover", "second enter Mover"}))
        << "the disabled behaviour and the child object without a collider are not told";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "bad handler")) << "a throwing handler ends only itself";
}

// The side that stays is told of the exit in each case. The gate hears of it only if its object is
// still active, as when just its collider is disabled or destroyed.
TEST_F(TriggerContactsTest, ColliderLeavingTheWorldWhileOverlappingEndsThePairOnce) {
    enum class Removal {
        DISABLE_COLLIDER,
        DEACTIVATE_OBJECT,
        DESTROY_AT_FRAME_END,
        DESTROY_NOW,
        DESTROY_COLLIDER
    };
    struct Case {
        const char* name;
        Removal removal;
        Texts expected;  // the gate's own behaviours hear of it only while they are active
    };
    const Case cases[] = {
        {"collider disabled", Removal::DISABLE_COLLIDER, {"mover exit Gate", "gate exit Mover"}},
        {"object deactivated", Removal::DEACTIVATE_OBJECT, {"mover exit Gate"}},
        {"object destroyed at the end of the frame", Removal::DESTROY_AT_FRAME_END, {"mover exit Gate"}},
        {"object destroyed at once", Removal::DESTROY_NOW, {"mover exit Gate"}},
        {"collider destroyed", Removal::DESTROY_COLLIDER, {"mover exit Gate", "gate exit Mover"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing here matters because MakeOverlappingPair compares the whole journal. The
        // previous case left its own entries, and its cleanup may have added another exit.
        Journal().clear();
        MakeOverlappingPair();
        GameObject* gate = gateCollider->gameObject();
        // A handle can still be tested after the object is gone, which the cleanup needs because
        // some removals destroy the gate and others leave it.
        Handle<GameObject> gateHandle(gate);
        switch (c.removal) {
            case Removal::DISABLE_COLLIDER:
                gateCollider->SetEnabled(false);
                break;
            case Removal::DEACTIVATE_OBJECT:
                gate->SetActive(false);
                break;
            case Removal::DESTROY_AT_FRAME_END:
                Object::Destroy(gate);
                // Destroy is deferred, so this case has to run a step before the exit can appear.
                // The other removals report without one.
                FixedSteps(1);
                break;
            case Removal::DESTROY_NOW:
                Object::DestroyImmediate(gate);
                break;
            case Removal::DESTROY_COLLIDER:
                Object::DestroyImmediate(gateCollider);
                break;
        }
        EXPECT_EQ(JournalTexts(), c.expected) << "told at once, while the collider still exists";
        // Further steps must not find the ended pair again and report a second exit.
        FixedSteps(5);
        EXPECT_EQ(JournalTexts(), c.expected) << "and never again";
        if (c.removal == Removal::DISABLE_COLLIDER) {
            gateCollider->SetEnabled(true);
            FixedSteps(1);
            // The journal still holds the exits from before, so the enter is counted instead of
            // comparing the whole list.
            EXPECT_EQ(CountOf("mover enter Gate"), 1) << "enabled again, the pair begins again";
        }
        Object::DestroyImmediate(moverCollider->gameObject());
        if (gateHandle) Object::DestroyImmediate(gateHandle.Get());
    }
}

TEST_F(TriggerContactsTest, BodyThatStopsBeingSimulatedLeavesItsPairs) {
    MakeOverlappingPair();
    auto* rb = moverCollider->attachedRigidbody();
    ASSERT_NE(rb, nullptr);
    // Unlike disabling a collider, this is checked only after a step has run. Both objects stay
    // active, so both sides hear the exit.
    rb->simulated = false;
    FixedSteps(1);
    EXPECT_EQ(JournalTexts(), (Texts{"mover exit Gate", "gate exit Mover"}));
    rb->simulated = true;
    FixedSteps(1);
    EXPECT_EQ(CountOf("mover enter Gate"), 1);
}

// A recorder writes its entry before it runs onEnter, so the enter comes ahead of whatever the
// action causes. Each action hits the pair while its enter is still being delivered.
TEST_F(TriggerContactsTest, CallbacksMayDestroyDisableOrCreateWhileBeingTold) {
    // Colliders are made mover first, so the mover is told before the gate.
    struct Case {
        const char* name;
        bool onMover;  // the handler sits on the mover (else on the gate)
        std::function<void(TriggerRecorder&, Collider2D*)> action;
        // A side that never got its enter gets no exit either. When the mover disables the gate's
        // collider, the gate's object stays active and yet the gate writes nothing. With a
        // deferred destroy the mover still exists, so the gate does get its enter first.
        Texts expected;
    };
    const Case cases[] = {
        {"mover destroys the gate at once",
         true,
         [](TriggerRecorder&, Collider2D* other) { Object::DestroyImmediate(other->gameObject()); },
         {"mover enter Gate", "mover exit Gate"}},
        {"gate destroys the mover at once",
         false,
         [](TriggerRecorder&, Collider2D* other) { Object::DestroyImmediate(other->gameObject()); },
         {"mover enter Gate", "gate enter Mover", "gate exit Mover"}},
        {"gate destroys the mover at the end of the frame",
         false,
         [](TriggerRecorder&, Collider2D* other) { Object::Destroy(other->gameObject()); },
         {"mover enter Gate", "gate enter Mover", "gate exit Mover"}},
        {"mover destroys itself at the end of the frame",
         true,
         [](TriggerRecorder& self, Collider2D*) { Object::Destroy(self.gameObject()); },
         {"mover enter Gate", "gate enter Mover", "gate exit Mover"}},
        {"mover disables the gate's collider",
         true,
         [](TriggerRecorder&, Collider2D* other) { other->SetEnabled(false); },
         {"mover enter Gate", "mover exit Gate"}},
        {"gate deactivates itself",
         false,
         [](TriggerRecorder& self, Collider2D*) { self.gameObject()->SetActive(false); },
         {"mover enter Gate", "gate enter Mover", "mover exit Gate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        auto* rb = Body("Mover", {0.5f, 0.0f});
        moverCollider = Circle(rb->gameObject(), 0.5f, true);
        auto* moverRecorder = Recorder(rb->gameObject(), "mover");
        GameObject* gate = MakeGate();
        auto* gateRecorder = gate->GetComponent<TriggerRecorder>();
        // Both handles are taken before the steps, because the action may destroy either object
        // and the plain pointers would then be unusable.
        Handle<GameObject> moverHandle(rb->gameObject());
        Handle<GameObject> gateHandle(gate);
        (c.onMover ? moverRecorder : gateRecorder)->onEnter = c.action;
        // The first step delivers the enter and runs the action. The other two let deferred
        // destroys take effect and would expose a repeated callback.
        FixedSteps(3);
        EXPECT_EQ(JournalTexts(), c.expected);
        if (moverHandle) Object::DestroyImmediate(moverHandle.Get());
        if (gateHandle) Object::DestroyImmediate(gateHandle.Get());
    }
}

TEST_F(TriggerContactsTest, BodiesAddedInsideACallbackJoinFromTheNextStep) {
    MakeMover();
    GameObject* gate = MakeGate();
    gate->GetComponent<TriggerRecorder>()->onEnter = [spawned = false](TriggerRecorder&,
                                                                       Collider2D* other) mutable {
        // The spawned trigger can overlap the gate as well and call this handler again; the flag,
        // kept inside the mutable lambda, limits it to one spawn.
        if (spawned) return;
        spawned = true;
        // A second gate right where the mover is: found in the next step, not during this one.
        Vector3 p = other->transform()->position();
        auto* spawn = GameObject::Create("Spawn");
        spawn->transform()->SetPosition(p);
        // The kinematic body lets the spawn stay where it was placed.
        spawn->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::KINEMATIC;
        auto* box = spawn->AddComponent<BoxCollider2D>();
        box->isTrigger = true;
        spawn->AddComponent<TriggerRecorder>()->label = "spawn";
    };
    // Step 41 brings the enter that spawns the object, and step 42 is the one in which its pair
    // must be found. The mover advances only 0.1 in between, so it is still inside.
    FixedSteps(42);
    EXPECT_EQ(Find("mover enter Gate")->step, 41);
    // Find gives null for a missing entry, so this must hold before the next line dereferences the
    // result.
    ASSERT_NE(Find("mover enter Spawn"), nullptr);
    EXPECT_EQ(Find("mover enter Spawn")->step, 42);
    EXPECT_EQ(CountOf("spawn enter Mover"), 1);
}
