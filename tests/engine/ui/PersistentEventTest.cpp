// Persistent event bindings (from content) and run-time listeners.

#include "engine/content/Instantiate.hpp"
#include "engine/content/internal/ObjectBuilder.hpp"
#include "engine/data/Json.hpp"
#include "engine/events/PersistentEvent.hpp"
#include "engine/ui/Toggle.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

#include <nlohmann/json.hpp>

namespace engine {

// What the bindings below call.
class BindingReceiver : public Behaviour {
    ENGINE_TYPE(BindingReceiver, Behaviour)

public:
    // Methods that report append a word and a trailing space, so one string shows which bindings
    // ran, in what order and with what value. Expected strings in the tests therefore end in a
    // space.
    std::string calls;
    void Ping() { calls += "ping "; }
    void TakeInt(int v) { calls += "int:" + std::to_string(v) + " "; }
    // std::to_string writes six decimals, so 2.5 becomes "2.500000" and the first four characters
    // leave "2.50". The cut counts characters, not decimals: 12.5 would be recorded as "12.5".
    void TakeFloat(float v) { calls += "float:" + std::to_string(v).substr(0, 4) + " "; }
    void TakeString(std::string v) { calls += "string:" + v + " "; }
    void TakeBool(bool v) { calls += std::string("bool:") + (v ? "true " : "false "); }
    // A null pointer is written as the word "null", so a binding that delivers nothing shows up as
    // a readable mismatch instead of a crash.
    void TakeObject(GameObject* go) { calls += "object:" + (go ? go->name() : std::string("null")) + " "; }
    void TakeImage(Image* image) {
        calls += "image:" + (image ? image->gameObject()->name() : std::string("null")) + " ";
    }
    // Appends nothing to calls; the only trace it leaves is the exception text, which the
    // broken-call test looks for in the log.
    void Explode() { throw std::runtime_error("the receiver exploded"); }
    // The append sits behind the co_await, so calls stays unchanged until a later frame resumes
    // the coroutine. That lets a test tell a routine that was really run from one that was merely
    // called and dropped.
    Routine Later() {
        co_await NextFrame{};
        calls += "later ";
    }

    // Bindings find methods by these strings, so a method added to the class can't be bound until
    // it is listed here. The argument type comes from the member pointer, which is how a binding
    // of the wrong kind can be reported.
    static void Reflect(Reflector<BindingReceiver>& r) {
        r.method("Ping", &BindingReceiver::Ping);
        r.method("TakeInt", &BindingReceiver::TakeInt);
        r.method("TakeFloat", &BindingReceiver::TakeFloat);
        r.method("TakeString", &BindingReceiver::TakeString);
        r.method("TakeBool", &BindingReceiver::TakeBool);
        r.method("TakeObject", &BindingReceiver::TakeObject);
        r.method("TakeImage", &BindingReceiver::TakeImage);
        r.method("Explode", &BindingReceiver::Explode);
        r.method("Later", &BindingReceiver::Later);
    }
};
ENGINE_REGISTER(BindingReceiver);

}  // namespace engine

namespace uitest {
namespace {

// A button and a receiver in one template, the button bound with every argument kind.
constexpr const char* PANEL = R"({
  "name": "Panel", "transform": {"type": "RectTransform"},
  "components": [{"type": "BindingReceiver"}],
  "children": [
    {"name": "Icon", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]},
    {"name": "Button", "transform": {"type": "RectTransform"},
     "components": [{"type": "Image"}, {"type": "Button", "onClick": {"calls": [
        {"target": {"ref": ""}, "component": "BindingReceiver", "method": "Ping"},
        {"target": {"ref": ""}, "component": "BindingReceiver", "method": "TakeInt", "argument": "INT",
         "intArgument": 7},
        {"target": {"ref": ""}, "component": "BindingReceiver", "method": "TakeFloat", "argument": "FLOAT",
         "floatArgument": 2.5},
        {"target": {"ref": ""}, "component": "BindingReceiver", "method": "TakeString", "argument": "STRING",
         "stringArgument": "upgrade_sword"},
        {"target": {"ref": ""}, "component": "BindingReceiver", "method": "TakeBool", "argument": "BOOL",
         "boolArgument": true},
        {"target": {"ref": ""}, "component": "BindingReceiver", "method": "TakeObject", "argument": "OBJECT",
         "objectArgument": {"ref": "Icon"}},
        {"target": {"ref": ""}, "component": "BindingReceiver", "method": "TakeImage", "argument": "OBJECT",
         "objectArgument": {"ref": "Icon"}, "objectArgumentType": "Image"}
     ]}}]}
  ]})";

class PersistentEventTest : public UiTest {
protected:
    // The template is built on the first call and kept, so two calls in one test give two copies
    // of the same prototype. GoogleTest makes a new fixture object for each test, so the cached
    // pointer starts out null again every time.
    GameObject* Panel() {
        if (!prototype) {
            auto doc = json::Parse(PANEL);
            EXPECT_TRUE(doc.has_value());
            prototype = content::BuildPrototype(*doc, "test/Panel");
        }
        return Instantiate(prototype);
    }
    // Looks up the child by the name used in PANEL, while the receiver sits on the panel's root.
    // Renaming the child in the template breaks this lookup.
    static Button* ButtonOf(GameObject* panel) {
        return panel->transform()->Find("Button")->gameObject()->GetComponent<Button>();
    }
    static BindingReceiver* ReceiverOf(GameObject* panel) { return panel->GetComponent<BindingReceiver>(); }

    // Leaves the argument kind at its default, which means the binding passes no argument. A test
    // that wants a fixed or dynamic value sets argument on the returned copy before pushing it.
    PersistentCall Call(GameObject* target, const std::string& component, const std::string& method) {
        PersistentCall c;
        c.target = target;
        c.component = component;
        c.method = method;
        return c;
    }

    GameObject* prototype = nullptr;
};

// The receiver's string follows the order of the calls in PANEL, so reordering the bindings there
// changes the expected text. The last two both refer to Icon: without objectArgumentType the
// method gets the GameObject, and with "Image" it gets that object's Image component.
TEST_F(PersistentEventTest, ContentBindingsPassEachKindOfArgument) {
    GameObject* panel = Panel();
    ButtonOf(panel)->Press();
    EXPECT_EQ(ReceiverOf(panel)->calls,
              "ping int:7 float:2.50 string:upgrade_sword bool:true object:Icon image:Icon ");
    EXPECT_FALSE(log->Contains(LogLevel::Error, ""));
}

// Both panels come from one prototype, so the bindings' targets have to be redirected to each
// copy's own objects. If they still pointed at the prototype or at the first copy, pressing b's
// button would leave b's receiver silent.
TEST_F(PersistentEventTest, EachCopyCallsItsOwnTargets) {
    GameObject* a = Panel();
    GameObject* b = Panel();
    ButtonOf(b)->Press();
    EXPECT_EQ(ReceiverOf(a)->calls, "");
    EXPECT_NE(ReceiverOf(b)->calls, "");
}

// Seven calls are queued, six of which fail in different ways, and only the last can append to the
// receiver. The number in each log message is the call's zero-based position in the list, so
// inserting a call here shifts the expected messages.
TEST_F(PersistentEventTest, ABrokenCallIsLoggedWithThePathAndTheOthersStillRun) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* owner = MakeRect("Owner", canvas, 0, 0, 10, 10);
    GameObject* target = GameObject::CreateUI("Target");
    auto* receiver = target->AddComponent<BindingReceiver>();
    GameObject* gone = GameObject::CreateUI("Gone");
    PersistentEvent event;
    event.calls.push_back(Call(gone, "BindingReceiver", "Ping"));
    // Destroyed after being bound, so call 0 holds a target that existed when the binding was
    // made. The immediate form makes sure it is gone before Invoke runs.
    Object::DestroyImmediate(gone);
    event.calls.push_back(Call(target, "NoSuchType", "Ping"));
    // Image is a registered type that Target lacks, which has to be reported differently from the
    // unknown type name in call 1.
    event.calls.push_back(Call(target, "Image", "Ping"));
    event.calls.push_back(Call(target, "BindingReceiver", "Pong"));
    PersistentCall wrongArgument = Call(target, "BindingReceiver", "TakeInt");
    // The kinds are compared rather than converted: a string bound to an int parameter is refused
    // with a message naming both types.
    wrongArgument.argument = PersistentArgument::STRING;
    event.calls.push_back(wrongArgument);
    // Placed directly before the working Ping, so the final "ping " also proves that an exception
    // from one receiver doesn't end the loop.
    event.calls.push_back(Call(target, "BindingReceiver", "Explode"));
    event.calls.push_back(Call(target, "BindingReceiver", "Ping"));

    // The owner and the event name supply the start of the log text: the owner's path through its
    // parents, "Canvas/Owner", followed by "onClick".
    event.Invoke(owner, "onClick");

    EXPECT_EQ(receiver->calls, "ping ");
    EXPECT_TRUE(
        log->Contains(LogLevel::Error,
                      "Canvas/Owner: onClick call 0 (BindingReceiver.Ping): the target object is missing"));
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "call 1 (NoSuchType.Ping): there is no component type 'NoSuchType'"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "call 2 (Image.Ping): 'Target' has no component 'Image'"));
    EXPECT_TRUE(log->Contains(
        LogLevel::Error, "call 3 (BindingReceiver.Pong): BindingReceiver on 'Target' has no method 'Pong'"));
    EXPECT_TRUE(log->Contains(
        LogLevel::Error,
        "call 4 (BindingReceiver.TakeInt): the method takes an int but the binding passes a string"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "the receiver exploded"));
}

TEST_F(PersistentEventTest, DynamicArgumentsPassTheEventsValue) {
    GameObject* target = GameObject::CreateUI("Target");
    auto* receiver = target->AddComponent<BindingReceiver>();
    PersistentCall dynamic = Call(target, "BindingReceiver", "TakeBool");
    // DYNAMIC takes the value given to Invoke in place of one stored in the binding. The same
    // binding is reused below on events that have no value it can pass on.
    dynamic.argument = PersistentArgument::DYNAMIC;

    BoolEvent toggled;
    toggled.calls.push_back(dynamic);
    toggled.Invoke(false);
    EXPECT_EQ(receiver->calls, "bool:false ");

    // A vector has no method argument to travel in; listeners still get it.
    Vector2Event scrolled;
    scrolled.calls.push_back(dynamic);
    Vector2 heard;
    scrolled.AddListener([&](const Vector2& v) { heard = v; });
    // The persistent call fails here but the listener must still receive the vector, so the
    // failure is confined to the binding.
    scrolled.Invoke({0.25f, 0.5f}, target, "onValueChanged");
    EXPECT_EQ(heard, Vector2(0.25f, 0.5f));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "a Vector2 value can't be passed to a method"));

    PersistentEvent plain;
    plain.calls.push_back(dynamic);
    plain.Invoke(target, "onClick");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "this event has no value to pass"));
    // Still the single entry from the BoolEvent: neither the Vector2 event nor the plain one may
    // call TakeBool with a made-up default.
    EXPECT_EQ(receiver->calls, "bool:false ");
}

TEST_F(PersistentEventTest, AToggleBindsItsNewValueDynamically) {
    GameObject* target = GameObject::CreateUI("Target");
    auto* receiver = target->AddComponent<BindingReceiver>();
    auto* toggle = GameObject::CreateUI("Toggle")->AddComponent<Toggle>();
    PersistentCall dynamic = Call(target, "BindingReceiver", "TakeBool");
    dynamic.argument = PersistentArgument::DYNAMIC;
    toggle->onValueChanged.calls.push_back(dynamic);
    // Setting false and then true tells the new value apart from the old one: an event that passed
    // the previous state couldn't give "false" and then "true".
    toggle->SetIsOn(false);
    toggle->SetIsOn(true);
    EXPECT_EQ(receiver->calls, "bool:false bool:true ");
}

TEST_F(PersistentEventTest, AGameObjectTargetIsShownAndHiddenByItsOwnSetActive) {
    GameObject* panel = GameObject::CreateUI("Panel");
    // "GameObject" names the target object itself and not a component on it, so this kind of
    // binding is resolved separately and offers SetActive alone.
    PersistentCall hide = Call(panel, "GameObject", "SetActive");
    hide.argument = PersistentArgument::BOOL;
    hide.boolArgument = false;
    PersistentEvent click;
    click.calls.push_back(hide);
    click.Invoke();
    EXPECT_FALSE(panel->activeSelf());

    PersistentCall follow = Call(panel, "GameObject", "SetActive");
    follow.argument = PersistentArgument::DYNAMIC;
    BoolEvent toggled;
    toggled.calls.push_back(follow);
    // The panel is inactive at this point because of the hide call above, so the binding has to
    // work on an inactive target, or nothing could be shown again this way.
    toggled.Invoke(true);
    EXPECT_TRUE(panel->activeSelf());

    PersistentEvent wrong;
    // No argument kind is set, and that must be refused. Treating it as false would hide the
    // panel, which the activeSelf check below would catch.
    wrong.calls.push_back(Call(panel, "GameObject", "SetActive"));
    wrong.calls.push_back(Call(panel, "GameObject", "Destroy"));
    wrong.Invoke(panel, "onClick");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(log->Contains(
        LogLevel::Error,
        "call 0 (GameObject.SetActive): SetActive takes a bool but the binding passes no argument"));
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "call 1 (GameObject.Destroy): a GameObject offers only SetActive"));
}

TEST_F(PersistentEventTest, ABoundRoutineRunsOnItsComponent) {
    GameObject* target = GameObject::CreateUI("Target");
    auto* receiver = target->AddComponent<BindingReceiver>();
    PersistentEvent event;
    event.calls.push_back(Call(target, "BindingReceiver", "Later"));
    // Invoke starts the routine but doesn't wait for it, so the first check finds nothing recorded
    // and the entry appears only after frames are stepped.
    event.Invoke();
    EXPECT_EQ(receiver->calls, "");
    Step(2);
    EXPECT_EQ(receiver->calls, "later ");
}

TEST_F(PersistentEventTest, ListenersAreAddedAndRemovedWithoutTouchingThePersistentCalls) {
    GameObject* target = GameObject::CreateUI("Target");
    auto* receiver = target->AddComponent<BindingReceiver>();
    PersistentEvent event;
    event.calls.push_back(Call(target, "BindingReceiver", "Ping"));
    std::string heard;
    const int a = event.AddListener([&] { heard += "a "; });
    event.AddListener([&] { heard += "b "; });
    // A null listener is rejected with id 0, so 0 never stands for a real registration.
    EXPECT_EQ(event.AddListener(nullptr), 0);
    event.Invoke();
    EXPECT_EQ(heard, "a b ");
    EXPECT_TRUE(event.RemoveListener(a));
    // An id works once; removing it again reports false and leaves the other listener alone.
    EXPECT_FALSE(event.RemoveListener(a));
    event.Invoke();
    EXPECT_EQ(heard, "a b b ");
    event.RemoveAllListeners();
    event.Invoke();
    EXPECT_EQ(heard, "a b b ");
    // One ping for each of the three Invoke calls, including the one after RemoveAllListeners,
    // which clears only what was added at run time.
    EXPECT_EQ(receiver->calls, "ping ping ping ");
    EXPECT_EQ(event.GetPersistentEventCount(), 1);
}

TEST_F(PersistentEventTest, ListenersMayChangeTheListWhileItRuns) {
    PersistentEvent event;
    std::string heard;
    int self = 0;
    // The id isn't known until AddListener returns, so the lambda captures self by reference and
    // reads it when the event fires. Capturing it by value would remove id 0 and leave the
    // listener in place.
    self = event.AddListener([&] {
        heard += "once ";
        event.RemoveListener(self);
        event.AddListener([&] { heard += "added "; });
    });
    event.AddListener([&] { heard += "second "; });
    event.Invoke();
    // Removing the running listener must not skip the one after it, and a listener added during a
    // pass waits for the next one. Hence "once second " first, then "second added " on the second
    // Invoke.
    EXPECT_EQ(heard, "once second ");
    event.Invoke();
    EXPECT_EQ(heard, "once second second added ");
}

TEST_F(PersistentEventTest, CopiesKeepTheCallsButNotTheListeners) {
    PersistentEvent event;
    // Blank calls are enough because the event is never invoked; only their number matters.
    event.calls.resize(2);
    int heard = 0;
    event.AddListener([&] { ++heard; });
    PersistentEvent copy = event;
    EXPECT_EQ(copy.GetPersistentEventCount(), 2);
    EXPECT_EQ(copy.listenerCount(), 0);
    // A move carries the listeners along, unlike the copy above. The count of 1 also shows that
    // copying left the original's listener in place.
    PersistentEvent moved = std::move(event);
    EXPECT_EQ(moved.listenerCount(), 1);
}

}  // namespace
}  // namespace uitest
