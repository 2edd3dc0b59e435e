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
// - BM_SkirmishAtCapFixedStep: the Skirmish as played, both sides at the population cap of 40
//   with every kind, the computer's team AI choosing its builds and stances, both armies in
//   formation (the friendly side attacking), fighting in the middle of the field.
// - BM_SkirmishMinersFixedStep: the Skirmish as the level sets it up, 20 s in, with its miners
//   walking to the mines, mining and carrying gold home; one physics step, timed from inside the
//   frame. `goldDelivered` is the gold both sides gained during the measurement (the miners'
//   deliveries and the statues' income), `goldInBags` what the miners carry at its end.

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/core/Core.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"
#include "game/units/Miner.hpp"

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

// A side of every kind at the population cap: 4 miners, a giant, 2 vudareros, 4 revorazos,
// 8 archers and 12 zazuvevero are 4 + 4 + 4 + 8 + 8 + 12 = 40.
std::vector<Unit::Type> ArmyAtTheCap() {
    std::vector<Unit::Type> army;
    const std::pair<Unit::Type, int> kinds[] = {{Unit::Type::MINER, 4},    {Unit::Type::GIANT, 1},
                                                {Unit::Type::VUDARERO, 2}, {Unit::Type::REVORAZO, 4},
                                                {Unit::Type::ARCHER, 8},   {Unit::Type::ZAZUVEVERO, 12}};
    for (const auto& [type, n] : kinds) army.insert(army.end(), static_cast<std::size_t>(n), type);
    return army;
}

void BM_SkirmishAtCapFixedStep(benchmark::State& state) {
    StartEngine(false);
    engine::SceneManager::LoadSceneNow("Game");
    auto levelTemplate = engine::Resources::Load("Levels/Skirmish");
    engine::GameObject* object = engine::Instantiate(levelTemplate);
    object->SetTag("Level");
    Level* level = object->GetComponent<Level>();
    level->friendlyTeam.startingUnits = ArmyAtTheCap();
    level->enemyTeam.startingUnits = ArmyAtTheCap();
    level->enemyTeam.spawnGroups.clear();
    level->desperationSpawnGroup.units.clear();
    Game::closeStartScrollAtOnce = true;
    engine::Engine::Tick(STEP);
    Game* game = Game::instance.Get();
    // Gold enough for anything: the computer keeps deciding what to build and is refused at the cap.
    game->friendlyTeam->gold = 100000;
    game->enemyTeam->gold = 100000;
    game->friendlyTeam->Attack();
    int i = 0;
    for (Team* team : {game->friendlyTeam.get(), game->enemyTeam.get()}) {
        for (auto& h : team->units) {
            Unit* u = h.Get();
            if (!u || u->type == Unit::Type::STATUE) continue;
            u->maxHealth = u->health = 1.0e9f;
            if (u->type != Unit::Type::MINER) {
                const float x =
                    static_cast<float>(team->direction) * -(2.0f + 0.2f * static_cast<float>(i % 20));
                u->SetPosition({x, Game::DepthY(static_cast<float>(i % 8) / 7.0f), 0.0f});
            }
            ++i;
        }
    }
    // Let the computer pick its stance, the formations settle and the fighting start.
    for (int f = 0; f < 300; ++f) engine::Engine::Tick(STEP);
    if (game->friendlyTeam->population != Game::POPULATION_LIMIT ||
        game->enemyTeam->population != Game::POPULATION_LIMIT || game->winningTeam)
        state.SkipWithError("the armies are not at the cap, or the battle ended");
    for (auto _ : state) {
        engine::Engine::Tick(STEP);
        state.SetIterationTime(StepTimer::last);
    }
    state.counters["enemyStance"] = static_cast<double>(game->enemyTeam->stance);
    engine::Engine::Shutdown();
}
BENCHMARK(BM_SkirmishAtCapFixedStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The gold on the miners' way home: in their bags plus what they have delivered, both sides.
int MinersGold(Game* game) {
    int gold = 0;
    for (Team* team : {game->friendlyTeam.get(), game->enemyTeam.get()})
        for (auto& h : team->units)
            if (auto* m = dynamic_cast<Miner*>(h.Get())) gold += m->goldInBag;
    return gold;
}

void BM_SkirmishMinersFixedStep(benchmark::State& state) {
    StartEngine(false);
    engine::SceneManager::LoadSceneNow("Game");
    auto levelTemplate = engine::Resources::Load("Levels/Skirmish");
    engine::GameObject* object = engine::Instantiate(levelTemplate);
    object->SetTag("Level");
    Game::closeStartScrollAtOnce = true;
    engine::Engine::Tick(STEP);
    Game* game = Game::instance.Get();
    // 20 s in: the miners are out at the mines and the first bags are on their way home.
    for (int f = 0; f < 1000; ++f) engine::Engine::Tick(STEP);
    if (game->mines.empty() || game->winningTeam) state.SkipWithError("no mines, or the battle ended");
    long delivered = 0;
    for (auto _ : state) {
        const int before = game->friendlyTeam->gold + game->enemyTeam->gold;
        engine::Engine::Tick(STEP);
        state.SetIterationTime(StepTimer::last);
        // Purchases take gold too: count only the steps' gains.
        delivered += std::max(0, game->friendlyTeam->gold + game->enemyTeam->gold - before);
    }
    state.counters["goldDelivered"] = static_cast<double>(delivered);
    state.counters["goldInBags"] = static_cast<double>(MinersGold(game));
    engine::Engine::Shutdown();
}
// 40 s of game time at most: the level's own battle goes on around the miners.
BENCHMARK(BM_SkirmishMinersFixedStep)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
