// The callback order and object lifetime rules every component relies on.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// The log that every Recorder appends to, in call order. Tests compare it whole or by position,
// and clear it midway to look at a single action.
std::vector<std::string> events;
std::string nextLabel = "r";  // Awake runs inside AddComponent, so the label comes in first

class Recorder : public Behaviour {
    ENGINE_TYPE(Recorder, Behaviour)

public:
    // Read when the component is constructed, so nextLabel must be set before AddComponent.
    // Assigning label later changes only the events that have not been recorded yet.
    std::string label = nextLabel;
    // Each hook runs after its own event has been pushed, so whatever the hook triggers appears
    // later in the log. An empty hook is skipped.
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onEnable;
    std::function<void(Recorder&)> onDisable;
    std::function<void(Recorder&)> onDestroy;

protected:
    void Awake() override { events.push_back(label + ".Awake"); }
    void OnEnable() override {
        events.push_back(label + ".OnEnable");
        if (onEnable) onEnable(*this);
    }
    void Start() override {
        events.push_back(label + ".Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        events.push_back(label + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override { events.push_back(label + ".FixedUpdate"); }
    void LateUpdate() override { events.push_back(label + ".LateUpdate"); }
    void OnDisable() override {
        events.push_back(label + ".OnDisable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        events.push_back(label + ".OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
};

// Counts before it throws, so updates gives the number of calls even though none of them finishes.
class Thrower : public Behaviour {
    ENGINE_TYPE(Thrower, Behaviour)

public:
    int updates = 0;

protected:
    void Update() override {
        ++updates;
        throw std::runtime_error("broken content");
    }
};

// Sets nextLabel just around AddComponent and then restores "r", so a Recorder added directly
// afterwards gets the default label again. The returned pointer dangles once the object is
// destroyed; tests that destroy it hold a Handle instead.
Recorder* MakeRecorder(const std::string& name, const std::string& label) {
    auto* go = GameObject::Create(name);
    nextLabel = label;
    auto* r = go->AddComponent<Recorder>();
    nextLabel = "r";
    return r;
}

int CountOf(const std::string& e) { return static_cast<int>(std::count(events.begin(), events.end(), e)); }

// Gives the first occurrence, or -1 if there is none. As -1 is below every real index, a missing
// event would also satisfy a "comes before" check, so presence has to be shown by a separate check
// for 0 or more.
int IndexOf(const std::string& e) {
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i] == e) return static_cast<int>(i);
    return -1;
}

class LifecycleTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        events.clear();
    }
};

}  // namespace

TEST_F(LifecycleTest, AwakeAndOnEnableRunAtCreationAndStartBeforeTheFirstUpdate) {
    MakeRecorder("A", "a");
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Step(1);
    ASSERT_GE(IndexOf("a.Update"), 0);
    EXPECT_LT(IndexOf("a.Start"), IndexOf("a.Update"));
    EXPECT_LT(IndexOf("a.Update"), IndexOf("a.LateUpdate"));
    Step(1);
    // Two frames have run by now, and the count is still 1 because Start belongs to the first of
    // them only.
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.Start"), 1);
}

TEST_F(LifecycleTest, ObjectMadeDuringAnotherStartStartsBeforeItsFirstUpdate) {
    auto* a = MakeRecorder("A", "a");
    // This hook runs while the engine is still working through pending starts, so b joins that
    // work before it is finished.
    a->onStart = [](Recorder&) { MakeRecorder("B", "b"); };
    Step(1);
    int bStart = IndexOf("b.Start");
    int aUpdate = IndexOf("a.Update");
    int bUpdate = IndexOf("b.Update");
    ASSERT_GE(bStart, 0);
    ASSERT_GE(bUpdate, 0) << "b must update in the frame it was made in";
    EXPECT_LT(IndexOf("b.Awake"), bStart);
    // Comparing with a's update, not just b's, shows that all pending starts are done before the
    // first Update of the frame.
    EXPECT_LT(bStart, aUpdate);
    EXPECT_LT(bStart, bUpdate);
}

TEST_F(LifecycleTest, ObjectMadeDuringUpdateStartsNextFrame) {
    auto* a = MakeRecorder("A", "a");
    bool made = false;
    a->onUpdate = [&](Recorder&) {
        // The hook runs again in the second frame. Without the flag it would make another b there
        // and muddle the log.
        if (!made) MakeRecorder("B", "b");
        made = true;
    };
    Step(1);
    // Once updates are under way, a new behaviour gets neither Start nor Update in that frame,
    // although its Awake and OnEnable have already run.
    EXPECT_EQ(IndexOf("b.Start"), -1);
    EXPECT_EQ(IndexOf("b.Update"), -1);
    Step(1);
    EXPECT_GE(IndexOf("b.Start"), 0);
    EXPECT_LT(IndexOf("b.Start"), IndexOf("b.Update"));
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivation) {
    auto* go = GameObject::Create("Parent");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->label = "r";
    // Adding a component to an inactive object runs no callback. Awake is held back until the
    // object first becomes active.
    EXPECT_TRUE(events.empty());
    go->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    go->SetActive(false);
    EXPECT_EQ(events.back(), "r.OnDisable");
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButDoesNotStartOrUpdate) {
    auto* go = GameObject::Create("X");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    go->SetActive(true);
    Step(2);
    // Activation brings Awake even to a disabled behaviour, but OnEnable, Start and Update all
    // wait for it to be enabled. The exact list shows that two frames added nothing else.
    EXPECT_EQ(events, (std::vector<std::string>{"r.Awake"}));
    r->SetEnabled(true);
    Step(1);
    // Position 1 is right behind the lone Awake at 0, so enabling the behaviour called OnEnable
    // before anything else.
    EXPECT_EQ(IndexOf("r.OnEnable"), 1);
    EXPECT_GE(IndexOf("r.Start"), 0);
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheWholeSubtree) {
    auto* parent = MakeRecorder("P", "p");
    auto* child = MakeRecorder("C", "c");
    child->transform()->SetParent(parent->transform());
    Step(1);
    // Drops the creation and first-frame events, so the exact comparison below sees only what the
    // deactivation caused.
    events.clear();
    parent->gameObject()->SetActive(false);
    // The parent is told before its child.
    EXPECT_EQ(events, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
    // The child's own flag is untouched; only its effective state, which also depends on its
    // ancestors, turns false. That is why moving it out from under the inactive parent is enough
    // to enable it again.
    EXPECT_TRUE(child->gameObject()->activeSelf());
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    Step(1);
    EXPECT_EQ(IndexOf("c.Update"), -1);
    // Reparenting to the root brings it back.
    child->transform()->SetParent(nullptr);
    EXPECT_TRUE(child->gameObject()->activeInHierarchy());
    EXPECT_EQ(events.back(), "c.OnEnable");
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    auto* victim = MakeRecorder("Victim", "v");
    // Handles are used because they can still be asked about their target after it is gone, which
    // a raw pointer cannot.
    Handle<Recorder> handle(victim);
    Handle<GameObject> goHandle(victim->gameObject());
    auto* killer = MakeRecorder("Killer", "k");
    killer->onUpdate = [&](Recorder&) {
        // Destroy only schedules the removal, so both handles still resolve right after the call,
        // inside the same callback.
        if (goHandle) Object::Destroy(goHandle.Get());
        // Still there for the rest of the frame.
        EXPECT_TRUE(goHandle);
        EXPECT_TRUE(handle);
    };
    Step(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(goHandle);
    // A dead handle has two ways to answer: Get returns null for callers that check, while the
    // arrow operator throws MissingReference.
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_THROW((void)handle->label, MissingReference);
    EXPECT_LT(IndexOf("v.OnDisable"), IndexOf("v.OnDestroy"));
    EXPECT_EQ(GameObject::Find("Victim"), nullptr);
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsScaledTime) {
    auto* r = MakeRecorder("Late", "l");
    Handle<GameObject> h(r->gameObject());
    // Traced through the steps: 0.4 of the 0.5 seconds pass, then a full second at scale 0 adds
    // nothing, then 0.2 more brings the total to 0.6 and the object goes.
    Object::Destroy(r->gameObject(), 0.5f);
    StepSeconds(0.4f);
    EXPECT_TRUE(h);
    Time::SetTimeScale(0.0f);
    StepSeconds(1.0f);
    EXPECT_TRUE(h) << "a delayed destroy waits on scaled time";
    // Time scale is global, so it must be back at 1 before the remaining delay can run out.
    Time::SetTimeScale(1.0f);
    StepSeconds(0.2f);
    EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, DestroyingAParentTakesChildrenAndInvalidatesTheirHandles) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C");
    child->transform()->SetParent(parent->transform());
    auto* rc = child->AddComponent<Recorder>();
    rc->label = "c";
    Handle<GameObject> hc(child);
    // Works before it returns, so the child's handle and its OnDestroy event can be checked
    // without stepping a frame.
    Object::DestroyImmediate(parent);
    EXPECT_FALSE(hc);
    EXPECT_GE(IndexOf("c.OnDestroy"), 0);
}

TEST_F(LifecycleTest, ExceptionEndsOnlyThatCallbackAndIsLoggedWithTheObjectName) {
    auto* go = GameObject::Create("Fragile");
    auto* t = go->AddComponent<Thrower>();
    auto* r = MakeRecorder("Sturdy", "s");
    (void)r;
    Step(3);
    // Three calls in three frames show that a throwing behaviour is neither disabled nor removed;
    // it is simply called again next frame.
    EXPECT_EQ(t->updates, 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "s.Update"), 3);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "'Fragile'"));
    EXPECT_TRUE(log->Contains("broken content"));
}

TEST_F(LifecycleTest, FindsByNamePathTagAndType) {
    auto* root = GameObject::Create("Root");
    auto* child = GameObject::Create("Child");
    child->transform()->SetParent(root->transform());
    child->SetTag("Level");
    auto* hidden = GameObject::Create("Hidden");
    hidden->transform()->SetParent(child->transform());
    auto* rec = hidden->AddComponent<Recorder>();
    // Switched off only after the Recorder was added. From here on, a search finds it only when it
    // is told to include inactive objects.
    hidden->SetActive(false);

    EXPECT_EQ(GameObject::Find("Child"), child);
    EXPECT_EQ(GameObject::Find("Root/Child"), child);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(GameObject::FindWithTag("Level"), child);
    EXPECT_EQ(GameObject::FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::FindObjectOfType<Recorder>(true), rec);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), rec);
    // Three transforms: Root itself, Child and Hidden. The search includes the object it starts
    // from.
    EXPECT_EQ(root->GetComponentsInChildren<Transform>(true).size(), 3u);
    // The upward search starts at the object itself too, so it returns Hidden's own transform and
    // not Child's.
    EXPECT_EQ(hidden->GetComponentInParent<Transform>(), hidden->transform());
    // The path is relative, so it leaves out Root's own name. Unlike GameObject::Find, this lookup
    // also reaches inactive objects.
    EXPECT_EQ(root->transform()->Find("Child/Hidden"), hidden->transform());
}

TEST_F(LifecycleTest, SetParentKeepsOrResetsTheWorldPlacement) {
    auto* parent = GameObject::Create("P");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalScale({-2, 2, 1});  // mirrored
    parent->transform()->SetLocalRotation(30);
    auto* child = GameObject::Create("C");
    child->transform()->SetPosition({12, 3, 5});
    child->transform()->SetRotation(45);

    // With true the world placement is kept and the local values are recomputed. For instance, a
    // world x scale of 1 under a parent scale of -2 needs a local x scale of -0.5.
    child->transform()->SetParent(parent->transform(), true);
    Vector3 p = child->transform()->position();
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.y, 3, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    EXPECT_NEAR(child->transform()->rotation(), 45, 1e-3);
    EXPECT_NEAR(child->transform()->lossyScale().x, 1, 1e-4);

    auto* other = GameObject::Create("O");
    other->transform()->SetLocalPosition({1, 1, 0});
    // With false the local values are kept as they are, so the object moves in the world to
    // wherever the new parent puts it.
    other->transform()->SetParent(parent->transform(), false);
    EXPECT_EQ(other->transform()->localPosition(), (Vector3{1, 1, 0}));
    // Under a mirrored parent a local +x lands on the world -x side.
    EXPECT_LT(parent->transform()->TransformPoint({1, 0, 0}).x, 10.0f);
}

TEST_F(LifecycleTest, SiblingOrderCanBeChanged) {
    auto* parent = GameObject::Create("P");
    GameObject* kids[3];
    for (int i = 0; i < 3; ++i) {
        kids[i] = GameObject::Create("K" + std::to_string(i));
        kids[i]->transform()->SetParent(parent->transform());
    }
    // The order becomes K2, K0, K1, which puts K0 at index 1.
    kids[2]->transform()->SetAsFirstSibling();
    EXPECT_EQ(parent->transform()->GetChild(0), kids[2]->transform());
    EXPECT_EQ(kids[0]->transform()->GetSiblingIndex(), 1);
    // Index 5 is past the end of three children and is clamped to the last place, giving K0, K1,
    // K2.
    kids[2]->transform()->SetSiblingIndex(5);
    EXPECT_EQ(parent->transform()->GetChild(2), kids[2]->transform());
}

TEST_F(LifecycleTest, DontDestroyOnLoadMovesTheRootToTheKeptScene) {
    auto* root = GameObject::Create("Keeper");
    auto* child = GameObject::Create("Inner");
    child->transform()->SetParent(root->transform());
    // Called on the child, yet the whole tree moves: the root is looked up first, since a
    // hierarchy stays within one scene.
    Object::DontDestroyOnLoad(child);
    ASSERT_NE(root->scene(), nullptr);
    EXPECT_EQ(root->scene()->name(), "DontDestroyOnLoad");
    EXPECT_EQ(child->scene(), root->scene());
}

// Pools switch objects off straight after making them; they must still start once they come back.
namespace {

// One way of switching a Recorder off, paired with the call that undoes it. Plain function
// pointers suffice because the lambdas below capture nothing.
struct SwitchedOffCase {
    const char* name;
    void (*off)(Recorder&);
    void (*on)(Recorder&);
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const SwitchedOffCase& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter interface, because LifecycleTest already brings in the GoogleTest base
// class and TestWithParam would bring in a second one.
class SwitchedOffBeforeStartTest : public LifecycleTest,
                                   public ::testing::WithParamInterface<SwitchedOffCase> {};

}  // namespace

TEST_P(SwitchedOffBeforeStartTest, StartsAndUpdatesOnceSwitchedBackOn) {
    auto* r = MakeRecorder("Pooled", "p");
    // Awake and OnEnable have already run at this point, but Start is still pending. The pending
    // start must survive frames in which the object is off.
    GetParam().off(*r);
    Step(1);
    EXPECT_EQ(CountOf("p.Start"), 0);
    GetParam().on(*r);
    Step(3);
    EXPECT_EQ(CountOf("p.Start"), 1);
    // Three updates in three frames mean that the late Start and the first Update share the first
    // frame after switching on.
    EXPECT_EQ(CountOf("p.Update"), 3);
    EXPECT_LT(IndexOf("p.Start"), IndexOf("p.Update"));
}

// The last argument builds the test name suffix from the case name, so names must be unique and
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ways, SwitchedOffBeforeStartTest,
    ::testing::Values(SwitchedOffCase{"Deactivated", [](Recorder& r) { r.gameObject()->SetActive(false); },
                                      [](Recorder& r) { r.gameObject()->SetActive(true); }},
                      SwitchedOffCase{"Disabled", [](Recorder& r) { r.SetEnabled(false); },
                                      [](Recorder& r) { r.SetEnabled(true); }}),
    [](const ::testing::TestParamInfo<SwitchedOffCase>& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, SwitchedOffAndOnAgainInOneFrameStartsOnce) {
    auto* r = MakeRecorder("Flicker", "f");
    r->gameObject()->SetActive(false);
    r->gameObject()->SetActive(true);
    r->SetEnabled(false);
    r->SetEnabled(true);
    // Every toggle happens before the first frame, while Start is pending. A behaviour listed
    // twice would show up here as a second Start or as four updates in place of two.
    Step(2);
    EXPECT_EQ(CountOf("f.Start"), 1);
    EXPECT_EQ(CountOf("f.Update"), 2);
}

// A callback that destroys an earlier component of the same object must not make the walk skip
// the components after it.
namespace {

// One scenario for an object with three Recorders, a, b and c. The arm function gives b a hook
// that destroys a, act sets off the callback walk, and lastMustSee is the event that c must then
// record exactly once. The last flag tells whether c is still updating afterwards.
struct SiblingCase {
    const char* name;
    bool startActive;
    void (*arm)(Recorder& middle, Handle<Recorder> first);
    void (*act)(GameObject* go);
    const char* lastMustSee;
    bool lastUpdatesAfter;
};
void PrintTo(const SiblingCase& c, std::ostream* os) { *os << c.name; }

class SiblingDestroyedTest : public LifecycleTest, public ::testing::WithParamInterface<SiblingCase> {};

}  // namespace

TEST_P(SiblingDestroyedTest, TheNextComponentStillGetsItsCallback) {
    const SiblingCase& c = GetParam();
    auto* go = GameObject::Create("Unit");
    // Done before the components are added, so their Awake and OnEnable are held back until act
    // switches the object on.
    if (!c.startActive) go->SetActive(false);
    Recorder* parts[3];
    for (int i = 0; i < 3; ++i) {
        nextLabel = std::string(1, static_cast<char>('a' + i));
        parts[i] = go->AddComponent<Recorder>();
    }
    nextLabel = "r";
    // Taken before act runs, because in the OnDestroy case c is gone afterwards and parts[2] must
    // not be touched.
    Handle<Recorder> last(parts[2]);
    c.arm(*parts[1], Handle<Recorder>(parts[0]));
    // Gets the first frame over with, including Start on active objects, so that after the clear
    // the log holds only what act causes.
    Step(1);
    events.clear();
    c.act(go);
    EXPECT_EQ(CountOf(c.lastMustSee), 1) << "events: " << ::testing::PrintToString(events);
    // With c destroyed there is nothing left to step or query.
    if (!last) return;
    events.clear();
    Step(2);
    // Two frames give two updates if c is still active, otherwise none.
    EXPECT_EQ(CountOf("c.Update"), c.lastUpdatesAfter ? 2 : 0);
    EXPECT_EQ(last->isActiveAndEnabled(), c.lastUpdatesAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, SiblingDestroyedTest,
    ::testing::Values(
        SiblingCase{"OnEnable", false,
                    [](Recorder& m, Handle<Recorder> first) {
                        // The handle is captured by value because the hook outlives the arm call.
                        // When a is removed from the front of a list while b at index 1 is being
                        // visited, c slides from index 2 to index 1, and a walk that simply went
                        // on to index 2 would miss it.
                        m.onEnable = [first](Recorder&) { Object::DestroyImmediate(first.Get()); };
                    },
                    [](GameObject* go) { go->SetActive(true); }, "c.OnEnable", true},
        SiblingCase{"OnDisable", true,
                    [](Recorder& m, Handle<Recorder> first) {
                        // The object stays inactive after this case, so c must see its OnDisable
                        // and then receive no updates.
                        m.onDisable = [first](Recorder&) { Object::DestroyImmediate(first.Get()); };
                    },
                    [](GameObject* go) { go->SetActive(false); }, "c.OnDisable", false},
        SiblingCase{"OnDestroy", true,
                    [](Recorder& m, Handle<Recorder> first) {
                        // Here one destruction is started from within another on the same object,
                        // and c must still get its own OnDestroy before it goes.
                        m.onDestroy = [first](Recorder&) { Object::DestroyImmediate(first.Get()); };
                    },
                    [](GameObject* go) { Object::DestroyImmediate(go); }, "c.OnDestroy", false}),
    [](const ::testing::TestParamInfo<SiblingCase>& info) { return std::string(info.param.name); });
