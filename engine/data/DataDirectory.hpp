#pragma once
// Where the player's data (preferences, the store key, service settings) lives.

#include <filesystem>
#include <string>

namespace engine {

// The --data-dir value when non-empty, else $VORNHAL_DATA_DIR, else $XDG_DATA_HOME/vornhal (when that is
// an absolute path), else ~/.local/share/vornhal. The folder is created when missing (owner-only access).
// Returns an absolute path; the folder may be read-only. Throws std::runtime_error, naming the folder
// and the reason, when no folder can be found, created or read: running on with a wrong path would
// scatter or lose saves.
std::filesystem::path ResolveDataDirectory(const std::string& flagValue);

}  // namespace engine
