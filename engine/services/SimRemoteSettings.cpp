/*
 * Keeps remote settings as typed values in memory and tells listeners when they have been updated.
 * LoadValues fills `current` from the settings files; Reset calls it at the start, and Poll calls
 * it through Reload when a file's stamp has changed. Each of these loads queues a Fire, which runs
 * the listeners later. The getters look up through Find and return the caller's default when a
 * value is absent, of another type or out of range. Set and Remove edit the same map without
 * telling listeners, and their changes last until the next load.
 */
#include "engine/services/SimRemoteSettings.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <sstream>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/data/ContentValues.hpp"
#include "engine/services/ServiceConfig.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/ServiceQueue.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

void Record(std::string_view call, std::vector<std::string> arguments = {}) {
    ServiceJournal::Record(SimRemoteSettings::SERVICE, call, std::move(arguments));
}

// Depends on the order of the alternatives in RemoteValue. Reordering them would give wrong names
// in the warnings without a compile error.
const char* TypeName(const RemoteValue& value) {
    switch (value.index()) {
        case 0:
            return "a boolean";
        case 1:
            return "a whole number";
        case 2:
            return "a number";
        default:
            return "a text";
    }
}

// Texts are quoted so that the journal tells "1" from the number 1. Doubles use the stream's
// default six significant digits, so 0.1f, widened to about 0.100000001, is shown as 0.1.
std::string ValueText(const RemoteValue& value) {
    if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&value)) {
        std::ostringstream out;
        out << *d;
        return out.str();
    }
    return "\"" + std::get<std::string>(value) + "\"";
}

}  // namespace

SimRemoteSettings::SimRemoteSettings() { Reset(); }

// Listeners stay registered. LoadValues must come first because it reads the updatedDelay used
// below, and setting lastCheck puts the first file check a full interval away.
void SimRemoteSettings::Reset() {
    LoadValues();
    lastCheck = Time::unscaledTimeAsDouble();
    PostUpdated(updatedDelay);
}

void SimRemoteSettings::LoadValues() {
    Json json = ServiceConfig::Load(SERVICE);
    ServiceConfigReader r(json, "RemoteSettings settings");
    updatedDelay = r.Float("updatedDelay", 0.5f, 0.0f, 3600.0f);
    // A load replaces everything, including values made by Set. If "values" is absent, the map
    // stays empty.
    current.clear();
    const Json& values = r.Value("values");
    if (!values.is_null() && !values.is_object()) r.Warn("values", "should be an object; ignored");
    if (values.is_object()) {
        for (auto it = values.begin(); it != values.end(); ++it) {
            const Json& v = *it;
            const std::string path = values::FieldPath("values", it.key());
            // A number written without a fraction or exponent is a whole number ("3"), any other a
            // number ("3.0"): each keeps its type, so GetInt never takes a fraction.
            if (v.is_boolean()) {
                current[it.key()] = v.get<bool>();
            } else if (v.is_number_integer()) {
                // The JSON library also counts unsigned numbers as integers, and those can exceed
                // the signed 64-bit range, as 9223372036854775808 does; hence the checked read.
                if (values::Read<std::int64_t> whole = values::ReadInt64(v))
                    current[it.key()] = *whole;
                else
                    r.Warn(path, whole.problem + "; skipped");
            } else if (v.is_number()) {
                if (values::Read<double> number = values::ReadDouble(v))
                    current[it.key()] = *number;
                else
                    r.Warn(path, number.problem + "; skipped");
            } else if (v.is_string()) {
                current[it.key()] = v.get<std::string>();
            } else {
                r.Warn(path, "should be a boolean, a number or a text; skipped");
            }
        }
    }
    // These stamps are the baseline for Poll; without renewing them, every later check would see
    // the same change and reload again.
    stamps = CurrentStamps();
}

SimRemoteSettings::Stamps SimRemoteSettings::CurrentStamps() const {
    // An empty path and a file that does not exist give the same blank stamp, so creating or
    // deleting a file counts as a change.
    auto stamp = [](const fs::path& path) {
        FileStamp s{};
        if (path.empty()) return s;
        std::error_code ec;
        s.exists = fs::exists(path, ec);
        if (!s.exists) return s;
        s.time = fs::last_write_time(path, ec);
        s.size = fs::file_size(path, ec);
        if (ec) s.size = 0;
        return s;
    };
    return {stamp(ServiceConfig::DefaultsPath(SERVICE)), stamp(ServiceConfig::OverridePath(SERVICE))};
}

// Meant to be called often: it touches the disk only once per FILE_CHECK_INTERVAL, with a small
// tolerance for rounding in the time difference.
void SimRemoteSettings::Poll() {
    double now = Time::unscaledTimeAsDouble();
    if (now - lastCheck + 1e-6 < FILE_CHECK_INTERVAL) return;
    // Set before the comparison, so that unchanged files also wait a full interval for the next
    // check.
    lastCheck = now;
    if (CurrentStamps() == stamps) return;
    Log::Info("Services: RemoteSettings: a settings file changed; reloading");
    Reload();
}

// Loads without looking at the stamps. Listeners are told on the next frame; updatedDelay applies
// only to Reset.
void SimRemoteSettings::Reload() {
    Record("Reload");
    LoadValues();
    PostUpdated(0.0);
}

// A delay of 0 still means the next frame, so listeners do not run inside the call that posts.
void SimRemoteSettings::PostUpdated(double delaySeconds) {
    ServiceDelay delay = delaySeconds > 0.0 ? ServiceDelay::Seconds(delaySeconds) : ServiceDelay::NextFrame();
    ServiceQueue::Post(SERVICE, delay, [this] { Fire(); });
}

void SimRemoteSettings::FireUpdated() {
    Record("FireUpdated");
    PostUpdated(0.0);
}

void SimRemoteSettings::Fire() {
    Record("Updated", {std::to_string(current.size())});
    // Walk a copy: listeners may add or remove listeners while they run.
    auto snapshot = listeners;
    // The copy decides who may run, the live list who still does. With listeners 1, 2 and 3, if 1
    // removes 3 and adds 4, then only 1 and 2 run; 4 waits for the next update.
    for (auto& [id, listener] : snapshot) {
        bool stillThere = false;
        for (auto& entry : listeners) stillThere = stillThere || entry.first == id;
        if (!stillThere || !listener) continue;
        // One failing listener is logged and the rest still run.
        try {
            listener();
        } catch (const std::exception& e) {
            Log::Error(std::string("Services: RemoteSettings: an Updated listener failed: ") + e.what());
        }
    }
}

int SimRemoteSettings::DeliverPending() { return ServiceQueue::DeliverAllNow(SERVICE); }

// Ids only count up, so the id of a removed listener is not given to another. Adding does not call
// the listener.
IRemoteSettings::ListenerId SimRemoteSettings::AddUpdatedListener(std::function<void()> listener) {
    ListenerId id = nextListenerId++;
    Record("AddUpdatedListener", {std::to_string(id)});
    listeners.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id changes nothing, though the call is journaled.
void SimRemoteSettings::RemoveUpdatedListener(ListenerId id) {
    Record("RemoveUpdatedListener", {std::to_string(id)});
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->first == id) {
            listeners.erase(it);
            return;
        }
    }
}

// Journals under the getter's name, so missing keys are recorded too. The pointer leads into
// `current` and must not be kept across a load or Remove.
const RemoteValue* SimRemoteSettings::Find(std::string_view key, const char* call) {
    Record(call, {std::string(key)});
    auto it = current.find(key);
    return it == current.end() ? nullptr : &it->second;
}

void SimRemoteSettings::Mistyped(std::string_view key, const RemoteValue& value, const char* wanted) const {
    Log::Warning("Services: RemoteSettings: \"" + std::string(key) + "\" holds " + TypeName(value) +
                 ", not " + wanted + "; using the default");
}

void SimRemoteSettings::DoesNotFit(std::string_view key, const std::string& problem) const {
    Log::Warning("Services: RemoteSettings: \"" + std::string(key) + "\" " + problem + "; using the default");
}

// A stored 3.0 is a double and counts as mistyped, while 3000000000 is a whole number too large
// for a 32-bit int; both give the default with a warning. A missing key gives it silently.
int SimRemoteSettings::GetInt(std::string_view key, int defaultValue) {
    const RemoteValue* v = Find(key, "GetInt");
    if (!v) return defaultValue;
    if (auto* i = std::get_if<std::int64_t>(v)) {
        values::Read<int> whole = values::ReadInt(Json(*i));
        if (whole) return *whole;
        DoesNotFit(key, whole.problem);
        return defaultValue;
    }
    Mistyped(key, *v, "a whole number");
    return defaultValue;
}

// Whole numbers are accepted as well, so a stored 3 reads as 3.0. Booleans and texts are not
// converted.
float SimRemoteSettings::GetFloat(std::string_view key, float defaultValue) {
    const RemoteValue* v = Find(key, "GetFloat");
    if (!v) return defaultValue;
    Json number;
    if (auto* i = std::get_if<std::int64_t>(v))
        number = *i;
    else if (auto* f = std::get_if<double>(v))
        number = *f;
    else {
        Mistyped(key, *v, "a number");
        return defaultValue;
    }
    values::Read<float> f = values::ReadFloat(number);
    if (f) return *f;
    DoesNotFit(key, f.problem);
    return defaultValue;
}

// Nothing is converted: a stored 1 is not true and gives the default.
bool SimRemoteSettings::GetBool(std::string_view key, bool defaultValue) {
    const RemoteValue* v = Find(key, "GetBool");
    if (!v) return defaultValue;
    if (auto* b = std::get_if<bool>(v)) return *b;
    Mistyped(key, *v, "a boolean");
    return defaultValue;
}

std::string SimRemoteSettings::GetString(std::string_view key, std::string_view defaultValue) {
    const RemoteValue* v = Find(key, "GetString");
    if (!v) return std::string(defaultValue);
    if (auto* s = std::get_if<std::string>(v)) return *s;
    Mistyped(key, *v, "a text");
    return std::string(defaultValue);
}

// True for a key of any type, so a typed getter may still fall back to its default.
bool SimRemoteSettings::HasKey(std::string_view key) { return Find(key, "HasKey") != nullptr; }

// Widened to the type LoadValues uses for whole numbers; GetInt looks for exactly that one. The
// new value may change the key's type.
void SimRemoteSettings::Set(std::string_view key, int value) {
    current[std::string(key)] = static_cast<std::int64_t>(value);
    Record("Set", {std::string(key), ValueText(current[std::string(key)])});
}

// Stored as a double even when it has no fraction, so after setting 3.0f GetInt returns its
// default.
void SimRemoteSettings::Set(std::string_view key, float value) {
    current[std::string(key)] = static_cast<double>(value);
    Record("Set", {std::string(key), ValueText(current[std::string(key)])});
}

void SimRemoteSettings::Set(std::string_view key, bool value) {
    current[std::string(key)] = value;
    Record("Set", {std::string(key), ValueText(current[std::string(key)])});
}

void SimRemoteSettings::Set(std::string_view key, std::string_view value) {
    current[std::string(key)] = std::string(value);
    Record("Set", {std::string(key), ValueText(current[std::string(key)])});
}

// Removing an absent key does nothing beyond the journal entry; a key from the files returns with
// the next load.
void SimRemoteSettings::Remove(std::string_view key) {
    Record("Remove", {std::string(key)});
    if (auto it = current.find(key); it != current.end()) current.erase(it);
}

}  // namespace engine
