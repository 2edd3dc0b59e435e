/*
 * Makes live copies of templates, objects and components. Every overload ends in Copy, which
 * clones the tree, names it, places it in the active scene and only then makes it live. The object
 * map is created fresh for each call and links originals to their copies; InstantiateComponent
 * uses it to find its result.
 */
#include "engine/content/Instantiate.hpp"

#include <stdexcept>

#include "engine/content/internal/ObjectCopier.hpp"
#include "engine/core/internal/World.hpp"

namespace engine {
namespace {

// Throws on a null original before anything is created. A null `parent` leaves the copy at the
// scene root, and a null `position` leaves it where cloning and parenting put it.
GameObject* Copy(const GameObject* original, Transform* parent, bool worldPositionStays,
                 const Vector3* position, content::ObjectMap& map) {
    if (!original) throw std::invalid_argument("The object you want to instantiate is null.");
    GameObject* copy = content::CloneTree(original, nullptr, map);
    copy->SetName(original->name() + "(Clone)");
    // The copy starts at the root of the active scene, then moves where it was asked to go.
    detail::AddRoot(detail::GetWorld().activeScene.get(), copy);
    if (parent) copy->transform()->SetParent(parent, worldPositionStays);
    // Set after parenting, so attaching to the parent can't alter the requested position.
    if (position) copy->transform()->SetPosition(*position);
    // Comes last, so the copy already has its name, scene, parent and position when it goes live.
    GameObjectAccess::MakeLive(copy);
    return copy;
}

}  // namespace

GameObject* Instantiate(const Template* original, Transform* parent, bool worldPositionStays) {
    if (!original || !original->root())
        throw std::invalid_argument("The template you want to instantiate is null.");
    content::ObjectMap map;
    return Copy(original->root(), parent, worldPositionStays, nullptr, map);
}

GameObject* Instantiate(const Template* original, Vector3 position, Transform* parent) {
    if (!original || !original->root())
        throw std::invalid_argument("The template you want to instantiate is null.");
    content::ObjectMap map;
    // Passes false for worldPositionStays because the explicit position is applied afterwards
    // anyway.
    return Copy(original->root(), parent, false, &position, map);
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    content::ObjectMap map;
    return Copy(original, parent, worldPositionStays, nullptr, map);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Transform* parent) {
    content::ObjectMap map;
    return Copy(original, parent, false, &position, map);
}

Component* InstantiateComponent(const Component* original, Transform* parent, bool worldPositionStays,
                                const Vector3* position) {
    // Checked here as well as in Copy, because the original is dereferenced to reach its object.
    if (!original) throw std::invalid_argument("The object you want to instantiate is null.");
    content::ObjectMap map;
    Copy(original->gameObject(), parent, worldPositionStays, position, map);
    // The whole object is copied, not just the component, so the counterpart is looked up by the
    // original's address; null when the map has no entry for it.
    auto it = map.find(original);
    return it == map.end() ? nullptr : static_cast<Component*>(it->second);
}

}  // namespace engine
