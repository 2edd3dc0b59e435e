// Reflection tables: fields in declaration order, methods with arguments and enum names.

#include <gtest/gtest.h>

#include "engine/core/Core.hpp"

using namespace engine;

namespace {

ENGINE_ENUM(Stance, GARRISON, DEFEND, ATTACK)
ENGINE_ENUM(Sparse, LOW = -2, MID, HIGH = 10, TOP)

struct Reward {
    ENGINE_RECORD(Reward)
public:
    int gems = 0;
    std::string title;
    static void Reflect(Reflector<Reward>& r) {
        r.field("gems", &Reward::gems);
        r.field("title", &Reward::title);
    }
};

// Has one field of each kind the tables must describe: number, enum, array of records and object
// reference. lastCall is left out of Reflect, so it does not show up among the reflected fields.
class Panel : public Behaviour {
    ENGINE_TYPE(Panel, Behaviour)

public:
    // The dotted name is passed in as text and is what the enum's info reports as its name.
    ENGINE_NESTED_ENUM(Mode, "Panel.Mode", OPEN, CLOSED)

    float statueHealth = 1000;
    int level = 1;
    Mode mode = Mode::OPEN;
    std::vector<Reward> rewards;
    Handle<GameObject> target;
    std::string lastCall;

    // Each method notes its name and argument in lastCall, so a test can tell which one a call by
    // name has reached.
    void Close() { lastCall = "Close"; }
    void SetLevel(int l) { lastCall = "SetLevel " + std::to_string(l); }
    void Say(const std::string& s) { lastCall = "Say " + s; }

    // Only what is registered here can be found by name, and the order of the field calls is the
    // order AllFields returns. A new member needs its own line.
    static void Reflect(Reflector<Panel>& r) {
        r.field("statueHealth", &Panel::statueHealth);
        r.field("level", &Panel::level);
        r.field("mode", &Panel::mode);
        r.field("rewards", &Panel::rewards);
        r.field("target", &Panel::target);
        r.method("Close", &Panel::Close);
        r.method("SetLevel", &Panel::SetLevel);
        r.method("Say", &Panel::Say);
    }
};

}  // namespace

TEST(ReflectionTest, EnumTablesKeepNamesAndValues) {
    EXPECT_EQ(EnumToString(Stance::DEFEND), "DEFEND");
    EXPECT_EQ(EnumFromString<Stance>("ATTACK"), Stance::ATTACK);
    EXPECT_FALSE(EnumFromString<Stance>("attack").has_value()) << "names are case-sensitive";
    const EnumInfo& sparse = EnumInfoOf<Sparse>();
    ASSERT_EQ(sparse.members.size(), 4u);
    // Members without a value count on from the one before, as in a plain C++ enum: LOW = -2 makes
    // MID -1, and HIGH = 10 makes TOP 11.
    EXPECT_EQ(sparse.ValueOf("MID"), -1);
    EXPECT_EQ(sparse.ValueOf("TOP"), 11);
    EXPECT_EQ(EnumToString(Panel::Mode::CLOSED), "CLOSED");
    EXPECT_EQ(EnumInfoOf<Panel::Mode>().name, "Panel.Mode");
    // A value that has no name is written as its number.
    EXPECT_EQ(EnumToString(static_cast<Stance>(7)), "7");
}

TEST(ReflectionTest, FieldsComeInDeclarationOrderAfterTheBaseFields) {
    const TypeInfo& t = TypeOf<Panel>();
    EXPECT_EQ(t.name, "Panel");
    EXPECT_TRUE(t.isComponent);
    EXPECT_TRUE(t.IsA(TypeOf<Behaviour>()));
    std::vector<std::string> names;
    for (auto* f : t.AllFields()) names.push_back(f->name);
    // The exact match also shows that the base classes add no reflected fields of their own.
    EXPECT_EQ(names, (std::vector<std::string>{"statueHealth", "level", "mode", "rewards", "target"}));
    EXPECT_EQ(t.FindField("rewards")->type->kind, ValueKind::ARRAY);
    EXPECT_EQ(t.FindField("rewards")->type->element->kind, ValueKind::RECORD);
    EXPECT_EQ(t.FindField("target")->type->kind, ValueKind::OBJECT_REF);
    // Compared by address, as there is a single shared info object for each enum type.
    EXPECT_EQ(t.FindField("mode")->type->enumInfo, &EnumInfoOf<Panel::Mode>());
}

TEST(ReflectionTest, FieldAddressesReachTheMembers) {
    Panel p;
    const TypeInfo& t = TypeOf<Panel>();
    *static_cast<float*>(t.FindField("statueHealth")->Address(&p)) = 250.0f;
    EXPECT_EQ(p.statueHealth, 250.0f);
    const ValueType* arr = t.FindField("rewards")->type;
    // The vector is reached as an untyped pointer, and its type entry supplies the functions that
    // know the real element type. Resize before asking for an element, since resizing can move the
    // elements.
    void* rewards = t.FindField("rewards")->Address(&p);
    arr->arrayResize(rewards, 2);
    auto* second = static_cast<Reward*>(arr->arrayAt(rewards, 1));
    second->gems = 10;
    EXPECT_EQ(p.rewards.at(1).gems, 10);
}

TEST(ReflectionTest, MethodsAreInvokedByNameWithTheirArgument) {
    Panel p;
    const TypeInfo& t = TypeOf<Panel>();
    // A default argument object stands for a call without arguments.
    MethodArg none;
    t.FindMethod("Close")->invoke(&p, none, nullptr);
    EXPECT_EQ(p.lastCall, "Close");
    MethodArg i;
    // The kind and the matching value member have to be set together. The method's argKind tells
    // which kind it takes.
    i.kind = ArgKind::INT;
    i.intValue = 7;
    ASSERT_EQ(t.FindMethod("SetLevel")->argKind, ArgKind::INT);
    t.FindMethod("SetLevel")->invoke(&p, i, nullptr);
    EXPECT_EQ(p.lastCall, "SetLevel 7");
    MethodArg s;
    s.kind = ArgKind::STRING;
    s.stringValue = "hello";
    t.FindMethod("Say")->invoke(&p, s, nullptr);
    EXPECT_EQ(p.lastCall, "Say hello");
    EXPECT_EQ(t.FindMethod("Missing"), nullptr);
}

namespace {

// An interface listed before the engine base puts the component part at an offset.
struct Speaker {
    virtual ~Speaker() = default;
    virtual void Speak() = 0;
    // Sits in the part of Herald that comes before the component. The test reads it at the end to
    // see that a write through the reflection tables did not land here.
    int volume = 11;
};

class Herald : public Speaker, public Behaviour {
    ENGINE_TYPE(Herald, Behaviour)

public:
    std::string line = "hear ye";
    int calls = 0;
    void Speak() override { ++calls; }
    void Announce(const std::string& text) { line = text; }
    static void Reflect(Reflector<Herald>& r) {
        r.field("line", &Herald::line);
        r.method("Announce", &Herald::Announce);
    }
};

}  // namespace

TEST(ReflectionTest, FieldsAndMethodsReachComponentsWhoseEngineBaseIsNotFirst) {
    Herald h;
    // The conversion shifts the pointer to the Component part, so it no longer equals the address
    // of the Herald. Treating it as the object's start would read the wrong memory.
    Component* asComponent = &h;
    ASSERT_NE(static_cast<void*>(asComponent), static_cast<void*>(&h)) << "the layout this test is about";
    const TypeInfo& t = TypeOf<Herald>();
    // AddressIn accepts the Component pointer and works out the offset itself, whereas Address,
    // used with Panel above, is handed the object's own address.
    EXPECT_EQ(*static_cast<std::string*>(t.FindField("line")->AddressIn(asComponent)), "hear ye");
    MethodArg arg;
    arg.kind = ArgKind::STRING;
    arg.stringValue = "the king is here";
    // InvokeOn makes the same correction for methods, so Announce runs with the real Herald as its
    // object.
    t.FindMethod("Announce")->InvokeOn(asComponent, arg, nullptr);
    EXPECT_EQ(h.line, "the king is here");
    EXPECT_EQ(h.volume, 11) << "nothing else was written";
}
