#pragma once
// Components the animation tests animate and receive events on, and a fixture that reads
// the clips and controllers under tests/engine/anim/fixtures.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/anim/LegacyAnimation.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Core.hpp"
#include "tests/support/TestSupport.hpp"

namespace animtest {

struct GaugeStyle {
    ENGINE_RECORD(GaugeStyle)
public:
    float weight = 1.0f;
    static void Reflect(engine::Reflector<GaugeStyle>& r) { r.field("weight", &GaugeStyle::weight); }
};

// A stand-in for UI and render components: fields of every kind a curve can drive.
class Gauge : public engine::Behaviour {
    ENGINE_TYPE(Gauge, engine::Behaviour)

public:
    float fill = 0.0f;
    engine::Color tint{0.5f, 0.5f, 0.5f, 1.0f};
    int frame = 0;
    bool lit = false;
    engine::Vector2 offset{3.0f, 0.0f};
    GaugeStyle style;
    std::string label = "gauge";
    static void Reflect(engine::Reflector<Gauge>& r);
};

// Receives clip events and records them with the frame they came in.
class EventLog : public engine::Behaviour {
    ENGINE_TYPE(EventLog, engine::Behaviour)

public:
    std::vector<std::string> calls;
    void Ping();
    void Count(int n);
    void Scale(float f);
    void Say(std::string_view text);
    static void Reflect(engine::Reflector<EventLog>& r);
};

// On "Ping", notes where another object stands at that moment.
class PoseProbe : public engine::Behaviour {
    ENGINE_TYPE(PoseProbe, engine::Behaviour)

public:
    engine::Handle<engine::Transform> watched;
    std::vector<float> seen;
    void Ping() { seen.push_back(watched->localPosition().x); }
    static void Reflect(engine::Reflector<PoseProbe>& r) { r.method("Ping", &PoseProbe::Ping); }
};

// Records its enable and disable callbacks.
class EnableProbe : public engine::Behaviour {
    ENGINE_TYPE(EnableProbe, engine::Behaviour)

public:
    int enables = 0;
    int disables = 0;

protected:
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

class AnimTest : public testsupport::EngineTest {
protected:
    AnimTest() { options.contentDir = std::string(VORNHAL_SOURCE_DIR) + "/tests/engine/anim/fixtures"; }
    void SetUp() override {
        EngineTest::SetUp();
        // Messages logged once must be seen again by each test.
        engine::Log::ResetOnceForTests();
    }

    static std::shared_ptr<engine::AnimatorController> Controller(std::string_view json) {
        auto c = engine::AnimatorController::FromJson(json, "test");
        EXPECT_NE(c, nullptr);
        return c;
    }
    static std::shared_ptr<engine::AnimationClip> Clip(std::string_view json) {
        auto c = engine::AnimationClip::FromJson(json, "test");
        EXPECT_NE(c, nullptr);
        return c;
    }

    // A new object with an animator playing `controller`.
    static engine::Animator* MakeAnimator(const std::string& name,
                                          std::shared_ptr<engine::AnimatorController> controller) {
        auto* go = engine::GameObject::Create(name);
        auto* a = go->AddComponent<engine::Animator>();
        a->controller = std::move(controller);
        return a;
    }

    // Whether anything about animation content or templates was logged as an error (other
    // systems complain about the settings files this small content folder lacks).
    bool AnimationErrorLogged() const {
        for (const engine::LogLine& line : log->Lines())
            for (const char* prefix : {"Animation", "Animator", "Template", "Resources"})
                if (line.level == engine::LogLevel::Error && line.text.rfind(prefix, 0) == 0) return true;
        return false;
    }

    static float X(const engine::Component* c) { return c->transform()->localPosition().x; }
    static std::string State(engine::Animator* a, int layer = 0) {
        return a->GetCurrentAnimatorStateInfo(layer).name;
    }
};

}  // namespace animtest
