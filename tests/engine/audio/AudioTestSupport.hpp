#pragma once
// Shared by the audio tests: the headless engine (dummy audio driver) with the real
// content, and helpers to make sources and step until something happens.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Core.hpp"
#include "tests/support/TestSupport.hpp"

namespace audiotest {

constexpr float DT = 1.0f / 60.0f;

// The folder of test-only files (an Ogg clip) beside these tests.
inline std::string DataDir() { return std::string(VORNHAL_SOURCE_DIR) + "/tests/engine/audio/data"; }

class AudioTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        engine::Log::ResetOnceForTests();
        testsupport::EngineTest::SetUp();
    }

    static std::shared_ptr<engine::AudioClip> Clip(const std::string& path) {
        return engine::Resources::Load<engine::AudioClip>(path);
    }

    // A source on a new object; playOnAwake is off so nothing starts by itself.
    static engine::AudioSource* MakeSource(const std::string& name,
                                           const std::shared_ptr<engine::AudioClip>& clip,
                                           int priority = 128) {
        auto* go = engine::GameObject::Create(name);
        auto* s = go->AddComponent<engine::AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        s->priority = priority;
        return s;
    }

    // Steps frames until `done` holds, at most `limit` frames; returns the frames stepped,
    // or -1 when it never held.
    int StepUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int frames = 1; frames <= limit; ++frames) {
            Step(1, DT);
            if (done()) return frames;
        }
        return -1;
    }

    // The busy voice of a source's object, if any.
    static std::optional<engine::AudioVoiceInfo> VoiceOf(const std::string& objectName,
                                                         bool oneShot = false) {
        for (auto& v : engine::AudioDevice::Voices())
            if (v.source == objectName && v.oneShot == oneShot) return v;
        return std::nullopt;
    }

    // Waits for the mixer thread, which runs on the wall clock. The deadline only keeps a
    // broken device from hanging the run.
    static bool WaitForDevice(const std::function<bool()>& done,
                              std::chrono::seconds deadline = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
};

}  // namespace audiotest
