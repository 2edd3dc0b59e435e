#pragma once
// A component is owned by one game object. Behaviour adds the enabled flag and callbacks.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/Reflection.hpp"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    static constexpr const char* EngineTypeName() { return "Component"; }
    static const TypeInfo& StaticType() { return TypeOf<Component>(); }
    virtual const TypeInfo& GetType() const { return StaticType(); }

    GameObject* gameObject() const { return owner; }
    Transform* transform() const;
    const std::string& name() const override;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    // Called on a component copied from another (template instantiation, clone) after its
    // reflected fields were copied and its references remapped, before Awake.
    virtual void OnCopied(const Component& /*source*/) {}

private:
    friend class GameObject;
    friend struct ComponentAccess;
    GameObject* owner = nullptr;
};

struct ComponentAccess {
    static void NotifyCopied(Component& c, const Component& source) { c.OnCopied(source); }
};

}  // namespace engine
