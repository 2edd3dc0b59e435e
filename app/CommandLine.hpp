#pragma once
// The program's command line.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"

struct CommandLine {
    engine::EngineOptions options;
    std::string scene;           // empty: the content's first scene
    std::optional<int> frames;   // stop after this many frames
    std::optional<float> seconds;  // or after this much time
    std::string screenshot;      // PNG written after the last frame (headless)
    std::string dataDirFlag;
    bool help = false;
};

// Parses argv. On a bad flag returns nullopt and sets `error` to a message for the user.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const USAGE;
