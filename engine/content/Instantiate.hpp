#pragma once
// Copies of templates and of live objects. A copy's references into its own tree point at
// the copy; references outside it stay as they were. The copy's root is named
// "<name>(Clone)". Instantiating nothing throws, which ends the calling callback.

#include <memory>

#include "engine/content/Template.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"

namespace engine {

// Under `parent` keeping the template's local placement (or its world placement).
GameObject* Instantiate(const Template* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
// At a world position, optionally under a parent.
GameObject* Instantiate(const Template* original, Vector3 position, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, Vector3 position, Transform* parent = nullptr);

inline GameObject* Instantiate(const std::shared_ptr<Template>& original, Transform* parent = nullptr,
                               bool worldPositionStays = false) {
    return Instantiate(original.get(), parent, worldPositionStays);
}
inline GameObject* Instantiate(const std::shared_ptr<Template>& original, Vector3 position,
                               Transform* parent = nullptr) {
    return Instantiate(original.get(), position, parent);
}

// Copies the object of a component and returns the copy's matching component.
Component* InstantiateComponent(const Component* original, Transform* parent, bool worldPositionStays,
                                const Vector3* position);

template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* original, Transform* parent = nullptr,
                                                        bool worldPositionStays = false) {
    return static_cast<T*>(InstantiateComponent(original, parent, worldPositionStays, nullptr));
}
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* original, Vector3 position,
                                                        Transform* parent = nullptr) {
    return static_cast<T*>(InstantiateComponent(original, parent, false, &position));
}

}  // namespace engine
