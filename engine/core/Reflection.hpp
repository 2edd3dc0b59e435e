#pragma once
// Runtime type information for components, plain records and enums.
//
// A type lists its fields in declaration order and its invokable methods once, in a
// static Reflect function:
//
//     class Statue : public engine::Behaviour {
//         ENGINE_TYPE(Statue, engine::Behaviour)
//     public:
//         float statueHealth = 1000;
//         void DelayedWin();
//         static void Reflect(engine::Reflector<Statue>& r) {
//             r.field("statueHealth", &Statue::statueHealth);
//             r.method("DelayedWin", &Statue::DelayedWin);
//         }
//     };
//     ENGINE_REGISTER(Statue)   // in Statue.cpp: makes the name known to content
//
// The same table serves templates and scenes, the plain-record serializer, named
// timers, UI bindings and animation events.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Handle.hpp"
#include "engine/core/Math.hpp"

namespace engine {

class Object;
class Component;
class GameObject;
class Asset;
class Routine;
struct TypeInfo;

// ---------------------------------------------------------------- enums

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, std::int64_t>> members;

    // Member name of a value, or null when the value has no name.
    const char* NameOf(std::int64_t value) const;
    std::optional<std::int64_t> ValueOf(std::string_view memberName) const;

    // Builds the table from the text of an enumerator list ("A, B = 3, C").
    static EnumInfo FromDeclaration(std::string enumName, std::string_view declaration);
};

// Declares an enum class with a name table. Use ENGINE_ENUM at namespace scope and
// ENGINE_NESTED_ENUM inside a class; values must be plain integer literals.
#define ENGINE_ENUM(Name, ...)                                                                           \
    enum class Name : int { __VA_ARGS__ };                                                               \
    inline const ::engine::EnumInfo& EngineEnumInfo(Name*) {                                             \
        static const ::engine::EnumInfo info = ::engine::EnumInfo::FromDeclaration(#Name, #__VA_ARGS__); \
        return info;                                                                                     \
    }
#define ENGINE_NESTED_ENUM(Name, QualifiedName, ...)                          \
    enum class Name : int { __VA_ARGS__ };                                    \
    friend const ::engine::EnumInfo& EngineEnumInfo(Name*) {                  \
        static const ::engine::EnumInfo info =                                \
            ::engine::EnumInfo::FromDeclaration(QualifiedName, #__VA_ARGS__); \
        return info;                                                          \
    }

template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires(E* p) {
    { EngineEnumInfo(p) } -> std::same_as<const EnumInfo&>;
};

template <ReflectedEnum E>
const EnumInfo& EnumInfoOf() {
    return EngineEnumInfo(static_cast<E*>(nullptr));
}

// Member name of an enum value ("" for a value without a name).
template <ReflectedEnum E>
std::string EnumToString(E value) {
    const char* n = EnumInfoOf<E>().NameOf(static_cast<std::int64_t>(value));
    return n ? std::string(n) : std::to_string(static_cast<std::int64_t>(value));
}

template <ReflectedEnum E>
std::optional<E> EnumFromString(std::string_view text) {
    auto v = EnumInfoOf<E>().ValueOf(text);
    if (!v) return std::nullopt;
    return static_cast<E>(*v);
}

// ---------------------------------------------------------------- value types

enum class ValueKind {
    BOOL,
    INT32,
    INT64,
    FLOAT,
    DOUBLE,
    STRING,
    ENUM,
    VECTOR2,
    VECTOR3,
    COLOR,
    RECT,
    ARRAY,
    RECORD,
    OBJECT_REF,
    ASSET,
};

// Describes how to reach and copy a value of one C++ type without knowing it statically.
struct ValueType {
    ValueKind kind = ValueKind::BOOL;
    std::string cppName;

    void (*copy)(void* dst, const void* src) = nullptr;

    // ENUM
    const EnumInfo* enumInfo = nullptr;
    std::int64_t (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, std::int64_t) = nullptr;

    // ARRAY (std::vector<T>)
    const ValueType* element = nullptr;
    std::size_t (*arraySize)(const void*) = nullptr;
    void (*arrayResize)(void*, std::size_t) = nullptr;
    void* (*arrayAt)(void*, std::size_t) = nullptr;

    // RECORD
    const TypeInfo* (*record)() = nullptr;

    // OBJECT_REF (Handle<T>): the target type is either GameObject or a component type.
    bool refToGameObject = false;
    const TypeInfo* (*refTarget)() = nullptr;
    Object* (*getRef)(const void*) = nullptr;
    // Returns false when the object is not of the handle's type.
    bool (*setRef)(void*, Object*) = nullptr;

    // ASSET (std::shared_ptr<T>, T derived from Asset)
    std::type_index assetType = typeid(void);
    std::shared_ptr<Asset> (*getAsset)(const void*) = nullptr;
    bool (*setAsset)(void*, const std::shared_ptr<Asset>&) = nullptr;
};

template <class V>
const ValueType& ValueTypeOf();

// ---------------------------------------------------------------- methods

enum class ArgKind { NONE, INT, FLOAT, STRING, OBJECT, BOOL };

// "no argument", "an int", ... for messages about a method and what it was given.
const char* ArgKindDescription(ArgKind kind);

struct MethodArg {
    ArgKind kind = ArgKind::NONE;
    int intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    std::string stringValue;
    Object* objectValue = nullptr;
};

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    std::function<void*(void*)> access;
    // For fields of components: the declaring type's part of a component (a component whose
    // first base is not Component sits at an offset from it).
    void* (*fromComponent)(Component*) = nullptr;

    // The field in a record (a pointer to the declaring record type).
    void* Address(void* instance) const { return access(instance); }
    const void* Address(const void* instance) const { return access(const_cast<void*>(instance)); }
    // The field in a component.
    void* AddressIn(Component* component) const {
        return access(fromComponent ? fromComponent(component) : static_cast<void*>(component));
    }
    const void* AddressIn(const Component* component) const {
        return AddressIn(const_cast<Component*>(component));
    }
};

struct MethodInfo {
    std::string name;
    ArgKind argKind = ArgKind::NONE;
    bool returnsRoutine = false;
    // Calls the method on a pointer to the declaring type; a routine-returning method's routine
    // is handed to the caller.
    std::function<void(void* self, const MethodArg& arg, Routine* routineOut)> invoke;
    void* (*fromComponent)(Component*) = nullptr;

    // Calls the method on a component.
    void InvokeOn(Component* component, const MethodArg& arg, Routine* routineOut) const {
        invoke(fromComponent ? fromComponent(component) : static_cast<void*>(component), arg, routineOut);
    }
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    const TypeInfo* base = nullptr;
    bool isComponent = false;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::vector<FieldInfo> fields;  // own fields only, in declaration order
    std::vector<MethodInfo> methods;

    // Searches this type, then its bases.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    // Every field, base type fields first.
    std::vector<const FieldInfo*> AllFields() const;
    bool IsA(const TypeInfo& other) const;
};

// Registry of named types that content can create.
class TypeRegistry {
public:
    static void Add(const TypeInfo& type);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

template <class T>
const TypeInfo& TypeOf();

template <class T>
class Reflector {
public:
    explicit Reflector(TypeInfo& t) : type(t) {}

    template <class V>
    Reflector& field(std::string name, V T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = &ValueTypeOf<V>();
        f.access = [member](void* obj) -> void* { return &(static_cast<T*>(obj)->*member); };
        f.fromComponent = ComponentCast();
        type.fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class... A>
    Reflector& method(std::string name, R (T::*fn)(A...));

private:
    static void* (*ComponentCast())(Component*);
    TypeInfo& type;
};

// ---------------------------------------------------------------- type macros

template <class T>
concept HasReflect = requires(Reflector<T>& r) {
    T::Reflect(r);
};

template <class T>
concept HasTypeName = requires {
    { T::EngineTypeName() } -> std::convertible_to<const char*>;
};

template <class T>
concept HasBaseType = requires {
    typename T::EngineBase;
};

// For components: gives the type its name and its virtual GetType.
#define ENGINE_TYPE_NAMED(T, Base, TypeNameText)                                    \
public:                                                                             \
    using EngineBase = Base;                                                        \
    static constexpr const char* EngineTypeName() { return TypeNameText; }          \
    static const ::engine::TypeInfo& StaticType() { return ::engine::TypeOf<T>(); } \
    const ::engine::TypeInfo& GetType() const override { return StaticType(); }     \
                                                                                    \
private:
#define ENGINE_TYPE(T, Base) ENGINE_TYPE_NAMED(T, Base, #T)

// For plain records (no base, no virtual functions needed).
#define ENGINE_RECORD_NAMED(T, TypeNameText)                               \
public:                                                                    \
    static constexpr const char* EngineTypeName() { return TypeNameText; } \
                                                                           \
private:
#define ENGINE_RECORD(T) ENGINE_RECORD_NAMED(T, #T)

namespace detail {
struct TypeRegistrar {
    explicit TypeRegistrar(const TypeInfo& t) { TypeRegistry::Add(t); }
};
}  // namespace detail

#define ENGINE_REGISTER_CAT2(a, b) a##b
#define ENGINE_REGISTER_CAT(a, b) ENGINE_REGISTER_CAT2(a, b)
// Makes a component type creatable by name from content. Place in the type's .cpp.
#define ENGINE_REGISTER(T)                                                                         \
    static const ::engine::detail::TypeRegistrar ENGINE_REGISTER_CAT(engineRegistrar_, __LINE__) { \
        ::engine::TypeOf<T>()                                                                      \
    }

}  // namespace engine

#include "engine/core/ReflectionImpl.hpp"
