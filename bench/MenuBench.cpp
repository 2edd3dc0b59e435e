// The menus' start-up and scene changes.
//
// - BM_StartToFirstMainMenuFrame: from the engine's start (headless, with the offscreen software
//   renderer at 1280x720) through the first scene, which holds the process-long objects and goes
//   on to the main menu, to the end of the main menu's first frame (its 13-step start-up and a
//   render). The process's own exec and library loading are not in it.
// - BM_SceneChangeWithOverlay: the main menu to the play menu through the loading overlay. The
//   frames are ticked at 1/60 s without waiting, so the overlay's 0.25 s pass in simulated time
//   and the wall time measured is the work the change adds on top of them (the goal: at most
//   100 ms beyond the 0.25 s). `frames` is how many frames the change took.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/content/SceneManager.hpp"
#include "engine/core/Core.hpp"
#include "game/frontend/LoadingScreen.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float DT = 1.0f / 60.0f;

std::string Active() { return engine::SceneManager::GetActiveScene().name(); }

std::filesystem::path DataDir() {
    auto dir = std::filesystem::temp_directory_path() / "vornhal_menu_bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

engine::EngineOptions Options(const std::filesystem::path& data) {
    engine::EngineOptions options;
    options.headless = true;
    options.offscreenRenderer = true;
    options.seeded = true;
    options.contentDir = VORNHAL_CONTENT_DIR;
    options.dataDir = data.string();
    return options;
}

class Caller : public engine::Behaviour {};

void BM_StartToFirstMainMenuFrame(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const auto data = DataDir();
    int frames = 0;
    for (auto _ : state) {
        engine::Engine::Init(Options(data));
        engine::SceneManager::LoadSceneNow("First");
        frames = 0;
        while (Active() != "MainMenu" && frames < 100) {
            engine::Engine::Tick(DT);
            ++frames;
        }
        engine::Engine::Tick(DT);  // the main menu's first frame
        ++frames;
        state.PauseTiming();
        if (Active() != "MainMenu") state.SkipWithError("the main menu never came");
        engine::Engine::Shutdown();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_StartToFirstMainMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SceneChangeWithOverlay(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const auto data = DataDir();
    engine::Engine::Init(Options(data));
    engine::SceneManager::LoadSceneNow("MainMenu");
    for (int i = 0; i < 3; ++i) engine::Engine::Tick(DT);
    int frames = 0;
    const char* scenes[] = {"PlayMenu", "MainMenu"};
    int next = 0;
    for (auto _ : state) {
        const std::string target = scenes[next];
        next = 1 - next;
        auto* caller = engine::GameObject::Create("Caller")->AddComponent<Caller>();
        caller->StartCoroutine(LoadingScreen::LoadLevel(target, true, LoadingScreen::MINIMUM_LOADING_TIME));
        frames = 0;
        while (Active() != target && frames < 200) {
            engine::Engine::Tick(DT);
            ++frames;
        }
        engine::Engine::Tick(DT);  // the new scene's first frame
        ++frames;
        if (Active() != target) state.SkipWithError("the scene change never finished");
    }
    state.counters["frames"] = frames;
    engine::Engine::Shutdown();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_SceneChangeWithOverlay)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
