/*
 * Walks reflected type descriptions to turn a record in raw memory into JSON and back. Writing
 * goes from RecordToJson to ValueToJson, which returns to RecordToJson for a nested record;
 * reading goes from RecordFromJson to ValueFromJson, which calls itself for elements and nested
 * fields. The void pointers carry no type of their own, so the description passed along must match
 * the object at the address. Reading writes straight into the caller's record with no rollback:
 * one bad value makes the result false, yet the fields around it are still read.
 */
#include "engine/data/RecordSerializer.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/data/ContentValues.hpp"

namespace engine::json {
namespace {

// Plain floats and the parts of vectors, colours and rects all pass through here, so a float is
// written by one rule wherever it sits.
Json FloatValue(float value) { return values::FloatToJson(value); }

Json ValueToJson(const ValueType& type, const void* addr) {
    switch (type.kind) {
        case ValueKind::BOOL:
            return *static_cast<const bool*>(addr);
        case ValueKind::INT32:
            return *static_cast<const int*>(addr);
        case ValueKind::INT64:
            return *static_cast<const std::int64_t*>(addr);
        case ValueKind::FLOAT:
            return FloatValue(*static_cast<const float*>(addr));
        case ValueKind::DOUBLE: {
            double d = *static_cast<const double*>(addr);
            // JSON has no number for NaN or infinity, so either one is written as null.
            return std::isfinite(d) ? Json(d) : Json(nullptr);
        }
        case ValueKind::STRING:
            return *static_cast<const std::string*>(addr);
        case ValueKind::ENUM:
            return type.getEnum(addr);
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
            // arrayAt takes a non-const address, hence the const_cast below; the elements are only
            // read here.
            std::size_t n = type.arraySize(addr);
            for (std::size_t i = 0; i < n; ++i)
                out.push_back(ValueToJson(*type.element, type.arrayAt(const_cast<void*>(addr), i)));
            return out;
        }
        case ValueKind::RECORD:
            return RecordToJson(*type.record(), addr);
        case ValueKind::OBJECT_REF:
        case ValueKind::ASSET:
            // RecordToJson skips such fields before they get here, so this null serves array
            // elements: an array of two references becomes [null,null] and keeps its length.
            return nullptr;
    }
    return nullptr;
}

// Keeps the first message only: later failures find the text non-empty and leave it alone, and so
// does a string the caller passes in already filled. Returning false lets callers report and
// return in one expression.
bool Fail(std::string* error, const std::string& path, const std::string& what) {
    if (error && error->empty()) *error = path + ": " + what;
    return false;
}

// Saved records hold whole numbers for whole-number fields; a fraction (a hand-edited save) is
// truncated as before. A z or alpha that a record leaves out keeps the field's value.
constexpr values::FieldRules RECORD_RULES{.fraction = values::Fraction::TRUNCATE, .keepOmitted = true};

bool ValueFromJson(const Json& v, const ValueType& type, void* addr, const std::string& path,
                   std::string* error) {
    if (values::IsPlainKind(type.kind)) {
        // A value that cannot be used (the wrong kind, or beyond its type) leaves the field as it was.
        values::Stored result = values::ReadField(v, type, addr, RECORD_RULES);
        return result.stored || Fail(error, path, result.problem);
    }
    switch (type.kind) {
        case ValueKind::ARRAY: {
            values::Read<const Json*> list = values::ReadList(v);
            if (!list) return Fail(error, path, list.problem);
            const Json& elements = **list;
            // A value that is not a list has already returned above, with the old contents intact.
            // From here on the array has the JSON's length, even if some elements then fail to
            // read.
            type.arrayResize(addr, elements.size());
            bool ok = true;
            // The &= operator does not short-circuit, so elements after a failed one are still
            // read.
            for (std::size_t i = 0; i < elements.size(); ++i)
                ok &= ValueFromJson(elements[i], *type.element, type.arrayAt(addr, i),
                                    values::ElementPath(path, i), error);
            return ok;
        }
        case ValueKind::RECORD: {
            values::Read<const Json*> fields = values::ReadRecord(v);
            if (!fields) return Fail(error, path, fields.problem);
            const TypeInfo* rec = type.record();
            bool ok = true;
            // Walks the type's fields rather than the JSON's keys, so a key without a matching
            // field is never looked at.
            for (const FieldInfo* f : rec->AllFields()) {
                const Json* member = values::Member(**fields, f->name);
                if (!member) continue;
                ok &= ValueFromJson(*member, *f->type, f->Address(addr), values::FieldPath(path, f->name),
                                    error);
            }
            return ok;
        }
        default:
            // References and content are not saved.
            return true;
    }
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

// Returns true only when every field present was read. The top level has no parent path, so
// messages start at the field's name, or at the type's name when the value is not an object at
// all.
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

std::string RecordToText(const TypeInfo& type, const void* record) {
    return Dump(RecordToJson(type, record));
}

// Text that does not parse returns before the record is touched; a failure after that point can
// leave it partly updated.
bool RecordFromText(std::string_view text, const TypeInfo& type, void* record, std::string* error) {
    auto parsed = Parse(text, error);
    if (!parsed) return false;
    return RecordFromJson(*parsed, type, record, error);
}

}  // namespace engine::json
