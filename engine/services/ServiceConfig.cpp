/*
 * Loads the services' settings, reads typed values from them and appends event records to files.
 * Load reads the defaults, merges the player's override over them and hands back a JSON object,
 * which a ServiceConfigReader then wraps without copying. The reader's typed methods fetch through
 * Value and answer with the caller's default when a value is absent or unusable, warning in the
 * second case. Problems are logged and replaced by something usable, so a service can start with
 * damaged settings.
 */
#include "engine/services/ServiceConfig.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/content/ContentFile.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"
#include "engine/data/ContentValues.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

const Json& EmptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// Value returns this by reference for an absent key, which makes an absent key and an explicit
// null look the same to the typed reads.
const Json& Null() {
    static const Json null;
    return null;
}

// VORNHAL_SOURCE_DIR has to be a string literal, because it is joined to "/content" at compile
// time.
fs::path ContentRoot() {
    const std::string& content = Application::contentPath();
    return content.empty() ? fs::path(VORNHAL_SOURCE_DIR "/content") : fs::path(content);
}

// Reads one settings file, `relative` inside `root` (the content folder, or the data folder for the
// player's overrides): contained in it and capped. Nullopt (with the error logged) when it cannot be
// used; a missing override is no error.
std::optional<Json> ReadSettingsFile(const fs::path& root, const std::string& relative, bool inDataFolder) {
    const std::string path = (root / relative).string();
    std::string why;
    // Not found with an empty reason means the file does not exist, which is normal for an
    // override. Not found with a reason goes on to ReadText, so that its failure is logged below.
    if (!ContentFile::Find(root, relative, &why) && why.empty()) {
        if (!inDataFolder) Log::Error("Services: settings file " + path + " is missing; using the defaults");
        return std::nullopt;
    }
    auto text = ContentFile::ReadText(root, relative, &why, ServiceConfig::MAX_FILE_BYTES);
    if (!text) {
        // The reasons speak of the content folder; an override lives in the data folder.
        if (const auto at = why.find("the content folder"); inDataFolder && at != std::string::npos)
            why.replace(at, std::string_view("the content folder").size(), "the data folder");
        Log::Error("Services: cannot read settings file " + path + " (" + why + "); using the defaults");
        return std::nullopt;
    }
    std::string error;
    auto parsed = json::Parse(*text, &error);
    if (!parsed) {
        Log::Error("Services: settings file " + path + " is not valid JSON (" + error +
                   "); using the defaults");
        return std::nullopt;
    }
    // Load relies on this check: merging a patch that is not an object would replace the whole
    // settings instead of single keys.
    if (!parsed->is_object()) {
        Log::Error("Services: settings file " + path + " must hold a JSON object; using the defaults");
        return std::nullopt;
    }
    return parsed;
}

std::string SettingsFileName(std::string_view service) { return std::string(service) + ".json"; }

// Remembers what has been reported, so a record written again and again logs its failure once.
// Refused names are stored as given, failed writes by their full path.
std::set<std::string>& FailedFiles() {
    static std::set<std::string> failed;
    return failed;
}

const char* TypeName(const Json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a text";
    if (v.is_array()) return "a list";
    return "an object";
}

}  // namespace

fs::path ServiceConfig::DefaultsPath(std::string_view service) {
    return ContentRoot() / "Services" / (std::string(service) + ".json");
}

fs::path ServiceConfig::OverridePath(std::string_view service) {
    const std::string& data = Application::dataPath();
    if (data.empty()) return {};
    return fs::path(data) / "services" / (std::string(service) + ".json");
}

// Defaults that cannot be read become an empty object, and the override is still merged over that.
Json ServiceConfig::Load(std::string_view service) {
    Json settings = ReadSettingsFile(ContentRoot(), "Services/" + SettingsFileName(service), false)
                        .value_or(Json::object());
    fs::path overridePath = OverridePath(service);
    if (!overridePath.empty()) {
        if (auto patch =
                ReadSettingsFile(Application::dataPath(), "services/" + SettingsFileName(service), true)) {
            try {
                // Defaults {"a": {"x": 1, "y": 2}} with the override {"a": {"x": 5, "y": null}}
                // become {"a": {"x": 5}}. The catch keeps an exception here from reaching the
                // service.
                settings.merge_patch(*patch);
            } catch (const std::exception& e) {
                Log::Error("Services: cannot apply settings file " + overridePath.string() + " (" + e.what() +
                           ")");
            }
        }
    }
    return settings;
}

bool ServiceConfig::IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the cast lets UTF-8 names through.
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

bool ServiceConfig::AppendJsonLine(std::string_view fileName, const Json& record) {
    const std::string& data = Application::dataPath();
    // A run without a data directory counts as success, and the name is not looked at.
    if (data.empty()) return true;
    if (!IsPlainFileName(fileName)) {
        if (FailedFiles().insert(std::string(fileName)).second)
            Log::Error("Services: refused to write events to \"" + std::string(fileName) +
                       "\": only a plain file name in the services folder is allowed");
        return false;
    }
    fs::path dir = fs::path(data) / "services";
    fs::path path = dir / std::string(fileName);
    std::error_code ec;
    // The error code is not examined, because a folder that could not be made shows up as a stream
    // that fails to open.
    fs::create_directories(dir, ec);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) out << json::Dump(record) << '\n';
    // Catches both a file that did not open and an error set by the write above.
    if (!out) {
        if (FailedFiles().insert(path.string()).second)
            Log::Error("Services: cannot write to " + path.string());
        return false;
    }
    return true;
}

ServiceConfigReader::ServiceConfigReader(const Json& value, std::string context)
    : object(value.is_object() ? &value : &EmptyObject()), contextName(std::move(context)) {}

// A key holding null counts as present here, although the typed reads treat it as missing.
bool ServiceConfigReader::Has(std::string_view key) const { return object->contains(key); }

std::vector<std::string> ServiceConfigReader::Keys() const {
    std::vector<std::string> keys;
    for (auto it = object->begin(); it != object->end(); ++it) keys.push_back(it.key());
    return keys;
}

// The reference points into the wrapped settings or to the shared null, so it must not be kept
// longer than the settings.
const Json& ServiceConfigReader::Value(std::string_view key) const {
    auto it = object->find(key);
    return it == object->end() ? Null() : *it;
}

void ServiceConfigReader::Warn(std::string_view key, std::string_view problem) const {
    Log::Warning("Services: " + contextName + ": \"" + std::string(key) + "\" " + std::string(problem));
}

// The typed reads share this pattern: null gives the default silently, a usable value is returned,
// and anything else gives the default with a warning.
bool ServiceConfigReader::Bool(std::string_view key, bool defaultValue) const {
    const Json& v = Value(key);
    if (v.is_null()) return defaultValue;
    if (values::Read<bool> flag = values::ReadBool(v)) return *flag;
    Warn(key, std::string("should be true or false, not ") + TypeName(v) + "; using " +
                  (defaultValue ? "true" : "false"));
    return defaultValue;
}

// Only the value read is held to min and max; the default is returned unchecked.
int ServiceConfigReader::Int(std::string_view key, int defaultValue, int min, int max) const {
    const Json& v = Value(key);
    if (v.is_null()) return defaultValue;
    if (values::Read<int> number = values::ReadInt(v, {.min = min, .max = max})) return *number;
    std::string range = "a whole number";
    // The limits are named only if the caller narrowed them: with 0 and 10 the text is "a whole
    // number from 0 to 10", otherwise just "a whole number".
    if (min != INT_MIN || max != INT_MAX)
        range += " from " + std::to_string(min) + " to " + std::to_string(max);
    Warn(key,
         "should be " + range + ", not " + values::Describe(v) + "; using " + std::to_string(defaultValue));
    return defaultValue;
}

float ServiceConfigReader::Float(std::string_view key, float defaultValue, float min, float max) const {
    const Json& v = Value(key);
    if (v.is_null()) return defaultValue;
    if (values::Read<float> number = values::ReadFloat(v, {.min = min, .max = max})) return *number;
    // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
    std::ostringstream message;
    message << "should be a number from " << min << " to " << max << ", not " << values::Describe(v)
            << "; using " << defaultValue;
    Warn(key, message.str());
    return defaultValue;
}

std::string ServiceConfigReader::String(std::string_view key, std::string_view defaultValue) const {
    const Json& v = Value(key);
    if (v.is_null()) return std::string(defaultValue);
    if (values::Read<std::string> text = values::ReadString(v)) return *text;
    Warn(key, std::string("should be a text, not ") + TypeName(v) + "; using \"" + std::string(defaultValue) +
                  "\"");
    return std::string(defaultValue);
}

std::string ServiceConfigReader::FileName(std::string_view key, std::string_view defaultValue) const {
    const Json& v = Value(key);
    // Only texts are checked here, so "logs/a.json" is refused for its slash. Null and other types
    // go on to String, which handles them as usual.
    if (v.is_string() && !ServiceConfig::IsPlainFileName(v.get<std::string>())) {
        Warn(key,
             "should be a plain file name, without folders; using \"" + std::string(defaultValue) + "\"");
        return std::string(defaultValue);
    }
    return String(key, defaultValue);
}

std::map<std::string, std::string> ServiceConfigReader::StringMap(std::string_view key) const {
    std::map<std::string, std::string> out;
    const Json& v = Value(key);
    if (v.is_null()) return out;
    if (!v.is_object()) {
        Warn(key, std::string("should be an object of texts, not ") + TypeName(v) + "; ignored");
        return out;
    }
    // One bad member does not spoil the rest. Its warning uses a dotted name, so member "a" of
    // "names" is reported as "names.a".
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->is_string())
            out[it.key()] = it->get<std::string>();
        else
            Warn(std::string(key) + "." + it.key(),
                 std::string("should be a text, not ") + TypeName(*it) + "; ignored");
    }
    return out;
}

// The nested reader points into the same settings, not at this reader, so it may outlive this
// reader but not the settings. Its context grows by the key: "Ads" and "banner" give "Ads banner".
// A missing key passes null on, which the constructor turns into the empty object.
ServiceConfigReader ServiceConfigReader::Object(std::string_view key) const {
    const Json& v = Value(key);
    std::string context = contextName + " " + std::string(key);
    if (!v.is_null() && !v.is_object()) {
        Warn(key, std::string("should be an object, not ") + TypeName(v) + "; ignored");
        return ServiceConfigReader(EmptyObject(), std::move(context));
    }
    return ServiceConfigReader(v, std::move(context));
}

}  // namespace engine
