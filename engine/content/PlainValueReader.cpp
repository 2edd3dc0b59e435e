/*
 * Reads one JSON value into typed memory, for kinds that need nothing but the value itself.
 * ReadPlainValue switches on the kind, checks the JSON through the small helpers and writes
 * through the address it was given. The helpers fill local variables first, so the target is
 * written only after the whole value has been read. On a mismatch it stays as it was and the
 * caller is told what would have been accepted.
 */
#include "engine/content/PlainValueReader.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::content {
namespace {

// Booleans do not count as numbers here. `out` may already hold a non-finite value when this
// returns false, so use it only after true.
bool ReadNumber(const Json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

// Accepts a list or an object with the names in `keys`, which must hold `maxCount` entries. Places
// from `minCount` on may be absent and keep what the caller put in `out`: with 3 and 4, [1, 0, 0]
// leaves the fourth at its default. After false, `out` may be partly filled.
bool ReadFloats(const Json& v, float* out, int minCount, int maxCount, const char* const* keys) {
    if (v.is_array()) {
        int n = static_cast<int>(v.size());
        // The length is checked before any write, since `out` has room for `maxCount` floats only.
        if (n < minCount || n > maxCount) return false;
        for (int i = 0; i < n; ++i) {
            double d;
            if (!ReadNumber(v[static_cast<std::size_t>(i)], d)) return false;
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    if (v.is_object()) {
        for (int i = 0; i < maxCount; ++i) {
            auto it = v.find(keys[i]);
            if (it == v.end()) {
                if (i < minCount) return false;
                continue;
            }
            double d;
            if (!ReadNumber(*it, d)) return false;
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The "#" is optional, and six digits leave alpha at 1. "#ff8000" gives 255, 128 and 0, so 1,
// about 0.502 and 0. `out` is untouched on failure.
bool ParseHexColor(std::string_view s, Color& out) {
    if (!s.empty() && s[0] == '#') s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return false;
    float ch[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace

std::string DescribeJson(const Json& v) {
    std::string text = json::Dump(v);
    // 57 characters and the three dots make exactly the limit of 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// A kind not listed here counts as plain, so a new kind needs either a line here or a case in
// ReadPlainValue.
bool IsPlainKind(ValueKind kind) {
    switch (kind) {
        case ValueKind::ARRAY:
        case ValueKind::RECORD:
        case ValueKind::OBJECT_REF:
        case ValueKind::ASSET:
            return false;
        default:
            return true;
    }
}

// `addr` must point at the C++ type that `type.kind` stands for. Neither string is cleared here,
// so the caller should pass them in empty.
bool ReadPlainValue(const Json& v, const ValueType& type, void* addr, std::string& expected,
                    std::string& note) {
    auto bad = [&](std::string what) {
        expected = std::move(what);
        return false;
    };
    double d = 0;
    switch (type.kind) {
        case ValueKind::BOOL:
            if (!v.is_boolean()) return bad("true or false");
            *static_cast<bool*>(addr) = v.get<bool>();
            return true;
        case ValueKind::INT32:
            // The clamp comes before the cast because casting a double outside the range of int is
            // undefined. 3e9 is stored as 2147483647, and -2.7 as -2.
            if (!ReadNumber(v, d)) return bad("a number");
            *static_cast<int*>(addr) =
                static_cast<int>(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
            // Compares values and not JSON types: 3.0 passes without a note, 2.5 is stored as 2
            // and gets one.
            if (d != std::trunc(d)) note = "whole number expected; " + DescribeJson(v) + " was truncated";
            return true;
        case ValueKind::INT64:
            // Whole numbers are taken straight from the JSON, because a double is exact only up to
            // 2^53: 9007199254740993 would come back as 9007199254740992.
            if (!ReadNumber(v, d)) return bad("a number");
            *static_cast<std::int64_t*>(addr) =
                v.is_number_integer() ? v.get<std::int64_t>() : static_cast<std::int64_t>(std::trunc(d));
            return true;
        case ValueKind::FLOAT:
            if (!ReadNumber(v, d)) return bad("a number");
            *static_cast<float*>(addr) = static_cast<float>(d);
            return true;
        case ValueKind::DOUBLE:
            if (!ReadNumber(v, d)) return bad("a number");
            *static_cast<double*>(addr) = d;
            return true;
        case ValueKind::STRING:
            if (!v.is_string()) return bad("text");
            *static_cast<std::string*>(addr) = v.get<std::string>();
            return true;
        case ValueKind::ENUM: {
            // Text must be a known member name, while a whole number is stored without a lookup. A
            // number written as 1.0 is not an integer to the JSON library and is refused.
            if (v.is_string()) {
                auto value = type.enumInfo->ValueOf(v.get<std::string>());
                if (!value) return bad("a member of " + type.enumInfo->name);
                type.setEnum(addr, *value);
                return true;
            }
            if (v.is_number_integer()) {
                type.setEnum(addr, v.get<std::int64_t>());
                return true;
            }
            return bad("a member of " + type.enumInfo->name);
        }
        case ValueKind::VECTOR2: {
            static const char* const keys[] = {"x", "y"};
            float f[2] = {0, 0};
            if (!ReadFloats(v, f, 2, 2, keys)) return bad("[x, y]");
            *static_cast<Vector2*>(addr) = {f[0], f[1]};
            return true;
        }
        case ValueKind::VECTOR3: {
            static const char* const keys[] = {"x", "y", "z"};
            float f[3] = {0, 0, 0};
            // The third number may be left out: [1, 2] gives z = 0 from the array above.
            if (!ReadFloats(v, f, 2, 3, keys)) return bad("[x, y, z]");
            *static_cast<Vector3*>(addr) = {f[0], f[1], f[2]};
            return true;
        }
        case ValueKind::COLOR: {
            Color c;
            if (v.is_string()) {
                if (!ParseHexColor(v.get<std::string>(), c)) return bad("\"#rrggbb\" or \"#rrggbbaa\"");
            } else {
                static const char* const keys[] = {"r", "g", "b", "a"};
                // Alpha starts at 1, so a colour of three numbers is opaque. Unlike the hex form,
                // numbers are not held to 0..1.
                float f[4] = {1, 1, 1, 1};
                if (!ReadFloats(v, f, 3, 4, keys)) return bad("a colour");
                c = {f[0], f[1], f[2], f[3]};
            }
            *static_cast<Color*>(addr) = c;
            return true;
        }
        case ValueKind::RECT: {
            static const char* const keys[] = {"x", "y", "width", "height"};
            float f[4] = {0, 0, 0, 0};
            if (!ReadFloats(v, f, 4, 4, keys)) return bad("[x, y, width, height]");
            *static_cast<Rect*>(addr) = {f[0], f[1], f[2], f[3]};
            return true;
        }
        // Kinds for which IsPlainKind is false end here, so callers ask it first.
        default:
            return bad("a plain value");
    }
}

}  // namespace engine::content
