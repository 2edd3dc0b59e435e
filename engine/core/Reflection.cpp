/*
 * Implements the lookups behind the reflection tables: enum names and values, fields and methods
 * along a type's base chain, and types by registered name. Enum tables are parsed from the
 * enumerator text that the macros turn into a string. Results are mostly pointers into those
 * tables, so a TypeInfo must stay in place, with its lists unchanged, while they are in use.
 */
#include "engine/core/Reflection.hpp"

#include <cctype>
#include <charconv>
#include <map>

#include "engine/core/Component.hpp"
#include "engine/core/Log.hpp"

namespace engine {

const char* ArgKindDescription(ArgKind kind) {
    switch (kind) {
        case ArgKind::NONE:
            return "no argument";
        case ArgKind::INT:
            return "an int";
        case ArgKind::FLOAT:
            return "a float";
        case ArgKind::STRING:
            return "a string";
        case ArgKind::OBJECT:
            return "an object";
        case ArgKind::BOOL:
            return "a bool";
    }
    // Reached only by a value outside the enumerators.
    return "an argument";
}

const char* EnumInfo::NameOf(std::int64_t value) const {
    // When two members share a value, the one declared first gives the name.
    for (auto& [n, v] : members)
        if (v == value) return n.c_str();
    return nullptr;
}

std::optional<std::int64_t> EnumInfo::ValueOf(std::string_view memberName) const {
    for (auto& [n, v] : members)
        if (n == memberName) return v;
    return std::nullopt;
}

EnumInfo EnumInfo::FromDeclaration(std::string enumName, std::string_view declaration) {
    EnumInfo info;
    info.name = std::move(enumName);
    // The value the next member takes if it names none. "A, B = 3, C" gives A 0, sets 3 for B, and
    // leaves 4 for C, as the compiler counts them.
    std::int64_t next = 0;
    auto trim = [](std::string_view s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
        return s;
    };
    while (!declaration.empty()) {
        auto comma = declaration.find(',');
        std::string_view item = trim(declaration.substr(0, comma));
        // Without a further comma the rest becomes empty, which ends the loop after this item.
        declaration = comma == std::string_view::npos ? std::string_view{} : declaration.substr(comma + 1);
        // A trailing comma in the list leaves an empty item, which is no member.
        if (item.empty()) continue;
        std::string_view memberName = item;
        auto eq = item.find('=');
        if (eq != std::string_view::npos) {
            memberName = trim(item.substr(0, eq));
            std::string_view valueText = trim(item.substr(eq + 1));
            std::int64_t v = 0;
            auto [p, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), v);
            // The number must use up the whole text: "0x10" parses as 0 and stops at the x, so it
            // is reported. The member is still added, with the running count as its value.
            if (ec != std::errc() || p != valueText.data() + valueText.size()) {
                Log::Error("Enum " + info.name + ": value of " + std::string(memberName) +
                           " is not an integer literal");
            } else {
                next = v;
            }
        }
        info.members.emplace_back(std::string(memberName), next);
        ++next;
    }
    return info;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // The most derived type is searched first, so its field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    // The chain was gathered from this type up to its root, so walking it backwards puts base
    // fields first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields) out.push_back(&f);
    return out;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Types are compared by address, not by name, and a type counts as being itself.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
    // Built on first use, because registrars in different .cpp files run during static
    // initialisation in no fixed order.
    static std::map<std::string, const TypeInfo*, std::less<>> types;
    return types;
}
}  // namespace

void TypeRegistry::Add(const TypeInfo& type) {
    // Stores the address, not a copy, so the type must outlive the registry's use. On a name clash
    // the first type stays; adding the same type again is silent.
    auto [it, inserted] = Types().emplace(type.name, &type);
    if (!inserted && it->second != &type) Log::Error("Type name registered twice: " + type.name);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    // The map is ordered, so types come out by name whatever order they registered in.
    for (auto& [n, t] : Types()) out.push_back(t);
    return out;
}

}  // namespace engine
