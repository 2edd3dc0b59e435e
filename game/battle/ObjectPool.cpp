#include "game/battle/ObjectPool.hpp"

#include <stdexcept>
#include <utility>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Template.hpp"

ObjectPool::ObjectPool(std::shared_ptr<engine::Template> prefab_, int initialSize)
    : prefab(std::move(prefab_)) {
    if (!prefab) throw std::invalid_argument("An object pool needs a template");
    pool.reserve(static_cast<std::size_t>(initialSize > 0 ? initialSize : 0));
    for (int i = 0; i < initialSize; ++i) {
        engine::GameObject* copy = engine::Instantiate(prefab.get());
        copy->SetActive(false);
        pool.emplace_back(copy);
    }
}

engine::GameObject* ObjectPool::Get() {
    engine::GameObject* idle = nullptr;
    for (std::size_t i = 0; i < pool.size();) {
        engine::GameObject* object = pool[i].Get();
        if (!object || object->isPendingDestroy()) {
            // Some pooled effects destroy themselves at the end of their life.
            if (!object) {
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i;
            continue;
        }
        if (!object->activeInHierarchy()) {
            idle = object;
            break;
        }
        ++i;
    }
    if (!idle) idle = Grow();
    // A copy left under a finished owner would stay hidden there and still be held by it: hand
    // it out from the scene root, placed by the caller.
    if (idle->transform()->parent()) idle->transform()->SetParent(nullptr, false);
    idle->SetActive(true);
    return idle;
}

engine::GameObject* ObjectPool::Grow() {
    engine::GameObject* copy = engine::Instantiate(prefab.get());
    pool.emplace_back(copy);
    return copy;
}
