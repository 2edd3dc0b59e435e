/*
 * Runs the method calls that content binds to an event, resolving names to live objects at the
 * moment of each call. InvokePersistentCalls takes the calls in order: it finds the target, the
 * component and the method, has BuildArgument produce the value, compares kinds, then invokes
 * inside Guarded. A step that cannot be resolved logs an error and moves on to the next call. A
 * method may hand back a routine, which is started on its component afterwards.
 */
#include "engine/events/PersistentEvent.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/internal/World.hpp"

namespace engine {

// These strings are the keys used in content, so changing one cuts existing bindings off from the
// field.
void PersistentCall::Reflect(Reflector<PersistentCall>& r) {
    r.field("target", &PersistentCall::target);
    r.field("component", &PersistentCall::component);
    r.field("method", &PersistentCall::method);
    r.field("argument", &PersistentCall::argument);
    r.field("intArgument", &PersistentCall::intArgument);
    r.field("floatArgument", &PersistentCall::floatArgument);
    r.field("stringArgument", &PersistentCall::stringArgument);
    r.field("boolArgument", &PersistentCall::boolArgument);
    r.field("objectArgument", &PersistentCall::objectArgument);
    r.field("objectArgumentType", &PersistentCall::objectArgumentType);
}

namespace detail {
namespace {

// The argument a call passes, or an explanation of why it has none to pass.
bool BuildArgument(const PersistentCall& call, const MethodArg* dynamicArg, const char* dynamicTypeName,
                   MethodArg& out, std::string& why) {
    switch (call.argument) {
        case PersistentArgument::NONE:
            out.kind = ArgKind::NONE;
            return true;
        case PersistentArgument::INT:
            out.kind = ArgKind::INT;
            out.intValue = call.intArgument;
            return true;
        case PersistentArgument::FLOAT:
            out.kind = ArgKind::FLOAT;
            out.floatValue = call.floatArgument;
            return true;
        case PersistentArgument::STRING:
            out.kind = ArgKind::STRING;
            out.stringValue = call.stringArgument;
            return true;
        case PersistentArgument::BOOL:
            out.kind = ArgKind::BOOL;
            out.boolValue = call.boolArgument;
            return true;
        case PersistentArgument::OBJECT: {
            out.kind = ArgKind::OBJECT;
            // An empty reference is still a valid argument: the method receives a null object, and
            // objectArgumentType is not checked in that case.
            GameObject* go = call.objectArgument.Get();
            out.objectValue = go;
            if (go && !call.objectArgumentType.empty()) {
                const TypeInfo* type = TypeRegistry::Find(call.objectArgumentType);
                // An unregistered type name and a component absent from the object both end as
                // null here and share one message.
                Component* c = type ? go->GetComponent(*type) : nullptr;
                if (!c) {
                    why = "the object argument '" + ObjectPath(go) + "' has no component '" +
                          call.objectArgumentType + "'";
                    return false;
                }
                out.objectValue = c;
            }
            return true;
        }
        case PersistentArgument::DYNAMIC:
            // Two cases lack a value: an event that carries none passes a null type name, while
            // one whose type no method accepts passes its name, giving for example "a Vector2
            // value can't be passed to a method".
            if (!dynamicArg) {
                why = dynamicTypeName
                          ? std::string("a ") + dynamicTypeName + " value can't be passed to a method"
                          : std::string("this event has no value to pass");
                return false;
            }
            // The kind is copied with the value, so the caller's kind check covers dynamic values
            // too.
            out = *dynamicArg;
            return true;
    }
    why = "unknown argument kind";
    return false;
}

}  // namespace

// Takes a plain function pointer and data so that the templates in the header can reach Guarded
// without including the internal World header.
void RunGuarded(const Object* context, std::string_view what, void (*fn)(void*), void* data) {
    Guarded(context, what, [&] { fn(data); });
}

// A component is reported by the path of its GameObject, and an object that is neither by its bare
// name. The path grows from the leaf upwards: "Button", then "Panel/Button", then
// "Canvas/Panel/Button".
std::string ObjectPath(const Object* object) {
    if (!object) return "(no object)";
    const GameObject* go = dynamic_cast<const GameObject*>(object);
    if (!go)
        if (auto* c = dynamic_cast<const Component*>(object)) go = c->gameObject();
    if (!go) return object->name();
    std::string path = go->name();
    for (const Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->name() + "/" + path;
    return path;
}

void InvokePersistentCalls(const std::vector<PersistentCall>& calls, const Object* owner,
                           std::string_view eventName, const MethodArg* dynamicArg,
                           const char* dynamicTypeName) {
    if (calls.empty()) return;
    // Built before any call runs, so later messages do not have to touch the owner, which a
    // handler may have destroyed.
    const std::string ownerPath = ObjectPath(owner);
    // A call may change the list (a handler rebinding its own button): walk a snapshot by index.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Copied because a handler that changes the list could move or erase the element while its
        // strings are still in use. The size is read again on each pass, so a call appended by a
        // handler runs in this same invoke.
        const PersistentCall call = calls[i];
        const std::string signature = call.component + "." + call.method;
        // Only logs; each use must be followed by continue. The index counts from 0, as in
        // "Canvas/Button: onClick call 0 (Menu.Open): the target object is missing".
        auto fail = [&](const std::string& message) {
            Log::Error(ownerPath + ": " + std::string(eventName) + " call " + std::to_string(i) + " (" +
                       signature + "): " + message);
        };
        GameObject* target = call.target.Get();
        if (!target) {
            fail("the target object is missing");
            continue;
        }
        // Handled before the registry lookup, since this name stands for the object itself and not
        // for a component type.
        if (call.component == GAME_OBJECT_TARGET) {
            // Panels are shown and hidden straight from content, with no component of their own.
            if (call.method != "SetActive") {
                fail("a GameObject offers only SetActive");
                continue;
            }
            MethodArg arg;
            std::string why;
            if (!BuildArgument(call, dynamicArg, dynamicTypeName, arg, why)) {
                fail(why);
                continue;
            }
            // Nothing is converted: an INT argument of 1 is refused, while a DYNAMIC one passes if
            // the event carries a bool.
            if (arg.kind != ArgKind::BOOL) {
                fail(std::string("SetActive takes a bool but the binding passes ") +
                     ArgKindDescription(arg.kind));
                continue;
            }
            Guarded(target, std::string(eventName) + " " + signature,
                    [&] { target->SetActive(arg.boolValue); });
            continue;
        }
        const TypeInfo* type = TypeRegistry::Find(call.component);
        if (!type) {
            fail("there is no component type '" + call.component + "'");
            continue;
        }
        Component* component = target->GetComponent(*type);
        if (!component) {
            fail("'" + ObjectPath(target) + "' has no component '" + call.component + "'");
            continue;
        }
        // Searches the type of the component actually found, not the type the binding names, so
        // the object's own type decides which methods exist.
        const MethodInfo* method = component->GetType().FindMethod(call.method);
        if (!method) {
            fail(component->GetType().name + " on '" + ObjectPath(target) + "' has no method '" +
                 call.method + "'");
            continue;
        }
        MethodArg arg;
        std::string why;
        if (!BuildArgument(call, dynamicArg, dynamicTypeName, arg, why)) {
            fail(why);
            continue;
        }
        // The kinds must match exactly. An INT argument of 2 is refused by a method taking a
        // float, and a binding left at NONE is refused by any method that expects a value.
        if (arg.kind != method->argKind) {
            fail(std::string("the method takes ") + ArgKindDescription(method->argKind) +
                 " but the binding passes " + ArgKindDescription(arg.kind));
            continue;
        }
        // The method may destroy its own component, which would leave the raw pointer dangling;
        // the handle is what gets checked after the call.
        Handle<Component> alive(component);
        // Declared outside the lambda so that a routine returned by the method outlives the
        // guarded call. It stays invalid when the method yields none.
        Routine routine;
        Guarded(component, std::string(eventName) + " " + signature,
                [&] { method->InvokeOn(component, arg, &routine); });
        // A bound routine runs on the component it belongs to, as a timer's would.
        if (routine.valid() && alive) {
            if (auto* b = dynamic_cast<Behaviour*>(alive.Get())) b->StartCoroutine(std::move(routine));
        }
    }
}

}  // namespace detail
}  // namespace engine
