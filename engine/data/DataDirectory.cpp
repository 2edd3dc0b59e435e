#include "engine/data/DataDirectory.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeDirectory() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // A service account or a bare container may have no $HOME; the password database still knows it.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

fs::path ChooseDataDirectory(const std::string& flagValue) {
    if (!flagValue.empty()) return flagValue;
    if (std::string dir = Env("VORNHAL_DATA_DIR"); !dir.empty()) return dir;
    // The base directory rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (fs::path xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute()) return xdg / "vornhal";
    std::string home = HomeDirectory();
    if (home.empty()) {
        throw std::runtime_error(
            "data directory: none given (--data-dir, VORNHAL_DATA_DIR, XDG_DATA_HOME) and no home directory");
    }
    return fs::path(home) / ".local" / "share" / "vornhal";
}

[[noreturn]] void Fail(const fs::path& dir, const std::string& reason) {
    throw std::runtime_error("data directory: cannot use '" + dir.string() + "': " + reason);
}

}  // namespace

fs::path ResolveDataDirectory(const std::string& flagValue) {
    fs::path dir = ChooseDataDirectory(flagValue);
    std::error_code ec;
    dir = fs::absolute(dir, ec);
    if (ec) Fail(dir, ec.message());
    dir = dir.lexically_normal();
    if (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();  // "a/b/" -> "a/b"

    bool created = fs::create_directories(dir, ec);
    if (ec) Fail(dir, ec.message());
    if (!fs::is_directory(dir, ec)) Fail(dir, "it exists and is not a directory");
    if (created) {
        // It will hold the store key: keep it to its owner, as the base directory rules ask.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) Fail(dir, "cannot restrict its permissions: " + ec.message());
    }
    // A folder that can be read but not written still gives the saved values; the preferences say
    // that saves are off.
    if (access(dir.c_str(), R_OK | X_OK) != 0) {
        Fail(dir, std::error_code(errno, std::generic_category()).message());
    }
    return dir;
}

}  // namespace engine
