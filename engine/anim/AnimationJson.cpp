#include "engine/anim/AnimationJson.hpp"

#include <cmath>
#include <limits>

#include "engine/core/Log.hpp"

namespace engine::animjson {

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
    if (!doc->is_object()) {
        Error("", "expected an object, found " + Describe(*doc));
        return std::nullopt;
    }
    return doc;
}

void Reader::CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed,
                       const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || a == it.key();
        if (!known) Error(where, "unknown key '" + it.key() + "'");
    }
}

bool Reader::ToFloat(const Json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

std::string Reader::Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::string: {
            std::string quoted = "\"";
            quoted += value.get_ref<const std::string&>();
            quoted += '"';
            return quoted;
        }
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return json::Dump(value);
    }
}

float Reader::Float(const Json& object, const char* key, float defaultValue, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return defaultValue;
    float v = 0.0f;
    if (!ToFloat(*it, v)) {
        Error(where, std::string(key) + ": expected a number, found " + Describe(*it));
        return defaultValue;
    }
    return v;
}

int Reader::Int(const Json& object, const char* key, int defaultValue, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return defaultValue;
    if (!it->is_number_integer() || it->get<std::int64_t>() < std::numeric_limits<int>::min() ||
        it->get<std::int64_t>() > std::numeric_limits<int>::max()) {
        Error(where, std::string(key) + ": expected a whole number, found " + Describe(*it));
        return defaultValue;
    }
    return static_cast<int>(it->get<std::int64_t>());
}

bool Reader::Bool(const Json& object, const char* key, bool defaultValue, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return defaultValue;
    if (!it->is_boolean()) {
        Error(where, std::string(key) + ": expected true or false, found " + Describe(*it));
        return defaultValue;
    }
    return it->get<bool>();
}

std::string Reader::String(const Json& object, const char* key, const std::string& defaultValue,
                           const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return defaultValue;
    if (!it->is_string()) {
        Error(where, std::string(key) + ": expected text, found " + Describe(*it));
        return defaultValue;
    }
    return it->get<std::string>();
}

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
    return (where.empty() ? std::string() : where + ".") + member + "[" + std::to_string(i) + "]";
}

}  // namespace engine::animjson
