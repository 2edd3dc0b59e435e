/*
 * Turns a tree of game objects into JSON, from the root down. WriteObject writes an object's own
 * settings, its transform and its other components, then calls itself for the children.
 * WriteComponent walks a component's reflected fields and hands them to WriteValue, which picks
 * the JSON form by kind and calls itself for lists and records. The root is passed down unchanged,
 * because references are written as paths from it and become null when they lead out of its tree.
 */
#include "engine/content/internal/ObjectWriter.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

#include "engine/content/Template.hpp"
#include "engine/data/ContentValues.hpp"

namespace engine::content {
namespace {

// Climbs from `go` and puts each name in front of the path so far: B under A under the root gives
// "A/B", and the root itself gives "". If `root` were not above `go`, the climb would run to the
// top of the hierarchy, so WriteRef tests for that first.
std::string PathOf(const GameObject* go, const GameObject* root) {
    std::string path;
    for (const Transform* t = go->transform(); t && t->gameObject() != root; t = t->parent()) {
        path = path.empty() ? t->name() : t->name() + "/" + path;
    }
    return path;
}

// Floats go out as the shortest text that reads back as the same float (0.1, not 0.100000001).
Json FloatValue(float value) { return values::FloatToJson(value); }

// Channels are clamped to 0..1 before scaling, so 0.2 becomes 51 and is written "33", while 2.0 is
// written "ff". Alpha is written even when opaque: full red is "#ff0000ff".
std::string ColorToHex(Color c) {
    auto ch = [](float f) { return Mathf::Clamp(Mathf::RoundToInt(Mathf::Clamp01(f) * 255.0f), 0, 255); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", ch(c.r), ch(c.g), ch(c.b), ch(c.a));
    return buf;
}

Json WriteValue(const ValueType& type, const void* addr, const GameObject* root);

Json WriteRef(const ValueType& type, const void* addr, const GameObject* root) {
    Object* target = type.getRef(addr);
    if (!target) return nullptr;
    const GameObject* go = dynamic_cast<const GameObject*>(target);
    const Component* comp = dynamic_cast<const Component*>(target);
    if (comp) go = comp->gameObject();
    // This test must come before PathOf. A target that is neither a game object nor a component
    // also ends here, since `go` is still null.
    if (!go || !go->transform()->IsChildOf(root->transform())) return nullptr;  // outside the tree
    Json out = Json::object();
    out["ref"] = PathOf(go, root);
    if (comp && !type.refToGameObject) {
        // Name the component when the field's type alone would not find the same one.
        const TypeInfo* fieldType = type.refTarget();
        // Counts the components ahead of `comp` that are of its type or derive from it. For a
        // field of type A and a target that is the second A on its object, the index is 1 and both
        // "component" and "index" are written; for the first A the path alone is enough.
        int index = 0;
        for (auto& c : go->Components()) {
            if (c.get() == comp) break;
            if (c->GetType().IsA(comp->GetType())) ++index;
        }
        if (&comp->GetType() != fieldType || index > 0) out["component"] = comp->GetType().name;
        if (index > 0) out["index"] = index;
    } else if (comp) {
        // With `refToGameObject` set, the component's name is written without comparing types or
        // counting an index.
        out["component"] = comp->GetType().name;
    }
    return out;
}

// The casts are unchecked, so `addr` must point at the C++ type that `type.kind` stands for. A
// kind without a case is written as null.
Json WriteValue(const ValueType& type, const void* addr, const GameObject* root) {
    switch (type.kind) {
        case ValueKind::BOOL:
            return *static_cast<const bool*>(addr);
        case ValueKind::INT32:
            return *static_cast<const int*>(addr);
        case ValueKind::INT64:
            return *static_cast<const std::int64_t*>(addr);
        case ValueKind::FLOAT:
            return FloatValue(*static_cast<const float*>(addr));
        case ValueKind::DOUBLE:
            return *static_cast<const double*>(addr);
        case ValueKind::STRING:
            return *static_cast<const std::string*>(addr);
        case ValueKind::ENUM: {
            std::int64_t v = type.getEnum(addr);
            // A value without a name goes out as its number, so it is not lost; ReadPlainValue
            // takes both forms.
            if (const char* n = type.enumInfo->NameOf(v)) return std::string(n);
            return v;
        }
        case ValueKind::VECTOR2: {
            auto p = *static_cast<const Vector2*>(addr);
            return Json::array({FloatValue(p.x), FloatValue(p.y)});
        }
        case ValueKind::VECTOR3: {
            auto p = *static_cast<const Vector3*>(addr);
            return Json::array({FloatValue(p.x), FloatValue(p.y), FloatValue(p.z)});
        }
        case ValueKind::COLOR:
            return ColorToHex(*static_cast<const Color*>(addr));
        case ValueKind::RECT: {
            auto r = *static_cast<const Rect*>(addr);
            return Json::array({FloatValue(r.x), FloatValue(r.y), FloatValue(r.width), FloatValue(r.height)});
        }
        case ValueKind::ARRAY: {
            Json out = Json::array();
            // `arrayAt` is given a non-const address, so the const is cast away here; the elements
            // are still only read.
            void* mutableAddr = const_cast<void*>(addr);
            std::size_t n = type.arraySize(addr);
            for (std::size_t i = 0; i < n; ++i)
                out.push_back(WriteValue(*type.element, type.arrayAt(mutableAddr, i), root));
            return out;
        }
        case ValueKind::RECORD: {
            Json out = Json::object();
            for (const FieldInfo* f : type.record()->AllFields())
                out[f->name] = WriteValue(*f->type, f->Address(addr), root);
            return out;
        }
        case ValueKind::OBJECT_REF:
            return WriteRef(type, addr, root);
        case ValueKind::ASSET: {
            auto a = type.getAsset(addr);
            // An asset without a path could not be found again by a reader, so it is written like
            // an empty field.
            if (!a || a->path().empty()) return nullptr;
            Json out = Json::object();
            if (dynamic_cast<const Template*>(a.get())) {
                out["template"] = a->path();
            } else if (!a->partOf().empty()) {
                // A cut of a sprite sheet: the sheet's path and the cut's name, as content names it.
                out["asset"] = a->partOf();
                out["sprite"] = a->name();
            } else {
                out["asset"] = a->path();
            }
            return out;
        }
    }
    return nullptr;
}

// The fields share one JSON object with "type" and "enabled", so a field must not bear either name
// or it would replace that entry. "enabled" appears only for a Behaviour.
Json WriteComponent(const Component* c, const GameObject* root) {
    Json out = Json::object();
    out["type"] = c->GetType().name;
    if (auto* b = dynamic_cast<const Behaviour*>(c)) out["enabled"] = b->enabled();
    for (const FieldInfo* f : c->GetType().AllFields())
        out[f->name] = WriteValue(*f->type, f->AddressIn(c), root);
    return out;
}

Json WriteObject(const GameObject* go, const GameObject* root) {
    Json out = Json::object();
    out["name"] = go->name();
    out["tag"] = go->tag();
    out["layer"] = go->layer;
    out["active"] = go->activeSelf();
    out["transform"] = WriteComponent(go->transform(), root);
    Json comps = Json::array();
    // Starts at 1 because slot 0 is the transform, already written under its own key.
    for (std::size_t i = 1; i < go->Components().size(); ++i)
        comps.push_back(WriteComponent(go->Components()[i].get(), root));
    out["components"] = std::move(comps);
    Json kids = Json::array();
    for (Transform* t : go->transform()->Children()) kids.push_back(WriteObject(t->gameObject(), root));
    out["children"] = std::move(kids);
    return out;
}

}  // namespace

// The root is both the first object written and the base of the reference paths. It must not be
// null, and nothing above it is written.
Json SerializeTree(const GameObject* root) { return WriteObject(root, root); }

}  // namespace engine::content
