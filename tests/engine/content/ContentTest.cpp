// Templates, nested instances, references, copies and scene loads against fixture content.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/content/internal/ObjectBuilder.hpp"
#include "engine/content/internal/ObjectWriter.hpp"
#include "engine/core/Core.hpp"
#include "engine/data/RecordSerializer.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Fixture templates and scenes are loaded, copied, written back and compared, and the record
// serializer is then tested without an engine. Marker and Spawner are components whose reflected
// fields cover the sorts of value the fixtures set. Marker also appends its Awake and OnDestroy
// calls to this shared list, from which tests read their count and order. The list is global, so
// SetUp empties it before each ContentTest.
std::vector<std::string> events;

// A label and a reference are enough to follow an object through loading, copying and destruction.
// The label becomes part of each event, so an entry like "Awake sword" also proves that the fields
// were filled before Awake ran.
class Marker : public Behaviour {
    ENGINE_TYPE(Marker, Behaviour)

public:
    std::string label;
    // A handle turns false once its object is destroyed, so it can be tested after a scene change,
    // where a raw pointer would dangle.
    Handle<GameObject> buddy;
    // The strings are the keys used in content, and they come back in messages such as
    // "Broken.Marker.label". Renaming one breaks the fixtures that use it.
    static void Reflect(Reflector<Marker>& r) {
        r.field("label", &Marker::label);
        r.field("buddy", &Marker::buddy);
    }

protected:
    void Awake() override { events.push_back("Awake " + label); }
    void OnDestroy() override { events.push_back("OnDestroy " + label); }
};
// Content names component types as text, so the type is registered for the builder to find it.
ENGINE_REGISTER(Marker);

// Values count from zero in the order listed, and records store the number: ATTACK is written as
// 2. Reordering the list changes what stored data means.
ENGINE_ENUM(Order, GARRISON, DEFEND, ATTACK)

struct Reward {
    ENGINE_RECORD(Reward)
public:
    int gems = 0;
    std::string title;
    // The order of these calls is the order of the keys in the written JSON.
    static void Reflect(Reflector<Reward>& r) {
        r.field("gems", &Reward::gems);
        r.field("title", &Reward::title);
    }
};

// Brings together the field sorts that the Soldier fixture sets: number, enum, colour, vector,
// references to objects and components, a list of references, a template and a list of records.
class Spawner : public Behaviour {
    ENGINE_TYPE(Spawner, Behaviour)

public:
    float speed = 0;
    // Starts at something other than the fixture's ATTACK, so a field that was skipped on loading
    // would be noticed.
    Order stance = Order::DEFEND;
    Color tint;
    Vector2 offset;
    Handle<GameObject> target;
    Handle<Marker> marker;
    Handle<GameObject> self;
    std::vector<Handle<GameObject>> squad;
    // Refers to a template as an asset, not to an object in the tree, so it is checked by its
    // path.
    std::shared_ptr<Template> effect;
    std::vector<Reward> rewards;
    static void Reflect(Reflector<Spawner>& r) {
        r.field("speed", &Spawner::speed);
        r.field("stance", &Spawner::stance);
        r.field("tint", &Spawner::tint);
        r.field("offset", &Spawner::offset);
        r.field("target", &Spawner::target);
        r.field("marker", &Spawner::marker);
        r.field("self", &Spawner::self);
        r.field("squad", &Spawner::squad);
        r.field("effect", &Spawner::effect);
        r.field("rewards", &Spawner::rewards);
    }
};
ENGINE_REGISTER(Spawner);

class ContentTest : public testsupport::EngineTest {
protected:
    // Set in the constructor because that runs before SetUp, so the folder is in place when the
    // base SetUp begins.
    ContentTest() { options.contentDir = std::string(VORNHAL_SOURCE_DIR) + "/tests/engine/content/fixtures"; }
    void SetUp() override {
        EngineTest::SetUp();
        events.clear();
    }

    // Checks everything the Soldier template promises on one instance.
    void ExpectSoldier(GameObject* s) {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller
        // carries on with its next line.
        ASSERT_NE(s, nullptr);
        auto* sp = s->GetComponent<Spawner>();
        ASSERT_NE(sp, nullptr);
        EXPECT_EQ(s->tag(), "Unit");
        EXPECT_EQ(s->transform()->localScale().x, -1.0f);
        EXPECT_FLOAT_EQ(sp->speed, 2.5f);
        EXPECT_EQ(sp->stance, Order::ATTACK);
        // A channel of 128 out of 255 is about 0.50196, which a float can't hold exactly, hence
        // the tolerance.
        EXPECT_NEAR(sp->tint.g, 128.0f / 255.0f, 1e-6);
        EXPECT_NEAR(sp->tint.a, 128.0f / 255.0f, 1e-6);
        EXPECT_EQ(sp->offset, (Vector2{0.5f, -1.0f}));
        GameObject* weapon = s->transform()->Find("Weapon")->gameObject();
        EXPECT_EQ(sp->target.Get(), weapon) << "references point inside the copy";
        EXPECT_EQ(sp->marker.Get(), weapon->GetComponent<Marker>());
        EXPECT_EQ(sp->self.Get(), s);
        ASSERT_EQ(sp->squad.size(), 3u);
        EXPECT_EQ(sp->squad[0].Get(), s);
        EXPECT_EQ(sp->squad[1].Get(), weapon);
        // An empty entry keeps its place in the list: three entries are expected, and the third is
        // a handle to nothing.
        EXPECT_FALSE(sp->squad[2]);
        ASSERT_TRUE(sp->effect);
        EXPECT_EQ(sp->effect->path(), "Effects/Spark");
        ASSERT_EQ(sp->rewards.size(), 2u);
        EXPECT_EQ(sp->rewards[1].gems, 100);
        Transform* aura = s->transform()->Find("Aura");
        ASSERT_NE(aura, nullptr) << "the nested instance takes its new name";
        EXPECT_EQ(aura->localPosition().y, 3.0f);
        EXPECT_EQ(aura->GetComponent<Marker>()->label, "spark");
        Transform* glow = aura->Find("Glow");
        ASSERT_NE(glow, nullptr);
        EXPECT_FALSE(glow->gameObject()->activeSelf()) << "override switched it off";
        auto* glowMarker = glow->GetComponent<Marker>();
        EXPECT_EQ(glowMarker->label, "dim");
        EXPECT_EQ(glowMarker->buddy.Get(), weapon) << "override references resolve in the outer template";
    }
};

}  // namespace

TEST_F(ContentTest, TemplateWithNestedInstancesOverridesAndReferencesBuildsAndCopies) {
    auto tpl = Resources::Load("Units/Soldier");
    ASSERT_TRUE(tpl);
    // The prototype is readable without instantiating and never awakes.
    EXPECT_NE(tpl->GetComponent<Spawner>(), nullptr);
    // Marker logs from Awake, so an empty list shows that loading ran none.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(GameObject::Find("Soldier"), nullptr) << "prototypes are never found";

    GameObject* a = Instantiate(tpl, Vector3{5, -3, 0});
    GameObject* b = Instantiate(tpl);
    EXPECT_EQ(a->name(), "Soldier(Clone)");
    EXPECT_EQ(a->transform()->position(), (Vector3{5, -3, 0}));
    ExpectSoldier(a);
    ExpectSoldier(b);
    // Two copies must not share a target: each reference is moved to the weapon of its own copy.
    EXPECT_NE(a->GetComponent<Spawner>()->target.Get(), b->GetComponent<Spawner>()->target.Get());
    // The inactive child did not awake; the others did, once per copy.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Awake sword"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Awake dim"), 0);
}

TEST_F(ContentTest, SerialisedInstanceRoundTripsThroughTheTemplateFormat) {
    auto tpl = Resources::Load("Units/Soldier");
    ASSERT_TRUE(tpl);
    GameObject* original = Instantiate(tpl);
    Json written = content::SerializeTree(original);
    // The written tree goes back through the builder used for content, so the writer and the
    // reader are held to one format.
    GameObject* rebuilt = content::BuildPrototype(written, "round trip");
    ASSERT_NE(rebuilt, nullptr);
    GameObject* again = Instantiate(rebuilt);
    ExpectSoldier(again);
    // Each copy adds "(Clone)" to the name. The original is "Soldier(Clone)" and this one would be
    // "Soldier(Clone)(Clone)", so the name is set back before the two texts are compared.
    again->SetName(original->name());
    // Comparing the dumped text also catches fields that ExpectSoldier doesn't look at.
    EXPECT_EQ(json::Dump(content::SerializeTree(again)), json::Dump(written));
    EXPECT_FALSE(log->Contains(LogLevel::Error, "round trip")) << "a written tree reads back without errors";
}

TEST_F(ContentTest, CopyOfALiveObjectKeepsOutsideReferences) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* original = GameObject::Create("Original");
    auto* m = original->AddComponent<Marker>();
    m->buddy = outside;
    GameObject* copy = Instantiate(original, Vector3{1, 0, 0});
    // The target isn't part of the copied tree, so the reference stays on the same object.
    // References inside the tree are moved to the copy instead.
    EXPECT_EQ(copy->GetComponent<Marker>()->buddy.Get(), outside);
    // Copying a component copies the whole object it sits on and returns the matching component of
    // the copy.
    auto* markerCopy = Instantiate(m);
    EXPECT_NE(markerCopy, m);
    EXPECT_EQ(markerCopy->gameObject()->name(), "Original(Clone)");
}

TEST_F(ContentTest, BadContentIsReportedWithItsPathAndTheRestStillBuilds) {
    auto tpl = Resources::Load("Bad/Broken");
    ASSERT_TRUE(tpl) << "a template with bad parts still loads what it can";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Bad/Broken"));
    EXPECT_TRUE(log->Contains("unknown component type 'NoSuchComponent'"));
    EXPECT_TRUE(log->Contains("unknown field 'nosuchfield'"));
    EXPECT_TRUE(log->Contains("Broken.Marker.label: expected text"));
    EXPECT_TRUE(log->Contains("reference 'Missing/Child'"));
    EXPECT_TRUE(log->Contains("nested template 'Effects/DoesNotExist'"));
    EXPECT_NE(tpl->GetComponent<Marker>(), nullptr);

    EXPECT_EQ(Resources::Load("Nowhere/Nothing"), nullptr);
    EXPECT_TRUE(log->Contains("'Nowhere/Nothing' not found"));
    EXPECT_EQ(Resources::Load("../outside"), nullptr) << "paths stay inside the content folder";
    // The template still loads, but the instance of itself is left out, so the root has no
    // children.
    EXPECT_EQ(Resources::Load("Loop/Ouroboros")->root()->transform()->childCount(), 0);
    EXPECT_TRUE(log->Contains("contains itself"));
    // An empty template pointer is a mistake by the caller and throws, unlike bad content, which
    // is logged.
    EXPECT_THROW(Instantiate(std::shared_ptr<Template>()), std::invalid_argument);
}

TEST_F(ContentTest, LoadAllGivesAFolderSortedByName) {
    auto all = Resources::LoadAll<Template>("Effects");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->name(), "Spark");
    // An empty folder name covers the whole content folder, subfolders included: Spark, which
    // lives in Effects, has to be in the list. Asking for a component type gives the component and
    // not its template.
    auto markers = Resources::LoadAll<Marker>("");
    std::vector<std::string> names;
    for (auto* m : markers) names.push_back(m->gameObject()->name());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "Spark"), names.end());
}

TEST_F(ContentTest, AsyncLoadFinishesOnALaterFrame) {
    auto request = Resources::LoadAsync("Effects/Spark");
    // Even a small file isn't reported as done in the frame that asked for it, so callers can rely
    // on the wait.
    EXPECT_FALSE(request->isDone());
    Step(1);
    EXPECT_TRUE(request->isDone());
    ASSERT_TRUE(request->Get<Template>());
    EXPECT_EQ(request->Get<Template>()->name(), "Spark");
}

TEST_F(ContentTest, BackgroundSceneLoadHoldsActivationAndKeepsDontDestroyOnLoadObjects) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    // Handles are used because one of these objects is destroyed during the test and the other has
    // to survive it.
    Handle<GameObject> old(GameObject::Find("Old"));
    Handle<GameObject> keeper(GameObject::Find("Keeper"));
    ASSERT_TRUE(old && keeper);
    Object::DontDestroyOnLoad(keeper.Get());
    std::vector<std::string> loaded;
    // The listener captures a local list by reference, so it is removed before the test ends.
    int listener = SceneManager::AddSceneLoadedListener([&](Scene& s) { loaded.push_back(s.name()); });

    auto op = SceneManager::LoadSceneAsync("Second");
    ASSERT_TRUE(op);
    // Has to be set before the first step, or the load could activate before the hold takes
    // effect.
    op->allowSceneActivation = false;
    Step(5);
    // A held load waits at 0.9, and the last tenth stands for activation. Code that waits for 1.0
    // before allowing activation would wait for ever.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(old) << "the old scene stays while activation is held";
    EXPECT_EQ(GameObject::Find("New"), nullptr);
    // Drops the events of the first scene so that just those of the switch are searched below.
    events.clear();

    op->allowSceneActivation = true;
    Step(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_FALSE(old);
    EXPECT_TRUE(keeper);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Second"}));
    GameObject* fresh = GameObject::Find("New");
    ASSERT_NE(fresh, nullptr);
    // The reference leads to a child of another root object, so it resolves across the whole scene
    // and not within one tree.
    EXPECT_EQ(fresh->GetComponent<Marker>()->buddy.Get(), GameObject::Find("Other/Child"));
    // New objects awake before the old ones are destroyed.
    auto awake = std::find(events.begin(), events.end(), "Awake new");
    auto gone = std::find(events.begin(), events.end(), "OnDestroy old");
    // Both entries must exist before their order is compared, since a missing one would give the
    // end of the list and could still compare as later.
    ASSERT_NE(awake, events.end());
    ASSERT_NE(gone, events.end());
    EXPECT_LT(awake, gone);
    EXPECT_FLOAT_EQ(Time::timeSinceLevelLoad(), 0.0f);
    SceneManager::RemoveSceneLoadedListener(listener);
}

TEST_F(ContentTest, DirectSceneLoadHappensAtTheEndOfTheFrameAndUnknownScenesAreRefused) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
    // True means that the request was accepted, not that the scene is already in place.
    EXPECT_TRUE(SceneManager::LoadScene("Second"));
    EXPECT_NE(GameObject::Find("Old"), nullptr) << "nothing changes before the end of the frame";
    Step(1);
    EXPECT_EQ(GameObject::Find("Old"), nullptr);
    EXPECT_NE(GameObject::Find("New"), nullptr);
    // An unknown name is refused at the call itself, so no step is needed to see the result.
    EXPECT_FALSE(SceneManager::LoadScene("Atlantis"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("../First"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Scene 'Atlantis' couldn't be loaded"));
}

TEST(RecordSerializerTest, RecordsRoundTripInDeclarationOrder) {
    struct Units {
        ENGINE_RECORD(Units)
    public:
        std::vector<int> units;
        std::vector<float> healthLoss;
        static void Reflect(Reflector<Units>& r) {
            r.field("units", &Units::units);
            r.field("healthLoss", &Units::healthLoss);
        }
    };
    Units u;
    u.units = {25, 2};
    u.healthLoss = {0.0f, 12.5f};
    // Whole floats keep their decimal point, so 0.0 isn't shortened to 0, and an empty list is
    // still written as [].
    EXPECT_EQ(json::Serialize(u), R"({"units":[25,2],"healthLoss":[0.0,12.5]})");
    Units empty;
    EXPECT_EQ(json::Serialize(empty), R"({"units":[],"healthLoss":[]})");

    Units back;
    // Keys may arrive in any order. Writing the record again puts units first, as declared.
    ASSERT_TRUE(json::Deserialize(R"({"healthLoss":[0.1],"units":[7]})", back));
    EXPECT_EQ(back.units, std::vector<int>{7});
    EXPECT_EQ(back.healthLoss, std::vector<float>{0.1f});
    // A float is written with the shortest digits that read back the same: 0.1 and not the longer
    // digits of its double value.
    EXPECT_EQ(json::Serialize(back), R"({"units":[7],"healthLoss":[0.1]})");

    std::string error;
    Units bad;
    EXPECT_FALSE(json::Deserialize("{\"units\": [1,", bad, &error));
    EXPECT_FALSE(error.empty());
    // Cleared so that the next check can't be met by text from the previous failure.
    error.clear();
    EXPECT_FALSE(json::Deserialize(R"({"units":"many"})", bad, &error));
    EXPECT_NE(error.find("units"), std::string::npos);
}

TEST(RecordSerializerTest, EnumsAreWrittenAsNumbersAndNestedRecordsAsObjects) {
    struct Slot {
        ENGINE_RECORD(Slot)
    public:
        Order order = Order::ATTACK;
        Reward reward;
        bool hasBeenRedeemed = false;
        static void Reflect(Reflector<Slot>& r) {
            r.field("order", &Slot::order);
            r.field("reward", &Slot::reward);
            r.field("hasBeenRedeemed", &Slot::hasBeenRedeemed);
        }
    };
    Slot s;
    s.reward.gems = 5;
    s.reward.title = "Zoë \"x\"";
    std::string text = json::Serialize(s);
    // GARRISON is 0, DEFEND is 1 and ATTACK is 2. Quotes in text are escaped, while the accented
    // letter is written as it is.
    EXPECT_EQ(text, R"({"order":2,"reward":{"gems":5,"title":"Zoë \"x\""},"hasBeenRedeemed":false})");
    Slot back;
    // A new Slot already holds ATTACK, so another value is set first to prove that the field was
    // really read.
    back.order = Order::GARRISON;
    ASSERT_TRUE(json::Deserialize(text, back));
    EXPECT_EQ(back.order, Order::ATTACK);
    EXPECT_EQ(back.reward.title, s.reward.title);
}
