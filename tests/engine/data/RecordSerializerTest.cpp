// Reading saved records: numbers beyond their field's type are refused by path and the field keeps
// its value; what the writer stores reads back as the same value.

#include "engine/data/RecordSerializer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Feeds JSON text to json::Deserialize and checks the returned flag, the error text and the fields
// left behind. Save holds a Purse, so errors can arise one record down (purse.gems) and inside a
// list there (purse.counts[1]). Defaults such as 3, 40 and 1.5 are not zero, which lets a kept
// value be told from one that was reset. The later tests write a Save with json::Serialize and
// read it back, and read partial records over values already in memory.
struct Purse {
    ENGINE_RECORD(Purse)
public:
    int gems = 5;
    std::vector<int> counts;
    static void Reflect(Reflector<Purse>& r) {
        r.field("gems", &Purse::gems);
        r.field("counts", &Purse::counts);
    }
};

struct Save {
    ENGINE_RECORD(Save)
public:
    int level = 3;
    std::int64_t coins = 40;
    float time = 1.5f;
    Vector2 camera{1.0f, 2.0f};
    Color tint{0.5f, 0.5f, 0.5f, 1.0f};
    Purse purse;
    std::string name = "kept";
    static void Reflect(Reflector<Save>& r) {
        r.field("level", &Save::level);
        r.field("coins", &Save::coins);
        r.field("time", &Save::time);
        r.field("camera", &Save::camera);
        r.field("tint", &Save::tint);
        r.field("purse", &Save::purse);
        r.field("name", &Save::name);
    }
};

}  // namespace

TEST(RecordSerializerTest, ANumberBeyondItsFieldIsRefusedByPathAndTheFieldKeepsItsValue) {
    struct Case {
        const char* text;
        const char* path;     // where the error points
        const char* problem;  // a fragment of the reason
    };
    // The numbers sit just past a limit or far beyond it: 2147483648 is one more than the largest
    // 32-bit int, 18446744073709551615 is 2^64 - 1 and so too big for a signed 64-bit field, and
    // 1e39 exceeds the largest float, about 3.4e38.
    const Case cases[] = {
        {R"({"level": 1e10})", "level", "fits an int, found 10000000000.0"},
        {R"({"level": 2147483648})", "level", "fits an int"},
        {R"({"coins": 18446744073709551615})", "coins", "fits a 64-bit int, found 18446744073709551615"},
        {R"({"coins": 1e30})", "coins", "fits a 64-bit int, found 1e+30"},
        {R"({"time": 1e39})", "time", "fits a float, found 1e+39"},
        {R"({"time": -1e300})", "time", "fits a float"},
        {R"({"camera": {"x": 1e39, "y": 0}})", "camera", "x: expected a number that fits a float"},
        {R"({"tint": {"r": 0, "g": 0, "b": 1e39, "a": 1}})", "tint",
         "b: expected a number that fits a float"},
        {R"({"purse": {"gems": 18446744073709551615}})", "purse.gems", "fits an int"},
        {R"({"purse": {"counts": [1, 1e10]}})", "purse.counts[1]", "fits an int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new Save for each case, so the defaults compared below cannot have been changed by an
        // earlier text.
        Save save;
        std::string error;
        EXPECT_FALSE(json::Deserialize(c.text, save, &error));
        // rfind with start 0 can match only at the front, so this demands that the error begins
        // with the path and a colon.
        EXPECT_EQ(error.rfind(std::string(c.path) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        EXPECT_EQ(save.level, 3);
        EXPECT_EQ(save.coins, 40);
        EXPECT_EQ(save.time, 1.5f);
        EXPECT_EQ(save.camera, (Vector2{1.0f, 2.0f}));
        EXPECT_EQ(save.tint, (Color{0.5f, 0.5f, 0.5f, 1.0f}));
        EXPECT_EQ(save.purse.gems, 5);
    }
}

TEST(RecordSerializerTest, OneBadFieldDoesNotStopTheOthers) {
    Save save;
    std::string error;
    // Two fields are out of range and two are good. The call returns false, yet coins and name,
    // which stand after a bad field, are still read.
    EXPECT_FALSE(
        json::Deserialize(R"({"level": 1e10, "coins": 7, "time": 1e39, "name": "read"})", save, &error));
    EXPECT_EQ(error.rfind("level: ", 0), 0u) << "the first problem is the one told: " << error;
    EXPECT_EQ(save.level, 3);
    EXPECT_EQ(save.coins, 7);
    EXPECT_EQ(save.time, 1.5f);
    EXPECT_EQ(save.name, "read");
}

TEST(RecordSerializerTest, TheWidestValuesAndTheLargestFloatRoundTrip) {
    Save save;
    save.level = std::numeric_limits<int>::min();
    save.coins = std::numeric_limits<std::int64_t>::min();
    save.time = std::numeric_limits<float>::max();
    // The smallest positive float is the hard one here: text with too few digits or too small an
    // exponent would bring it back as zero or another value.
    save.camera = {-std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()};
    save.purse.counts = {std::numeric_limits<int>::max()};
    const std::string text = json::Serialize(save);
    // nlohmann::json writes infinity and NaN as null, so a null here would mean that a limit value
    // had overflowed on its way to text.
    EXPECT_EQ(text.find("null"), std::string::npos) << text;

    Save back;
    std::string error;
    ASSERT_TRUE(json::Deserialize(text, back, &error)) << error;
    EXPECT_EQ(back.level, save.level);
    EXPECT_EQ(back.coins, save.coins);
    EXPECT_EQ(back.time, save.time);
    EXPECT_EQ(back.camera, save.camera);
    EXPECT_EQ(back.purse.counts, save.purse.counts);
    // Writing the copy again must give the same text, which also covers the fields not compared
    // one by one above.
    EXPECT_EQ(json::Serialize(back), text);
}

TEST(RecordSerializerTest, ARecordThatLeavesOutAlphaKeepsTheFieldsAlpha) {
    Save save;
    // 0.25 differs from the default alpha of 1, so the check below tells a kept alpha from one
    // filled in with a default.
    save.tint.a = 0.25f;
    ASSERT_TRUE(json::Deserialize(R"({"tint": {"r": 1, "g": 0, "b": 0}, "level": 2.9})", save));
    EXPECT_EQ(save.tint, (Color{1.0f, 0.0f, 0.0f, 0.25f}));
    EXPECT_EQ(save.level, 2) << "a fraction in a whole-number field is truncated";
}
