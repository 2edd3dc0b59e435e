// The engine's frame loop with many behaviours: what one frame costs before any game code.

#include <benchmark/benchmark.h>

#include "engine/core/Core.hpp"

namespace {

// Per-frame load for the benchmarks: at 1/60 s a frame, Update adds 1.5 to the angle and writes it
// to the transform. FixedUpdate changes only the field, which reaches the transform at the next
// Update.
class Spinner : public engine::Behaviour {
    ENGINE_TYPE(Spinner, engine::Behaviour)

public:
    float angle = 0;

protected:
    void Update() override {
        angle += engine::Time::deltaTime() * 90.0f;
        transform()->SetLocalRotation(angle);
    }
    void FixedUpdate() override { angle += 0.001f; }
};

class Timed : public engine::Behaviour {
    ENGINE_TYPE(Timed, engine::Behaviour)

public:
    int fired = 0;
    void Fire() { ++fired; }
    // InvokeRepeating names its method by string, so this name must match the one used in Start.
    static void Reflect(engine::Reflector<Timed>& r) { r.method("Fire", &Timed::Fire); }

protected:
    void Start() override { InvokeRepeating("Fire", 0.1f, 0.1f); }
};

void SetUp(int count) {
    engine::EngineOptions options;
    options.headless = true;
    options.seeded = true;
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::Engine::Init(options);
    // Each unit is a parent and a child that both spin, so the child turns within a moving parent;
    // every fourth parent also carries a timer.
    for (int i = 0; i < count; ++i) {
        auto* parent = engine::GameObject::Create("Unit");
        parent->AddComponent<Spinner>();
        auto* child = engine::GameObject::Create("Part");
        child->transform()->SetParent(parent->transform());
        child->AddComponent<Spinner>();
        if (i % 4 == 0) parent->AddComponent<Timed>();
    }
}

void BM_FrameLoop(benchmark::State& state) {
    SetUp(static_cast<int>(state.range(0)));
    for (auto _ : state) engine::Engine::Tick(1.0f / 60.0f);
    // Two Spinners per unit plus one Timed for every fourth: 1000 units make 2250. The division is
    // exact because the Args below are multiples of four.
    state.counters["behaviours"] = static_cast<double>(state.range(0) * 2 + state.range(0) / 4);
    engine::Engine::Shutdown();
}
BENCHMARK(BM_FrameLoop)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndDestroy(benchmark::State& state) {
    SetUp(0);
    auto* prototype = engine::GameObject::Create("Prototype");
    prototype->AddComponent<Spinner>();
    for (int i = 0; i < 3; ++i)
        engine::GameObject::Create("Child")->transform()->SetParent(prototype->transform());
    // Times creation, destruction and a whole Tick together. The prototype isn't copied: it stays
    // alive beside the loop with its three children, and its own Spinner is part of the Tick's
    // work.
    for (auto _ : state) {
        auto* go = engine::GameObject::Create("Copy");
        go->AddComponent<Spinner>();
        engine::Object::Destroy(go);
        engine::Engine::Tick(1.0f / 60.0f);
    }
    engine::Engine::Shutdown();
}
BENCHMARK(BM_InstantiateAndDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
