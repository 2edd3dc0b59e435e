#pragma once
// The engine's heartbeat. Tick(dt) runs one frame in a fixed order:
//   1. input and other early systems (input, UI events, web requests, service queues)
//   2. fixed steps of 0.02 s on scaled time, at most 8 (FixedUpdate, then physics); a frame
//      longer than that skips the rest, and the fixed clock jumps with it so that it never
//      falls behind the frame clock
//   3. Start of behaviours that have not started, then Update
//   4. named timers that are due, then routines
//   5. animation (advance, apply, then dispatch events)
//   6. LateUpdate
//   7. end of frame: routines waiting for it, deferred destroys, scene activation
//   8. render
// Subsystems plug into these phases as EngineSystems. Process-wide statics go back to their
// first-use state through the list in StaticReset.hpp when the engine starts and stops.

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/StaticReset.hpp"

namespace engine {

struct EngineOptions {
    bool headless = false;
    // Headless runs with a software renderer on an offscreen surface (for screenshots) rather
    // than none at all.
    bool offscreenRenderer = false;
    bool touch = false;  // act as the mobile platform
    bool developer = false;
    int width = 1280;
    int height = 720;
    std::uint32_t seed = 0;
    bool seeded = false;
    std::string contentDir;   // empty: the project's content folder
    std::string dataDir;      // empty: the data directory rule
    std::string inputScript;  // a scripted input file for headless runs
    float fixedDeltaTime = 0.02f;
    int maxFixedStepsPerFrame = 8;
};

// Where a system sits within each phase of the frame: lower runs first. Every system names its slot
// here, so the whole order reads in one place.
enum class SystemOrder : int {
    DATA = -10,  // preferences: loaded before anything reads them
    INPUT = 0,   // devices or the input script
    LOCALIZATION = 5,
    UI_EVENTS = 10,    // pointer events from this frame's input
    NETWORK = 15,      // web requests make progress and finish
    SERVICES = 20,     // simulated platform services answer queued calls
    ADVERT_CARD = 21,  // the full-screen service card, over the services' answers
    PHYSICS = 50,
    ANIMATION = 60,
    SKELETONS = 61,
    AUDIO = 70,
    SCENES = 100,  // scene activation at the end of the frame
    RENDER = 200,
};

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void EarlyUpdate() {}
    virtual void FixedStep() {}
    virtual void AnimationUpdate() {}
    virtual void EndOfFrame() {}
    virtual void Render() {}
    // Runs after a new scene became active.
    virtual void OnSceneActivated() {}
    // Runs first at shutdown, before any object is destroyed: save what must not be lost should
    // an OnDestroy fail.
    virtual void BeforeShutdown() {}
};

class Engine {
public:
    // Resets the process-wide statics, then starts every registered system. Safe to call again
    // after Shutdown (tests do).
    static void Init(const EngineOptions& options);
    // Lets the systems save (BeforeShutdown), destroys every object and scene (also those made
    // by OnDestroy on the way), stops the systems and resets the process-wide statics.
    static void Shutdown();
    static bool isInitialized();
    static const EngineOptions& options();

    // Runs one frame of `dt` real seconds.
    static void Tick(float dt);

    template <class T>
    static T* GetSystem() {
        return static_cast<T*>(FindSystem(typeid(T)));
    }

    using SystemFactory = std::unique_ptr<EngineSystem> (*)(const EngineOptions&);
    // Systems register themselves at start-up; lower order runs first within each phase.
    static void RegisterSystem(std::type_index type, SystemOrder order, SystemFactory factory);

private:
    static EngineSystem* FindSystem(std::type_index type);
};

namespace detail {
struct SystemRegistrar {
    SystemRegistrar(std::type_index type, SystemOrder order, Engine::SystemFactory factory) {
        Engine::RegisterSystem(type, order, factory);
    }
};
}  // namespace detail

#define ENGINE_SYSTEM_CAT2(a, b) a##b
#define ENGINE_SYSTEM_CAT(a, b) ENGINE_SYSTEM_CAT2(a, b)
// Registers an EngineSystem subclass constructible from EngineOptions, in its SystemOrder slot
// (a member name: ENGINE_REGISTER_SYSTEM(AudioSystem, AUDIO)). Place in its .cpp.
#define ENGINE_REGISTER_SYSTEM(T, order)                                                        \
    static const ::engine::detail::SystemRegistrar ENGINE_SYSTEM_CAT(engineSystem_, __LINE__) { \
        typeid(T), ::engine::SystemOrder::order,                                                \
            [](const ::engine::EngineOptions& o) -> std::unique_ptr<::engine::EngineSystem> {   \
                return std::make_unique<T>(o);                                                  \
            }                                                                                   \
    }

}  // namespace engine
