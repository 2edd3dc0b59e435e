// A rendered frame at battle scale: 500 sprites on the stage layer, sorted by depth, drawn
// offscreen at 1280x720 with the software renderer; the same frame without rasterising, which
// is what sorting and batching cost on their own; and the floor: the same coverage drawn with
// plain SDL calls (PlainSdlFloor.hpp), on its own and taking turns with the frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "PlainSdlFloor.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Core.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace {

// Moves its object a little every frame and keeps z equal to y, as battle units do.
class Wander : public engine::Behaviour {
    ENGINE_TYPE(Wander, engine::Behaviour)

public:
    float phase = 0.0f;

protected:
    void Update() override {
        phase += engine::Time::deltaTime();
        engine::Vector3 p = transform()->position();
        p.x += 0.02f * engine::Mathf::Sin(phase * 3.0f);
        p.y += 0.01f * engine::Mathf::Cos(phase * 2.0f);
        p.z = p.y;
        transform()->SetPosition(p);
    }
};

void SetUp(int sprites, bool offscreen) {
    engine::EngineOptions options;
    options.headless = true;
    options.offscreenRenderer = offscreen;
    options.width = 1280;
    options.height = 720;
    options.seeded = true;
    options.seed = 7;
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::Resources::SetContentRoot(VORNHAL_CONTENT_DIR);
    engine::Engine::Init(options);

    auto* camera = engine::GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform()->SetPosition({0, 0, -10});
    camera->AddComponent<engine::Camera>()->orthographicSize = 5.0f;

    const char* art[] = {"Sprites/Demo/Crate", "Sprites/Demo/Tree", "Sprites/Demo/Tokens",
                         "Sprites/Demo/Red"};
    std::vector<std::shared_ptr<engine::Sprite>> sprite;
    for (const char* path : art) sprite.push_back(engine::Resources::Load<engine::Sprite>(path));
    for (int i = 0; i < sprites; ++i) {
        auto* go = engine::GameObject::Create("Unit");
        const float x = engine::Random::Range(-8.5f, 8.5f), y = engine::Random::Range(-4.5f, 1.5f);
        go->transform()->SetPosition({x, y, y});
        go->transform()->SetLocalScale({0.6f, 0.6f, 1.0f});
        auto* r = go->AddComponent<engine::SpriteRenderer>();
        r->sprite = sprite[static_cast<std::size_t>(i) % sprite.size()];
        r->sortingLayerName = "Stage";
        if (i % 3 == 0) go->AddComponent<Wander>()->phase = static_cast<float>(i);
    }
}

void Report(benchmark::State& state) {
    const auto& stats = engine::RenderSystem::instance()->lastFrameStats();
    state.counters["sprites"] = static_cast<double>(state.range(0));
    state.counters["drawn"] = stats.renderersDrawn;
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
}

// The whole frame: updates, sorting, batching and software rasterisation.
void BM_SpriteFrameOffscreen(benchmark::State& state) {
    SetUp(static_cast<int>(state.range(0)), true);
    auto* render = engine::RenderSystem::instance();
    for (int i = 0; i < 3; ++i) {  // uploads the textures and warms the caches
        engine::Engine::Tick(1.0f / 60.0f);
        floorbench::DrawFrame(*render);
    }
    for (auto _ : state) {
        engine::Engine::Tick(1.0f / 60.0f);
        floorbench::DrawFrame(*render);
    }
    Report(state);
    engine::Engine::Shutdown();
}
BENCHMARK(BM_SpriteFrameOffscreen)->Arg(500)->Unit(benchmark::kMillisecond);

// The floor of that frame: its coverage drawn with plain SDL calls.
void BM_SpriteFloorPlainSdl(benchmark::State& state) {
    SetUp(static_cast<int>(state.range(0)), true);
    engine::Engine::Tick(1.0f / 60.0f);
    const floorbench::RecordedFrame frame = floorbench::Record(*engine::RenderSystem::instance());
    engine::Engine::Shutdown();
    floorbench::RunFloor(state, frame);
}
BENCHMARK(BM_SpriteFloorPlainSdl)->Arg(500)->Unit(benchmark::kMillisecond);

// The frame and its floor in turns: "over_floor" is the frame's time over the floor's.
void BM_SpriteFrameOverFloor(benchmark::State& state) {
    SetUp(static_cast<int>(state.range(0)), true);
    auto* render = engine::RenderSystem::instance();
    engine::Engine::Tick(1.0f / 60.0f);
    const floorbench::RecordedFrame frame = floorbench::Record(*render);
    for (int i = 0; i < 3; ++i) {
        engine::Engine::Tick(1.0f / 60.0f);
        floorbench::DrawFrame(*render);
    }
    floorbench::RunAgainstFloor(
        state,
        [render] {
            engine::Engine::Tick(1.0f / 60.0f);
            floorbench::DrawFrame(*render);
        },
        frame);
    engine::Engine::Shutdown();
}
BENCHMARK(BM_SpriteFrameOverFloor)->Arg(500)->Unit(benchmark::kMillisecond);

// Culling, sorting and batching alone: the frame drawn into the null device.
void BM_SpriteFrameWithoutRaster(benchmark::State& state) {
    SetUp(static_cast<int>(state.range(0)), false);
    auto* render = engine::RenderSystem::instance();
    for (auto _ : state) {
        engine::Engine::Tick(1.0f / 60.0f);
        render->RenderFrame(render->device());
    }
    Report(state);
    engine::Engine::Shutdown();
}
BENCHMARK(BM_SpriteFrameWithoutRaster)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The UI half of this benchmark (canvases, images and texts over the same 500-sprite scene)
// belongs here, next to the sprite frames, once the UI toolkit exists.

}  // namespace

BENCHMARK_MAIN();
