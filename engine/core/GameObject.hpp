#pragma once
// A named object in a scene: a transform, an ordered list of components, a tag, a layer
// and an active flag. Game objects own their components; a destroyed object takes its
// children with it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    // A new, active object at the root of the active scene.
    static GameObject* Create(std::string name = "GameObject");
    // The same, with a RectTransform (for UI).
    static GameObject* CreateUI(std::string name = "GameObject");

    ~GameObject() override;

    const std::string& name() const override { return objectName; }
    void SetName(std::string n) { objectName = std::move(n); }
    const std::string& tag() const { return objectTag; }
    void SetTag(std::string t) { objectTag = std::move(t); }
    bool CompareTag(std::string_view t) const { return objectTag == t; }
    int layer = 0;

    Transform* transform() const { return transformComponent; }
    Scene* scene() const;

    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const { return hierarchyActive; }
    // OnEnable / OnDisable of the affected behaviours run before this returns.
    void SetActive(bool value);

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>();
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds a component by its registered type name; null (and a log line) when unknown.
    Component* AddComponent(std::string_view typeName);
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    Component* GetComponent(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // Active objects only, like a player would see them. A name with "/" is a path from a root.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // Whether Destroy was called and the object is waiting for the end of the frame.
    bool isPendingDestroy() const { return pendingDestroy; }
    // Objects built from a template and held by the template asset: never updated, never found.
    bool isPrototype() const { return prototype; }

    // Every object of the loaded scenes (active scene and kept-across-loads), roots first then
    // depth-first, in a stable order.
    static void ForEachObject(bool includeInactive, const std::function<void(GameObject*)>& fn);

private:
    friend class Transform;
    friend struct GameObjectAccess;
    GameObject(std::string name, bool rect);

    void Attach(std::unique_ptr<Component> component);
    // Visits T components of this object and its descendants in hierarchy order until `fn`
    // returns false; returns false when stopped.
    template <class T, class F>
    bool ForEachInChildren(bool includeInactive, F& fn) const;

    std::string objectName;
    std::string objectTag = "Untagged";
    bool selfActive = true;
    bool hierarchyActive = false;
    bool live = false;       // callbacks run (false while a template or scene is being built)
    bool prototype = false;  // held by a template asset
    bool pendingDestroy = false;
    Transform* transformComponent = nullptr;
    std::vector<std::unique_ptr<Component>> components;
    Scene* owningScene = nullptr;  // for roots; children answer through their root
};

// ---------------------------------------------------------------- templates

template <class T, class F>
bool GameObject::ForEachInChildren(bool includeInactive, F& fn) const {
    if (!includeInactive && !hierarchyActive && !prototype) return true;
    if (!includeInactive && prototype && !selfActive) return true;
    for (auto& c : components)
        if (auto* t = dynamic_cast<T*>(c.get()))
            if (!fn(t)) return false;
    for (Transform* child : transformComponent->Children())
        if (!child->gameObject()->template ForEachInChildren<T>(includeInactive, fn)) return false;
    return true;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    auto take = [&](T* t) {
        found = t;
        return false;
    };
    ForEachInChildren<T>(includeInactive, take);
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto collect = [&](T* t) {
        out.push_back(t);
        return true;
    };
    ForEachInChildren<T>(includeInactive, collect);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transformComponent; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    ForEachObject(includeInactive, [&](GameObject* go) {
        if (!found) found = go->GetComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    ForEachObject(includeInactive, [&](GameObject* go) {
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
    });
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner->GetComponentInParent<T>();
}

}  // namespace engine
