#pragma once
// Process-wide static state goes back to its first-use state from one list. Engine::Init walks
// it before any system starts and Engine::Shutdown after the last one stopped, in name order, so
// the order never depends on link order. Scene loads never walk it: state meant to outlive a
// load (a store's cached records, the settings) stays.
//
// Register from the .cpp that owns the state, with a name "<area>.<what>" (the engine's own
// begin "engine.", so they run before the game's):
//
//     ENGINE_STATIC_RESET("game.CampaignData", [] { CampaignData::ResetForTests(); });
//
// A game static store registers its ResetForTests this way and tests no longer reset it by
// hand. Only state that lives outside any object belongs here: objects, scenes and systems are
// already torn down by Shutdown, and a reset runs while none of them exists.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

using StaticResetFn = void (*)();

// Adds `reset` under `name`; a second registration of the same name is a mistake and ignored.
void RegisterStaticReset(std::string_view name, StaticResetFn reset);
// The registered names in the order the resets run.
std::vector<std::string> StaticResetNames();

namespace detail {
// Runs every registered reset once, in name order. Engine::Init and Engine::Shutdown call it.
void RunStaticResets();

struct StaticResetRegistrar {
    StaticResetRegistrar(std::string_view name, StaticResetFn reset) { RegisterStaticReset(name, reset); }
};
}  // namespace detail

}  // namespace engine

#define ENGINE_STATIC_RESET_CAT2(a, b) a##b
#define ENGINE_STATIC_RESET_CAT(a, b) ENGINE_STATIC_RESET_CAT2(a, b)
// Registers a reset from a .cpp at namespace scope: ENGINE_STATIC_RESET("engine.time", &ResetTime).
// The function may be a lambda without captures (commas in it are fine).
#define ENGINE_STATIC_RESET(name, ...)                                                                   \
    static const ::engine::detail::StaticResetRegistrar ENGINE_STATIC_RESET_CAT(staticReset_, __LINE__)( \
        name, __VA_ARGS__)
