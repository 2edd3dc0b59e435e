// Building templates: overrides of nested instances, the limits on nesting, and sprite-sheet
// cuts named in content.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/TextAsset.hpp"
#include "engine/content/internal/ObjectBuilder.hpp"
#include "engine/content/internal/ObjectWriter.hpp"
#include "engine/core/Core.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "tests/engine/content/ContentTestSupport.hpp"

using namespace engine;

namespace {

// Templates are written into a scratch folder as JSON, built through Resources or straight through
// the builder, and checked by the resulting tree and the log. Link and Relay give overrides a list
// of references to rewrite. The tests share one pattern: bad input costs just the part it names,
// the rest still builds, and the log says what was dropped. Later tests check the limits on depth,
// instances and objects, and then single cuts of a sprite sheet.
struct Link {
    ENGINE_RECORD(Link)
public:
    Handle<GameObject> target;
    std::string method;
    static void Reflect(Reflector<Link>& r) {
        r.field("target", &Link::target);
        r.field("method", &Link::method);
    }
};

// A list of records holding references: rewriting the list moves every element.
class Relay : public Behaviour {
    ENGINE_TYPE(Relay, Behaviour)

public:
    std::vector<Link> links;
    // An asset field that isn't a sprite, needed to show that other types refuse a cut.
    std::shared_ptr<TextAsset> notes;
    static void Reflect(Reflector<Relay>& r) {
        r.field("links", &Relay::links);
        r.field("notes", &Relay::notes);
    }
};
ENGINE_REGISTER(Relay);

class ObjectBuilderTest : public contenttest::ScratchContentTest {
protected:
    // The base SetUp runs first, then the template is written that the panels nest. It has a Relay
    // on its root and another on the child Btn, so an override can aim at either.
    void SetUp() override {
        ScratchContentTest::SetUp();
        Write("Ui/Relay.json", R"({"name": "Relay", "components": [{"type": "Relay"}],
                                   "children": [{"name": "Btn", "components": [{"type": "Relay"}]}]})");
    }

    // A panel with two targets and one Relay instance carrying `overrides`.
    std::shared_ptr<Template> PanelWith(const std::string& overrides) {
        // The overrides are spliced in as raw JSON. A and B belong to the panel and not to the
        // instance, so references in an override must resolve in the outer template. Each call
        // writes the same file, so a test that calls it twice has to clear the cache in between.
        Write("Ui/Panel.json", R"({"name": "Panel", "children": [{"name": "A"}, {"name": "B"},
                                   {"template": "Ui/Relay", "overrides": )" +
                                   overrides + "}]}");
        return Resources::Load("Ui/Panel");
    }

    // Builds a JSON list of count links to one target, with methods numbered from zero: for "A"
    // and 2 the methods are m0 and m1. A count of zero gives an empty list.
    static std::string Links(const std::string& target, int count) {
        std::string out = "[";
        for (int i = 0; i < count; ++i)
            out += std::string(i ? "," : "") + R"({"target": {"ref": ")" + target + R"("}, "method": "m)" +
                   std::to_string(i) + "\"}";
        return out + "]";
    }
};

// Counts the given object as well as everything below it, so a leaf gives 1.
int CountObjects(const Transform* t) {
    int n = 1;
    for (const Transform* c : t->Children()) n += CountObjects(c);
    return n;
}

// Follows the first child at each level, so it measures depth just for trees that don't branch.
// The start counts as 1.
int ChainLength(const Transform* t) {
    int n = 1;
    while (t->childCount() > 0) {
        t = t->Children().front();
        ++n;
    }
    return n;
}

}  // namespace

// Two override keys that name one component: the first write stands, the repeat is reported,
// and the references of the first write land in the list as it is at the end.
TEST_F(ObjectBuilderTest, AComponentOverriddenTwiceKeepsTheFirstWriteAndReportsTheRepeat) {
    struct Case {
        const char* label;
        std::string overrides;
        // An empty path stands for the root of the instance, and Find gives back the transform it
        // was called on.
        const char* objectPath;  // inside the instance
        const char* repeat;      // the key named in the message
    };
    // The first write has one link to A and the repeat has twelve to B, so both the length and the
    // target tell which write stood. A list grown from 1 to 12 would also move its elements, which
    // matters if a reference is filled in later.
    const std::vector<Case> cases = {
        {"type and type#0",
         R"({"Btn": {"components": {"Relay": {"links": )" + Links("A", 1) + R"(}, "Relay#0": {"links": )" +
             Links("B", 12) + "}}}}",
         "Btn", "Relay#0"},
        {"root as \"\" and \".\"",
         R"({"": {"components": {"Relay": {"links": )" + Links("A", 1) +
             R"(}}}, ".": {"components": {"Relay": {"links": )" + Links("B", 12) + "}}}}",
         "", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both cases write Ui/Panel.json, so without this the second would get the panel of the
        // first from the cache.
        Resources::ClearCache();
        log->Clear();
        auto panel = PanelWith(c.overrides);
        ASSERT_TRUE(panel);
        GameObject* copy = Instantiate(panel);
        Transform* relayRoot = copy->transform()->Find("Relay");
        ASSERT_NE(relayRoot, nullptr);
        auto* relay = relayRoot->Find(c.objectPath)->GetComponent<Relay>();
        ASSERT_NE(relay, nullptr);
        ASSERT_EQ(relay->links.size(), 1u);
        // The target must be the A of this copy, which shows that the reference was resolved in
        // the panel and then moved on copying.
        EXPECT_EQ(relay->links[0].target.Get(), copy->transform()->Find("A")->gameObject());
        EXPECT_EQ(relay->links[0].method, "m0");
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Ui/Panel"));
        EXPECT_TRUE(log->Contains(std::string("'") + c.repeat + "'"));
        EXPECT_TRUE(log->Contains("more than once"));
    }
}

TEST_F(ObjectBuilderTest, ABadComponentIndexInAnOverrideIsReported) {
    // In turn: not a number, no number, a negative number, and one past the end. Btn has a single
    // Relay, so its one valid index is 0.
    for (const char* key : {"Relay#x", "Relay#", "Relay#-1", "Relay#1"}) {
        SCOPED_TRACE(key);
        Resources::ClearCache();
        log->Clear();
        auto panel = PanelWith(std::string(R"({"Btn": {"components": {")") + key + R"(": {"links": )" +
                               Links("A", 1) + "}}}}");
        ASSERT_TRUE(panel);
        // Looks at the prototype itself, as no copy is needed to see what was written.
        auto* relay = panel->root()->transform()->Find("Relay/Btn")->GetComponent<Relay>();
        EXPECT_TRUE(relay->links.empty()) << "nothing is written to a component the key does not name";
        EXPECT_TRUE(log->Contains(LogLevel::Error, std::string("'") + key + "'"));
    }
}

TEST_F(ObjectBuilderTest, OverridePathsStayInsideTheirInstance) {
    // "Btn/../.." goes down one level and up two, so it ends at Outer although it begins inside
    // the instance. The last override is valid and follows the bad ones, to show that they don't
    // stop it.
    Write("Outer.json", R"({"name": "Outer", "tag": "Keep", "children": [
        {"name": "Sibling"},
        {"template": "Ui/Relay", "overrides": {
            "..": {"tag": "Changed"},
            "../Sibling": {"active": false},
            "Btn/../..": {"name": "Renamed"},
            "Btn": {"tag": "Inside"}
        }}]})");
    auto outer = Resources::Load("Outer");
    ASSERT_TRUE(outer);
    GameObject* root = outer->root();
    EXPECT_EQ(root->tag(), "Keep");
    EXPECT_EQ(root->name(), "Outer");
    EXPECT_TRUE(root->transform()->Find("Sibling")->gameObject()->activeSelf());
    EXPECT_EQ(root->transform()->Find("Relay/Btn")->gameObject()->tag(), "Inside")
        << "the rest still applies";
    // One report for each of the keys "..", "../Sibling" and "Btn/../..".
    EXPECT_EQ(log->Count("leaves the instance"), 3);
}

// A chain of templates each holding the next would recurse without end: it is cut at the depth
// limit, the cut is reported with the chain, and everything above it builds.
TEST_F(ObjectBuilderTest, NestingDeeperThanTheLimitIsCutAndReported) {
    const int chain = 5000;
    for (int i = 0; i < chain; ++i) {
        // The last template, T4999, gets no child and ends the chain. Every other one holds just
        // the next.
        std::string next = i + 1 < chain
                               ? R"(, "children": [{"template": "Chain/T)" + std::to_string(i + 1) + "\"}]"
                               : std::string();
        Write("Chain/T" + std::to_string(i) + ".json",
              R"({"name": "T)" + std::to_string(i) + "\"" + next + "}");
    }
    auto top = Resources::Load("Chain/T0");
    ASSERT_TRUE(top);
    // T0 counts as the first level, so the tree runs from T0 to the template numbered one below
    // the limit.
    EXPECT_EQ(ChainLength(top->root()->transform()), content::MAX_TEMPLATE_DEPTH);
    // The first template left out has the limit itself as its number, because numbering starts at
    // 0.
    const std::string cut = "Chain/T" + std::to_string(content::MAX_TEMPLATE_DEPTH);
    EXPECT_TRUE(log->Contains(LogLevel::Error, cut + ": templates nest more than"));
    EXPECT_TRUE(log->Contains("Chain/T0 > Chain/T1 > "));

    // A template cut short inside that load is built again in full when asked for on its own.
    auto middle = Resources::Load("Chain/T20");
    ASSERT_TRUE(middle);
    // Had the shortened version from the first load been kept, this chain would be 20 levels
    // shorter than the limit.
    EXPECT_EQ(ChainLength(middle->root()->transform()), content::MAX_TEMPLATE_DEPTH);
    auto tail = Resources::Load("Chain/T4990");
    ASSERT_TRUE(tail);
    // T4990 to T4999 are ten templates, well within the limit, so the chain reaches its natural
    // end.
    EXPECT_EQ(ChainLength(tail->root()->transform()), 10);
}

// Ten instances of the next level, six levels down, would be over a million objects.
TEST_F(ObjectBuilderTest, ATreeWithTooManyInstancesIsCutAndReported) {
    // Levels L0 to L6 with ten children each would come to 1,111,111 objects, a million of them on
    // the last level.
    const int levels = 7, fanOut = 10;
    for (int level = 0; level < levels; ++level) {
        std::string kids;
        // On the last level the first condition is false from the start, so L6 has no children and
        // the files don't refer to one that doesn't exist.
        for (int i = 0; level + 1 < levels && i < fanOut; ++i)
            kids += std::string(i ? "," : "") + R"({"template": "Fan/L)" + std::to_string(level + 1) + "\"}";
        Write("Fan/L" + std::to_string(level) + ".json",
              R"({"name": "L)" + std::to_string(level) + R"(", "children": [)" + kids + "]}");
    }
    auto top = Resources::Load("Fan/L0");
    ASSERT_TRUE(top);
    // An upper bound is enough here, since this tree is cut by the number of instances and not by
    // the number of objects.
    EXPECT_LE(CountObjects(top->root()->transform()), content::MAX_TEMPLATE_OBJECTS);
    EXPECT_GT(top->root()->transform()->childCount(), 0) << "what fits is built";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Fan/L1"));
    EXPECT_TRUE(log->Contains("more than " + std::to_string(content::MAX_TEMPLATE_INSTANCES) +
                              " nested template instances"));
    // This is L4, with two levels below it: 1 + 10 + 100 = 111 objects. It was also part of the
    // tree that was cut, so it must not come back shortened.
    auto small = Resources::Load("Fan/L" + std::to_string(levels - 3));
    ASSERT_TRUE(small);
    EXPECT_EQ(CountObjects(small->root()->transform()), 1 + fanOut + fanOut * fanOut)
        << "small trees are whole";
}

TEST_F(ObjectBuilderTest, ATreeWithTooManyObjectsIsCutAndReported) {
    // Groups of 256 plain objects, one group more than the cap holds.
    std::string group = "{\"children\": [";
    // The group object and its 255 children make 256.
    for (int i = 0; i < 255; ++i) group += std::string(i ? "," : "") + "{}";
    group += "]}";
    std::string groups;
    // The loop includes its upper bound, which gives the extra group. With the Crowd root on top,
    // the total is over the cap even if the cap isn't a multiple of 256.
    for (int i = 0; i <= content::MAX_TEMPLATE_OBJECTS / 256; ++i)
        groups += std::string(i ? "," : "") + group;
    Write("Crowd.json", R"({"name": "Crowd", "children": [)" + groups + "]}");
    auto crowd = Resources::Load("Crowd");
    ASSERT_TRUE(crowd);
    // Plain objects are counted one at a time, root included, so the tree is filled exactly to the
    // cap and whole groups aren't dropped.
    EXPECT_EQ(CountObjects(crowd->root()->transform()), content::MAX_TEMPLATE_OBJECTS);
    EXPECT_EQ(log->Count("more than " + std::to_string(content::MAX_TEMPLATE_OBJECTS) + " objects"), 1)
        << "reported once, not once per object left out";
}

// ---------------------------------------------------------------- sprite-sheet cuts

namespace {

// A sheet of 40 by 20 with a green left half and a blue right half, matching the two 20 by 20 cuts
// that SetUp names grass and water.
const char* SHEET_SVG =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">"
    "<rect width=\"20\" height=\"20\" fill=\"#00ff00\"/><rect x=\"20\" width=\"20\" height=\"20\" "
    "fill=\"#0000ff\"/></svg>";

class SpriteCutTest : public ObjectBuilderTest {
protected:
    void SetUp() override {
        ObjectBuilderTest::SetUp();
        Write("Sheets/Tiles.svg", SHEET_SVG);
        Write(
            "Sheets/Tiles.sprite.json",
            R"({"sprites": [{"name": "grass", "rect": [0, 0, 20, 20]}, {"name": "water", "rect": [20, 0, 20, 20]}]})");
        // The text asset must exist, so that a cut asked of it fails because of the cut and not
        // because of a missing file.
        Write("Notes.txt", "hello");
    }

    // Builds directly from JSON text under the name "tests/Thing", which the tests then look for
    // in the log. Text that doesn't parse fails the test and gives null. The caller destroys what
    // it gets back.
    GameObject* Build(const std::string& spriteValue) {
        auto doc = json::Parse(R"({"name": "Thing", "components": [{"type": "SpriteRenderer", "sprite": )" +
                               spriteValue + "}]}");
        EXPECT_TRUE(doc);
        return doc ? content::BuildPrototype(*doc, "tests/Thing") : nullptr;
    }
};

}  // namespace

TEST_F(SpriteCutTest, ContentNamesOneCutOfASheet) {
    auto sheet = Resources::Load<SpriteSheet>("Sheets/Tiles");
    ASSERT_TRUE(sheet);
    GameObject* thing = Build(R"({"asset": "Sheets/Tiles", "sprite": "water"})");
    ASSERT_NE(thing, nullptr);
    auto* r = thing->GetComponent<SpriteRenderer>();
    ASSERT_NE(r, nullptr);
    // Compared by pointer: the field holds the same sprite that the sheet hands out, not an equal
    // copy.
    EXPECT_EQ(r->sprite, sheet->Find("water"));
    EXPECT_FALSE(log->Contains(LogLevel::Error, "tests/Thing"));

    // Without a cut the sheet's path still gives its first sprite.
    GameObject* plain = Build(R"({"asset": "Sheets/Tiles"})");
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(plain->GetComponent<SpriteRenderer>()->sprite);
    // The first cut in the sidecar is grass, at [0, 0, 20, 20], so a path alone means that one.
    EXPECT_EQ(plain->GetComponent<SpriteRenderer>()->sprite->rect(), sheet->Find("grass")->rect());

    // A cut is written back the way content names it and reads back as the same sprite.
    Json written = content::SerializeTree(thing);
    const Json& field = written["components"][0]["sprite"];
    // Both keys have to be written. With the asset alone, the field would read back as grass.
    EXPECT_EQ(json::Dump(field), R"({"asset":"Sheets/Tiles","sprite":"water"})");
    GameObject* again = content::BuildPrototype(written, "round trip");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetComponent<SpriteRenderer>()->sprite, sheet->Find("water"));
    // These trees were built without going through Resources, so the test destroys them itself.
    Object::DestroyImmediate(thing);
    Object::DestroyImmediate(plain);
    Object::DestroyImmediate(again);
}

TEST_F(SpriteCutTest, ABadCutIsReportedAndLeavesTheFieldEmpty) {
    struct Case {
        const char* value;
        const char* message;
    };
    // In turn: a cut the sheet doesn't have, a cut that isn't text, a sheet that doesn't exist,
    // and a misspelled key. The last one must not fall back to the first cut as if no cut had been
    // named.
    const Case cases[] = {
        {R"({"asset": "Sheets/Tiles", "sprite": "lava"})", "no sprite 'lava' in 'Sheets/Tiles'"},
        {R"({"asset": "Sheets/Tiles", "sprite": 3})", "\"sprite\" must name a cut"},
        {R"({"asset": "Sheets/Nowhere", "sprite": "grass"})", "'Sheets/Nowhere' not found"},
        {R"({"asset": "Sheets/Tiles", "sprit": "grass"})", "unknown key 'sprit'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case builds under the same name, so an old line in the log could otherwise pass for
        // a new one.
        log->Clear();
        GameObject* thing = Build(c.value);
        ASSERT_NE(thing, nullptr);
        // The component is still there and just its field is empty, so one bad value doesn't cost
        // the whole object.
        EXPECT_EQ(thing->GetComponent<SpriteRenderer>()->sprite, nullptr);
        EXPECT_TRUE(log->Contains(LogLevel::Error, "tests/Thing"));
        EXPECT_TRUE(log->Contains(c.message));
        Object::DestroyImmediate(thing);
    }

    // Only sprite fields have cuts.
    auto doc = json::Parse(R"({"name": "N", "components": [{"type": "Relay",
                               "notes": {"asset": "Notes", "sprite": "grass"}}]})");
    ASSERT_TRUE(doc);
    GameObject* n = content::BuildPrototype(*doc, "tests/Notes");
    ASSERT_NE(n, nullptr);
    // The text asset exists, yet the field stays empty: the reference is refused as a whole, not
    // loaded with the cut ignored.
    EXPECT_EQ(n->GetComponent<Relay>()->notes, nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "tests/Notes"));
    EXPECT_TRUE(log->Contains("has no cuts"));
    Object::DestroyImmediate(n);
}
