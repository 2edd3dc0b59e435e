#include "engine/core/Engine.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/Application.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/internal/World.hpp"

namespace engine {
namespace {

struct SystemEntry {
    std::type_index type;
    SystemOrder order;
    Engine::SystemFactory factory;
};

std::vector<SystemEntry>& Factories() {
    static std::vector<SystemEntry> factories;
    return factories;
}

struct EngineState {
    bool initialized = false;
    EngineOptions options;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems;
    double fixedAccumulator = 0.0;
};

EngineState& State() {
    static EngineState state;
    return state;
}

template <class F>
void ForEachSystem(F&& fn) {
    for (auto& [type, system] : State().systems) fn(*system);
}

}  // namespace

void Engine::RegisterSystem(std::type_index type, SystemOrder order, SystemFactory factory) {
    Factories().push_back({type, order, factory});
}

EngineSystem* Engine::FindSystem(std::type_index type) {
    for (auto& [t, s] : State().systems)
        if (t == type) return s.get();
    return nullptr;
}

bool Engine::isInitialized() { return State().initialized; }

const EngineOptions& Engine::options() { return State().options; }

void Engine::Init(const EngineOptions& options) {
    if (State().initialized) Shutdown();
    auto& s = State();
    // Time, random, input and the rest start from their first-use state; the options go on top.
    detail::RunStaticResets();
    s.options = options;
    s.fixedAccumulator = 0.0;
    const bool fixedValid = std::isfinite(options.fixedDeltaTime) && options.fixedDeltaTime > 0.0f;
    TimeAccess::SetFixedDeltaTime(fixedValid ? options.fixedDeltaTime : 0.02f);
    Random::InitState(options.seeded ? options.seed : std::random_device{}());
    Application::Configure(options.touch ? RuntimePlatform::ANDROID : RuntimePlatform::DESKTOP,
                           options.developer, options.headless, options.dataDir, options.contentDir);
    detail::GetWorld();

    auto factories = Factories();
    std::stable_sort(factories.begin(), factories.end(),
                     [](const SystemEntry& a, const SystemEntry& b) { return a.order < b.order; });
    s.initialized = true;
    for (auto& f : factories) s.systems.emplace_back(f.type, f.factory(options));
}

void Engine::Shutdown() {
    auto& s = State();
    // Saves come first, so that an OnDestroy that fails during the teardown loses nothing.
    for (auto& [type, system] : s.systems)
        detail::Guarded(nullptr, "shutdown", [&system = system] { system->BeforeShutdown(); });
    // Objects go next: their OnDestroy and destructors may still talk to the systems.
    detail::ResetWorld();
    while (!s.systems.empty()) s.systems.pop_back();
    s.initialized = false;
    s.fixedAccumulator = 0.0;
    detail::RunStaticResets();
}

void Engine::Tick(float dt) {
    auto& s = State();
    // A broken frame time (NaN, infinite, negative) is an empty frame: one bad value must not
    // poison the clocks for the rest of the run.
    if (!std::isfinite(dt) || dt < 0.0f || !std::isfinite(dt * Time::scale)) dt = 0.0f;

    // The clocks.
    ++Time::frames;
    Time::unscaledDelta = dt;
    Time::unscaledTimeValue += dt;
    Time::delta = dt * Time::scale;
    Time::timeValue += Time::delta;

    // 1. Input and other early systems.
    ForEachSystem([](EngineSystem& sys) { sys.EarlyUpdate(); });

    // 2. Fixed steps on scaled time; none at time scale 0.
    const double step = Time::fixedDelta;
    const int maxSteps = std::max(1, s.options.maxFixedStepsPerFrame);
    s.fixedAccumulator += Time::delta;
    // A frame too long to catch up skips what the steps cannot run rather than spiralling. The
    // fixed clock jumps over the skipped part, so the steps that do run end level with the frame
    // clock and a timer started in one waits its whole delay.
    const double catchUp = step * maxSteps;
    if (s.fixedAccumulator > catchUp) {
        Time::fixedTimeValue += s.fixedAccumulator - catchUp;
        s.fixedAccumulator = catchUp;
    }
    int steps = 0;
    while (s.fixedAccumulator + 1e-9 >= step && steps < maxSteps) {
        detail::RunPendingStarts();
        Time::inFixedStep = true;
        Time::fixedTimeValue += step;
        detail::RunFixedUpdates();
        ForEachSystem([](EngineSystem& sys) { sys.FixedStep(); });
        Time::inFixedStep = false;
        s.fixedAccumulator -= step;
        ++steps;
    }
    ENGINE_ASSERT(std::abs(Time::fixedTimeValue + s.fixedAccumulator - Time::timeValue) <=
                      1e-6 * std::max(1.0, Time::timeValue),
                  "the fixed clock drifted from the frame clock");

    // 3. Start, then Update.
    detail::RunPendingStarts();
    detail::RunUpdates();

    // 4. Named timers, then routines.
    detail::RunTimers();
    detail::RunRoutines();

    // 5. Animation.
    ForEachSystem([](EngineSystem& sys) { sys.AnimationUpdate(); });

    // 6. LateUpdate.
    detail::RunLateUpdates();

    // 7. End of frame.
    detail::RunEndOfFrameRoutines();
    detail::RunDeferredDestroys();
    ForEachSystem([](EngineSystem& sys) { sys.EndOfFrame(); });
    detail::CompactBehaviourList();

    // 8. Render.
    ForEachSystem([](EngineSystem& sys) { sys.Render(); });
}

}  // namespace engine
