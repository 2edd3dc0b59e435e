#pragma once
// Where the simulated services find their settings and write their event files.
//
// A service's settings are content/Services/<Service>.json (the defaults) with
// <data dir>/services/<Service>.json merged over it when that file exists: objects merge key by key,
// any other value replaces the default, null removes it. A missing or unreadable defaults file, or an
// unreadable override, is logged as an error naming the file and skipped, so the service falls back on
// what is left (at worst its built-in defaults).

#include <climits>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Json.hpp"

namespace engine {

class ServiceConfig {
public:
    // Settings files larger than this are refused: they are hand-written and small.
    static constexpr std::size_t MAX_FILE_BYTES = 1024 * 1024;

    // <content>/Services/<service>.json.
    static std::filesystem::path DefaultsPath(std::string_view service);
    // <data dir>/services/<service>.json, or empty when the run has no data directory.
    static std::filesystem::path OverridePath(std::string_view service);

    // The merged settings; always a JSON object. Never throws.
    static Json Load(std::string_view service);

    // Appends `record` as one compact line to <data dir>/services/<fileName>, creating the folder. Does
    // nothing without a data directory. A failure is logged (once per file) and returns false; so is
    // a name that is not a plain file name, which is never written.
    static bool AppendJsonLine(std::string_view fileName, const Json& record);

    // A name of a file inside one folder: not empty, no folder separators, not "." or "..", no
    // control characters and at most 255 bytes. Settings name their event files this way so that
    // they cannot write outside the data folder.
    static bool IsPlainFileName(std::string_view name);
};

// Typed reads from one settings object. A value of the wrong type or out of range is logged as a
// warning naming the settings, the key and the default used instead.
class ServiceConfigReader {
public:
    // `object` must outlive the reader; anything but an object reads as empty.
    ServiceConfigReader(const Json& object, std::string context);

    bool Has(std::string_view key) const;
    std::vector<std::string> Keys() const;

    bool Bool(std::string_view key, bool defaultValue) const;
    // Whole numbers only (2.0 is taken, 2.5 is not).
    int Int(std::string_view key, int defaultValue, int min = INT_MIN, int max = INT_MAX) const;
    float Float(std::string_view key, float defaultValue, float min, float max) const;
    std::string String(std::string_view key, std::string_view defaultValue) const;
    // A text that must be a plain file name (ServiceConfig::IsPlainFileName).
    std::string FileName(std::string_view key, std::string_view defaultValue) const;
    // An object of text values; other members are logged and skipped.
    std::map<std::string, std::string> StringMap(std::string_view key) const;
    // A nested object (empty when missing or not an object, the latter logged).
    ServiceConfigReader Object(std::string_view key) const;
    // The raw value, or null when missing.
    const Json& Value(std::string_view key) const;

    const std::string& context() const { return contextName; }
    // Logs a warning about `key` in this object's words.
    void Warn(std::string_view key, std::string_view problem) const;

private:
    const Json* object;
    std::string contextName;
};

}  // namespace engine
