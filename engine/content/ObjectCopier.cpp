/*
 * Copies an object tree in passes. The first makes the objects, components and hierarchy and fills
 * a map from original to copy; the next copies field values; the last turns references to mapped
 * originals towards their copies. The shape has to be complete first, since a field may refer to
 * something further on in the tree.
 */
#include "engine/content/internal/ObjectCopier.hpp"

#include <utility>
#include <vector>

#include "engine/core/internal/World.hpp"

namespace engine::content {
namespace {

void CopyTreeShape(const GameObject* src, Transform* parent, ObjectMap& map, GameObject*& out) {
    bool rect = src->transform()->GetType().name == "RectTransform";
    GameObject* go = GameObjectAccess::CreateDetached(src->name(), rect);
    go->SetTag(src->tag());
    go->layer = src->layer;
    GameObjectAccess::SetActiveSilently(go, src->activeSelf());
    if (parent) go->transform()->SetParent(parent, false);
    map[src] = go;
    const auto& comps = src->Components();
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const Component* sc = comps[i].get();
        Component* dc = nullptr;
        // The first component is the transform, which CreateDetached has already made.
        if (i == 0) {
            dc = go->transform();
        } else {
            const TypeInfo& t = sc->GetType();
            // Without a factory there is no copy and no map entry, so the later passes pass over
            // this component.
            if (!t.createComponent) continue;
            dc = go->AddComponent(t);
        }
        if (!dc) continue;
        map[sc] = dc;
    }
    for (Transform* child : src->transform()->Children()) {
        GameObject* ignored = nullptr;
        CopyTreeShape(child->gameObject(), go->transform(), map, ignored);
    }
    out = go;
}

void RemapValue(const ValueType& type, void* addr, const ObjectMap& map) {
    switch (type.kind) {
        case ValueKind::OBJECT_REF: {
            Object* target = type.getRef(addr);
            if (!target) return;
            auto it = map.find(target);
            // A target that is not in the map lies outside what was copied, and the reference
            // stays as it is.
            if (it != map.end()) type.setRef(addr, it->second);
            return;
        }
        case ValueKind::ARRAY: {
            std::size_t n = type.arraySize(addr);
            for (std::size_t i = 0; i < n; ++i) RemapValue(*type.element, type.arrayAt(addr, i), map);
            return;
        }
        case ValueKind::RECORD: {
            for (const FieldInfo* f : type.record()->AllFields()) RemapValue(*f->type, f->Address(addr), map);
            return;
        }
        default:
            return;
    }
}

void MarkTreeNotLive(GameObject* go) {
    GameObjectAccess::SetHierarchyActive(go, false);
    for (Transform* c : go->transform()->Children()) MarkTreeNotLive(c->gameObject());
}

}  // namespace

GameObject* CloneTree(const GameObject* original, Transform* parent, ObjectMap& map) {
    GameObject* root = nullptr;
    CopyTreeShape(original, parent, map, root);
    // Copy every reflected field, then point references inside the tree at the copies.
    std::vector<std::pair<const Component*, Component*>> pairs;
    // The map holds objects as well, and the cast picks out the components. Its order is not the
    // tree's, so the passes below must not count on parents coming first.
    for (auto& [src, dst] : map) {
        auto* sc = dynamic_cast<const Component*>(src);
        if (!sc) continue;
        auto* dc = static_cast<Component*>(dst);
        pairs.emplace_back(sc, dc);
    }
    for (auto& [sc, dc] : pairs) {
        for (const FieldInfo* f : sc->GetType().AllFields())
            f->type->copy(f->AddressIn(dc), f->AddressIn(sc));
        if (auto* sb = dynamic_cast<const Behaviour*>(sc))
            BehaviourAccess::SetEnabledSilently(*static_cast<Behaviour*>(dc), sb->enabled());
    }
    // Has to follow the copying, which brings in the original's targets.
    for (auto& [sc, dc] : pairs)
        for (const FieldInfo* f : dc->GetType().AllFields()) RemapValue(*f->type, f->AddressIn(dc), map);
    // Told last, when fields and references of the whole copy are in place.
    for (auto& [sc, dc] : pairs) ComponentAccess::NotifyCopied(*dc, *sc);
    MarkTreeNotLive(root);
    return root;
}

}  // namespace engine::content
