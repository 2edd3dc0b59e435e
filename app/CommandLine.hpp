#pragma once
// The program's command line.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/ProgramHooks.hpp"

// Longest run --frames and --seconds take (about eleven and a half days of 1/60 s frames).
constexpr double MAX_RUN_SECONDS = 1'000'000.0;
constexpr int MAX_RUN_FRAMES = 60'000'000;

struct CommandLine {
    engine::EngineOptions options;
    std::string scene;              // empty: the content's first scene
    std::optional<int> frames;      // stop after this many frames
    std::optional<double> seconds;  // or after this much time
    std::string screenshot;         // PNG written after the last frame (headless)
    std::string dataDirFlag;
    bool help = false;
    // Options the linked libraries add (ProgramHooks), with their values, in command-line order.
    std::vector<std::pair<const engine::ProgramOption*, std::string>> extraOptions;
};

// Parses argv. On a bad flag returns nullopt and sets `error` to a message for the user. Every flag
// that takes a value refuses an empty one and one that starts with "--" (a forgotten value would
// otherwise swallow the next flag); numbers are read whole, in range, or refused.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const USAGE;
