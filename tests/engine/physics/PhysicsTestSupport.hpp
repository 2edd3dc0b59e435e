#pragma once
// Shared pieces of the physics tests: a fixture that steps exact fixed steps, object makers
// and a behaviour that writes its trigger callbacks to one journal that outlives objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/physics/internal/PhysicsSystem.hpp"
#include "tests/support/TestSupport.hpp"

namespace physicstest {

// One line per callback: "<receiver> enter <other collider's object>" and the fixed step it came in.
struct JournalLine {
    std::string text;
    int step = 0;
    int otherColliderId = 0;
};

inline std::vector<JournalLine>& Journal() {
    static std::vector<JournalLine> lines;
    return lines;
}

inline int& CurrentStep() {
    static int step = 0;
    return step;
}

inline std::vector<std::string> JournalTexts() {
    std::vector<std::string> out;
    for (const auto& l : Journal()) out.push_back(l.text);
    return out;
}

inline int CountOf(const std::string& text) {
    return static_cast<int>(std::count_if(Journal().begin(), Journal().end(),
                                          [&](const JournalLine& l) { return l.text == text; }));
}

inline const JournalLine* Find(const std::string& text) {
    for (const auto& l : Journal())
        if (l.text == text) return &l;
    return nullptr;
}

class TriggerRecorder : public engine::Behaviour {
    ENGINE_TYPE(TriggerRecorder, engine::Behaviour)

public:
    std::string label;
    std::function<void(TriggerRecorder&, engine::Collider2D*)> onEnter;
    std::function<void(TriggerRecorder&, engine::Collider2D*)> onExit;

protected:
    void OnTriggerEnter2D(engine::Collider2D* other) override {
        // Reading through `other` also proves it is alive (the sanitizer would object).
        Journal().push_back(
            {label + " enter " + other->gameObject()->name(), CurrentStep(), other->GetInstanceID()});
        if (onEnter) onEnter(*this, other);
    }
    void OnTriggerExit2D(engine::Collider2D* other) override {
        Journal().push_back(
            {label + " exit " + other->gameObject()->name(), CurrentStep(), other->GetInstanceID()});
        if (onExit) onExit(*this, other);
    }
};

class PhysicsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Log::ResetOnceForTests();
        Journal().clear();
        CurrentStep() = 0;
    }

    static float dt() { return engine::Time::fixedDeltaTime(); }

    // Frames of exactly one fixed step each; CurrentStep() counts them for the journal.
    void FixedSteps(int n) {
        for (int i = 0; i < n; ++i) {
            ++CurrentStep();
            engine::Engine::Tick(engine::Time::fixedDeltaTime());
        }
    }

    static engine::GameObject* Make(const std::string& name, engine::Vector2 position) {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(engine::Vector3{position.x, position.y, 0.0f});
        return go;
    }

    // A body with no collider, free of gravity unless asked.
    static engine::Rigidbody2D* Body(const std::string& name, engine::Vector2 position,
                                     float gravityScale = 0.0f) {
        auto* rb = Make(name, position)->AddComponent<engine::Rigidbody2D>();
        rb->gravityScale = gravityScale;
        return rb;
    }

    static engine::BoxCollider2D* Box(engine::GameObject* go, engine::Vector2 size, bool trigger = false) {
        auto* box = go->AddComponent<engine::BoxCollider2D>();
        box->size = size;
        box->isTrigger = trigger;
        return box;
    }

    static engine::CircleCollider2D* Circle(engine::GameObject* go, float radius, bool trigger = false) {
        auto* circle = go->AddComponent<engine::CircleCollider2D>();
        circle->radius = radius;
        circle->isTrigger = trigger;
        return circle;
    }

    static TriggerRecorder* Recorder(engine::GameObject* go, const std::string& label) {
        auto* r = go->AddComponent<TriggerRecorder>();
        r->label = label;
        return r;
    }

    static int BodyCount() { return engine::Engine::GetSystem<engine::PhysicsSystem>()->bodyCount(); }
};

}  // namespace physicstest
