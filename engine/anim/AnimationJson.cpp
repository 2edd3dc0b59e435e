/*
 * Helpers for reading animation files member by member while reporting problems instead of
 * stopping. ParseObject comes first and yields the root object; the typed getters then fetch
 * members, all through Take. Each problem goes through Error, which counts it and logs it with the
 * file and the place inside it, so callers pass that place along as `where`.
 */
#include "engine/anim/internal/AnimationJson.hpp"

#include "engine/core/Log.hpp"

namespace engine::animjson {

// With kind "K", file "f", where "w" and what "bad" the message is "K f: w: bad"; an empty `where`
// gives "K f: bad", which suits faults of the whole document.
void Reader::Error(const std::string& where, const std::string& what) {
    ++errors;
    Log::Error(kind + " " + file + (where.empty() ? "" : ": " + where) + ": " + what);
}

std::optional<Json> Reader::ParseObject(std::string_view text) {
    std::string error;
    auto doc = json::Parse(text, &error);
    if (!doc) {
        Error("", error);
        return std::nullopt;
    }
    // Valid JSON can also be an array or a bare number; refusing those here lets the callers look
    // up keys in the result without checking again.
    if (!doc->is_object()) {
        Error("", "expected an object, found " + Describe(*doc));
        return std::nullopt;
    }
    return doc;
}

// Reports unknown keys but changes nothing. Without it a misspelt key would go unnoticed, since
// Take quietly gives the default for a key it doesn't find.
void Reader::CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed,
                       const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || a == it.key();
        if (!known) Error(where, "unknown key '" + it.key() + "'");
    }
}

// Logs nothing and leaves `out` as it was when the value can't be read, so the caller has to check
// the result and report the problem itself.
bool Reader::ToFloat(const Json& value, float& out) {
    values::Read<float> f = values::ReadFloat(value);
    if (f) out = *f;
    return f.value.has_value();
}

std::string Reader::Describe(const Json& value) { return values::Describe(value); }

template <class T>
T Reader::Take(const Json& object, const char* key, const T& defaultValue, const std::string& where,
               values::Read<T> (*read)(const Json&)) {
    const Json* value = values::Member(object, key);
    // A missing key is normal and isn't logged; only a member that is present can be reported as
    // bad.
    if (!value) return defaultValue;
    return values::ValueOr(
        read(*value), defaultValue, key,
        [&](const std::string& path, const std::string& problem) { Error(where, path + ": " + problem); });
}

float Reader::Float(const Json& object, const char* key, float defaultValue, const std::string& where) {
    // A lambda without captures converts to the plain function pointer that Take expects.
    return Take<float>(object, key, defaultValue, where, [](const Json& v) { return values::ReadFloat(v); });
}

int Reader::Int(const Json& object, const char* key, int defaultValue, const std::string& where) {
    return Take<int>(object, key, defaultValue, where, [](const Json& v) { return values::ReadInt(v); });
}

bool Reader::Bool(const Json& object, const char* key, bool defaultValue, const std::string& where) {
    return Take<bool>(object, key, defaultValue, where, &values::ReadBool);
}

std::string Reader::String(const Json& object, const char* key, const std::string& defaultValue,
                           const std::string& where) {
    return Take<std::string>(object, key, defaultValue, where, &values::ReadString);
}

// Gives null both for a missing key and for a value of another type, but logs only the second. The
// pointer points into `object`, so it is good only while that object lives unchanged.
const Json* Reader::Array(const Json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return nullptr;
    if (!it->is_array()) {
        Error(where, std::string(key) + ": expected an array, found " + Describe(*it));
        return nullptr;
    }
    return &*it;
}

std::string Index(const std::string& where, const char* member, std::size_t i) {
    return values::ElementPath(values::FieldPath(where, member), i);
}

}  // namespace engine::animjson
