/*
 * Checks how skeleton JSON is turned into data, first with the shared rig and then with short
 * documents built in place. The rig tests compare what was read, including defaults, stored
 * indices and animation lengths. The error tests start from a small document known to load, spoil
 * one item and expect a result without data, whose message gives the source, the path of the bad
 * item and the reason, and is also logged. The number and missing-file tests go through the same
 * result type, which converts to false on failure.
 */
#include "engine/skeleton/SkeletonLoader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.hpp"
#include "tests/engine/skeleton/RigFixture.hpp"

using namespace engine;
using namespace engine::rig;
using skeleton_test::FixturePath;
using skeleton_test::LoadRig;

namespace {

// A valid skeleton that the error cases below break one item at a time.
std::string Minimal(const std::string& bones, const std::string& slots, const std::string& skins,
                    const std::string& animations, const std::string& events = "[{\"name\": \"Hit\"}]") {
    // The arguments are pasted in as raw JSON, so a caller can pass a section of the wrong shape.
    // By default one event, Hit, is defined, which lets the event cases name a known event or an
    // unknown one.
    return "{\"skeleton\": {\"name\": \"m\"}, \"bones\": " + bones + ", \"slots\": " + slots +
           ", \"skins\": " + skins + ", \"events\": " + events + ", \"animations\": " + animations + "}";
}

// The parent comes first because the loader refuses a bone listed ahead of its parent.
const std::string BONES = R"([{"name": "root"}, {"name": "arm", "parent": "root"}])";
// The setup attachment must exist in some skin, so these slots go with SKINS. Cases that pass an
// empty skin list bring their own slots or none, or the missing fist could be reported in place of
// the error they are after.
const std::string SLOTS = R"([{"name": "hand", "bone": "arm", "attachment": "fist"}])";
const std::string SKINS =
    R"([{"name": "default", "attachments": {"hand": {"fist": {"width": 4, "height": 4}}}}])";
const std::string ANIMATIONS = R"({"wave": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 5}]}}}})";

}  // namespace

TEST(SkeletonLoaderTest, ReadsTheRigWithItsDefaults) {
    auto data = LoadRig();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetName(), "rig");
    EXPECT_FLOAT_EQ(data->GetDefaultMix(), 0.2f);
    // FixturePath("") ends in a slash, and cutting the last character gives the folder as the data
    // stores it, without one.
    EXPECT_EQ(data->GetFolder(), FixturePath("").substr(0, FixturePath("").size() - 1));

    // Asserted, not just expected, as are the pointers below: going on with a short list or a null
    // pointer would crash the test instead of failing it.
    ASSERT_EQ(data->GetBones().size(), 6u);
    const BoneData* root = data->FindBone("root");
    ASSERT_NE(root, nullptr);
    // Parents are stored as indices into the bone list, and -1 marks a bone without one.
    EXPECT_EQ(root->parent, -1);
    EXPECT_FLOAT_EQ(root->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(root->scaleY, 1.0f);
    const BoneData* torso = data->FindBone("torso");
    ASSERT_NE(torso, nullptr);
    EXPECT_EQ(torso->parent, data->FindBoneIndex("hip"));
    EXPECT_FLOAT_EQ(torso->rotation, 90.0f);
    EXPECT_FLOAT_EQ(torso->length, 30.0f);

    // Slot order is the setup draw order.
    ASSERT_EQ(data->GetSlots().size(), 2u);
    EXPECT_EQ(data->GetSlots()[0].name, "body");
    EXPECT_EQ(data->GetSlots()[1].name, "weapon");
    EXPECT_EQ(data->GetSlots()[1].bone, data->FindBoneIndex("rightarm"));
    EXPECT_EQ(data->GetSlots()[0].color, Color::white());

    // Compares addresses: the default skin is the same object that a lookup by name finds, not a
    // copy of it.
    EXPECT_EQ(&data->GetDefaultSkin(), data->FindSkin("default"));
    // Attachments are looked up by slot index and name; 1 is the weapon slot checked above.
    const RegionAttachment* axe = data->GetDefaultSkin().GetAttachment(1, "axe");
    ASSERT_NE(axe, nullptr);
    EXPECT_EQ(axe->image, "axe.svg");
    // Colour bytes are divided by 255, so 128 becomes about 0.502 and not 0.5.
    EXPECT_FLOAT_EQ(axe->color.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(axe->color.b, 0.0f);
    // A skin answers just for its own attachments. The default skin has an axe, yet asking gold
    // for it gives null, so a caller who wants the fallback has to ask the default skin too.
    EXPECT_EQ(data->FindSkin("gold")->GetAttachment(1, "axe"), nullptr);

    const EventData* hit = data->FindEvent("Hit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->intValue, 1);
    EXPECT_FLOAT_EQ(hit->floatValue, 0.5f);
    EXPECT_EQ(hit->stringValue, "thud");
}

TEST(SkeletonLoaderTest, AnimationDurationIsTheLastKeyAndEventKeysTakeTheDefinitionsDefaults) {
    auto data = LoadRig();
    ASSERT_NE(data, nullptr);
    struct Case {
        const char* name;
        float duration;
    };
    // Attack lasts 0.6 s although its event comes at 0.3, so the length is taken from the latest
    // key over the whole animation and not from its events alone.
    for (Case c : {Case{"run", 1.0f}, Case{"attack", 0.6f}, Case{"block", 0.4f}, Case{"fade", 1.0f}}) {
        auto animation = data->FindAnimation(c.name);
        ASSERT_NE(animation, nullptr) << c.name;
        EXPECT_FLOAT_EQ(animation->GetDuration(), c.duration) << c.name;
    }
    // An unknown name gives null, not an error.
    EXPECT_EQ(data->FindAnimation("fly"), nullptr);

    auto attack = data->FindAnimation("attack");
    ASSERT_EQ(attack->GetEventTimelines().size(), 1u);
    // The key sets its own float and leaves out the int and the string, so one event shows both
    // sources at work: 2.0 replaces the definition's 0.5, while 1 and "thud" are carried over.
    const Event& hit = attack->GetEventTimelines()[0]->GetEvents().at(0);
    EXPECT_EQ(hit.name, "Hit");
    EXPECT_FLOAT_EQ(hit.time, 0.3f);
    EXPECT_EQ(hit.intValue, 1);             // from the definition
    EXPECT_FLOAT_EQ(hit.floatValue, 2.0f);  // the key's own
    EXPECT_EQ(hit.stringValue, "thud");
}

TEST(SkeletonLoaderTest, EveryKeyButTheNamesIsOptional) {
    // Empty objects stand where defaults must step in: the attachment has no size or image, the
    // scale key no time or values, and the event key no time.
    auto result = SkeletonLoader::LoadFromText(R"({
        "bones": [{"name": "b"}],
        "slots": [{"name": "s", "bone": "b"}],
        "skins": [{"name": "other", "attachments": {"s": {"img": {}}}}],
        "events": [{"name": "E"}],
        "animations": {"a": {"bones": {"b": {"scale": [{}], "translate": [{"time": 2}]}},
                             "events": [{"name": "E"}]}}
    })",
                                               "bare.json");
    ASSERT_TRUE(result) << result.error;
    const SkeletonData& data = *result.data;
    EXPECT_EQ(data.GetName(), "bare.json");  // no skeleton block: named after the source
    EXPECT_FLOAT_EQ(data.GetDefaultMix(), 0.0f);
    EXPECT_TRUE(data.GetSlots()[0].attachmentName.empty());
    // No "default" skin in the file: an empty one stands in.
    EXPECT_EQ(data.GetDefaultSkin().GetName(), "default");
    // The skin from the file plus the empty default that was added.
    EXPECT_EQ(data.GetSkins().size(), 2u);
    const RegionAttachment* region = data.FindSkin("other")->GetAttachment(0, "img");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->image, "img");  // the image defaults to the attachment's name
    EXPECT_FLOAT_EQ(region->scaleX, 1.0f);
    EXPECT_EQ(region->color, Color::white());

    auto animation = data.FindAnimation("a");
    ASSERT_NE(animation, nullptr);
    // The scale and event keys fall back to time 0, so the translate key at 2 sets the length.
    EXPECT_FLOAT_EQ(animation->GetDuration(), 2.0f);
    // Filled with zeros so that the ones checked below must have been written by Evaluate. Index 0
    // is the scale timeline, which comes before translate both in the document and by alphabet.
    float scale[2] = {};
    ASSERT_TRUE(animation->GetTimelines()[0]->Evaluate(0.0f, scale));
    EXPECT_FLOAT_EQ(scale[0], 1.0f);
    EXPECT_FLOAT_EQ(scale[1], 1.0f);
}

// Backs up the error table: if the unspoiled parts did not load, a case there could fail for a
// reason other than its own.
TEST(SkeletonLoaderTest, TheMinimalDocumentLoads) {
    auto result = SkeletonLoader::LoadFromText(Minimal(BONES, SLOTS, SKINS, ANIMATIONS));
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.error.empty());
}

TEST(SkeletonLoaderTest, ErrorsNameThePathOfTheBadItemAndGiveNoData) {
    struct Case {
        const char* label;
        std::string json;
        const char* expected;  // the path, and a word of the reason
        const char* reason;
    };
    // Paths join object keys with dots and put list positions, counted from 0, in brackets. In the
    // curve [0, 0, 1.5, 1] the 1.5 is the third number, so the path ends in curve[2]. For keys at
    // 1 and then 0.5 the second is blamed, at rotate[1].time. The last two rows leave out the
    // bones and most other sections, which is allowed, so the one bad item is still what gets
    // reported.
    const Case cases[] = {
        {"bad JSON", "{\"bones\": [", "invalid JSON", "parse error"},
        {"not an object", "[1, 2]", "(root)", "expected an object"},
        {"unknown parent",
         Minimal(R"([{"name": "root"}, {"name": "arm", "parent": "hips"}])", "[]", "[]", "{}"),
         "bones[1].parent", "unknown bone \"hips\""},
        {"parent listed after its child",
         Minimal(R"([{"name": "arm", "parent": "root"}, {"name": "root"}])", "[]", "[]", "{}"),
         "bones[0].parent", "listed before"},
        {"bone without a name", Minimal(R"([{"x": 1}])", "[]", "[]", "{}"), "bones[0].name", "missing"},
        {"duplicate bone", Minimal(R"([{"name": "a"}, {"name": "a"}])", "[]", "[]", "{}"), "bones[1].name",
         "duplicate"},
        {"number as text", Minimal(R"([{"name": "root", "x": "12"}])", "[]", "[]", "{}"), "bones[0].x",
         "expected a number"},
        {"slot on an unknown bone", Minimal(BONES, R"([{"name": "hand", "bone": "leg"}])", "[]", "{}"),
         "slots[0].bone", "unknown bone \"leg\""},
        {"bad colour", Minimal(BONES, R"([{"name": "hand", "bone": "arm", "color": "fff"}])", "[]", "{}"),
         "slots[0].color", "rrggbbaa"},
        {"setup attachment no skin has",
         Minimal(BONES, R"([{"name": "hand", "bone": "arm", "attachment": "x"}])", SKINS, "{}"),
         "slots[0].attachment", "no skin has attachment \"x\""},
        {"skin for an unknown slot",
         Minimal(BONES, SLOTS, R"([{"name": "default", "attachments": {"foot": {"a": {}}}}])", "{}"),
         "skins[0].attachments.foot", "unknown slot"},
        {"negative size",
         Minimal(BONES, SLOTS, R"([{"name": "default", "attachments": {"hand": {"fist": {"width": -1}}}}])",
                 "{}"),
         "skins[0].attachments.hand.fist.width", "negative"},
        {"mesh attachment",
         Minimal(BONES, SLOTS,
                 R"([{"name": "default", "attachments": {"hand": {"fist": {"type": "mesh"}}}}])", "{}"),
         "skins[0].attachments.hand.fist.type", "unknown attachment type \"mesh\""},
        {"animation of an unknown bone",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"bones": {"leg": {"rotate": []}}}})"),
         "animations.wave.bones.leg", "unknown bone"},
        {"unknown bone timeline",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"bones": {"arm": {"rotation": []}}}})"),
         "animations.wave.bones.arm.rotation", "unknown bone timeline"},
        {"wrong key type",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"bones": {"arm": {"rotate": [{"angle": true}]}}}})"),
         "animations.wave.bones.arm.rotate[0].angle", "expected a number, found true"},
        {"keys out of order",
         Minimal(BONES, SLOTS, SKINS,
                 R"({"wave": {"bones": {"arm": {"rotate": [{"time": 1}, {"time": 0.5}]}}}})"),
         "animations.wave.bones.arm.rotate[1].time", "time order"},
        {"negative time",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"bones": {"arm": {"rotate": [{"time": -1}]}}}})"),
         "animations.wave.bones.arm.rotate[0].time", "negative"},
        {"unknown curve",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"bones": {"arm": {"rotate": [{"curve": "smooth"}]}}}})"),
         "animations.wave.bones.arm.rotate[0].curve", "unknown curve \"smooth\""},
        {"curve x outside [0, 1]",
         Minimal(BONES, SLOTS, SKINS,
                 R"({"wave": {"bones": {"arm": {"rotate": [{"curve": [0, 0, 1.5, 1]}]}}}})"),
         "animations.wave.bones.arm.rotate[0].curve[2]", "[0, 1]"},
        {"short curve",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"bones": {"arm": {"rotate": [{"curve": [0, 0, 1]}]}}}})"),
         "animations.wave.bones.arm.rotate[0].curve", "4 numbers"},
        {"animation of an unknown slot",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"slots": {"foot": {"color": []}}}})"),
         "animations.wave.slots.foot", "unknown slot"},
        {"attachment key of an unknown attachment",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"slots": {"hand": {"attachment": [{"name": "claw"}]}}}})"),
         "animations.wave.slots.hand.attachment[0].name", "no skin has attachment \"claw\""},
        {"attachment key without a name",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"slots": {"hand": {"attachment": [{"time": 0}]}}}})"),
         "animations.wave.slots.hand.attachment[0].name", "missing"},
        {"event key of an unknown event",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"events": [{"time": 0.1, "name": "Miss"}]}})"),
         "animations.wave.events[0].name", "unknown event \"Miss\""},
        {"event int as text",
         Minimal(BONES, SLOTS, SKINS, R"({"wave": {"events": [{"name": "Hit", "int": "3"}]}})"),
         "animations.wave.events[0].int", "expected a whole number, found \"3\""},
        {"negative default mix", R"({"skeleton": {"defaultMix": -1}})", "skeleton.defaultMix", "negative"},
        {"animations as a list", R"({"animations": []})", "animations", "expected an object, found array"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a message logged by an earlier one cannot satisfy the log
        // check.
        LogCapture log;
        auto result = SkeletonLoader::LoadFromText(c.json, "case.json");
        EXPECT_EQ(result.data, nullptr) << c.label;
        EXPECT_FALSE(result) << c.label;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.label << ": " << result.error;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.label << ": " << result.error;
        // Searching backwards from position 0 can match just at the start, so this asks whether
        // the message begins with the source name passed in.
        EXPECT_EQ(result.error.rfind("case.json: ", 0), 0u) << c.label << ": " << result.error;
        EXPECT_TRUE(log.Contains(LogLevel::Error, result.error)) << c.label;
    }
}

TEST(SkeletonLoaderTest, IntegersAreTruncatedTowardZeroAndOnesBeyondTheIntRangeAreRefused) {
    struct Case {
        const char* json;
        bool loads;
        int expected;
    };
    // The range is judged after the fraction is dropped: 2147483647.5 becomes 2147483647 and
    // loads, while 2147483648 is one too many. 18446744073709551615 is the largest unsigned 64-bit
    // number, which a plain cast to int would commonly turn into -1. The smallest int is written
    // as a subtraction because 2147483648 does not fit an int before the minus is applied. The
    // expected value of a refused row is not read.
    const Case cases[] = {{"2.9", true, 2},
                          {"-2.9", true, -2},
                          {"7", true, 7},
                          {"-2147483648", true, -2147483647 - 1},
                          {"2147483647.5", true, 2147483647},
                          {"2147483648", false, 0},
                          {"1e12", false, 0},
                          {"-99999999999", false, 0},
                          {"18446744073709551615", false, 0}};
    for (const Case& c : cases) {
        LogCapture log;
        auto result = SkeletonLoader::LoadFromText(std::string(R"({"events": [{"name": "E", "int": )") +
                                                   c.json + "}]}");
        // Stops the test on a mismatch, since the next check reads through data, which is null
        // when loading failed.
        ASSERT_EQ(static_cast<bool>(result), c.loads) << c.json << ": " << result.error;
        if (c.loads) {
            EXPECT_EQ(result.data->GetEvents()[0].intValue, c.expected) << c.json;
        } else {
            // The text is matched up to "found" and leaves open how the number itself is printed,
            // which may differ from its spelling in the document, as with 1e12.
            EXPECT_NE(result.error.find("events[0].int: expected a whole number that fits an int, found "),
                      std::string::npos)
                << result.error;
        }
    }
}

TEST(SkeletonLoaderTest, AMissingFileIsAnErrorNamingIt) {
    LogCapture log;
    // A file that cannot be read comes back as a failed result like a bad document does, with no
    // exception for the caller to catch.
    auto result = SkeletonLoader::LoadFromFile(FixturePath("no-such-rig.json"));
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("no-such-rig.json"), std::string::npos) << result.error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no-such-rig.json"));
}
