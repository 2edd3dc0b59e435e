#pragma once
// A plain pool of copies of one template. Copies return to the pool by being deactivated; the
// pool hands out the first idle one in creation order, or makes one more when none is idle.

#include <memory>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Handle.hpp"

namespace engine {
class Template;
}  // namespace engine

class ObjectPool {
public:
    // Makes `initialSize` copies of `prefab` at the scene root, each deactivated.
    ObjectPool(std::shared_ptr<engine::Template> prefab, int initialSize);

    std::vector<engine::Handle<engine::GameObject>> pool;  // creation order
    std::shared_ptr<engine::Template> prefab;

    // The first copy not active in the hierarchy (an active copy under an inactive parent
    // counts as idle), or a new one; it comes back active, at the scene root.
    engine::GameObject* Get();
    // One more copy, left as the template is, appended to the pool.
    engine::GameObject* Grow();
};
