/*
 * Builds, searches and destroys trees of game objects and keeps their active flags in step with
 * the callbacks of their behaviours. An object becomes live either at creation or through
 * MakeLive; from then on a change of its active state goes through RefreshActive, which walks down
 * the tree and activates or deactivates behaviours. Those callbacks may destroy or change objects
 * in the middle of a walk, so the walks hold handles and test them again before use. Parents own
 * their children: deleting an object deletes its subtree, and DestroyNow first delivers the
 * callbacks and unlinks it.
 */
#include "engine/core/GameObject.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/internal/World.hpp"

namespace engine {
namespace {

// Recomputes the active-in-hierarchy flag of `go` and its subtree, running OnEnable or
// OnDisable where it changes on a live object.
void RefreshActive(GameObject* go, bool parentActive);

// The object's behaviours as they are now: a callback that destroys or adds a component must not
// shift the walk past a sibling.
std::vector<Handle<Behaviour>> BehaviourHandles(GameObject* go) {
    std::vector<Handle<Behaviour>> out;
    for (auto& c : GameObjectAccess::MutableComponents(go))
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.emplace_back(b);
    return out;
}

// A snapshot for the same reason as above: a callback may destroy or move children during the
// walk. Children added meanwhile are not in it.
std::vector<Handle<GameObject>> ChildHandles(GameObject* go) {
    std::vector<Handle<GameObject>> out;
    out.reserve(go->transform()->Children().size());
    for (Transform* t : go->transform()->Children()) out.emplace_back(t->gameObject());
    return out;
}

}  // namespace

namespace {

void RefreshActive(GameObject* go, bool parentActive) {
    bool now = go->activeSelf() && parentActive;
    // A child's state depends on this flag and its own, so if this one stays the same nothing
    // below needs a visit.
    if (now == go->activeInHierarchy()) return;
    // Set before the callbacks run, so that they read the new state and a nested SetActive
    // compares against it.
    GameObjectAccess::SetHierarchyActive(go, now);
    Handle<GameObject> self(go);
    if (GameObjectAccess::IsLive(go)) {
        for (auto& handle : BehaviourHandles(go)) {
            Behaviour* b = handle.Get();
            if (!b) continue;
            // A callback may have flipped the object again; follow its current state.
            if (go->activeInHierarchy())
                BehaviourAccess::Activate(*b);
            else
                BehaviourAccess::Deactivate(*b);
            // The callback may have destroyed the object itself; go must not be read again in that
            // case, not even by the next turn of the loop.
            if (!self) return;
        }
    }
    for (auto& child : ChildHandles(go)) {
        if (!self) return;
        // Passes the state as it is now, not the one computed at the top, because a callback may
        // have changed it.
        if (child) RefreshActive(child.Get(), go->activeInHierarchy());
    }
}

}  // namespace

GameObject::GameObject(std::string name, bool rect) : objectName(std::move(name)) {
    std::unique_ptr<Component> t;
    if (rect) {
        const TypeInfo* rt = TypeRegistry::Find("RectTransform");
        if (rt && rt->createComponent) t = rt->createComponent();
    }
    // Falls back to a plain transform when RectTransform isn't registered, so an object is never
    // without one.
    if (!t) t = std::make_unique<Transform>();
    t->owner = this;
    transformComponent = static_cast<Transform*>(t.get());
    // The transform takes slot 0. Attach replaces it there, and the destructor, which pops from
    // the back, reaches it last.
    components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components in reverse order (the transform last).
    while (!transformComponent->children.empty()) {
        Transform* child = transformComponent->children.back();
        // Unlinked before the delete, so the list never holds a dying child and the loop is sure
        // to end.
        transformComponent->children.pop_back();
        child->parentTransform = nullptr;
        delete child->gameObject();
    }
    while (!components.empty()) components.pop_back();
}

GameObject* GameObject::Create(std::string name) {
    auto* go = new GameObject(std::move(name), false);
    auto& w = detail::GetWorld();
    detail::AddRoot(w.activeScene.get(), go);
    // The flags are set directly, without an activation walk: the object has nothing but its
    // transform yet, and Attach activates behaviours as they are added.
    go->live = true;
    go->hierarchyActive = go->selfActive;
    return go;
}

GameObject* GameObject::CreateUI(std::string name) {
    auto* go = new GameObject(std::move(name), true);
    auto& w = detail::GetWorld();
    detail::AddRoot(w.activeScene.get(), go);
    go->live = true;
    go->hierarchyActive = go->selfActive;
    return go;
}

Scene* GameObject::scene() const {
    const GameObject* root = this;
    while (root->transformComponent->parent()) root = root->transformComponent->parent()->gameObject();
    // Only the root's scene counts; a child's own field is not consulted.
    return root->owningScene;
}

void GameObject::SetActive(bool value) {
    if (selfActive == value) return;
    selfActive = value;
    Transform* p = transformComponent->parent();
    bool parentActive = p ? p->gameObject()->activeInHierarchy() : true;
    // A prototype records just its own flag; its hierarchy state waits for MakeLive.
    if (prototype) return;
    // An object that isn't live runs no callbacks and updates only its own flag. MakeLive works
    // out the flags of the whole subtree afresh.
    if (!live) {
        hierarchyActive = selfActive && parentActive;
        return;
    }
    RefreshActive(this, parentActive);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner = this;
    if (auto* t = dynamic_cast<Transform*>(component.get())) {
        // A second transform replaces the first only to upgrade it (Transform -> RectTransform).
        if (typeid(*t) == typeid(*transformComponent) || !t->GetType().IsA(transformComponent->GetType())) {
            Log::Error("Can't add a second transform to '" + objectName + "'");
            return;
        }
        // The new transform takes over the local pose and both directions of the tree links: the
        // children point to it, and it takes the old one's place in the parent's list, which keeps
        // the sibling order.
        Transform* old = transformComponent;
        t->localPos = old->localPos;
        t->localRot = old->localRot;
        t->localScl = old->localScl;
        t->parentTransform = old->parentTransform;
        t->children = std::move(old->children);
        for (Transform* c : t->children) c->parentTransform = t;
        if (t->parentTransform)
            std::replace(t->parentTransform->children.begin(), t->parentTransform->children.end(), old, t);
        old->parentTransform = nullptr;
        old->children.clear();
        transformComponent = t;
        // Destroys the old transform, so its links were cleared and transformComponent switched
        // beforehand. Pointers to the old transform kept elsewhere are no longer valid.
        components[0] = std::move(component);
        return;
    }
    Component* raw = component.get();
    components.push_back(std::move(component));
    // Behaviours of an object that isn't live are registered later, by MakeLive.
    if (!live) return;
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        BehaviourAccess::Register(*b);
        if (hierarchyActive) BehaviourAccess::Activate(*b);
    }
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) {
        Log::Error("Unknown component type '" + std::string(typeName) + "' on '" + objectName + "'");
        return nullptr;
    }
    return AddComponent(*type);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.isComponent || !type.createComponent) {
        Log::Error("Type '" + type.name + "' can't be added as a component to '" + objectName + "'");
        return nullptr;
    }
    auto c = type.createComponent();
    Component* raw = c.get();
    // Must be found out before Attach, which destroys a transform it refuses. Afterwards raw may
    // dangle, so it is only compared by address.
    bool isTransform = dynamic_cast<Transform*>(raw) != nullptr;
    Attach(std::move(c));
    if (isTransform) return transformComponent == raw ? raw : nullptr;
    return raw;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    // Derived types match too, and the earliest attached one wins.
    for (auto& c : components)
        if (c->GetType().IsA(type)) return c.get();
    return nullptr;
}

namespace {

// An inactive object hides its whole subtree, as nothing below it can be active. The callback must
// leave the object it receives alive, because its children are read right afterwards; it may
// destroy others.
void VisitTree(GameObject* go, bool includeInactive, const std::function<void(GameObject*)>& fn) {
    if (!includeInactive && !go->activeInHierarchy()) return;
    fn(go);
    for (auto& child : ChildHandles(go))
        if (child) VisitTree(child.Get(), includeInactive, fn);
}

}  // namespace

void GameObject::ForEachObject(bool includeInactive, const std::function<void(GameObject*)>& fn) {
    auto& w = detail::GetWorld();
    // The active scene comes before the kept one, which decides who wins when a search has several
    // matches.
    for (Scene* s : {w.activeScene.get(), w.keptScene.get()}) {
        if (!s) continue;
        std::vector<Handle<GameObject>> roots(s->GetRootGameObjects().begin(), s->GetRootGameObjects().end());
        for (auto& r : roots)
            if (r && r->live) VisitTree(r.Get(), includeInactive, fn);
    }
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        // A path: the first part names a root object.
        std::string_view rootName = nameOrPath.substr(0, slash);
        std::string_view rest = nameOrPath.substr(slash + 1);
        // A leading slash is dropped: "/UI/Title" searches for "UI/Title", but "/Title" becomes a
        // plain name and matches at any depth.
        if (rootName.empty()) return Find(rest);
        auto& w = detail::GetWorld();
        for (Scene* s : {w.activeScene.get(), w.keptScene.get()}) {
            if (!s) continue;
            for (GameObject* r : s->GetRootGameObjects()) {
                if (!r->live || r->name() != rootName) continue;
                // For "UI/Panel/Title" the root is "UI" and the rest "Panel/Title". An inactive
                // match doesn't end the search; another root of the same name may still hold an
                // active one.
                Transform* t = r->transform()->Find(rest);
                if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
            }
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    ForEachObject(false, [&](GameObject* go) {
        // Keeps the first match, parents before their children. The walk can't stop early, so the
        // remaining objects are still visited.
        if (!found && go->name() == nameOrPath) found = go;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachObject(false, [&](GameObject* go) {
        if (!found && go->CompareTag(tag)) found = go;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    ForEachObject(false, [&](GameObject* go) {
        if (go->CompareTag(tag)) out.push_back(go);
    });
    return out;
}

// ---------------------------------------------------------------- lifecycle access

GameObject* GameObjectAccess::CreateDetached(std::string name, bool rect) {
    // No scene lists the object and it isn't live, so its behaviours stay unregistered until
    // MakeLive.
    auto* go = new GameObject(std::move(name), rect);
    return go;
}

void GameObjectAccess::SetPrototype(GameObject* go, bool value) {
    go->prototype = value;
    // The flag is checked on each object by itself, so the descendants need it too.
    for (Transform* t : go->transform()->Children()) SetPrototype(t->gameObject(), value);
}

void GameObjectAccess::MakeLive(GameObject* root) {
    // Register every behaviour of the tree first, then run the activation walk so that Awake
    // and OnEnable see a complete tree.
    std::function<void(GameObject*)> registerAll = [&](GameObject* go) {
        go->live = true;
        go->prototype = false;
        // RefreshActive returns at once when the flag already matches, so it has to start as false
        // for the activation to be delivered.
        go->hierarchyActive = false;
        for (auto& c : go->components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) BehaviourAccess::Register(*b);
        for (Transform* t : go->transform()->Children()) registerAll(t->gameObject());
    };
    registerAll(root);
    Transform* p = root->transform()->parent();
    RefreshActive(root, p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObjectAccess::RefreshActiveFromParent(GameObject* go) {
    Transform* p = go->transform()->parent();
    bool parentActive = p ? p->gameObject()->activeInHierarchy() : true;
    // The same cases as in SetActive, but the object's own flag stays as it is; only the parent's
    // part has changed.
    if (go->prototype) return;
    if (!go->live) {
        go->hierarchyActive = go->selfActive && parentActive;
        return;
    }
    RefreshActive(go, parentActive);
}

void GameObjectAccess::DestroyNow(GameObject* go) {
    if (!go) return;
    Handle<GameObject> self(go);
    if (go->live && !detail::WorldIsQuiet()) {
        // Deliver OnDisable to the whole subtree, then OnDestroy.
        go->selfActive = false;
        // The object's own flag is already false, so the result is inactive whatever is passed for
        // the parent. If it was inactive before, this does nothing and OnDisable isn't repeated.
        RefreshActive(go, true);
        if (!self) return;
        std::function<void(GameObject*)> notify = [&](GameObject* g) {
            // Parents are notified before their children, while the whole tree still exists; the
            // deletion only starts after the last callback.
            for (auto& handle : BehaviourHandles(g))
                if (Behaviour* b = handle.Get()) BehaviourAccess::NotifyDestroy(*b);
            for (auto& child : ChildHandles(g))
                if (child) notify(child.Get());
        };
        notify(go);
        if (!self) return;
    }
    Transform* t = go->transform();
    // The destructor doesn't take the object out of its parent's list or the scene's roots, so
    // that has to happen here. The parent is read only now because a callback may have changed it.
    if (Transform* p = t->parent()) {
        auto& siblings = p->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), t), siblings.end());
        t->parentTransform = nullptr;
    } else {
        detail::RemoveRoot(go);
    }
    delete go;
}

}  // namespace engine
