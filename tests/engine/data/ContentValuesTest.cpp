// The shared value readers: every field kind of the content format with good and bad values, the
// number rules (type ranges, bounds, clamping, fractions), and the shortest-float writer.

#include "engine/data/ContentValues.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "engine/core/Reflection.hpp"

using namespace engine;

namespace {

// Feeds JSON values to the shared readers and checks three things about each result: whether the
// value was taken, what it became, and how the problem is worded. The first test goes through
// reflection, as ReadField writes into a Fields record, and turns the results into text so that
// one table can cover the different kinds. Later tests call the typed readers directly for ranges,
// bounds, clamping and rounding, and send floats through text and back. A problem and a value can
// occur together: a truncated or clamped number is taken and still reported.
constexpr float FLOAT_MAX = std::numeric_limits<float>::max();

// Members count up from 0, so the numbers 0 to 2 are valid in content and 3 is the first that is
// refused.
ENGINE_ENUM(Stance, GARRISON, DEFEND, ATTACK)

// A field of every plain kind, with a value no case writes, so that a refused value shows.
struct Fields {
    ENGINE_RECORD(Fields)
public:
    bool flag = false;
    int count = -7;
    std::int64_t big = -7;
    float speed = -7.0f;
    double precise = -7.0;
    std::string label = "unset";
    // DEFEND, because the table writes just ATTACK and GARRISON.
    Stance stance = Stance::DEFEND;
    Vector2 offset{-7.0f, -7.0f};
    Vector3 position{-7.0f, -7.0f, -7.0f};
    // An alpha that is neither 0 nor 1, so a kept alpha can be told from the default of 1 for a
    // colour without one.
    Color tint{0.25f, 0.25f, 0.25f, 0.25f};
    Rect area{-7.0f, -7.0f, -7.0f, -7.0f};
    // The table in the first test finds its fields by these names, and Show compares against the
    // same ones, so a new field needs an entry in both places.
    static void Reflect(Reflector<Fields>& r) {
        r.field("flag", &Fields::flag);
        r.field("count", &Fields::count);
        r.field("big", &Fields::big);
        r.field("speed", &Fields::speed);
        r.field("precise", &Fields::precise);
        r.field("label", &Fields::label);
        r.field("stance", &Fields::stance);
        r.field("offset", &Fields::offset);
        r.field("position", &Fields::position);
        r.field("tint", &Fields::tint);
        r.field("area", &Fields::area);
    }
};

// Nine significant digits are enough to tell any two floats apart, so a value that is off by one
// step shows: 128/255 appears as 0.501960814.
std::string Show(float f) {
    std::ostringstream out;
    out.precision(9);
    out << f;
    return out.str();
}

// Gives an empty string for a field name it does not know, so a field left out here would compare
// as unchanged in ReadAs.
std::string Show(const Fields& f, std::string_view field) {
    std::ostringstream out;
    // Seventeen digits do for a double what nine do for a float, which is why 1e300 is expected as
    // 1.0000000000000001e+300.
    out.precision(17);
    if (field == "flag") out << (f.flag ? "true" : "false");
    if (field == "count") out << f.count;
    if (field == "big") out << f.big;
    // Floats go through their own Show, or the 17 digits set above would print the noise of their
    // conversion to double.
    if (field == "speed") out << Show(f.speed);
    if (field == "precise") out << f.precise;
    if (field == "label") out << f.label;
    if (field == "stance") out << EnumToString(f.stance);
    if (field == "offset") out << Show(f.offset.x) << " " << Show(f.offset.y);
    if (field == "position")
        out << Show(f.position.x) << " " << Show(f.position.y) << " " << Show(f.position.z);
    if (field == "tint")
        out << Show(f.tint.r) << " " << Show(f.tint.g) << " " << Show(f.tint.b) << " " << Show(f.tint.a);
    if (field == "area")
        out << Show(f.area.x) << " " << Show(f.area.y) << " " << Show(f.area.width) << " "
            << Show(f.area.height);
    return out.str();
}

// What a reader made of one value: whether it took it, the value as text, and the problem.
struct Outcome {
    bool ok = false;
    std::string shown;
    std::string problem;
};

// Reads `text` as the README's kind `kind` names it, through the shared readers.
Outcome ReadAs(std::string_view kind, std::string_view text) {
    const Json v = Json::parse(text);
    if (kind == "list") {
        // The reader hands back a pointer to the list, not a copy. A JSON null counts as an empty
        // list and gives "0 elements".
        values::Read<const Json*> list = values::ReadList(v);
        return {list.value.has_value(), list ? std::to_string((*list)->size()) + " elements" : "",
                list.problem};
    }
    if (kind == "record") {
        values::Read<const Json*> record = values::ReadRecord(v);
        return {record.value.has_value(), record ? std::to_string((*record)->size()) + " fields" : "",
                record.problem};
    }
    if (kind == "ref") {
        // Shown as path|component|index, so the parts that were left out are visible too: {"ref":
        // "Child/Grandchild"} becomes "Child/Grandchild||0". A null means that the reference is to
        // be cleared, and counts as taken.
        values::Read<values::Reference> ref = values::ReadReference(v);
        std::string shown;
        if (ref)
            shown =
                ref->clear ? "clear" : ref->path + "|" + ref->component + "|" + std::to_string(ref->index);
        return {ref.value.has_value(), shown, ref.problem};
    }
    if (kind == "content") {
        // The prefix records which of the two keys was used, so an asset mistaken for a template
        // would show.
        values::Read<values::ContentPath> content = values::ReadContentPath(v);
        std::string shown;
        if (content)
            shown = content->clear ? "clear" : (content->isTemplate ? "template " : "asset ") + content->path;
        return {content.value.has_value(), shown, content.problem};
    }
    // The remaining kinds are names of fields in this record, which is made anew for each case so
    // that no earlier value leaks in.
    Fields fields;
    const FieldInfo* field = TypeOf<Fields>().FindField(kind);
    // The ASSERT macros return without a value and so cannot be used in a function that returns
    // one. The failure is noted here and the next line leaves by hand.
    EXPECT_NE(field, nullptr) << kind;
    if (!field) return {};
    const std::string before = Show(fields, kind);
    // ReadField gets the type and a bare address separately, so both must come from the same
    // field; nothing else ties the memory to its type.
    values::Stored stored = values::ReadField(v, *field->type, field->Address(&fields));
    if (!stored.stored) {
        // This matters most for values with several parts: in [1, 1e39] the x is good and the y is
        // not, and the offset must still read -7 -7 afterwards.
        EXPECT_EQ(Show(fields, kind), before) << "a refused value leaves the field as it was";
    }
    return {stored.stored, stored.stored ? Show(fields, kind) : "", stored.problem};
}

// Every row of the field-kind table in content/README.md, with good and bad values.
TEST(ContentValuesTest, EveryFieldKindOfTheContentFormatReadsItsFormsAndRefusesTheRest) {
    // A row can be ok and have a problem as well: 2.9 for an int is taken as 2 and reported as
    // truncated.
    struct Case {
        const char* kind;
        const char* json;
        bool ok;
        const char* shown;    // the value read, when it is taken
        const char* problem;  // a fragment of the problem; "" when there is none
    };
    // Many rows sit right at an edge. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
    // it comes out right only if it is read as an integer. 16777217 is 2^24 + 1 and rounds to
    // 16777216 as a float. 9223372036854775807.0 has a decimal point, so it is parsed as a double,
    // becomes 2^63 and no longer fits. Fractions are truncated for an int field but refused for an
    // enum.
    const Case cases[] = {
        // bool, int, float, string
        {"flag", "true", true, "true", ""},
        {"flag", "1", false, "", "expected true or false, found 1"},
        {"count", "3", true, "3", ""},
        {"count", "-2147483648", true, "-2147483648", ""},
        {"count", "2.9", true, "2", "expected a whole number; 2.9 was truncated to 2"},
        {"count", "-2.9", true, "-2", "was truncated to -2"},
        {"count", "1e10", false, "", "expected a whole number that fits an int, found 10000000000.0"},
        {"count", "2147483648", false, "", "that fits an int, found 2147483648"},
        {"count", "18446744073709551615", false, "", "that fits an int, found 18446744073709551615"},
        {"count", "\"3\"", false, "", "expected a whole number, found \"3\""},
        {"big", "9007199254740993", true, "9007199254740993", ""},
        {"big", "-9223372036854775808", true, "-9223372036854775808", ""},
        {"big", "18446744073709551615", false, "", "that fits a 64-bit int, found 18446744073709551615"},
        {"big", "1e30", false, "", "that fits a 64-bit int, found 1e+30"},
        {"big", "9223372036854775807.0", false, "", "that fits a 64-bit int"},
        {"speed", "2.5", true, "2.5", ""},
        {"speed", "16777217", true, "16777216", ""},
        {"speed", "3.4028235e38", true, "3.40282347e+38", ""},
        {"speed", "1e39", false, "", "expected a number that fits a float, found 1e+39"},
        {"speed", "-1e300", false, "", "that fits a float, found -1e+300"},
        {"speed", "null", false, "", "expected a number, found null"},
        {"precise", "1e300", true, "1.0000000000000001e+300", ""},
        {"precise", "[1]", false, "", "expected a number, found an array"},
        {"label", "\"text\"", true, "text", ""},
        {"label", "5", false, "", "expected text, found 5"},
        // enum
        {"stance", "\"ATTACK\"", true, "ATTACK", ""},
        {"stance", "0", true, "GARRISON", ""},
        {"stance", "3", false, "", "expected a member of Stance, found 3"},
        {"stance", "-1", false, "", "expected a member of Stance, found -1"},
        {"stance", "\"CHARGE\"", false, "", "expected a member of Stance, found \"CHARGE\""},
        {"stance", "1.5", false, "", "expected a whole number, found 1.5"},
        {"stance", "4294967296", false, "", "that fits an int"},
        // Vector2, Vector3
        {"offset", "[1, 2]", true, "1 2", ""},
        {"offset", "{\"x\": 1, \"y\": 2}", true, "1 2", ""},
        {"offset", "[1]", false, "", "expected [x, y], found an array"},
        {"offset", "[1, 2, 3]", false, "", "expected [x, y]"},
        {"offset", "{\"x\": 1}", false, "", "expected [x, y], found an object"},
        {"offset", "[1, 1e39]", false, "", "y: expected a number that fits a float, found 1e+39"},
        {"offset", "{\"x\": \"1\", \"y\": 2}", false, "", "x: expected a number, found \"1\""},
        {"position", "[1, 2]", true, "1 2 0", ""},
        {"position", "[1, 2, 3]", true, "1 2 3", ""},
        {"position", "{\"x\": 1, \"y\": 2}", true, "1 2 0", ""},
        {"position", "{\"x\": 1, \"y\": 2, \"z\": 3}", true, "1 2 3", ""},
        {"position", "[1, 2, 3, 4]", false, "", "expected [x, y, z]"},
        {"position", "\"1 2 3\"", false, "", "expected [x, y, z], found \"1 2 3\""},
        // Color
        {"tint", "\"#ff8000\"", true, "1 0.501960814 0 1", ""},
        {"tint", "\"#FF800080\"", true, "1 0.501960814 0 0.501960814", ""},
        {"tint", "\"ff8000ff\"", true, "1 0.501960814 0 1", ""},
        {"tint", "[1, 0.5, 0]", true, "1 0.5 0 1", ""},
        {"tint", "[1, 0.5, 0, 0.25]", true, "1 0.5 0 0.25", ""},
        {"tint", "{\"r\": 1, \"g\": 0, \"b\": 0}", true, "1 0 0 1", ""},
        {"tint", "\"#fff\"", false, "",
         "expected a colour \"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a]"},
        {"tint", "\"#ff80zz\"", false, "", "found \"#ff80zz\""},
        {"tint", "[1, 0.5]", false, "", "expected a colour"},
        {"tint", "[1, 0, 0, 1, 1]", false, "", "expected a colour"},
        {"tint", "[1, 0, 1e39]", false, "", "b: expected a number that fits a float"},
        // Rect
        {"area", "[0, 1, 10, 20]", true, "0 1 10 20", ""},
        {"area", "{\"x\": 0, \"y\": 1, \"width\": 10, \"height\": 20}", true, "0 1 10 20", ""},
        {"area", "[0, 1, 10]", false, "", "expected [x, y, width, height], found an array"},
        {"area", "{\"x\": 0, \"y\": 1, \"width\": 10}", false, "", "expected [x, y, width, height]"},
        // list
        {"list", "[1, 2]", true, "2 elements", ""},
        {"list", "null", true, "0 elements", ""},
        {"list", "5", false, "", "expected a list, found 5"},
        // record
        {"record", "{\"gems\": 5}", true, "1 fields", ""},
        {"record", "[5]", false, "", "expected an object of fields, found an array"},
        // object or component reference
        {"ref", "{\"ref\": \"Child/Grandchild\"}", true, "Child/Grandchild||0", ""},
        {"ref", "{\"ref\": \"\", \"component\": \"Image\", \"index\": 1}", true, "|Image|1", ""},
        {"ref", "null", true, "clear", ""},
        {"ref", "\"Child\"", false, "", "expected {\"ref\": \"path\"} or null, found \"Child\""},
        {"ref", "{\"ref\": 3}", false, "", "expected {\"ref\": \"path\"} or null"},
        {"ref", "{\"ref\": \"a\", \"component\": 2}", false, "", "component: expected text, found 2"},
        {"ref", "{\"ref\": \"a\", \"index\": -1}", false, "", "index: expected a whole number from 0 to"},
        {"ref", "{\"ref\": \"a\", \"index\": 18446744073709551615}", false, "",
         "index: expected a whole number"},
        // content
        {"content", "{\"asset\": \"Sounds/Error_1\"}", true, "asset Sounds/Error_1", ""},
        {"content", "{\"template\": \"Effects/Blood\"}", true, "template Effects/Blood", ""},
        {"content", "null", true, "clear", ""},
        {"content", "\"Sounds/Error_1\"", false, "",
         "expected {\"asset\": \"path\"}, {\"template\": \"path\"} or null"},
        {"content", "{\"asset\": 5}", false, "", "found an object"},
    };
    for (const Case& c : cases) {
        // Adds the kind and the JSON text to a failure, since the rows share the same checks.
        SCOPED_TRACE(std::string(c.kind) + " " + c.json);
        Outcome out = ReadAs(c.kind, c.json);
        EXPECT_EQ(out.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(out.shown, c.shown);
        }
        // An empty fragment is a claim of its own: there must be no problem at all. Searching for
        // "" would match any text, so it needs the exact comparison in the other branch.
        if (*c.problem) {
            EXPECT_NE(out.problem.find(c.problem), std::string::npos) << out.problem;
        } else {
            EXPECT_EQ(out.problem, "");
        }
    }
}

TEST(ContentValuesTest, RecordsKeepTheZAndAlphaTheyLeaveOut) {
    Fields fields;
    const TypeInfo& type = TypeOf<Fields>();
    // Differs from the default rules in two ways: parts left out keep their old value, and
    // fractions are dropped without a report.
    const values::FieldRules keep{.fraction = values::Fraction::TRUNCATE, .keepOmitted = true};
    ASSERT_TRUE(values::ReadField(Json::parse(R"({"x": 1, "y": 2})"), *type.FindField("position")->type,
                                  &fields.position, keep)
                    .stored);
    // z keeps its -7. Under the default rules the same JSON gives z = 0.
    EXPECT_EQ(fields.position, (Vector3{1.0f, 2.0f, -7.0f}));
    ASSERT_TRUE(values::ReadField(Json::parse("[1, 0, 0]"), *type.FindField("tint")->type, &fields.tint, keep)
                    .stored);
    // The list form follows the same rule: three numbers leave the old alpha of 0.25, where the
    // default rules would set it to 1.
    EXPECT_EQ(fields.tint, (Color{1.0f, 0.0f, 0.0f, 0.25f}));
    values::Stored truncated =
        values::ReadField(Json(2.5), *type.FindField("count")->type, &fields.count, keep);
    EXPECT_TRUE(truncated.stored);
    // The default rules take 2.5 as 2 as well, but report it.
    EXPECT_EQ(truncated.problem, "") << "truncating quietly";
    EXPECT_EQ(fields.count, 2);
}

TEST(ContentValuesTest, WholeNumbersAreExactOverEachTypeAndRespectTheRules) {
    using values::Fraction;
    using values::OutOfRange;
    // Holds a finished result instead of the input, because the readers differ in type and
    // options; the reads happen while the table is being built.
    struct Case {
        const char* name;
        values::Read<std::int64_t> read;  // widened, so that one table holds every type
        bool ok;
        std::int64_t expected;
        const char* problem;
    };
    // Carries over the value, if there is one, and the problem. It suits types whose range fits in
    // an int64, so ReadUInt64 is tested apart from the table.
    auto widen = [](auto read) {
        values::Read<std::int64_t> out;
        if (read) out.value = static_cast<std::int64_t>(*read);
        out.problem = read.problem;
        return out;
    };
    // 2^64 - 1, stored as an unsigned JSON number. Read carelessly as signed it would turn into
    // -1, which fits, so the reader has to notice the difference.
    const Json uintMax = std::numeric_limits<std::uint64_t>::max();
    // The bounds are inclusive, and truncation goes towards zero, so -0.5 becomes 0. When both
    // apply, truncation comes first and the two messages are joined: 12.5 is cut to 12, found to
    // be above 10 and clamped to 10. As doubles, -2^63 is exactly the smallest int64 and is taken,
    // while 2^63 is one past the largest and is refused. CLAMP helps finite numbers alone;
    // infinity is refused in spite of it.
    const Case cases[] = {
        {"fraction refused", widen(values::ReadInt(Json(2.5))), false, 0,
         "expected a whole number, found 2.5"},
        {"whole double taken", widen(values::ReadInt(Json(2.0))), true, 2, ""},
        {"fraction truncated quietly", widen(values::ReadInt(Json(-2.5), {.fraction = Fraction::TRUNCATE})),
         true, -2, ""},
        {"minus a half is zero", widen(values::ReadInt(Json(-0.5), {.fraction = Fraction::TRUNCATE})), true,
         0, ""},
        {"below the bounds", widen(values::ReadInt(Json(-1), {.min = 0, .max = 10})), false, 0,
         "expected a whole number from 0 to 10, found -1"},
        {"above the bounds", widen(values::ReadInt(Json(11), {.min = 0, .max = 10})), false, 0,
         "expected a whole number from 0 to 10, found 11"},
        {"bounds and fraction", widen(values::ReadInt(Json(2.5), {.min = 0, .max = 10})), false, 0,
         "expected a whole number from 0 to 10, found 2.5"},
        {"clamped to the type", widen(values::ReadInt(Json(1e10), {.outOfRange = OutOfRange::CLAMP})), true,
         2147483647, "10000000000.0 does not fit an int; clamped to 2147483647"},
        {"clamped to a bound",
         widen(values::ReadInt(Json(-40), {.min = 0, .max = 10, .outOfRange = OutOfRange::CLAMP})), true, 0,
         "-40 is out of 0..10; clamped to 0"},
        {"truncated and clamped",
         widen(values::ReadInt(Json(12.5), {.min = 0,
                                            .max = 10,
                                            .outOfRange = OutOfRange::CLAMP,
                                            .fraction = Fraction::TRUNCATE_AND_REPORT})),
         true, 10, "12.5 was truncated to 12; 12.5 is out of 0..10; clamped to 10"},
        {"largest unsigned int", widen(values::ReadUInt(Json(4294967295u))), true, 4294967295, ""},
        {"past the unsigned int", widen(values::ReadUInt(Json(4294967296u))), false, 0,
         "fits an unsigned int"},
        {"negative unsigned", widen(values::ReadUInt(Json(-1))), false, 0, "fits an unsigned int, found -1"},
        {"largest int64", widen(values::ReadInt64(Json(std::numeric_limits<std::int64_t>::max()))), true,
         std::numeric_limits<std::int64_t>::max(), ""},
        {"largest uint64 is no int64", widen(values::ReadInt64(uintMax)), false, 0, "fits a 64-bit int"},
        {"2^63 as a double", widen(values::ReadInt64(Json(9223372036854775808.0))), false, 0,
         "fits a 64-bit int"},
        {"-2^63 as a double", widen(values::ReadInt64(Json(-9223372036854775808.0))), true,
         std::numeric_limits<std::int64_t>::min(), ""},
        {"below -2^63", widen(values::ReadInt64(Json(-1e19))), false, 0, "fits a 64-bit int"},
        {"beyond every integer", widen(values::ReadInt64(Json(1e300), {.outOfRange = OutOfRange::CLAMP})),
         true, std::numeric_limits<std::int64_t>::max(), "clamped to 9223372036854775807"},
        {"NaN", widen(values::ReadInt(Json(std::nan("")))), false, 0, "expected a whole number, found NaN"},
        {"infinity is never clamped",
         widen(values::ReadInt(Json(std::numeric_limits<double>::infinity()),
                               {.outOfRange = OutOfRange::CLAMP})),
         false, 0, "found infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read.value.has_value(), c.ok);
        if (c.ok) {
            // Or gives its argument when there is no value. As has_value is checked separately
            // above, a missing value cannot pass for an expected 0.
            EXPECT_EQ(c.read.Or(0), c.expected);
        }
        if (*c.problem) {
            EXPECT_NE(c.read.problem.find(c.problem), std::string::npos) << c.read.problem;
        } else {
            EXPECT_EQ(c.read.problem, "");
        }
    }
    // The largest uint64 does not fit the widened column, so it is compared in its own type.
    values::Read<std::uint64_t> largest = values::ReadUInt64(uintMax);
    ASSERT_TRUE(largest);
    EXPECT_EQ(*largest, std::numeric_limits<std::uint64_t>::max());
    // 2^64 is the first double too large for the type. Converting such a double to an integer is
    // undefined in C++, so the range has to be checked before the conversion.
    EXPECT_FALSE(values::ReadUInt64(Json(18446744073709551616.0))) << "2^64 as a double";
}

TEST(ContentValuesTest, FloatsTakeEveryDoubleThatRoundsToAFiniteFloat) {
    using values::OutOfRange;
    // Half a step above the largest float: from here on a double rounds to infinity.
    const double limit = 0x1.ffffffp+127;
    // The expected value is matched bit by bit below, so it must be the very float the reader
    // should give and not merely a close one.
    struct Case {
        const char* name;
        values::Read<float> read;
        bool ok;
        float expected;
        const char* problem;
    };
    // A number is judged by the float it rounds to, not by comparing it with the largest float.
    // The double just below the limit is greater than FLOAT_MAX but rounds down to it, so it is
    // taken without a remark; the limit itself rounds to infinity and is refused. In the same way
    // 2^64 - 1 is taken as 2^64. Given bounds are inclusive, so 16 passes with a maximum of 16.
    const Case cases[] = {
        {"largest float", values::ReadFloat(Json(static_cast<double>(FLOAT_MAX))), true, FLOAT_MAX, ""},
        {"just below the limit", values::ReadFloat(Json(std::nextafter(limit, 0.0))), true, FLOAT_MAX, ""},
        {"the limit", values::ReadFloat(Json(limit)), false, 0.0f, "fits a float"},
        {"largest uint64", values::ReadFloat(Json(std::numeric_limits<std::uint64_t>::max())), true,
         18446744073709551616.0f, ""},
        {"within bounds", values::ReadFloat(Json(16), {.min = 0.0f, .max = 16.0f}), true, 16.0f, ""},
        {"beyond bounds", values::ReadFloat(Json(16.5), {.min = 0.0f, .max = 16.0f}), false, 0.0f,
         "expected a number from 0 to 16, found 16.5"},
        {"clamped to the largest float", values::ReadFloat(Json(-1e39), {.outOfRange = OutOfRange::CLAMP}),
         true, -FLOAT_MAX, "-1e+39 does not fit a float; clamped to -3.4028235e+38"},
        {"clamped to a bound",
         values::ReadFloat(Json(1e300), {.min = -80.0f, .max = 20.0f, .outOfRange = OutOfRange::CLAMP}), true,
         20.0f, "1e+300 is out of -80..20; clamped to 20"},
        {"NaN", values::ReadFloat(Json(std::nan("")), {.outOfRange = OutOfRange::CLAMP}), false, 0.0f,
         "expected a number, found NaN"},
        {"minus infinity", values::ReadFloat(Json(-std::numeric_limits<double>::infinity())), false, 0.0f,
         "found -infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read.value.has_value(), c.ok);
        if (c.ok) {
            // Comparing the bits also tells 0.0 from -0.0, which == treats as equal.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(c.read.Or(0.0f)),
                      std::bit_cast<std::uint32_t>(c.expected));
        }
        if (*c.problem) {
            EXPECT_NE(c.read.problem.find(c.problem), std::string::npos) << c.read.problem;
        } else {
            EXPECT_EQ(c.read.problem, "");
        }
    }
    // 1e300 is a perfectly good double, so it is the bounds that refuse it here, and the message
    // names them.
    values::Read<double> big = values::ReadDouble(Json(1e300), {.min = 0.0, .max = 1e10});
    EXPECT_FALSE(big);
    EXPECT_NE(big.problem.find("expected a number from 0 to 1e+10, found 1e+300"), std::string::npos)
        << big.problem;
}

TEST(ContentValuesTest, ShortestFloatTextReadsBackAsTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // Each text has just enough digits to lead back to its float: a third needs eight, 0.1 needs
    // one. The last row is longer because the text is parsed to a double and then narrowed to a
    // float. That rounds twice, and for this value the shortest float text would land on the
    // neighbouring float.
    const Case cases[] = {
        {0.1f, "0.1"},
        {-2.9f, "-2.9"},
        {1.0f / 3.0f, "0.33333334"},
        {12.5f, "12.5"},
        {1e10f, "1e+10"},
        {FLOAT_MAX, "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        // Its shortest float text reads back as a neighbour when it goes through a double.
        {7.038531e-26f, "7.038530691851209e-26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(values::ShortestFloatText(c.value), c.text);
        // The parse result is dereferenced unchecked, which is fine here because the texts in the
        // table are valid JSON numbers.
        values::Read<float> back = values::ReadFloat(*json::Parse(c.text));
        ASSERT_TRUE(back) << back.problem;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(c.value));
    }
    // Stored as a plain double, 0.1f would be written as 0.10000000149011612; the conversion picks
    // the double whose text is short.
    EXPECT_EQ(json::Dump(values::FloatToJson(0.1f)), "0.1");
    // The ".0" keeps a whole float recognisable as a floating-point number when the text is parsed
    // again.
    EXPECT_EQ(json::Dump(values::FloatToJson(0.0f)), "0.0");
    // JSON has no way to write infinity or NaN, so both become null. ReadFloat refuses null, so
    // such a value does not survive a round trip.
    EXPECT_TRUE(values::FloatToJson(std::numeric_limits<float>::infinity()).is_null());
    EXPECT_TRUE(values::FloatToJson(std::nanf("")).is_null());

    // A fixed seed makes a failure repeatable from run to run.
    std::mt19937 random(2024);
    std::uniform_int_distribution<std::uint32_t> bits;
    // The counter goes up only for finite values, so 20000 floats really are checked. Infinities
    // and NaNs, one bit pattern in 256, are skipped.
    for (int checked = 0; checked < 20000;) {
        // Random bits reach negative, tiny and denormal floats as readily as large ones; numbers
        // drawn evenly from a range would nearly all be large.
        const float f = std::bit_cast<float>(bits(random));
        if (!std::isfinite(f)) continue;
        ++checked;
        // The whole way there and back: float to JSON, to text, to JSON again and to float.
        values::Read<float> back = values::ReadFloat(*json::Parse(json::Dump(values::FloatToJson(f))));
        ASSERT_TRUE(back) << back.problem;
        // ASSERT stops at the first mismatch, where EXPECT could print thousands of them.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(f))
            << values::ShortestFloatText(f);
    }
}

TEST(ContentValuesTest, MessagesQuoteValuesShortlyAndSafely) {
    // The quotes inside the text are escaped, so the reader of a message can see where the quoted
    // value ends.
    EXPECT_EQ(values::Describe(Json("say \"hi\"")), "\"say \\\"hi\\\"\"");
    // Text is cut after 40 characters, and the dots inside the closing quote show that something
    // is missing.
    EXPECT_EQ(values::Describe(Json(std::string(100, 'a'))), "\"" + std::string(40, 'a') + "...\"");
    // 39 ASCII letters then a two-byte letter across the cut: the letter is left out whole.
    const std::string accented = std::string(39, 'a') + "\xc3\xa9" + "zzz";
    // The text is 44 bytes long and the 40th is the first half of the letter. Keeping that byte
    // would put invalid UTF-8 into the message.
    EXPECT_EQ(values::Describe(Json(accented)), "\"" + std::string(39, 'a') + "...\"");
    // Lists and objects are named by kind alone, so a large one cannot flood the message.
    EXPECT_EQ(values::Describe(Json::array({1})), "an array");
    EXPECT_EQ(values::Describe(Json::object()), "an object");
    EXPECT_EQ(values::Describe(Json(nullptr)), "null");
    EXPECT_EQ(values::Describe(Json(1e300)), "1e+300");

    // An empty parent adds no leading dot, so fields at the top level read as plain names.
    EXPECT_EQ(values::FieldPath("", "bones"), "bones");
    EXPECT_EQ(values::FieldPath("bones[3]", "parent"), "bones[3].parent");
    EXPECT_EQ(values::ElementPath("units", 1), "units[1]");
}

TEST(ContentValuesTest, ValueOrReportsWithThePathAndKeepsTheDefault) {
    std::vector<std::string> reports;
    // Collects the reports in order, so the test can check how many there were as well as their
    // text.
    values::Report report = [&](const std::string& path, const std::string& problem) {
        reports.push_back(path + ": " + problem);
    };
    // Refused, so the default 4 comes back and the problem is reported.
    EXPECT_EQ(values::ValueOr(values::ReadFloat(Json(1e39)), 4.0f, "bones[0].x", report), 4.0f);
    // Taken without a problem, so there must be no report; this is why the three calls leave two.
    EXPECT_EQ(values::ValueOr(values::ReadFloat(Json(1.5)), 4.0f, "bones[0].y", report), 1.5f);
    // Taken and reported at once: the result is the truncated 2 and not the default 9. A problem
    // alone does not bring in the default.
    EXPECT_EQ(values::ValueOr(values::ReadInt(Json(2.5), {.fraction = values::Fraction::TRUNCATE_AND_REPORT}),
                              9, "count", report),
              2);
    // ASSERT, because the lines below index into the vector and would read past its end if a
    // report were missing.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "bones[0].x: expected a number that fits a float, found 1e+39");
    EXPECT_EQ(reports[1], "count: expected a whole number; 2.5 was truncated to 2");

    const Json object = Json::parse(R"({"a": 1})");
    EXPECT_NE(values::Member(object, "a"), nullptr);
    EXPECT_EQ(values::Member(object, "b"), nullptr);
    // Asking a list for a named member gives null, just like a missing key, so callers need not
    // check for an object first. The JSON library's own operator[] would throw here.
    EXPECT_EQ(values::Member(Json::array({1}), "a"), nullptr);
}

}  // namespace
