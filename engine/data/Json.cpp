#include "engine/data/Json.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/data/ContentValues.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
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

// Where the nesting first goes past MAX_DEPTH (the offset of the bracket that opens the level too
// many), or npos. Brackets inside strings are text, not structure; a backslash in a string always
// escapes the next byte, and no byte of a multi-byte UTF-8 character can be a quote or a bracket.
std::size_t FirstTooDeep(std::string_view text) {
    const std::size_t size = text.size();
    int depth = 0;
    for (std::size_t i = 0; i < size; ++i) {
        switch (text[i]) {
            case '[':
            case '{':
                if (++depth > MAX_DEPTH) return i;
                break;
            case ']':
            case '}':
                --depth;
                break;
            case '"':
                for (++i; i < size && text[i] != '"'; ++i) {
                    if (text[i] == '\\') ++i;
                }
                break;
            default:
                break;
        }
    }
    return std::string_view::npos;
}

// "line L, column C" of a byte offset, counted as the library counts in its own messages.
std::string Where(std::string_view text, std::size_t offset) {
    std::string_view before = text.substr(0, offset);
    std::size_t lastNewline = before.rfind('\n');
    std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    std::size_t column = offset - (lastNewline == std::string_view::npos ? 0 : lastNewline + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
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
        out += values::ShortestFloatText(value);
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

}  // namespace

std::optional<Json> Parse(std::string_view text, std::string* error) {
    // Checked first, so that the parse itself runs with no callback: the library's callback parser
    // rescans each container at the end of every object in it, which is quadratic in its size.
    if (std::size_t at = FirstTooDeep(text); at != std::string_view::npos) {
        if (error) {
            *error = "nested deeper than " + std::to_string(MAX_DEPTH) + " levels at " + Where(text, at);
        }
        return std::nullopt;
    }
    try {
        return Json::parse(text.data(), text.data() + text.size());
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

namespace {

void WarnField(std::string_view key, const std::string& problem) {
    Log::Warning("Json: '" + std::string(key) + "': " + problem);
}

// The value read, or the default; a problem (a refused value, or one clamped to fit) is logged.
template <class T>
T Take(const values::Read<T>& read, std::string_view key, const T& defaultValue) {
    if (!read.problem.empty()) WarnField(key, read ? read.problem : read.problem + "; using the default");
    return read.Or(defaultValue);
}

}  // namespace

float ReadFloat(const Json& object, std::string_view key, float defaultValue) {
    const Json* field = values::Member(object, key);
    if (!field) return defaultValue;
    // The record writer stores a number beyond the float range as the largest float; read it the same.
    return Take(values::ReadFloat(*field, {.outOfRange = values::OutOfRange::CLAMP}), key, defaultValue);
}

int ReadInt(const Json& object, std::string_view key, int defaultValue) {
    const Json* field = values::Member(object, key);
    if (!field) return defaultValue;
    // Whole numbers go through a float, as the record writer stored them.
    values::Read<float> f = values::ReadFloat(*field, {.outOfRange = values::OutOfRange::CLAMP});
    if (!f) {
        WarnField(key, f.problem + "; using the default");
        return defaultValue;
    }
    // 2^31 is the first float past the int range (the largest int is written as it); everything below
    // it truncates exactly.
    if (*f >= 2147483648.0f || *f < -2147483648.0f)
        WarnField(key, values::Describe(*field) + " is beyond the int range; saturated");
    return Mathf::TruncateToInt(*f);
}

bool ReadBool(const Json& object, std::string_view key, bool defaultValue) {
    const Json* field = values::Member(object, key);
    if (!field) return defaultValue;
    return Take(values::ReadBool(*field), key, defaultValue);
}

std::string ReadString(const Json& object, std::string_view key, std::string_view defaultValue) {
    const Json* field = values::Member(object, key);
    if (!field) return std::string(defaultValue);
    return Take(values::ReadString(*field), key, std::string(defaultValue));
}

}  // namespace engine::json
