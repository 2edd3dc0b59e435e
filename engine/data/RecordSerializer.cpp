#include "engine/data/RecordSerializer.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine::json {
namespace {

Json FloatValue(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec == std::errc()) {
        double d = std::strtod(std::string(buf, end).c_str(), nullptr);
        // The text must come back as the very same float through the double the reader uses.
        if (static_cast<float>(d) == value) return d;
    }
    return static_cast<double>(value);
}

Json ValueToJson(const ValueType& type, const void* addr) {
    switch (type.kind) {
        case ValueKind::BOOL: return *static_cast<const bool*>(addr);
        case ValueKind::INT32: return *static_cast<const int*>(addr);
        case ValueKind::INT64: return *static_cast<const std::int64_t*>(addr);
        case ValueKind::FLOAT: return FloatValue(*static_cast<const float*>(addr));
        case ValueKind::DOUBLE: {
            double d = *static_cast<const double*>(addr);
            return std::isfinite(d) ? Json(d) : Json(nullptr);
        }
        case ValueKind::STRING: return *static_cast<const std::string*>(addr);
        case ValueKind::ENUM: return type.getEnum(addr);
        case ValueKind::VECTOR2: {
            auto v = *static_cast<const Vector2*>(addr);
            Json o = Json::object();
            o["x"] = FloatValue(v.x);
            o["y"] = FloatValue(v.y);
            return o;
        }
        case ValueKind::VECTOR3: {
            auto v = *static_cast<const Vector3*>(addr);
            Json o = Json::object();
            o["x"] = FloatValue(v.x);
            o["y"] = FloatValue(v.y);
            o["z"] = FloatValue(v.z);
            return o;
        }
        case ValueKind::COLOR: {
            auto c = *static_cast<const Color*>(addr);
            Json o = Json::object();
            o["r"] = FloatValue(c.r);
            o["g"] = FloatValue(c.g);
            o["b"] = FloatValue(c.b);
            o["a"] = FloatValue(c.a);
            return o;
        }
        case ValueKind::RECT: {
            auto r = *static_cast<const Rect*>(addr);
            Json o = Json::object();
            o["x"] = FloatValue(r.x);
            o["y"] = FloatValue(r.y);
            o["width"] = FloatValue(r.width);
            o["height"] = FloatValue(r.height);
            return o;
        }
        case ValueKind::ARRAY: {
            Json out = Json::array();
            std::size_t n = type.arraySize(addr);
            for (std::size_t i = 0; i < n; ++i)
                out.push_back(ValueToJson(*type.element, type.arrayAt(const_cast<void*>(addr), i)));
            return out;
        }
        case ValueKind::RECORD: return RecordToJson(*type.record(), addr);
        case ValueKind::OBJECT_REF:
        case ValueKind::ASSET: return nullptr;
    }
    return nullptr;
}

bool Fail(std::string* error, const std::string& path, const std::string& what) {
    if (error && error->empty()) *error = path + ": " + what;
    return false;
}

bool ReadFloatNumber(const Json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return true;
}

bool ValueFromJson(const Json& v, const ValueType& type, void* addr, const std::string& path, std::string* error) {
    double d = 0;
    switch (type.kind) {
        case ValueKind::BOOL:
            if (!v.is_boolean()) return Fail(error, path, "expected true or false");
            *static_cast<bool*>(addr) = v.get<bool>();
            return true;
        case ValueKind::INT32:
            if (!ReadFloatNumber(v, d)) return Fail(error, path, "expected a number");
            *static_cast<int*>(addr) =
                std::isfinite(d) ? static_cast<int>(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0)) : 0;
            return true;
        case ValueKind::INT64:
            if (!ReadFloatNumber(v, d)) return Fail(error, path, "expected a number");
            if (v.is_number_integer())
                *static_cast<std::int64_t*>(addr) = v.get<std::int64_t>();
            else
                *static_cast<std::int64_t*>(addr) =
                    std::isfinite(d) ? static_cast<std::int64_t>(std::clamp(std::trunc(d), -9.2e18, 9.2e18)) : 0;
            return true;
        case ValueKind::FLOAT:
            if (!ReadFloatNumber(v, d)) return Fail(error, path, "expected a number");
            *static_cast<float*>(addr) = static_cast<float>(d);
            return true;
        case ValueKind::DOUBLE:
            if (!ReadFloatNumber(v, d)) return Fail(error, path, "expected a number");
            *static_cast<double*>(addr) = d;
            return true;
        case ValueKind::STRING:
            if (!v.is_string()) return Fail(error, path, "expected text");
            *static_cast<std::string*>(addr) = v.get<std::string>();
            return true;
        case ValueKind::ENUM:
            if (v.is_number_integer()) {
                type.setEnum(addr, v.get<std::int64_t>());
                return true;
            }
            if (v.is_string()) {
                if (auto value = type.enumInfo->ValueOf(v.get<std::string>())) {
                    type.setEnum(addr, *value);
                    return true;
                }
            }
            return Fail(error, path, "expected a member of " + type.enumInfo->name);
        case ValueKind::VECTOR2:
        case ValueKind::VECTOR3:
        case ValueKind::COLOR:
        case ValueKind::RECT: {
            if (!v.is_object()) return Fail(error, path, "expected an object");
            static const char* const vecKeys[] = {"x", "y", "z"};
            static const char* const colorKeys[] = {"r", "g", "b", "a"};
            static const char* const rectKeys[] = {"x", "y", "width", "height"};
            const char* const* keys = type.kind == ValueKind::COLOR  ? colorKeys
                                      : type.kind == ValueKind::RECT ? rectKeys
                                                                     : vecKeys;
            int count = type.kind == ValueKind::VECTOR2 ? 2 : type.kind == ValueKind::VECTOR3 ? 3 : 4;
            auto* f = static_cast<float*>(addr);  // all four are plain float aggregates
            for (int i = 0; i < count; ++i) {
                auto it = v.find(keys[i]);
                if (it == v.end()) continue;
                if (!ReadFloatNumber(*it, d)) return Fail(error, path + "." + keys[i], "expected a number");
                f[i] = static_cast<float>(d);
            }
            return true;
        }
        case ValueKind::ARRAY: {
            if (v.is_null()) {
                type.arrayResize(addr, 0);
                return true;
            }
            if (!v.is_array()) return Fail(error, path, "expected an array");
            type.arrayResize(addr, v.size());
            bool ok = true;
            for (std::size_t i = 0; i < v.size(); ++i)
                ok &= ValueFromJson(v[i], *type.element, type.arrayAt(addr, i), path + "[" + std::to_string(i) + "]",
                                    error);
            return ok;
        }
        case ValueKind::RECORD: {
            if (!v.is_object()) return Fail(error, path, "expected an object");
            const TypeInfo* rec = type.record();
            bool ok = true;
            for (const FieldInfo* f : rec->AllFields()) {
                auto it = v.find(f->name);
                if (it == v.end()) continue;
                ok &= ValueFromJson(*it, *f->type, f->Address(addr), path + "." + f->name, error);
            }
            return ok;
        }
        case ValueKind::OBJECT_REF:
        case ValueKind::ASSET: return true;
    }
    return true;
}

}  // namespace

Json RecordToJson(const TypeInfo& type, const void* record) {
    Json out = Json::object();
    for (const FieldInfo* f : type.AllFields()) {
        if (f->type->kind == ValueKind::OBJECT_REF || f->type->kind == ValueKind::ASSET) continue;
        out[f->name] = ValueToJson(*f->type, f->Address(record));
    }
    return out;
}

bool RecordFromJson(const Json& value, const TypeInfo& type, void* record, std::string* error) {
    if (!value.is_object()) return Fail(error, type.name, "expected a JSON object");
    bool ok = true;
    for (const FieldInfo* f : type.AllFields()) {
        auto it = value.find(f->name);
        if (it == value.end()) continue;
        ok &= ValueFromJson(*it, *f->type, f->Address(record), f->name, error);
    }
    return ok;
}

std::string RecordToText(const TypeInfo& type, const void* record) { return Dump(RecordToJson(type, record)); }

bool RecordFromText(std::string_view text, const TypeInfo& type, void* record, std::string* error) {
    auto parsed = Parse(text, error);
    if (!parsed) return false;
    return RecordFromJson(*parsed, type, record, error);
}

}  // namespace engine::json
