#pragma once
// Engine-internal: copies object trees (Instantiate, nested template instances).

#include <unordered_map>

#include "engine/core/GameObject.hpp"

namespace engine::content {

using ObjectMap = std::unordered_map<const Object*, Object*>;

// Copies a tree (not live) under `parent`; fills `map` with original -> copy for every
// object and component of the tree. References into the tree point at the copies.
GameObject* CloneTree(const GameObject* original, Transform* parent, ObjectMap& map);

}  // namespace engine::content
