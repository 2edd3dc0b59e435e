#pragma once
// Command-line options and end-of-run work that the libraries linked into the program add to it,
// so that the program itself knows nothing of what runs on the engine. Registered at start-up
// (from a .cpp at namespace scope with ENGINE_PROGRAM_OPTION / ENGINE_RUN_END_HOOK); the program
// lists the options in its help, applies them once the engine has started and before the first
// scene loads, and runs the end-of-run hooks after the last frame, before the engine shuts down.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ProgramOption {
    std::string flag;       // "--level"
    std::string valueName;  // "NAME"; empty for a switch that takes no value
    std::string help;       // one line for the program's help
    // The scene the run starts in when the command line names none; empty for no opinion.
    std::string impliesScene;
    // Takes the value once the engine runs; returns a message for the user when it is refused.
    std::function<std::string(const std::string& value)> apply;
};

class ProgramHooks {
public:
    // A second option with the same flag is a mistake: it is logged and ignored.
    static void AddOption(ProgramOption option);
    // The option registered for `flag`, or null.
    static const ProgramOption* FindOption(std::string_view flag);
    // In flag order, so the help reads the same whatever the link order.
    static std::vector<const ProgramOption*> Options();
    // The help lines of the registered options, each ending in a newline.
    static std::string Usage();

    static void AddRunEndHook(std::string name, std::function<void()> hook);
    // Runs every end-of-run hook in name order; an exception from one is logged and the rest run.
    static void RunEndHooks();
};

namespace detail {
struct ProgramOptionRegistrar {
    explicit ProgramOptionRegistrar(ProgramOption option) { ProgramHooks::AddOption(std::move(option)); }
};
struct RunEndHookRegistrar {
    RunEndHookRegistrar(std::string name, std::function<void()> hook) {
        ProgramHooks::AddRunEndHook(std::move(name), std::move(hook));
    }
};
}  // namespace detail

}  // namespace engine

#define ENGINE_PROGRAM_HOOK_CAT2(a, b) a##b
#define ENGINE_PROGRAM_HOOK_CAT(a, b) ENGINE_PROGRAM_HOOK_CAT2(a, b)
// ENGINE_PROGRAM_OPTION(engine::ProgramOption{"--level", "NAME", "start on a level", "Game", apply});
#define ENGINE_PROGRAM_OPTION(...)                                                                \
    static const ::engine::detail::ProgramOptionRegistrar ENGINE_PROGRAM_HOOK_CAT(programOption_, \
                                                                                  __LINE__)(__VA_ARGS__)
// ENGINE_RUN_END_HOOK("game.digest", [] { ... });
#define ENGINE_RUN_END_HOOK(name, ...)                                                                 \
    static const ::engine::detail::RunEndHookRegistrar ENGINE_PROGRAM_HOOK_CAT(runEndHook_, __LINE__)( \
        name, __VA_ARGS__)
