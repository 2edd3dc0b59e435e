/*
 * Checks the JSON layer from both ends: text goes through Parse into an ordered value, the Read
 * functions take single fields out of it, and Dump or DumpFloat32 turn a value back into text.
 * Many tests are tables run in a loop under SCOPED_TRACE, so a failure names its row. Float round
 * trips are compared bit by bit. Where a log line is part of the contract, a LogCapture is created
 * before the call that should write it.
 */
#include "engine/data/Json.hpp"

#include "engine/core/Log.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

using namespace engine;

namespace {

constexpr float FLOAT_MAX = std::numeric_limits<float>::max();
constexpr double NAN_D = std::numeric_limits<double>::quiet_NaN();
constexpr double INF_D = std::numeric_limits<double>::infinity();

// Plain equality would accept -0.0 for 0.0; their bits, 0x80000000 and 0, differ.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Writes {"v": value} with the record writer, reads it back as the game would.
float ThroughText(const Json& value, float defaultValue) {
    // ReadFloat looks a field up by name, so the bare value is wrapped in an object first.
    Json record;
    record["v"] = value;
    std::optional<Json> back = json::Parse(json::DumpFloat32(record));
    EXPECT_TRUE(back.has_value());
    // EXPECT does not leave the function, so a failed parse must not be dereferenced here.
    return back ? json::ReadFloat(*back, "v", defaultValue) : defaultValue;
}

}  // namespace

// Each row gives the exact text and the float read back from it. A number is rounded to the
// nearest float, ties to even: 16777217 lies halfway between 16777216 and 16777218 and becomes
// 16777216. Finite values out of range stop at the largest float, while NaN and the infinities
// become null.
TEST(JsonTest, RecordWriterStoresNumbersAsFloat32) {
    // The largest float, digit for digit.
    const char* MAX_TEXT = "340282346638528859811704183484516925440";
    const char* MINUS_MAX_TEXT = "-340282346638528859811704183484516925440";
    struct Case {
        const char* name;
        Json input;
        const char* text;
        float readBack;
    };
    // The int64 row is one above 1152921573326323712, the midpoint between the floats 2^60 and
    // 2^60 + 2^37, so a single rounding goes up to 1152921642045800448. 8388607.5 is 2^23 - 0.5;
    // from 2^23 on, floats have no fractions.
    const Case cases[] = {
        {"tenth", 0.1, "0.1", 0.1f},
        {"negative fraction", -2.9, "-2.9", -2.9f},
        {"third", 1.0 / 3.0, "0.33333334", 1.0f / 3.0f},
        {"half", 0.5, "0.5", 0.5f},
        {"whole double", 3.0, "3", 3.0f},
        {"int", 42, "42", 42.0f},
        {"negative int", -7, "-7", -7.0f},
        {"1e7 + 1 still fits a float", 1e7 + 1, "10000001", 10000001.0f},
        {"2^24 + 1 does not", 16777217, "16777216", 16777216.0f},
        {"2^24 + 1 as a double", 16777217.0, "16777216", 16777216.0f},
        {"largest fraction", 8388607.5, "8388607.5", 8388607.5f},
        {"large whole", 1e30, "1000000015047466219876688855040", 1e30f},
        {"largest float", static_cast<double>(FLOAT_MAX), MAX_TEXT, FLOAT_MAX},
        {"beyond the float range", 1e39, MAX_TEXT, FLOAT_MAX},
        {"below the float range", -1e39, MINUS_MAX_TEXT, -FLOAT_MAX},
        // Straight from int64 it rounds up; through a double it would land on the midpoint and round down.
        {"int64 rounded once", std::int64_t{1152921573326323713}, "1152921642045800448",
         1152921642045800448.0f},
        {"largest int64", std::numeric_limits<std::int64_t>::max(), "9223372036854775808",
         9223372036854775808.0f},
        {"largest uint64", std::numeric_limits<std::uint64_t>::max(), "18446744073709551616",
         18446744073709551616.0f},
        {"small", 1e-7, "1e-07", 1e-7f},
        {"negative zero", -0.0, "0", 0.0f},
        {"smallest float", static_cast<double>(std::numeric_limits<float>::denorm_min()), "1e-45",
         std::numeric_limits<float>::denorm_min()},
        // Its shortest float text reads back as a neighbour when it goes through a double.
        {"double-rounding trap", static_cast<double>(7.038531e-26f), "7.038530691851209e-26", 7.038531e-26f},
        {"NaN", NAN_D, "null", -1.0f},
        {"infinity", INF_D, "null", -1.0f},
        {"minus infinity", -INF_D, "null", -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::DumpFloat32(c.input), c.text);
        // A null field is not a number, so the three non-finite rows read back as the default, -1.
        EXPECT_EQ(Bits(ThroughText(c.input, -1.0f)), Bits(c.readBack));
    }
}

TEST(JsonTest, RecordWriterKeepsFieldOrderAndEverythingButNumbersAsIs) {
    Json record;
    record["level"] = 3;
    // Held as a double this is about 12.6999998; the text is 12.7 because the writer picks digits
    // for the float, not for the double.
    record["time"] = 12.7f;
    record["hasShownAttackTip"] = true;
    record["name"] = "say \"hi\"\n";
    record["nothing"] = nullptr;
    record["upgrades"] = Json::object();
    record["upgrades"]["zeta"] = 2;
    record["upgrades"]["alpha"] = 1.5;
    // Numbers inside nested arrays and objects are rounded too, so 16777217 comes out as 16777216.
    record["list"] = Json::array({0.1, 16777217, Json::array()});
    EXPECT_EQ(json::DumpFloat32(record),
              "{\"level\":3,\"time\":12.7,\"hasShownAttackTip\":true,\"name\":\"say \\\"hi\\\"\\n\","
              "\"nothing\":null,\"upgrades\":{\"zeta\":2,\"alpha\":1.5},\"list\":[0.1,16777216,[]]}");
    EXPECT_EQ(json::DumpFloat32(Json::object()), "{}");
}

TEST(JsonTest, RecordWriterLogsANonFiniteNumberByField) {
    Json record;
    record["time"] = NAN_D;
    LogCapture log;
    EXPECT_EQ(json::DumpFloat32(record), "{\"time\":null}");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'time'"));
}

TEST(JsonTest, EveryFloatWrittenReadsBackAsTheSameFloat) {
    // The fixed seed gives the same floats on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::uint32_t> bits;
    int checked = 0;
    while (checked < 20000) {
        float f = std::bit_cast<float>(bits(random));
        // An exponent of all ones means infinity or NaN, which is written as null and cannot come
        // back. Such patterns do not count toward the 20000.
        if (!std::isfinite(f)) continue;
        ++checked;
        // The writer drops the sign of zero, so -0.0 is expected back as 0.0. ASSERT ends the test
        // at the first mismatch instead of listing thousands.
        ASSERT_EQ(Bits(ThroughText(f, 0.0f)), Bits(f == 0.0f ? 0.0f : f)) << json::DumpFloat32(f);
    }
}

// ReadInt works in three steps: round to the nearest float, cut the fraction, clamp to the range
// of int. 16777216.9 becomes the float 16777216 before anything is cut, and 2147483647 becomes
// 2147483648, which is clamped back to the largest int. Non-finite numbers and other types give
// the default instead.
TEST(JsonTest, ReadIntTakesAFloatAndTruncatesTowardZero) {
    struct Case {
        const char* name;
        Json value;
        int expected;
    };
    // No row converts to -99, so getting it means the value was refused.
    const int def = -99;
    const Case cases[] = {
        {"positive fraction", 2.9, 2},
        {"negative fraction", -2.9, -2},
        {"just below one", 0.99999, 0},
        {"minus a half", -0.5, 0},
        {"whole", 12, 12},
        {"fits a float", 1e7 + 1, 10000001},
        {"rounded to float first", 16777217, 16777216},
        {"fraction lost in float", 16777216.9, 16777216},
        {"largest int becomes 2^31", std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
        {"smallest int", std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
        {"largest float below 2^31", 2147483520.0, 2147483520},
        {"too large", 1e10, std::numeric_limits<int>::max()},
        {"too small", -1e10, std::numeric_limits<int>::min()},
        {"beyond the float range", 1e300, std::numeric_limits<int>::max()},
        {"NaN", NAN_D, def},
        {"infinity", INF_D, def},
        {"text", "5", def},
        {"boolean", true, def},
        {"null", nullptr, def},
        {"object", Json::object(), def},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is built in memory, not parsed, so NaN and infinity reach the reader as
        // numbers rather than as null.
        Json record;
        record["v"] = c.value;
        EXPECT_EQ(json::ReadInt(record, "v", def), c.expected);
    }
}

TEST(JsonTest, ReadFloatTakesTheNearestFloat) {
    struct Case {
        const char* name;
        Json value;
        float expected;
    };
    const float def = -99.0f;
    const Case cases[] = {
        {"tenth", 0.1, 0.1f},
        {"int", 16777217, 16777216.0f},
        {"beyond the float range", 1e300, FLOAT_MAX},
        {"below the float range", -1e300, -FLOAT_MAX},
        {"NaN", NAN_D, def},
        {"minus infinity", -INF_D, def},
        {"text", "0.5", def},
        {"array", Json::array({1}), def},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json record;
        record["v"] = c.value;
        // The rows beyond the float range must give exactly the largest float, with its sign, and
        // not infinity.
        EXPECT_EQ(Bits(json::ReadFloat(record, "v", def)), Bits(c.expected));
    }
}

// A field that is absent, or looked up in something that is no object, gives the default silently.
// A field that is there with the wrong type gives the default and a warning with its name.
TEST(JsonTest, ReadersGiveTheDefaultAndWarnOnlyForTheWrongType) {
    std::optional<Json> record = json::Parse(R"({"n": 1.5, "b": true, "s": "text", "nul": null})");
    ASSERT_TRUE(record);
    EXPECT_EQ(json::ReadBool(*record, "b", false), true);
    EXPECT_EQ(json::ReadString(*record, "s", "def"), "text");
    EXPECT_EQ(json::ReadFloat(*record, "n", 0.0f), 1.5f);
    {
        // The inner scope ends this capture before the next one starts, so the silent reads and
        // the warned ones are judged apart.
        LogCapture log;
        EXPECT_EQ(json::ReadInt(*record, "missing", 4), 4);
        EXPECT_EQ(json::ReadBool(*record, "missing", true), true);
        EXPECT_EQ(json::ReadString(*record, "missing", "def"), "def");
        EXPECT_EQ(json::ReadFloat(Json::array({1}), "n", 2.0f), 2.0f) << "not an object";
        EXPECT_EQ(json::ReadInt(Json(), "n", 3), 3);
        EXPECT_TRUE(log.Lines().empty()) << "a missing field is normal";
    }
    LogCapture log;
    EXPECT_EQ(json::ReadBool(*record, "n", false), false);
    EXPECT_EQ(json::ReadBool(*record, "s", true), true);
    EXPECT_EQ(json::ReadString(*record, "b", "def"), "def");
    // An explicit null counts as a wrong type, not as a missing field, so it is warned about.
    EXPECT_EQ(json::ReadString(*record, "nul", "def"), "def");
    EXPECT_EQ(json::ReadInt(*record, "s", 8), 8);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'n'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'s'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'b'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'nul'"));
}

TEST(JsonTest, ParseKeepsOrderAndNeverThrows) {
    std::string error = "untouched";
    std::optional<Json> value = json::Parse(R"({"zeta": 1, "alpha": [true, null], "mid": "x"})", &error);
    ASSERT_TRUE(value);
    EXPECT_EQ(json::Dump(*value), R"({"zeta":1,"alpha":[true,null],"mid":"x"})");

    // Far past the depth limit: a parser that recursed once per bracket could run out of stack
    // here.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // 1e999 is well-formed JSON but overflows a double, and the byte 0xFF cannot occur in UTF-8.
    // Both must be refused like the syntax errors.
    const std::string bad[] = {"",      "{",        R"({"a":})", "[1,2,]", "tru", "{} trailing",
                               "1e999", "\"\xff\"", "{\"a\" 1}", deep};
    for (const std::string& text : bad) {
        // Cut to 20 characters, or a failure would print all 200000 brackets.
        SCOPED_TRACE(text.substr(0, 20));
        std::string message;
        std::optional<Json> result;
        EXPECT_NO_THROW(result = json::Parse(text, &message));
        EXPECT_FALSE(result);
        EXPECT_FALSE(message.empty());
        // The library starts its exception texts with this tag; callers should get the message
        // without it.
        EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;
    }
    std::string message;
    EXPECT_FALSE(json::Parse("[1, 2", &message));
    EXPECT_NE(message.find("column"), std::string::npos) << "says where: " << message;
    EXPECT_FALSE(json::Parse("nope")) << "the error text is optional";
}

TEST(JsonTest, ParseTakesNestingUpToTheLimit) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    std::optional<Json> deepest = json::Parse(nested(json::MAX_DEPTH));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(json::DumpFloat32(*deepest), nested(json::MAX_DEPTH));
    std::string message;
    EXPECT_FALSE(json::Parse(nested(json::MAX_DEPTH + 1), &message));
    EXPECT_NE(message.find("deeper"), std::string::npos) << message;

    // A value built in code past the limit is cut there rather than recursing without end.
    Json tooDeep = Json::array();
    // The loop wraps the first array MAX_DEPTH times, giving MAX_DEPTH + 1 levels, one too many.
    for (int i = 1; i < json::MAX_DEPTH + 1; ++i) tooDeep = Json::array({std::move(tooDeep)});
    LogCapture log;
    std::string text = json::DumpFloat32(tooDeep);
    // Only the innermost array is replaced. With a limit of 2, [[[]]] would come out as [[null]].
    EXPECT_EQ(text, std::string(json::MAX_DEPTH, '[') + "null" + std::string(json::MAX_DEPTH, ']'));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "deeper"));
}

TEST(JsonTest, DumpIsCompactAndSurvivesInvalidText) {
    Json value;
    value["b"] = 1.5;
    value["a"] = Json::array({1, "two"});
    EXPECT_EQ(json::Dump(value), R"({"b":1.5,"a":[1,"two"]})");

    Json broken;
    broken["name"] = std::string("bad \xff byte");
    LogCapture log;
    std::string text;
    EXPECT_NO_THROW(text = json::Dump(broken));
    // The stray byte becomes U+FFFD, the replacement character, whose UTF-8 form is EF BF BD. The
    // rest of the text stays.
    EXPECT_EQ(text, "{\"name\":\"bad \xEF\xBF\xBD byte\"}");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UTF-8"));
    EXPECT_NO_THROW(text = json::DumpFloat32(broken));
    EXPECT_EQ(text, "{\"name\":\"bad \xEF\xBF\xBD byte\"}");
}

namespace {

// Objects and arrays in turn, `depth` levels deep, around one number.
std::string MixedNesting(int depth) {
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        open += i % 2 == 0 ? "{\"k\":" : "[";
        // Closing marks go in at the front so that they mirror the opening ones: depth 3 gives
        // {"k":[{"k":0}]}.
        close.insert(close.begin(), i % 2 == 0 ? '}' : ']');
    }
    return open + "0" + close;
}

}  // namespace

TEST(JsonTest, ParseDepthLimitCountsOnlyStructureNotText) {
    // More brackets than the limit of 512 allows, so counting those inside text would refuse the
    // accepted rows.
    const std::string brackets(600, '[');
    // Exactly at the limit by itself; inside one more array it is one level too deep.
    const std::string nested = std::string(json::MAX_DEPTH, '[') + std::string(json::MAX_DEPTH, ']');
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"objects and arrays at the limit", MixedNesting(json::MAX_DEPTH), true},
        {"objects and arrays past the limit", MixedNesting(json::MAX_DEPTH + 1), false},
        {"brackets inside a string", "[\"" + brackets + "\"]", true},
        {"brackets inside a key", "{\"" + brackets + "\": 1}", true},
        {"brackets after an escaped quote", "[\"\\\"" + brackets + "\"]", true},
        {"an escaped backslash ends the string", "[\"\\\\\"," + nested + "]", false},
        {"a unicode escape before the quote", "[\"\\u005c\"," + nested + "]", false},
        {"closing brackets in a string do not undo depth", "[\"]]]]\"," + nested + "]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        std::optional<Json> value = json::Parse(c.text, &message);
        EXPECT_EQ(value.has_value(), c.accepted) << message;
        if (c.accepted && value) {
            EXPECT_EQ(*value, Json::parse(c.text));
        }
        if (!c.accepted) {
            // The text is valid JSON apart from its depth, so the refusal must name that reason.
            EXPECT_NE(message.find("deeper"), std::string::npos) << message;
        }
    }
}

TEST(JsonTest, ParseSaysWhereNestingGoesTooDeep) {
    const std::string text = "{\n  \"a\": " + std::string(json::MAX_DEPTH + 10, '[');
    std::string message;
    EXPECT_FALSE(json::Parse(text, &message));
    // The outer object is the first level; the bracket that opens level 513 is on line 2.
    EXPECT_NE(message.find("line 2, column " + std::to_string(7 + json::MAX_DEPTH)), std::string::npos)
        << message;
}

TEST(JsonTest, ParseGivesWhatTheLibraryGives) {
    // Thousands of brackets open here but never more than four at once, so this fails if the depth
    // does not go down again on a closing bracket.
    std::string flat = "[";
    for (int i = 0; i < 3000; ++i) {
        if (i > 0) flat += ',';
        flat += "{\"id\":" + std::to_string(i) + ",\"name\":\"unit " + std::to_string(i) +
                "\",\"hp\":12.5,\"tags\":[\"a\",{\"b\":null}],\"z\":true,\"a\":-1e3}";
    }
    flat += "]";
    // The repeated key "dup" must be settled the same way as by the library, and a lone number
    // between blanks is a whole document.
    const std::string documents[] = {
        flat,
        MixedNesting(json::MAX_DEPTH),
        R"({"zeta": {"y": [1, 2, {"x": "\"quoted\" [text]"}], "b": {}}, "alpha": [], "dup": 1, "dup": 2})",
        " \t\n 42 \n",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text.substr(0, 40));
        std::optional<Json> value = json::Parse(text);
        ASSERT_TRUE(value);
        Json expected = Json::parse(text);
        EXPECT_EQ(*value, expected);
        EXPECT_EQ(json::Dump(*value), json::Dump(expected)) << "same order of keys";
    }
}
