// A battle at the population cap: 40 units a side in melee on the Skirmish field.
//
// - BM_BattleFixedStep: one physics step of the battle (both sides' Team updates with every
//   unit's AI, every unit's own step, the physics world), timed from inside the frame.
// - BM_BattleFrame: a whole frame around that step: update, animation and an offscreen render
//   at 1280x720 with the software renderer.
// - BM_BareBox2dStep: the floor: the same number of bodies with the same drag and run forces,
//   stepped by Box2D alone (80 bodies; the engine's world also holds the few static colliders).
// - BM_HeadlessSkirmish: the whole Skirmish level for 120 s of game time, headless, as the
//   program runs it; the counter `realTimeRatio` is game seconds per wall-clock second.

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/core/Core.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"

namespace {

constexpr int UNITS_PER_SIDE = 40;
constexpr float STEP = 0.02f;

using Clock = std::chrono::steady_clock;

// Times the fixed-step phase of each frame: it starts when the last early system is done and
// ends when the last fixed-step system (physics among them) is.
class StepTimer final : public engine::EngineSystem {
public:
    explicit StepTimer(const engine::EngineOptions&) {}
    void EarlyUpdate() override { start = Clock::now(); }
    void FixedStep() override { last = std::chrono::duration<double>(Clock::now() - start).count(); }
    static inline Clock::time_point start;
    static inline double last = 0.0;
};
const engine::detail::SystemRegistrar stepTimerRegistrar{
    typeid(StepTimer), static_cast<engine::SystemOrder>(10000),
    [](const engine::EngineOptions& o) -> std::unique_ptr<engine::EngineSystem> {
        return std::make_unique<StepTimer>(o);
    }};

void StartEngine(bool offscreen) {
    engine::EngineOptions options;
    options.headless = true;
    options.offscreenRenderer = offscreen;
    options.width = 1280;
    options.height = 720;
    options.seeded = true;
    options.seed = 1;
    // As the program does: $VORNHAL_CONTENT_DIR when set, else the project's content.
    const char* content = std::getenv("VORNHAL_CONTENT_DIR");
    options.contentDir = content && *content ? content : VORNHAL_CONTENT_DIR;
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::Engine::Init(options);
}

// The Skirmish field with 40 zazuvevero a side standing in one another's reach, made durable so
// that the melee lasts the whole measurement.
Game* SetUpMelee(bool offscreen) {
    StartEngine(offscreen);
    engine::SceneManager::LoadSceneNow("Game");
    auto levelTemplate = engine::Resources::Load("Levels/Skirmish");
    engine::GameObject* object = engine::Instantiate(levelTemplate);
    object->SetTag("Level");
    Level* level = object->GetComponent<Level>();
    level->friendlyTeam.startingUnits.assign(UNITS_PER_SIDE, Unit::Type::ZAZUVEVERO);
    level->enemyTeam.startingUnits.assign(UNITS_PER_SIDE, Unit::Type::ZAZUVEVERO);
    level->enemyTeam.spawnGroups.clear();
    level->desperationSpawnGroup.units.clear();
    level->goldDistrubtionType = Level::GOLD_DISTRIBUTION_TYPE::NONE;
    Game::closeStartScrollAtOnce = true;
    engine::Engine::Tick(STEP);  // the set-up, past the start scroll
    Game* game = Game::instance.Get();
    game->friendlyTeam->gold = 0;
    game->enemyTeam->gold = 0;
    game->friendlyTeam->Attack();
    int i = 0;
    for (Team* team : {game->friendlyTeam.get(), game->enemyTeam.get()}) {
        for (auto& h : team->units) {
            Unit* u = h.Get();
            if (!u || u->type == Unit::Type::STATUE) continue;
            u->maxHealth = u->health = 1.0e9f;
            const float x =
                static_cast<float>(team->direction) * -(0.4f + 0.05f * static_cast<float>(i % 20));
            u->SetPosition({x, Game::DepthY(static_cast<float>(i % 8) / 7.0f), 0.0f});
            ++i;
        }
    }
    // Let the armies close and the first blows land before measuring.
    for (int f = 0; f < 120; ++f) engine::Engine::Tick(STEP);
    return game;
}

void BM_BattleFixedStep(benchmark::State& state) {
    SetUpMelee(false);
    for (auto _ : state) {
        engine::Engine::Tick(STEP);
        state.SetIterationTime(StepTimer::last);
    }
    engine::Engine::Shutdown();
}
BENCHMARK(BM_BattleFixedStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BattleFrame(benchmark::State& state) {
    SetUpMelee(true);
    double steps = 0.0;
    for (auto _ : state) {
        engine::Engine::Tick(STEP);
        steps += StepTimer::last;
    }
    state.counters["fixedStepShare"] =
        benchmark::Counter(steps, benchmark::Counter::kAvgIterations);  // seconds of step per frame
    engine::Engine::Shutdown();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

void BM_BareBox2dStep(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, 0.0f));
    std::vector<b2Body*> bodies;
    for (int i = 0; i < 2 * UNITS_PER_SIDE; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set((i < UNITS_PER_SIDE ? -1.0f : 1.0f) * (0.4f + 0.05f * static_cast<float>(i % 20)),
                         Game::DepthY(static_cast<float>(i % 8) / 7.0f));
        def.fixedRotation = true;
        def.linearDamping = 20.0f;
        // No shape: a unit's collider is switched off after its first frame, and the body keeps
        // Box2D's unit mass, as the unit templates' mass of 1.
        bodies.push_back(world.CreateBody(&def));
    }
    int frame = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const float d = i < static_cast<std::size_t>(UNITS_PER_SIDE) ? 1.0f : -1.0f;
            const float push = (frame / 25) % 2 == 0 ? 50.0f : -50.0f;
            bodies[i]->ApplyForceToCenter(b2Vec2(d * push, 0.0f), true);
        }
        world.Step(STEP, 8, 3);
        ++frame;
    }
}
BENCHMARK(BM_BareBox2dStep)->Unit(benchmark::kMicrosecond);

void BM_HeadlessSkirmish(benchmark::State& state) {
    for (auto _ : state) {
        StartEngine(false);
        Game::levelToLoad = "Skirmish";
        Game::closeStartScrollAtOnce = true;
        engine::SceneManager::LoadSceneNow("Game");
        const auto start = Clock::now();
        for (int f = 0; f < 120 * 60; ++f) engine::Engine::Tick(1.0f / 60.0f);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["realTimeRatio"] = 120.0 / wall;
        engine::Engine::Shutdown();
    }
}
BENCHMARK(BM_HeadlessSkirmish)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
