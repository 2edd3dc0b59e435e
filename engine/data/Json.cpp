#include "engine/data/Json.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace engine::json {
namespace {

constexpr float FLOAT_MAX = std::numeric_limits<float>::max();

// nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the rest is the useful part.
std::string WithoutPrefix(const char* what) {
    std::string_view text(what);
    if (!text.empty() && text.front() == '[') {
        if (std::size_t end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

std::string DumpText(const Json& value) {
    try {
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        Log::Warning("Json: invalid UTF-8 in a string was replaced while writing");
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

// The JSON number as a 32-bit float: integers are rounded once, straight from their own type.
enum class Conversion { OK, CLAMPED, NOT_FINITE };

Conversion ToFloat32(const Json& number, float& out) {
    if (number.is_number_integer() && !number.is_number_unsigned()) {
        out = static_cast<float>(number.get<std::int64_t>());
        return Conversion::OK;
    }
    if (number.is_number_unsigned()) {
        out = static_cast<float>(number.get<std::uint64_t>());
        return Conversion::OK;
    }
    double d = number.get<double>();
    if (!std::isfinite(d)) return Conversion::NOT_FINITE;
    if (std::fabs(d) > FLOAT_MAX) {
        out = d > 0 ? FLOAT_MAX : -FLOAT_MAX;
        return Conversion::CLAMPED;
    }
    out = static_cast<float>(d);
    return Conversion::OK;
}

bool ReadsBackAs(std::string_view text, float value) {
    // Readers get numbers through a double, so the check goes the same way.
    double d = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), d);
    return result.ec == std::errc() && static_cast<float>(d) == value;
}

void AppendFloat32(std::string& out, float value) {
    std::array<char, 64> buffer{};
    char* begin = buffer.data();
    char* end = begin + buffer.size();
    auto text = [begin](std::to_chars_result r) {
        return std::string_view(begin, static_cast<std::size_t>(r.ptr - begin));
    };
    if (value == 0.0f) {
        out += '0';
    } else if (std::trunc(value) == value) {
        // Every float from 2^23 up is whole; fixed notation with no decimals prints its exact digits.
        out += text(std::to_chars(begin, end, static_cast<double>(value), std::chars_format::fixed, 0));
    } else {
        std::string_view shortest = text(std::to_chars(begin, end, value));
        if (!ReadsBackAs(shortest, value)) {
            // A rare shortest float text rounds differently through a double (7.038531e-26 does); the
            // shortest double text of the same value is exact through either path.
            shortest = text(std::to_chars(begin, end, static_cast<double>(value)));
        }
        out += shortest;
    }
}

void AppendString(std::string& out, const std::string& text) { out += DumpText(Json(text)); }

void AppendFloat32Value(std::string& out, const Json& value, std::string_view field, int depth) {
    if (depth >= MAX_DEPTH && value.is_structured()) {
        Log::Error("Json: a value nested deeper than " + std::to_string(MAX_DEPTH) +
                   " levels was written as null");
        out += "null";
        return;
    }
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out += ',';
                first = false;
                AppendString(out, key);
                out += ':';
                AppendFloat32Value(out, member, key, depth + 1);
            }
            out += '}';
            return;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& element : value) {
                if (!first) out += ',';
                first = false;
                AppendFloat32Value(out, element, field, depth + 1);
            }
            out += ']';
            return;
        }
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: {
            float f = 0.0f;
            if (ToFloat32(value, f) == Conversion::NOT_FINITE) {
                std::string what = field.empty() ? "a number" : "'" + std::string(field) + "'";
                Log::Warning("Json: " + what + " is not finite; written as null");
                out += "null";
            } else {
                AppendFloat32(out, f);
            }
            return;
        }
        case Json::value_t::string:
            AppendString(out, value.get_ref<const std::string&>());
            return;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case Json::value_t::null:
        case Json::value_t::discarded:
            out += "null";
            return;
        case Json::value_t::binary:
            out += DumpText(value);
            return;
    }
}

const Json* Field(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void WarnType(std::string_view key, const char* expected) {
    Log::Warning("Json: '" + std::string(key) + "' is not " + expected + "; using the default");
}

}  // namespace

std::optional<Json> Parse(std::string_view text, std::string* error) {
    bool tooDeep = false;
    // The outermost array or object starts at depth 0.
    auto limitDepth = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        if (depth >= MAX_DEPTH &&
            (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    try {
        Json value = Json::parse(text.begin(), text.end(), limitDepth);
        if (tooDeep) {
            if (error) *error = "nested deeper than " + std::to_string(MAX_DEPTH) + " levels";
            return std::nullopt;
        }
        return value;
    } catch (const std::exception& e) {
        if (error) *error = WithoutPrefix(e.what());
        return std::nullopt;
    }
}

std::string Dump(const Json& value) { return DumpText(value); }

std::string DumpFloat32(const Json& value) {
    std::string out;
    AppendFloat32Value(out, value, "", 0);
    return out;
}

float ReadFloat(const Json& object, std::string_view key, float defaultValue) {
    const Json* field = Field(object, key);
    if (!field) return defaultValue;
    if (!field->is_number()) {
        WarnType(key, "a number");
        return defaultValue;
    }
    float f = 0.0f;
    switch (ToFloat32(*field, f)) {
        case Conversion::OK:
            return f;
        case Conversion::CLAMPED:
            Log::Warning("Json: '" + std::string(key) + "' is beyond the float range; clamped");
            return f;
        case Conversion::NOT_FINITE:
            return defaultValue;
    }
    return defaultValue;
}

int ReadInt(const Json& object, std::string_view key, int defaultValue) {
    const Json* field = Field(object, key);
    if (!field) return defaultValue;
    if (!field->is_number()) {
        WarnType(key, "a number");
        return defaultValue;
    }
    float f = 0.0f;
    if (ToFloat32(*field, f) == Conversion::NOT_FINITE) return defaultValue;
    // 2^31 is the first float past the int range; everything below it truncates exactly.
    if (f >= 2147483648.0f || f < -2147483648.0f) {
        Log::Warning("Json: '" + std::string(key) + "' is beyond the int range; saturated");
    }
    return Mathf::TruncateToInt(f);
}

bool ReadBool(const Json& object, std::string_view key, bool defaultValue) {
    const Json* field = Field(object, key);
    if (!field) return defaultValue;
    if (!field->is_boolean()) {
        WarnType(key, "a boolean");
        return defaultValue;
    }
    return field->get<bool>();
}

std::string ReadString(const Json& object, std::string_view key, std::string_view defaultValue) {
    const Json* field = Field(object, key);
    if (!field) return std::string(defaultValue);
    if (!field->is_string()) {
        WarnType(key, "a string");
        return std::string(defaultValue);
    }
    return field->get<std::string>();
}

}  // namespace engine::json
