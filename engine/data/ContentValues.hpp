#pragma once
// One set of readers for the values that content, settings files and saved records hold: numbers
// checked against the type they go into (and any bounds the format sets), booleans, text, enum
// members, vectors, colours and rects, plus the shapes of lists, records, references and content
// paths. Each reader takes one JSON value and gives the value, or the reason it cannot be used; the
// caller reports the reason with the value's path in its own file's words and keeps its default. The
// forms accepted are those of the field-kind table in content/README.md. Include
// <nlohmann/json.hpp> where values are read.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/data/Json.hpp"

namespace engine::values {

// What reading one value gave: the value when it can be used, and otherwise (or, for a value changed
// to fit, as well) the problem, in words such as "expected a number, found \"ten\"".
template <class T>
struct Read {
    std::optional<T> value;
    std::string problem;

    explicit operator bool() const { return value.has_value(); }
    const T& operator*() const { return *value; }
    const T* operator->() const { return &*value; }
    T Or(const T& fallback) const { return value ? *value : fallback; }
};

// A number beyond its type or its bounds is refused (the caller keeps its default) or, where a format
// says so, clamped to the nearest bound. Either way the problem says so.
enum class OutOfRange { REFUSE, CLAMP };

// A fraction given for a whole number: refused, truncated toward zero, or truncated and reported.
enum class Fraction { REFUSE, TRUNCATE, TRUNCATE_AND_REPORT };

template <class T>
struct NumberRules {
    T min = std::numeric_limits<T>::lowest();
    T max = std::numeric_limits<T>::max();
    OutOfRange outOfRange = OutOfRange::REFUSE;
    Fraction fraction = Fraction::REFUSE;  // whole-number readers only
};

// ---------------------------------------------------------------- scalars

// A finite number that fits a float (the nearest float, as a double would round it). NaN and
// infinities, which only code can put in a value, are refused whatever the rules.
Read<float> ReadFloat(const Json& value, const NumberRules<float>& rules = {});
Read<double> ReadDouble(const Json& value, const NumberRules<double>& rules = {});
// Whole numbers, exact over the type's whole range (18446744073709551615 is no -1).
Read<int> ReadInt(const Json& value, const NumberRules<int>& rules = {});
Read<std::int64_t> ReadInt64(const Json& value, const NumberRules<std::int64_t>& rules = {});
Read<std::uint32_t> ReadUInt(const Json& value, const NumberRules<std::uint32_t>& rules = {});
Read<std::uint64_t> ReadUInt64(const Json& value, const NumberRules<std::uint64_t>& rules = {});

Read<bool> ReadBool(const Json& value);
Read<std::string> ReadString(const Json& value);
// A member name ("ATTACK") or a member's number (2).
Read<std::int64_t> ReadEnum(const Json& value, const EnumInfo& info);

// ---------------------------------------------------------------- vectors, colours, rects

// [x, y] or {"x": 1, "y": 2}; every number follows `each`.
Read<Vector2> ReadVector2(const Json& value, const NumberRules<float>& each = {});
// [x, y], [x, y, z], {"x", "y"} or {"x", "y", "z"}; a z left out is start's.
Read<Vector3> ReadVector3(const Json& value, Vector3 start = {}, const NumberRules<float>& each = {});
// "#rrggbb", "#rrggbbaa" (the '#' may be left out), [r, g, b], [r, g, b, a], or the same as an object
// {"r", "g", "b", "a"}; an alpha left out is start's.
Read<Color> ReadColor(const Json& value, Color start = Color::white());
// [x, y, width, height] or {"x", "y", "width", "height"}.
Read<Rect> ReadRect(const Json& value);

// ---------------------------------------------------------------- shapes

// A list: the array itself, or an empty one for null.
Read<const Json*> ReadList(const Json& value);
// A record: an object of fields.
Read<const Json*> ReadRecord(const Json& value);

// {"ref": "Child/Grandchild"}, with "component" and "index" to pick a component; null clears.
struct Reference {
    bool clear = false;
    std::string path;
    std::string component;
    int index = 0;
};
Read<Reference> ReadReference(const Json& value);

// {"asset": "Sounds/Error_1"} or {"template": "Effects/Blood"}; null clears.
struct ContentPath {
    bool clear = false;
    bool isTemplate = false;
    std::string path;
};
Read<ContentPath> ReadContentPath(const Json& value);

// ---------------------------------------------------------------- reflected fields

struct FieldRules {
    Fraction fraction = Fraction::TRUNCATE_AND_REPORT;
    // Where the z of a Vector3 and the alpha of a Color come from when the value leaves them out: the
    // field as it is (saved records), or 0 and 1 (content, as documented).
    bool keepOmitted = false;
};

// The kinds that ReadField reads: everything but lists, records, references and content, which need
// the caller (to recurse, or to find objects and load files).
bool IsPlainKind(ValueKind kind);

// What ReadField did: whether it stored a value in the field, and the problem, if any.
struct Stored {
    bool stored = false;
    std::string problem;
};

// Reads `value` into the field at `address`, whose type is `type` (a plain kind). A value that cannot
// be used leaves the field as it was.
Stored ReadField(const Json& value, const ValueType& type, void* address, const FieldRules& rules = {});

// ---------------------------------------------------------------- helpers

// The member `key` of `object`; null when it is absent or `object` is not an object.
const Json* Member(const Json& object, std::string_view key);

// "parent.key" (just "key" at the top), and "parent[3]": paths as the logs show them.
std::string FieldPath(std::string_view parent, std::string_view key);
std::string ElementPath(std::string_view parent, std::size_t index);

// A value as a message quotes it: numbers, true/false and null as written, text quoted (and cut when
// long), "an array" or "an object".
std::string Describe(const Json& value);

// Told the path of a value and its problem; the caller adds its file and words.
using Report = std::function<void(const std::string& path, const std::string& problem)>;

// The value read, or `fallback` when there is none; any problem goes to `report` with `path`.
template <class T>
T ValueOr(const Read<T>& read, const T& fallback, const std::string& path, const Report& report) {
    if (!read.problem.empty() && report) report(path, read.problem);
    return read.value ? *read.value : fallback;
}

// ---------------------------------------------------------------- writing

// The shortest text that reads back as the same float through a double, as every reader here reads
// numbers. Finite values only.
std::string ShortestFloatText(float value);
// A JSON number that is written as that text; null for NaN and infinities, which JSON cannot hold.
Json FloatToJson(float value);

}  // namespace engine::values
