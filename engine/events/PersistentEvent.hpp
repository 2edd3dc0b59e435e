#pragma once
// Events that content binds to methods of components (a button's onClick, a toggle's
// onValueChanged), plus listeners that code adds at run time.
//
// A persistent call names a target object, a component type on it, a method registered in
// that type's Reflect, and the argument to pass:
//
//     "onClick": {"calls": [
//         {"target": {"ref": "Canvas/Counter"}, "component": "UiDemo", "method": "CountPress"},
//         {"target": {"ref": "Canvas/Menu"}, "component": "Menu", "method": "Open",
//          "argument": "INT", "intArgument": 2}
//     ]}
//
// The component "GameObject" stands for the target object itself, with the one method
// "SetActive" (a BOOL or DYNAMIC bool argument): content shows and hides panels that way.
//
// DYNAMIC passes the value the event carries (a toggle's new state) to a method taking that
// type. A call whose target, component or method is missing, or whose method takes another
// argument, is logged with the path of the object that owns the event and the method, and
// the other calls still run. Every call and listener runs inside the engine's error
// boundary: an exception ends that call only.
//
// Copies (templates, clones) copy the persistent calls, never the run-time listeners.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Reflection.hpp"

namespace engine {

ENGINE_ENUM(PersistentArgument, NONE, INT, FLOAT, STRING, BOOL, OBJECT, DYNAMIC)

// The `component` of a call on the target object itself (see above).
inline constexpr const char* GAME_OBJECT_TARGET = "GameObject";

struct PersistentCall {
    ENGINE_RECORD(PersistentCall)

public:
    Handle<GameObject> target;
    std::string component;  // registered type name of a component on the target
    std::string method;     // a method registered in that type's Reflect
    PersistentArgument argument = PersistentArgument::NONE;
    int intArgument = 0;
    float floatArgument = 0.0f;
    std::string stringArgument;
    bool boolArgument = false;
    // OBJECT: the object itself, or its component of objectArgumentType when that is set.
    Handle<GameObject> objectArgument;
    std::string objectArgumentType;

    static void Reflect(Reflector<PersistentCall>& r);
};

namespace detail {

// Runs fn(data) inside the engine's error boundary (an exception is logged with the context's
// name and ends only this call).
void RunGuarded(const Object* context, std::string_view what, void (*fn)(void*), void* data);

template <class F>
void CallGuarded(const Object* context, std::string_view what, F& f) {
    RunGuarded(
        context, what, [](void* p) { (*static_cast<F*>(p))(); }, &f);
}

// Runs the persistent calls in order. `dynamicArg` is the event's value (null for an event
// without one); `dynamicTypeName` names its type in messages.
void InvokePersistentCalls(const std::vector<PersistentCall>& calls, const Object* owner,
                           std::string_view eventName, const MethodArg* dynamicArg,
                           const char* dynamicTypeName);

// Where an object sits, for messages: "Canvas/Panel/Button".
std::string ObjectPath(const Object* object);

// Run-time listeners: added and removed by id, safe to change while being invoked (a
// listener added during an invoke first runs on the next one).
template <class Fn>
class ListenerList {
public:
    ListenerList() = default;
    // Copies start without listeners: they belong to the object that added them.
    ListenerList(const ListenerList&) {}
    ListenerList& operator=(const ListenerList&) { return *this; }
    ListenerList(ListenerList&&) noexcept = default;
    ListenerList& operator=(ListenerList&&) noexcept = default;

    int Add(Fn fn) {
        if (!fn) return 0;
        int id = nextId++;
        // While invoking, new listeners wait so that the list being walked never moves.
        (depth > 0 ? added : entries).push_back({id, std::move(fn), false});
        return id;
    }
    bool Remove(int id) {
        for (auto* list : {&entries, &added})
            for (auto& e : *list)
                if (e.id == id && !e.removed) {
                    e.removed = true;
                    Settle();
                    return true;
                }
        return false;
    }
    void Clear() {
        for (auto* list : {&entries, &added})
            for (auto& e : *list) e.removed = true;
        Settle();
    }
    int count() const {
        int n = 0;
        for (auto* list : {&entries, &added})
            for (auto& e : *list) n += e.removed ? 0 : 1;
        return n;
    }

    template <class... A>
    void Invoke(const Object* context, std::string_view what, const A&... args) {
        ++depth;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].removed) continue;
            auto call = [&] { entries[i].fn(args...); };
            CallGuarded(context, what, call);
        }
        --depth;
        Settle();
    }

private:
    struct Entry {
        int id;
        Fn fn;
        bool removed;
    };
    void Settle() {
        if (depth > 0) return;
        std::erase_if(entries, [](const Entry& e) { return e.removed; });
        for (auto& e : added)
            if (!e.removed) entries.push_back(std::move(e));
        added.clear();
    }

    std::vector<Entry> entries;
    std::vector<Entry> added;  // added during an invoke
    int nextId = 1;
    int depth = 0;
};

template <class T>
bool ToMethodArg(const T& value, MethodArg& out) {
    if constexpr (std::is_same_v<T, bool>) {
        out.kind = ArgKind::BOOL;
        out.boolValue = value;
        return true;
    } else if constexpr (std::is_same_v<T, int>) {
        out.kind = ArgKind::INT;
        out.intValue = value;
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        out.kind = ArgKind::FLOAT;
        out.floatValue = value;
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        out.kind = ArgKind::STRING;
        out.stringValue = value;
        return true;
    } else {
        // Reflected methods take no vector argument; such values reach run-time listeners only.
        (void)value;
        (void)out;
        return false;
    }
}

template <class T>
constexpr const char* EventValueTypeName() {
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, int>)
        return "int";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, Vector2>)
        return "Vector2";
    else
        return "value";
}

}  // namespace detail

// An event without a value.
class PersistentEvent {
    ENGINE_RECORD(PersistentEvent)

public:
    using Listener = std::function<void()>;

    std::vector<PersistentCall> calls;

    // Returns an id for RemoveListener (0 for an empty function).
    int AddListener(Listener listener) { return listeners.Add(std::move(listener)); }
    bool RemoveListener(int id) { return listeners.Remove(id); }
    // Removes the run-time listeners; the persistent calls stay.
    void RemoveAllListeners() { listeners.Clear(); }
    int listenerCount() const { return listeners.count(); }
    int GetPersistentEventCount() const { return static_cast<int>(calls.size()); }

    // The persistent calls, then the listeners. `owner` and `eventName` name the event in
    // messages ("Canvas/Panel/Button: onClick ...").
    void Invoke(const Object* owner = nullptr, std::string_view eventName = "event") {
        detail::InvokePersistentCalls(calls, owner, eventName, nullptr, nullptr);
        listeners.Invoke(owner, eventName);
    }

    static void Reflect(Reflector<PersistentEvent>& r) { r.field("calls", &PersistentEvent::calls); }

private:
    detail::ListenerList<Listener> listeners;
};

// An event that carries a value of type T (bool for toggles, Vector2 for scroll views).
// Persistent calls pass their own argument, or the value itself with DYNAMIC.
template <class T>
class PersistentEventOf {
    ENGINE_RECORD_NAMED(PersistentEventOf, "PersistentEventOf")

public:
    using Listener = std::function<void(const T&)>;

    std::vector<PersistentCall> calls;

    int AddListener(Listener listener) { return listeners.Add(std::move(listener)); }
    bool RemoveListener(int id) { return listeners.Remove(id); }
    void RemoveAllListeners() { listeners.Clear(); }
    int listenerCount() const { return listeners.count(); }
    int GetPersistentEventCount() const { return static_cast<int>(calls.size()); }

    void Invoke(const T& value, const Object* owner = nullptr, std::string_view eventName = "event") {
        MethodArg arg;
        const bool passable = detail::ToMethodArg(value, arg);
        detail::InvokePersistentCalls(calls, owner, eventName, passable ? &arg : nullptr,
                                      detail::EventValueTypeName<T>());
        listeners.Invoke(owner, eventName, value);
    }

    static void Reflect(Reflector<PersistentEventOf>& r) { r.field("calls", &PersistentEventOf::calls); }

private:
    detail::ListenerList<Listener> listeners;
};

using BoolEvent = PersistentEventOf<bool>;
using Vector2Event = PersistentEventOf<Vector2>;

}  // namespace engine
