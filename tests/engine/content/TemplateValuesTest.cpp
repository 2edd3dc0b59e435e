// Field values in templates and scenes: every kind reads the forms of content/README.md's field-kind
// table, a number that does not fit its field is reported with the file and the field's path and the
// field keeps its value, and what the template writer writes reads back as the same value.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/content/internal/ObjectWriter.hpp"
#include "engine/core/Core.hpp"
#include "tests/engine/content/ContentTestSupport.hpp"

using namespace engine;

namespace {

// Feeds JSON values into one component that has a field of each kind and checks the value that
// results and the line that is logged. Build writes a template around a single field and loads it,
// and Show turns that field into text, so one table can cover all the kinds. Further tests put the
// same number rules to an object's layer and to a scene, and the last one sends floats through the
// writer and back.
ENGINE_ENUM(Posture, GARRISON, DEFEND, ATTACK)

struct Prize {
    ENGINE_RECORD(Prize)
public:
    int gems = 0;
    // The name given here becomes part of the reported path, as in "prize.gems".
    static void Reflect(Reflector<Prize>& r) { r.field("gems", &Prize::gems); }
};

// One field of each kind, each starting at a value no case writes, so that a refused value shows.
class Holder : public Behaviour {
    ENGINE_TYPE(Holder, Behaviour)

public:
    bool flag = false;
    // A fraction is cut toward zero, stored and still reported: 2.9 gives 2 and -2.9 gives -2. A
    // number outside the int range is refused and leaves -7.
    int count = -7;
    // The smallest 64-bit value must be accepted, while 18446744073709551615, the largest unsigned
    // one, must be refused rather than wrap round to -1.
    std::int64_t big = -7;
    // The largest float is about 3.4e38, so 1e39 is refused here although a double holds it
    // easily.
    float speed = -7.0f;
    double precise = -7.0;
    std::string label = "unset";
    // Members count from 0, so the number 2 reads as ATTACK while 7 and -1 are refused. DEFEND is
    // the start value because no case writes it.
    Posture posture = Posture::DEFEND;
    // One bad component refuses the whole vector: [1, 1e39] leaves both at -7 and does not store
    // the 1.
    Vector2 offset{-7.0f, -7.0f};
    // Two components are enough and leave z at 0, not at its earlier -7. Four are refused.
    Vector3 position{-7.0f, -7.0f, -7.0f};
    // Without an alpha the colour becomes opaque, with alpha 1. In hex text the "#" is optional
    // and a fourth pair is the alpha, so "ff000080" gives 128/255, about 0.502.
    Color tint{0.25f, 0.25f, 0.25f, 0.25f};
    // Unlike position, the array form needs all of its numbers: three of the four are refused.
    Rect area{-7.0f, -7.0f, -7.0f, -7.0f};
    // Starts with one element, so that an emptied list, shown as "0:", differs from an untouched
    // one, shown as "1: -7". A bad element becomes 0 and the rest of the list is kept, so [1,
    // 1e10] reads as 1 and 0.
    std::vector<int> numbers{-7};
    // The -7 goes to gems.
    Prize prize{-7};
    Handle<GameObject> buddy;
    std::shared_ptr<Template> effect;
    // These names are the keys used in the JSON, in the logged paths and in Show, so all of them
    // must agree.
    static void Reflect(Reflector<Holder>& r) {
        r.field("flag", &Holder::flag);
        r.field("count", &Holder::count);
        r.field("big", &Holder::big);
        r.field("speed", &Holder::speed);
        r.field("precise", &Holder::precise);
        r.field("label", &Holder::label);
        r.field("posture", &Holder::posture);
        r.field("offset", &Holder::offset);
        r.field("position", &Holder::position);
        r.field("tint", &Holder::tint);
        r.field("area", &Holder::area);
        r.field("numbers", &Holder::numbers);
        r.field("prize", &Holder::prize);
        r.field("buddy", &Holder::buddy);
        r.field("effect", &Holder::effect);
    }
};
ENGINE_REGISTER(Holder);

std::string Show(float f) {
    std::ostringstream out;
    // Nine significant digits are enough to tell any two different floats apart.
    out.precision(9);
    out << f;
    return out.str();
}

// Gives the named field as text for comparison with the table. A name without a branch yields an
// empty text for every holder, so a field added to Holder needs a branch here too.
std::string Show(const Holder& h, std::string_view field) {
    std::ostringstream out;
    // Seventeen digits tell any two doubles apart, which is why 1e300 shows as
    // 1.0000000000000001e+300. Floats go through the other Show first and keep their nine digits.
    out.precision(17);
    if (field == "flag") out << (h.flag ? "true" : "false");
    if (field == "count") out << h.count;
    if (field == "big") out << h.big;
    if (field == "speed") out << Show(h.speed);
    if (field == "precise") out << h.precise;
    if (field == "label") out << h.label;
    if (field == "posture") out << EnumToString(h.posture);
    if (field == "offset") out << Show(h.offset.x) << " " << Show(h.offset.y);
    if (field == "position")
        out << Show(h.position.x) << " " << Show(h.position.y) << " " << Show(h.position.z);
    if (field == "tint")
        out << Show(h.tint.r) << " " << Show(h.tint.g) << " " << Show(h.tint.b) << " " << Show(h.tint.a);
    if (field == "area")
        out << Show(h.area.x) << " " << Show(h.area.y) << " " << Show(h.area.width) << " "
            << Show(h.area.height);
    if (field == "numbers") {
        out << h.numbers.size() << ":";
        for (int n : h.numbers) out << " " << n;
    }
    if (field == "prize") out << h.prize.gems;
    // Shows the name of the object the handle leads to, so the reference must really resolve and
    // not just be stored.
    if (field == "buddy") out << (h.buddy ? h.buddy->name() : "none");
    if (field == "effect") out << (h.effect ? h.effect->path() : "none");
    return out.str();
}

class TemplateValuesTest : public contenttest::ScratchContentTest {
protected:
    // Builds a template whose Holder has `field` set to `value`; its Holder, or null.
    Holder* Build(const std::string& field, const std::string& value) {
        // Every call rewrites the same Probe.json, and a cached template would still hold the
        // previous value.
        Resources::ClearCache();
        log->Clear();
        // The value is pasted in as raw JSON, so a text must bring its own quotes: speed and 2.5
        // give "speed": 2.5. The child named Friend is there for buddy to refer to.
        Write("Probe.json", R"({"name": "Probe", "components": [{"type": "Holder", ")" + field +
                                "\": " + value + R"(}], "children": [{"name": "Friend"}]})");
        tpl = Resources::Load("Probe");
        return tpl ? tpl->GetComponent<Holder>() : nullptr;
    }
    // Keeps the built template alive. The Holder that Build returns belongs to it, so that pointer
    // must not be used after the next Build.
    std::shared_ptr<Template> tpl;
};

}  // namespace

TEST_F(TemplateValuesTest, EveryFieldKindReadsItsFormsAndABadValueIsReportedAndLeavesTheField) {
    // The effect case refers to this template, so it has to exist before the table runs.
    Write("Effects/Blood.json", R"({"name": "Blood"})");
    // An untouched holder supplies the expected text for cases whose value is refused.
    const Holder fresh;
    struct Case {
        const char* field;
        const char* json;
        const char* shown;    // the field afterwards; null: as it was
        const char* problem;  // part of the log line, "" for none
    };
    const Case cases[] = {
        {"flag", "true", "true", ""},
        {"flag", "1", nullptr, "expected true or false, found 1"},
        {"count", "3", "3", ""},
        {"count", "2.9", "2", "expected a whole number; 2.9 was truncated to 2"},
        {"count", "-2.9", "-2", "was truncated to -2"},
        {"count", "1e10", nullptr, "expected a whole number that fits an int, found 10000000000.0"},
        {"count", "18446744073709551615", nullptr, "that fits an int, found 18446744073709551615"},
        {"big", "-9223372036854775808", "-9223372036854775808", ""},
        {"big", "1e30", nullptr, "expected a whole number that fits a 64-bit int, found 1e+30"},
        {"big", "18446744073709551615", nullptr, "that fits a 64-bit int, found 18446744073709551615"},
        {"speed", "2.5", "2.5", ""},
        {"speed", "1e300", nullptr, "expected a number that fits a float, found 1e+300"},
        {"speed", "1e39", nullptr, "that fits a float, found 1e+39"},
        {"speed", "\"fast\"", nullptr, "expected a number, found \"fast\""},
        {"precise", "1e300", "1.0000000000000001e+300", ""},
        {"label", "\"text\"", "text", ""},
        {"label", "5", nullptr, "expected text, found 5"},
        {"posture", "\"ATTACK\"", "ATTACK", ""},
        {"posture", "2", "ATTACK", ""},
        {"posture", "7", nullptr, "expected a member of Posture, found 7"},
        {"posture", "-1", nullptr, "expected a member of Posture, found -1"},
        {"posture", "\"CHARGE\"", nullptr, "expected a member of Posture, found \"CHARGE\""},
        {"posture", "1.5", nullptr, "expected a whole number, found 1.5"},
        {"offset", "{\"x\": 1, \"y\": 2}", "1 2", ""},
        {"offset", "[1, 1e39]", nullptr, "y: expected a number that fits a float, found 1e+39"},
        {"position", "[1, 2]", "1 2 0", ""},
        {"position", "{\"x\": 1, \"y\": 2}", "1 2 0", ""},
        {"position", "[1, 2, 3]", "1 2 3", ""},
        {"position", "[1, 2, 3, 4]", nullptr, "expected [x, y, z]"},
        {"tint", "[1, 0.5, 0]", "1 0.5 0 1", ""},
        {"tint", "{\"r\": 1, \"g\": 0, \"b\": 0}", "1 0 0 1", ""},
        {"tint", "\"ff000080\"", "1 0 0 0.501960814", ""},
        {"tint", "\"#ff0000\"", "1 0 0 1", ""},
        {"tint", "[1, 0, 1e39]", nullptr, "b: expected a number that fits a float"},
        {"area", "{\"x\": 0, \"y\": 1, \"width\": 10, \"height\": 20}", "0 1 10 20", ""},
        {"area", "[0, 1, 10]", nullptr, "expected [x, y, width, height], found an array"},
        {"numbers", "[1, 2]", "2: 1 2", ""},
        {"numbers", "null", "0:", ""},
        {"numbers", "5", nullptr, "expected a list, found 5"},
        {"numbers", "[1, 1e10]", "2: 1 0", "numbers[1]: expected a whole number that fits an int"},
        {"prize", "{\"gems\": 5}", "5", ""},
        {"prize", "[5]", nullptr, "expected an object of fields, found an array"},
        {"prize", "{\"gems\": 1e10}", nullptr, "prize.gems: expected a whole number that fits an int"},
        {"buddy", "{\"ref\": \"Friend\"}", "Friend", ""},
        {"buddy", "\"Friend\"", nullptr, "expected {\"ref\": \"path\"} or null, found \"Friend\""},
        {"buddy", "{\"ref\": \"Friend\", \"component\": 2}", nullptr, "component: expected text, found 2"},
        {"buddy", "{\"ref\": \"Friend\", \"index\": -1}", nullptr,
         "index: expected a whole number from 0 to"},
        {"buddy", "{\"ref\": \"Friend\", \"index\": 1e30}", nullptr, "index: expected a whole number"},
        {"effect", "{\"template\": \"Effects/Blood\"}", "Effects/Blood", ""},
        {"effect", "{\"template\": 5}", nullptr, "or null, found an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        Holder* h = Build(c.field, c.json);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(Show(*h, c.field), c.shown ? std::string(c.shown) : Show(fresh, c.field));
        // A reported problem does not always mean an unchanged field: a truncated number or a list
        // with one bad element is stored and reported as well.
        if (*c.problem) {
            // The first Probe is the template's path and the second the object's name, followed by
            // the component type and the field.
            const std::string where = std::string("Probe: Probe.Holder.") + c.field;
            EXPECT_TRUE(log->Contains(LogLevel::Error, where)) << "the line names the file and field";
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.problem)) << "expected a line with: " << c.problem;
        } else {
            // Reports begin with the template's path, so searching for that finds a complaint
            // about any part of the file.
            EXPECT_FALSE(log->Contains(LogLevel::Error, "Probe")) << "no complaint about a good value";
        }
    }
}

// An object's layer is a whole number that fits an int, as any int field is.
TEST_F(TemplateValuesTest, ALayerThatDoesNotFitIsReportedAndTheObjectKeepsLayerZero) {
    struct Case {
        const char* layer;
        int expected;
        const char* problem;  // "" for none
    };
    // 5.0 counts as whole, but 2.5 is refused outright and leaves 0, where the count field would
    // have been cut to 2.
    const Case cases[] = {
        {"5", 5, ""},
        {"5.0", 5, ""},
        {"10000000000", 0,
         "Probe: Probe: layer: expected a whole number that fits an int, found 10000000000"},
        {"18446744073709551615", 0,
         "layer: expected a whole number that fits an int, found 18446744073709551615"},
        {"2.5", 0, "layer: expected a whole number, found 2.5"},
        {"\"UI\"", 0, "layer: expected a whole number, found \"UI\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        Resources::ClearCache();
        log->Clear();
        Write("Probe.json", std::string(R"({"name": "Probe", "layer": )") + c.layer + "}");
        auto probe = Resources::Load("Probe");
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->root()->layer, c.expected);
        if (*c.problem) {
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.problem)) << "expected a line with: " << c.problem;
        } else {
            EXPECT_FALSE(log->Contains(LogLevel::Error, "Probe"));
        }
    }
}

// A scene's objects are read by the same builder: a number that does not fit is reported there too.
TEST_F(TemplateValuesTest, ASceneReportsANumberThatDoesNotFitAndKeepsTheField) {
    Write("scenes/Field.json", R"({"name": "Field", "objects": [
        {"name": "Post", "components": [{"type": "Holder", "speed": 1e300, "big": 1e30, "count": 2.5}]}]})");
    ASSERT_TRUE(SceneManager::LoadScene("Field"));
    // LoadScene only requests the change, so a frame has to run before the scene's objects can be
    // found.
    Step();
    GameObject* post = GameObject::Find("Post");
    ASSERT_NE(post, nullptr);
    auto* h = post->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->speed, -7.0f);
    EXPECT_EQ(h->big, -7);
    // Cut from 2.5 and kept, while the two numbers above did not fit and left the start values
    // alone.
    EXPECT_EQ(h->count, 2);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Post.Holder.speed: expected a number that fits a float"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Post.Holder.big: expected a whole number that fits"));
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "Post.Holder.count: expected a whole number; 2.5 was truncated"));
}

// What the writer puts out reads back as the same values, floats to the bit (7.038531e-26 is one whose
// shortest float text rounds to another float through a double).
TEST_F(TemplateValuesTest, WrittenFloatsReadBackAsTheSameFloats) {
    Holder* tenth = Build("speed", "0.1");
    ASSERT_NE(tenth, nullptr);
    tenth->offset = {0.1f, 2.0f};
    const Json shortest = content::SerializeTree(tpl->root())["components"][0];
    // As a double this float is 0.10000000149011612, so writing it out with a double's digits
    // would not give "0.1".
    EXPECT_EQ(shortest["speed"].dump(), "0.1") << "the shortest text that reads back";
    EXPECT_EQ(shortest["offset"].dump(), "[0.1,2.0]");

    // Includes the largest float, which must still count as fitting, and the negative normal float
    // closest to zero. 16777217 is 2^24 + 1, which a float cannot hold, so it is already 16777216
    // here.
    const float awkward[] = {0.1f, 7.038531e-26f, 3.4028235e38f, -1.17549435e-38f, 16777217.0f};
    for (float f : awkward) {
        SCOPED_TRACE(Show(f));
        Holder* h = Build("speed", "0");
        ASSERT_NE(h, nullptr);
        // Set directly on the component, so the exact float reaches the writer without having been
        // read from text first.
        h->speed = f;
        h->offset = {f, -f};
        h->position = {f, 1.0f, f};
        h->area = {f, f, f, f};
        Json written = content::SerializeTree(tpl->root());
        Write("Copy.json", written.dump());
        // Makes the load below read the file just written instead of a copy cached for an earlier
        // float.
        Resources::ClearCache();
        auto copy = Resources::Load("Copy");
        ASSERT_TRUE(copy);
        auto* back = copy->GetComponent<Holder>();
        ASSERT_NE(back, nullptr);
        // Compares the bits because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back->speed), std::bit_cast<std::uint32_t>(f));
        EXPECT_EQ(back->offset, (Vector2{f, -f}));
        EXPECT_EQ(back->position, (Vector3{f, 1.0f, f}));
        EXPECT_EQ(back->area.height, f);
    }
}
