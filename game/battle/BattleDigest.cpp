/*
 * Reduces a battle to one comparable number and a few log lines. Compute feeds both teams through
 * a running hash, where the order of the values matters as much as the values themselves. At the
 * end of a headless run in the scene "Game", the hook logs that digest, a summary of each side and
 * the number of units back in their pools. The command line option picks the level before the
 * battle starts.
 */
#include "game/battle/BattleDigest.hpp"

#include <cstdio>
#include <string_view>

#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/core/Core.hpp"
#include "engine/core/ProgramHooks.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"

namespace {

class Fnv1a {
public:
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            // XOR before multiply is the FNV-1a order; swapping the two gives different digests.
            // The product wraps modulo 2^64, which is well defined for unsigned types.
            hash ^= p[i];
            hash *= 1099511628211ull;
        }
    }
    // Little-endian whatever the machine, so the digest is the same everywhere.
    void Int(std::int64_t v) {
        unsigned char b[8];
        // The cast to unsigned makes the shift well defined for negative values. 258 becomes the
        // bytes 2, 1, 0, 0, 0, 0, 0, 0.
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * i));
        Bytes(b, sizeof b);
    }
    // Thousandths: finer than anything drawn, coarser than float noise.
    void Quantised(float v) { Int(engine::Mathf::RoundToInt(v * 1000.0f)); }
    void Text(std::string_view s) {
        // The length goes in first, so "ab" then "c" hashes differently from "a" then "bc".
        Int(static_cast<std::int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    std::uint64_t hash = 14695981039346656037ull;
};

void HashTeam(Fnv1a& h, const Team& team) {
    h.Int(team.direction);
    h.Int(team.gold);
    h.Int(team.population);
    h.Int(team.militaryPopulation);
    h.Int(static_cast<int>(team.stance));
    // Just the length of the queue counts; two queues of equal length with different contents hash
    // alike.
    h.Int(static_cast<std::int64_t>(team.buildQueue.size()));
    // Units are hashed in list order, so the same units in another order give another digest.
    // Stale handles and dead units add nothing.
    for (const auto& handle : team.units) {
        const Unit* unit = handle.Get();
        if (!unit || unit->IsDead()) continue;
        h.Int(team.direction);
        h.Int(static_cast<int>(unit->type));
        const engine::Vector3 p = unit->Position();
        // 1.2341 and 1.2344 both enter as 1234.
        h.Quantised(p.x);
        h.Quantised(p.y);
        h.Quantised(unit->health);
        h.Int(unit->isGarrisoned ? 1 : 0);
        h.Text(unit->CurrentAnimationName(0));
    }
}

}  // namespace

std::uint64_t BattleDigest::Compute(const Game& game) {
    Fnv1a h;
    // A side that is absent adds nothing to the hash.
    if (game.friendlyTeam) HashTeam(h, *game.friendlyTeam);
    if (game.enemyTeam) HashTeam(h, *game.enemyTeam);
    return h.hash;
}

std::string BattleDigest::ToHex(std::uint64_t digest) {
    // Sixteen digits and the terminating zero. Short values are padded, so 0xab prints as fourteen
    // zeros and "ab".
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(digest));
    return buffer;
}

std::string BattleDigest::SideSummary(const char* name, const Team& team) {
    int alive = 0;
    for (const auto& handle : team.units)
        if (const Unit* unit = handle.Get(); unit && !unit->IsDead() && unit->type != Unit::Type::STATUE)
            ++alive;
    return std::string(name) + " side: alive " + std::to_string(alive) + ", built " +
           std::to_string(team.unitsBuilt) + ", killed " + std::to_string(team.unitsLost);
}

// ---------------------------------------------------------------- tooling of the program

namespace {

std::string StartOnLevel(const std::string& name) {
    // Returns an error text, or an empty string on success. Game's static fields are set after the
    // check, so an unknown name leaves them untouched.
    const std::string path = "Levels/" + name;
    if (!engine::Resources::Exists(typeid(engine::Template), path))
        return "there is no level '" + name + "' (no content/" + path + ".json)";
    Game::levelToLoad = name;
    Game::closeStartScrollAtOnce = true;
    return {};
}

void ReportBattleState() {
    if (!engine::Engine::isInitialized() || !engine::Application::isHeadless()) return;
    if (engine::SceneManager::GetActiveScene().name() != "Game") return;
    Game* game = Game::instance.Get();
    if (!game) return;
    engine::Log::Info("State digest: " + BattleDigest::ToHex(BattleDigest::Compute(*game)));
    if (game->friendlyTeam) engine::Log::Info(BattleDigest::SideSummary("Friendly", *game->friendlyTeam));
    if (game->enemyTeam) engine::Log::Info(BattleDigest::SideSummary("Enemy", *game->enemyTeam));
    // Units that fought and were handed back: inactive again after their first Init.
    int pooled = 0;
    // Passing true brings inactive objects into the search, which pooled units are.
    for (Unit* unit : engine::GameObject::FindObjectsOfType<Unit>(true))
        if (unit->hasInited && !unit->gameObject()->activeInHierarchy()) ++pooled;
    engine::Log::Info("Units back in their pools: " + std::to_string(pooled));
}

}  // namespace

ENGINE_PROGRAM_OPTION(engine::ProgramOption{
    "--level", "NAME", "start the battle (scene Game) on content/Levels/NAME, past its start scroll", "Game",
    StartOnLevel});
ENGINE_RUN_END_HOOK("game.battleDigest", ReportBattleState);
