/*
 * Builds runtime descriptions of C++ types on first use. ValueTypeOf picks a ValueKind at compile
 * time and fills in accessors that work on void pointers; TypeOf links the base type and lets
 * T::Reflect add members through a Reflector. Both keep their result in a function-local static,
 * so descriptions can refer to each other by address. Reflector::method wraps a member function in
 * a lambda that unpacks a MethodArg and stores it in the TypeInfo being built.
 */
#pragma once
// Template machinery behind Reflection.hpp, which includes it at its end. Not included directly;
// if it is, Reflection.hpp comes first all the same.

#include "engine/core/Reflection.hpp"

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace engine {
namespace detail {

template <class V>
struct VectorTraits : std::false_type {};
template <class E, class A>
struct VectorTraits<std::vector<E, A>> : std::true_type {
    using Element = E;
};

template <class V>
struct HandleTraits : std::false_type {};
template <class T>
struct HandleTraits<Handle<T>> : std::true_type {
    using Target = T;
};

template <class V>
struct SharedPtrTraits : std::false_type {};
template <class T>
struct SharedPtrTraits<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};

template <class V>
void CopyValue(void* dst, const void* src) {
    *static_cast<V*>(dst) = *static_cast<const V*>(src);
}

// Stored as a function pointer so that naming a type does not build its TypeInfo yet. TypeOf runs
// T::Reflect while its static is still being initialised; a class with a handle to its own type
// could otherwise re-enter that initialisation, which is undefined behaviour.
template <class T>
const TypeInfo* TypeOfPtr() {
    return &TypeOf<T>();
}

// Branches are tested in order and the first match wins; a type that matches none stops the build.
// Accessors outside the chosen kind keep their defaults, so look at kind before calling one.
template <class V>
ValueType MakeValueType() {
    ValueType t;
    t.cppName = typeid(V).name();
    t.copy = &CopyValue<V>;
    if constexpr (std::is_same_v<V, bool>) {
        t.kind = ValueKind::BOOL;
    } else if constexpr (std::is_same_v<V, int>) {
        t.kind = ValueKind::INT32;
    } else if constexpr (std::is_same_v<V, std::int64_t>) {
        t.kind = ValueKind::INT64;
    } else if constexpr (std::is_same_v<V, float>) {
        t.kind = ValueKind::FLOAT;
    } else if constexpr (std::is_same_v<V, double>) {
        t.kind = ValueKind::DOUBLE;
    } else if constexpr (std::is_same_v<V, std::string>) {
        t.kind = ValueKind::STRING;
    } else if constexpr (std::is_same_v<V, Vector2>) {
        t.kind = ValueKind::VECTOR2;
    } else if constexpr (std::is_same_v<V, Vector3>) {
        t.kind = ValueKind::VECTOR3;
    } else if constexpr (std::is_same_v<V, Color>) {
        t.kind = ValueKind::COLOR;
    } else if constexpr (std::is_same_v<V, Rect>) {
        t.kind = ValueKind::RECT;
    } else if constexpr (ReflectedEnum<V>) {
        t.kind = ValueKind::ENUM;
        t.enumInfo = &EnumInfoOf<V>();
        t.getEnum = [](const void* p) { return static_cast<std::int64_t>(*static_cast<const V*>(p)); };
        t.setEnum = [](void* p, std::int64_t v) { *static_cast<V*>(p) = static_cast<V>(v); };
    } else if constexpr (VectorTraits<V>::value) {
        using E = typename VectorTraits<V>::Element;
        // std::vector<bool> packs its bits, so arrayAt could not hand out the address of an
        // element.
        static_assert(!std::is_same_v<E, bool>,
                      "std::vector<bool> cannot be reflected; use std::vector<int>");
        t.kind = ValueKind::ARRAY;
        t.element = &ValueTypeOf<E>();
        t.arraySize = [](const void* p) { return static_cast<const V*>(p)->size(); };
        t.arrayResize = [](void* p, std::size_t n) { static_cast<V*>(p)->resize(n); };
        // There is no bounds check: i must be below arraySize, and a resize can invalidate the
        // returned address.
        t.arrayAt = [](void* p, std::size_t i) -> void* { return &(*static_cast<V*>(p))[i]; };
    } else if constexpr (HandleTraits<V>::value) {
        using T = typename HandleTraits<V>::Target;
        t.kind = ValueKind::OBJECT_REF;
        if constexpr (std::is_same_v<T, GameObject>) {
            t.refToGameObject = true;
        } else {
            t.refTarget = &TypeOfPtr<T>;
        }
        t.getRef = [](const void* p) -> Object* { return static_cast<const V*>(p)->Get(); };
        // Null clears the handle and counts as success. An object of another class returns false
        // and leaves the field as it was. setAsset below keeps the same contract.
        t.setRef = [](void* p, Object* o) -> bool {
            if (!o) {
                *static_cast<V*>(p) = nullptr;
                return true;
            }
            T* target = dynamic_cast<T*>(o);
            if (!target) return false;
            *static_cast<V*>(p) = target;
            return true;
        };
    } else if constexpr (SharedPtrTraits<V>::value) {
        using T = typename SharedPtrTraits<V>::Target;
        static_assert(std::is_base_of_v<Asset, T>, "only shared pointers to assets can be reflected");
        t.kind = ValueKind::ASSET;
        t.assetType = typeid(T);
        t.getAsset = [](const void* p) -> std::shared_ptr<Asset> { return *static_cast<const V*>(p); };
        t.setAsset = [](void* p, const std::shared_ptr<Asset>& a) -> bool {
            if (!a) {
                static_cast<V*>(p)->reset();
                return true;
            }
            auto typed = std::dynamic_pointer_cast<T>(a);
            if (!typed) return false;
            *static_cast<V*>(p) = std::move(typed);
            return true;
        };
    } else if constexpr (HasReflect<V>) {
        t.kind = ValueKind::RECORD;
        t.record = &TypeOfPtr<V>;
    } else {
        // sizeof(V) == 0 is never true but depends on V, so the assertion fires only when this
        // branch is instantiated.
        static_assert(sizeof(V) == 0, "this field type cannot be reflected");
    }
    return t;
}

template <class T>
TypeInfo BuildTypeInfo() {
    TypeInfo info;
    if constexpr (HasTypeName<T>) {
        info.name = T::EngineTypeName();
    } else {
        info.name = typeid(T).name();
    }
    info.cppType = typeid(T);
    if constexpr (HasBaseType<T>) {
        // Builds the base description first if needed. It lives in TypeOf's static, so its address
        // can be kept.
        info.base = &TypeOf<typename T::EngineBase>();
    }
    if constexpr (std::is_base_of_v<Component, T>) {
        info.isComponent = true;
        // Abstract components and those without a default constructor are still described, but get
        // no factory.
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.createComponent = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        }
    }
    if constexpr (HasReflect<T>) {
        Reflector<T> r(info);
        T::Reflect(r);
    }
    return info;
}

// References and const are stripped first, so const std::string& and std::string both give STRING.
// A pointer gives OBJECT whatever its class; ArgValue checks that at call time.
template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int>)
        return ArgKind::INT;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::FLOAT;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgKind::BOOL;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::STRING;
    else if constexpr (std::is_pointer_v<D>)
        return ArgKind::OBJECT;
    else
        static_assert(sizeof(A) == 0, "methods take no argument or one int, float, bool, string or object");
}

// With decltype(auto), a plain member name returns a copy, while the parentheses around
// arg.stringValue return a reference into arg. That reference, like the string_view, is good only
// while arg lives.
template <class A>
decltype(auto) ArgValue(const MethodArg& arg) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int>)
        return arg.intValue;
    else if constexpr (std::is_same_v<D, float>)
        return arg.floatValue;
    else if constexpr (std::is_same_v<D, bool>)
        return arg.boolValue;
    else if constexpr (std::is_same_v<D, std::string>)
        return (arg.stringValue);
    else if constexpr (std::is_same_v<D, std::string_view>)
        return std::string_view(arg.stringValue);
    else {
        using P = std::remove_pointer_t<D>;
        // An object of the wrong class reaches the method as a null pointer.
        return dynamic_cast<P*>(arg.objectValue);
    }
}

}  // namespace detail

template <class V>
const ValueType& ValueTypeOf() {
    static const ValueType type = detail::MakeValueType<V>();
    return type;
}

template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo info = detail::BuildTypeInfo<T>();
    return info;
}

// Null when T is not a component. The cast may shift the address, for example when T has several
// bases, so a Component pointer must pass through it before invoke casts the void* back to T*. It
// does not check that the component really is a T.
template <class T>
void* (*Reflector<T>::ComponentCast())(Component*) {
    if constexpr (std::is_base_of_v<Component, T>) {
        return [](Component* c) -> void* { return static_cast<T*>(c); };
    } else {
        return nullptr;
    }
}

template <class T>
template <class R, class... A>
Reflector<T>& Reflector<T>::method(std::string name, R (T::*fn)(A...)) {
    static_assert(sizeof...(A) <= 1, "methods take no argument or one argument");
    MethodInfo m;
    m.name = std::move(name);
    m.returnsRoutine = std::is_same_v<R, Routine>;
    m.fromComponent = ComponentCast();
    if constexpr (sizeof...(A) == 0) {
        m.argKind = ArgKind::NONE;
        m.invoke = [fn](void* self, const MethodArg&, Routine* out) {
            if constexpr (std::is_same_v<R, Routine>) {
                // A coroutine returning Routine starts suspended, so this call runs none of its
                // body. With a null out, r is destroyed at the end of the block and the body never
                // runs.
                Routine r = (static_cast<T*>(self)->*fn)();
                if (out) *out = std::move(r);
            } else {
                (void)out;
                (static_cast<T*>(self)->*fn)();
            }
        };
    } else {
        using A0 = std::tuple_element_t<0, std::tuple<A...>>;
        m.argKind = detail::ArgKindOf<A0>();
        m.invoke = [fn](void* self, const MethodArg& arg, Routine* out) {
            if constexpr (std::is_same_v<R, Routine>) {
                Routine r = (static_cast<T*>(self)->*fn)(detail::ArgValue<A0>(arg));
                if (out) *out = std::move(r);
            } else {
                (void)out;
                (static_cast<T*>(self)->*fn)(detail::ArgValue<A0>(arg));
            }
        };
    }
    type.methods.push_back(std::move(m));
    return *this;
}

}  // namespace engine
