/*
 * Turns JSON values into typed engine values, and floats back into JSON. The readers check the
 * JSON type first, then range or shape, and answer with a Read that holds a value, a problem text
 * or both; both means the value was accepted after being altered, for example clamped. Numbers go
 * through ReadFloat, ReadDouble or ReadWhole, and vectors, colours and rects are built from
 * ReadFloat by way of ReadFloats. ReadField picks the reader for a reflected field and writes
 * through an untyped address only on success.
 */
#include "engine/data/ContentValues.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>

namespace engine::values {
namespace {

// Half a step above the largest float: a double from here on rounds to infinity.
constexpr double FLOAT_LIMIT = 0x1.ffffffp+127;
// The bounds of the 64-bit integers, exact as doubles.
constexpr double INT64_LOW = -0x1p63;
// The two ends are tested differently: -2^63 is itself a valid int64, while 2^64 is one past the
// largest uint64, which no double can hold exactly.
constexpr double UINT64_END = 0x1p64;
// Quoted text in messages is cut after this many bytes.
constexpr std::size_t QUOTE_LIMIT = 40;

// Leaves value empty, which is how callers tell a refusal from an acceptance that carries a note.
template <class T>
Read<T> Refuse(std::string problem) {
    Read<T> r;
    r.problem = std::move(problem);
    return r;
}

template <class T>
Read<T> Accept(T value, std::string problem = {}) {
    Read<T> r;
    r.value = std::move(value);
    r.problem = std::move(problem);
    return r;
}

// Writes the shortest digits that identify the value, so a bound of 0.1 shows as "0.1", where
// std::to_string would give "0.100000". That function is left to the integer types.
template <class T>
std::string NumberText(T value) {
    if constexpr (std::is_same_v<T, float>) {
        return ShortestFloatText(value);
    } else if constexpr (std::is_same_v<T, double>) {
        std::array<char, 64> buffer{};
        auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        return std::string(buffer.data(), r.ptr);
    } else {
        return std::to_string(value);
    }
}

template <class T>
const char* TypeName() {
    if constexpr (std::is_same_v<T, float>) return "a float";
    if constexpr (std::is_same_v<T, double>) return "a double";
    if constexpr (std::is_same_v<T, int>) return "an int";
    if constexpr (std::is_same_v<T, std::int64_t>) return "a 64-bit int";
    if constexpr (std::is_same_v<T, std::uint32_t>) return "an unsigned int";
    if constexpr (std::is_same_v<T, std::uint64_t>) return "an unsigned 64-bit int";
    return "a number";
}

// True when the rules don't narrow T, so messages can name the type rather than print its limits.
// It uses lowest() because min() of a floating type is the smallest positive normal number.
template <class T>
bool OwnRange(const NumberRules<T>& rules) {
    return rules.min == std::numeric_limits<T>::lowest() && rules.max == std::numeric_limits<T>::max();
}

// "a number from 0 to 16", "a whole number that fits an int".
template <class T>
std::string Expected(const NumberRules<T>& rules, bool whole) {
    std::string text = whole ? "a whole number" : "a number";
    if (OwnRange(rules)) return text;
    return text + " from " + NumberText(rules.min) + " to " + NumberText(rules.max);
}

// A number beyond the type or the rules' bounds: refused, or clamped to the bound on its side.
template <class T>
Read<T> OutOfBounds(const Json& found, const NumberRules<T>& rules, bool whole, bool above) {
    // For an int with its own range, 3000000000 clamps to 2147483647 with the note "does not fit
    // an int"; with rules 0 to 16, 20 clamps to 16 with "is out of 0..16". The clamped result
    // carries both value and problem, so callers can store it and still report it.
    if (rules.outOfRange == OutOfRange::CLAMP) {
        const T bound = above ? rules.max : rules.min;
        const std::string why = OwnRange(rules)
                                    ? std::string(" does not fit ") + TypeName<T>()
                                    : " is out of " + NumberText(rules.min) + ".." + NumberText(rules.max);
        return Accept(bound, Describe(found) + why + "; clamped to " + NumberText(bound));
    }
    const std::string expected =
        OwnRange(rules) ? std::string(whole ? "a whole number" : "a number") + " that fits " + TypeName<T>()
                        : Expected(rules, whole);
    return Refuse<T>("expected " + expected + ", found " + Describe(found));
}

// Both bounds are inclusive. NaN would pass both comparisons, so the callers refuse non-finite
// doubles before coming here.
template <class T>
Read<T> WithinBounds(T value, const Json& found, const NumberRules<T>& rules, bool whole) {
    if (value < rules.min) return OutOfBounds(found, rules, whole, false);
    if (value > rules.max) return OutOfBounds(found, rules, whole, true);
    return Accept(value);
}

// Reads a JSON number into integer type T. The value is first held as a negative int64 or a
// non-negative uint64, exactly one of them set, which together cover the whole 64-bit range; only
// then is it compared with the rules and narrowed to T.
template <class T>
Read<T> ReadWhole(const Json& v, const NumberRules<T>& rules) {
    if (!v.is_number()) return Refuse<T>("expected " + Expected(rules, true) + ", found " + Describe(v));
    std::optional<std::int64_t> negative;
    std::optional<std::uint64_t> positive;
    std::string note;
    if (v.is_number_unsigned()) {
        positive = v.get<std::uint64_t>();
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < 0)
            negative = i;
        else
            positive = static_cast<std::uint64_t>(i);
    } else {
        const double d = v.get<double>();
        if (!std::isfinite(d))
            return Refuse<T>("expected " + Expected(rules, true) + ", found " + Describe(v));
        const double t = std::trunc(d);
        // 3.7 has t = 3: it is refused under REFUSE, accepted as 3 with a note under
        // TRUNCATE_AND_REPORT, and accepted as 3 without a note otherwise.
        if (t != d) {
            if (rules.fraction == Fraction::REFUSE)
                return Refuse<T>("expected " + Expected(rules, true) + ", found " + Describe(v));
            if (rules.fraction == Fraction::TRUNCATE_AND_REPORT)
                note = "expected a whole number; " + Describe(v) + " was truncated to " + NumberText(t);
        }
        // Only doubles inside the 64-bit range may be cast; the rest lie beyond every integer type.
        if (t < INT64_LOW) return OutOfBounds(v, rules, true, false);
        if (t >= UINT64_END) return OutOfBounds(v, rules, true, true);
        if (t < 0)
            negative = static_cast<std::int64_t>(t);
        else
            positive = static_cast<std::uint64_t>(t);
    }
    // The std::cmp functions compare by value across signedness. With a plain <, -5 against a
    // uint64 minimum of 0 would turn into 18446744073709551611 and pass.
    const bool below = negative ? std::cmp_less(*negative, rules.min) : std::cmp_less(*positive, rules.min);
    const bool above =
        negative ? std::cmp_greater(*negative, rules.max) : std::cmp_greater(*positive, rules.max);
    if (below || above) {
        Read<T> r = OutOfBounds(v, rules, true, above);
        if (!note.empty() && r) r.problem = note + "; " + r.problem;
        return r;
    }
    return Accept(negative ? static_cast<T>(*negative) : static_cast<T>(*positive), note);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts six or eight hex digits with an optional '#'. Each pair makes one channel: "#ff8000"
// gives 255 / 255 = 1, then 8 * 16 + 0 = 128 and 128 / 255, about 0.502, then 0. With six digits
// the loop stops after three channels, so alpha stays as passed in.
std::optional<Color> HexColor(std::string_view text, float alpha) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    float channel[4] = {1.0f, 1.0f, 1.0f, alpha};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        channel[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Color{channel[0], channel[1], channel[2], channel[3]};
}

// Numbers from an array of `least` to `count` elements, or an object whose first `least` keys are
// required. Those not given keep what `out` holds. Returns the problem, empty when all went in.
std::string ReadFloats(const Json& v, float* out, std::size_t least, std::size_t count,
                       const char* const* keys, const NumberRules<float>& each, const std::string& shape) {
    const std::string wrong = "expected " + shape + ", found " + Describe(v);
    // Values collect here first, so a bad later element leaves `out` untouched. The size limits
    // `count` to 4.
    float read[4] = {};
    std::size_t given = 0;
    if (v.is_array()) {
        if (v.size() < least || v.size() > count) return wrong;
        for (given = 0; given < v.size(); ++given) {
            Read<float> f = ReadFloat(v[given], each);
            if (!f) return std::string(keys[given]) + ": " + f.problem;
            read[given] = *f;
        }
    } else if (v.is_object()) {
        for (std::size_t i = 0; i < count; ++i) {
            const Json* member = Member(v, keys[i]);
            // A missing optional key ends the reading: {"x": 1, "y": 2} for a Vector3 leaves given
            // at 2, and z keeps its start value. Keys outside the list are ignored, whereas an
            // array that is too long is refused.
            if (!member) {
                if (i < least) return wrong;
                break;
            }
            Read<float> f = ReadFloat(*member, each);
            if (!f) return std::string(keys[i]) + ": " + f.problem;
            read[i] = *f;
            given = i + 1;
        }
    } else {
        return wrong;
    }
    for (std::size_t i = 0; i < given; ++i) out[i] = read[i];
    return {};
}

}  // namespace

// ---------------------------------------------------------------- scalars

Read<float> ReadFloat(const Json& v, const NumberRules<float>& rules) {
    if (!v.is_number()) return Refuse<float>("expected " + Expected(rules, false) + ", found " + Describe(v));
    float f = 0.0f;
    // Integers round once, straight from their own type; every 64-bit integer fits a float.
    if (v.is_number_unsigned()) {
        f = static_cast<float>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
        f = static_cast<float>(v.get<std::int64_t>());
    } else {
        const double d = v.get<double>();
        if (!std::isfinite(d))
            return Refuse<float>("expected " + Expected(rules, false) + ", found " + Describe(v));
        // Uses >= because a double exactly halfway between the largest float and the next step
        // rounds to infinity under round-to-even. Such a value is treated as out of bounds before
        // the cast.
        if (std::fabs(d) >= FLOAT_LIMIT) return OutOfBounds(v, rules, false, d > 0);
        f = static_cast<float>(d);
    }
    return WithinBounds(f, v, rules, false);
}

Read<double> ReadDouble(const Json& v, const NumberRules<double>& rules) {
    if (!v.is_number())
        return Refuse<double>("expected " + Expected(rules, false) + ", found " + Describe(v));
    double d = 0.0;
    if (v.is_number_unsigned())
        d = static_cast<double>(v.get<std::uint64_t>());
    else if (v.is_number_integer())
        d = static_cast<double>(v.get<std::int64_t>());
    else
        d = v.get<double>();
    if (!std::isfinite(d))
        return Refuse<double>("expected " + Expected(rules, false) + ", found " + Describe(v));
    return WithinBounds(d, v, rules, false);
}

Read<int> ReadInt(const Json& v, const NumberRules<int>& rules) { return ReadWhole(v, rules); }
Read<std::int64_t> ReadInt64(const Json& v, const NumberRules<std::int64_t>& rules) {
    return ReadWhole(v, rules);
}
// A negative number is below any uint32 minimum, so -1 goes to OutOfBounds instead of wrapping to
// 4294967295.
Read<std::uint32_t> ReadUInt(const Json& v, const NumberRules<std::uint32_t>& rules) {
    return ReadWhole(v, rules);
}
Read<std::uint64_t> ReadUInt64(const Json& v, const NumberRules<std::uint64_t>& rules) {
    return ReadWhole(v, rules);
}

Read<bool> ReadBool(const Json& v) {
    if (!v.is_boolean()) return Refuse<bool>("expected true or false, found " + Describe(v));
    return Accept(v.get<bool>());
}

Read<std::string> ReadString(const Json& v) {
    if (!v.is_string()) return Refuse<std::string>("expected text, found " + Describe(v));
    return Accept(v.get<std::string>());
}

// A name is looked up with ValueOf, a number is checked with NameOf. An unknown one of either kind
// falls through to the refusal at the end, which names the enum.
Read<std::int64_t> ReadEnum(const Json& v, const EnumInfo& info) {
    if (v.is_string()) {
        if (auto member = info.ValueOf(v.get_ref<const std::string&>())) return Accept(*member);
    } else if (v.is_number()) {
        Read<int> number = ReadInt(v);
        if (!number) return Refuse<std::int64_t>(number.problem);
        // A number that names no member would hold a value no code expects of the enum.
        if (info.NameOf(*number)) return Accept(static_cast<std::int64_t>(*number));
    }
    return Refuse<std::int64_t>("expected a member of " + info.name + ", found " + Describe(v));
}

// ---------------------------------------------------------------- vectors, colours, rects

Read<Vector2> ReadVector2(const Json& v, const NumberRules<float>& each) {
    static const char* const keys[] = {"x", "y"};
    float f[2] = {0.0f, 0.0f};
    std::string problem = ReadFloats(v, f, 2, 2, keys, each, "[x, y]");
    if (!problem.empty()) return Refuse<Vector2>(std::move(problem));
    return Accept(Vector2{f[0], f[1]});
}

// Here z is optional: [1, 2] with a start of (0, 0, 5) reads as (1, 2, 5).
Read<Vector3> ReadVector3(const Json& v, Vector3 start, const NumberRules<float>& each) {
    static const char* const keys[] = {"x", "y", "z"};
    float f[3] = {start.x, start.y, start.z};
    std::string problem = ReadFloats(v, f, 2, 3, keys, each, "[x, y, z]");
    if (!problem.empty()) return Refuse<Vector3>(std::move(problem));
    return Accept(Vector3{f[0], f[1], f[2]});
}

// Text and arrays share one rule for a missing alpha: it comes from start, while start's red,
// green and blue aren't used.
Read<Color> ReadColor(const Json& v, Color start) {
    static const char* const shape = "a colour \"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a]";
    if (v.is_string()) {
        if (auto c = HexColor(v.get_ref<const std::string&>(), start.a)) return Accept(*c);
        return Refuse<Color>(std::string("expected ") + shape + ", found " + Describe(v));
    }
    static const char* const keys[] = {"r", "g", "b", "a"};
    float f[4] = {1.0f, 1.0f, 1.0f, start.a};
    std::string problem = ReadFloats(v, f, 3, 4, keys, {}, shape);
    if (!problem.empty()) return Refuse<Color>(std::move(problem));
    return Accept(Color{f[0], f[1], f[2], f[3]});
}

Read<Rect> ReadRect(const Json& v) {
    static const char* const keys[] = {"x", "y", "width", "height"};
    float f[4] = {};
    std::string problem = ReadFloats(v, f, 4, 4, keys, {}, "[x, y, width, height]");
    if (!problem.empty()) return Refuse<Rect>(std::move(problem));
    return Accept(Rect{f[0], f[1], f[2], f[3]});
}

// ---------------------------------------------------------------- shapes

Read<const Json*> ReadList(const Json& v) {
    // Null reads as an empty list, through one shared static so that the pointer stays valid. For
    // a real list the pointer refers to v itself, so v must outlive the result.
    static const Json empty = Json::array();
    if (v.is_null()) return Accept(&empty);
    if (!v.is_array()) return Refuse<const Json*>("expected a list, found " + Describe(v));
    return Accept(&v);
}

Read<const Json*> ReadRecord(const Json& v) {
    if (!v.is_object()) return Refuse<const Json*>("expected an object of fields, found " + Describe(v));
    return Accept(&v);
}

// Null is an accepted answer meaning clear, distinct from a refusal. Member gives nullptr for a
// value that isn't an object, so text or numbers end in the same refusal as an object without
// "ref". A bad "component" or "index" refuses the whole reference rather than being dropped.
Read<Reference> ReadReference(const Json& v) {
    Reference ref;
    if (v.is_null()) {
        ref.clear = true;
        return Accept(std::move(ref));
    }
    const Json* path = Member(v, "ref");
    if (!path || !path->is_string())
        return Refuse<Reference>("expected {\"ref\": \"path\"} or null, found " + Describe(v));
    ref.path = path->get<std::string>();
    if (const Json* component = Member(v, "component")) {
        Read<std::string> name = ReadString(*component);
        if (!name) return Refuse<Reference>("component: " + name.problem);
        ref.component = *name;
    }
    if (const Json* index = Member(v, "index")) {
        Read<int> i = ReadInt(*index, {.min = 0});
        if (!i) return Refuse<Reference>("index: " + i.problem);
        ref.index = *i;
    }
    return Accept(std::move(ref));
}

// "asset" is tried first, so it wins when both keys hold text; one that isn't text is passed over
// and "template" is tried.
Read<ContentPath> ReadContentPath(const Json& v) {
    ContentPath content;
    if (v.is_null()) {
        content.clear = true;
        return Accept(std::move(content));
    }
    if (const Json* asset = Member(v, "asset"); asset && asset->is_string()) {
        content.path = asset->get<std::string>();
        return Accept(std::move(content));
    }
    if (const Json* tpl = Member(v, "template"); tpl && tpl->is_string()) {
        content.path = tpl->get<std::string>();
        content.isTemplate = true;
        return Accept(std::move(content));
    }
    return Refuse<ContentPath>("expected {\"asset\": \"path\"}, {\"template\": \"path\"} or null, found " +
                               Describe(v));
}

// ---------------------------------------------------------------- reflected fields

bool IsPlainKind(ValueKind kind) {
    // These four kinds must match the ones ReadField declines. A kind added to the enum counts as
    // plain here by default, yet ReadField refuses it until it has a case of its own.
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

namespace {

// Writes only when there is a value, so a refused field keeps its old content. The cast isn't
// checked: address must point to a live T. The problem is passed on even on success, to report
// clamping or truncation.
template <class T>
Stored Store(const Read<T>& read, void* address) {
    if (read) *static_cast<T*>(address) = *read;
    return {read.value.has_value(), read.problem};
}

}  // namespace

// The address must point to an object of the type that type.kind names. rules.fraction reaches
// just the two integer kinds.
Stored ReadField(const Json& v, const ValueType& type, void* address, const FieldRules& rules) {
    switch (type.kind) {
        case ValueKind::BOOL:
            return Store(ReadBool(v), address);
        case ValueKind::INT32:
            return Store(ReadInt(v, {.fraction = rules.fraction}), address);
        case ValueKind::INT64:
            return Store(ReadInt64(v, {.fraction = rules.fraction}), address);
        case ValueKind::FLOAT:
            return Store(ReadFloat(v), address);
        case ValueKind::DOUBLE:
            return Store(ReadDouble(v), address);
        case ValueKind::STRING:
            return Store(ReadString(v), address);
        case ValueKind::ENUM: {
            Read<std::int64_t> member = ReadEnum(v, *type.enumInfo);
            // setEnum does the writing because the enum may be narrower than the int64 held here,
            // and a direct store could overrun the field.
            if (member) type.setEnum(address, *member);
            return {member.value.has_value(), member.problem};
        }
        case ValueKind::VECTOR2:
            return Store(ReadVector2(v), address);
        case ValueKind::VECTOR3: {
            // With keepOmitted the present field is read first, so a two-number value keeps the
            // old z; otherwise z comes from a default Vector3.
            const Vector3 start = rules.keepOmitted ? *static_cast<const Vector3*>(address) : Vector3{};
            return Store(ReadVector3(v, start), address);
        }
        case ValueKind::COLOR: {
            const Color start = rules.keepOmitted ? *static_cast<const Color*>(address) : Color::white();
            return Store(ReadColor(v, start), address);
        }
        case ValueKind::RECT:
            return Store(ReadRect(v), address);
        case ValueKind::ARRAY:
        case ValueKind::RECORD:
        case ValueKind::OBJECT_REF:
        case ValueKind::ASSET:
            break;
    }
    return {false, "a list, record, reference or content path is not a plain value"};
}

// ---------------------------------------------------------------- helpers

const Json* Member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string FieldPath(std::string_view parent, std::string_view key) {
    if (parent.empty()) return std::string(key);
    std::string path(parent);
    path += '.';
    path += key;
    return path;
}

std::string ElementPath(std::string_view parent, std::size_t index) {
    return std::string(parent) + "[" + std::to_string(index) + "]";
}

std::string Describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            if (std::isnan(d)) return "NaN";
            if (std::isinf(d)) return d > 0 ? "infinity" : "-infinity";
            return json::Dump(v);
        }
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return json::Dump(v);
        case Json::value_t::string: {
            std::string_view text = v.get_ref<const std::string&>();
            bool cut = false;
            if (text.size() > QUOTE_LIMIT) {
                // A three-byte character at bytes 39 to 41 makes text[40] a continuation byte, so
                // end backs up to 39 and the whole character is left out. The test above
                // guarantees more than 40 bytes, so text[end] is in range.
                std::size_t end = QUOTE_LIMIT;
                // Never split a UTF-8 sequence: back up over continuation bytes.
                while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
                text = text.substr(0, end);
                cut = true;
            }
            std::string quoted = json::Dump(Json(std::string(text)));
            // Inserted before the last character, the closing quote, so that the dots appear
            // inside the quoted text.
            if (cut) quoted.insert(quoted.size() - 1, "...");
            return quoted;
        }
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }
    return "a value";
}

// ---------------------------------------------------------------- writing

namespace {

// Follows the path a stored float takes when read: text to double, then double to float as in
// ReadFloat. Rounding twice can land on a neighbouring float.
bool ReadsBackAs(std::string_view text, float value) {
    double d = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), d);
    return result.ec == std::errc() && static_cast<float>(d) == value;
}

}  // namespace

std::string ShortestFloatText(float value) {
    std::array<char, 64> buffer{};
    char* begin = buffer.data();
    char* end = begin + buffer.size();
    std::string text(begin, std::to_chars(begin, end, value).ptr);
    // A rare shortest float text rounds differently through a double (7.038531e-26 does); the shortest
    // double text of the same value is exact either way.
    if (!ReadsBackAs(text, value))
        text.assign(begin, std::to_chars(begin, end, static_cast<double>(value)).ptr);
    return text;
}

// Goes through text so that 0.1f is stored as 0.1; a direct widening would store
// 0.10000000149011612. Infinity and NaN become null, which ReadFloat refuses on reading back.
Json FloatToJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    const std::string text = ShortestFloatText(value);
    double d = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

}  // namespace engine::values
