#include "engine/core/Scene.hpp"

#include "engine/core/internal/World.hpp"

namespace engine {

Scene::~Scene() {
    while (!roots.empty()) {
        GameObject* go = roots.back();
        std::size_t before = roots.size();
        GameObjectAccess::DestroyNow(go);
        if (roots.size() == before) roots.pop_back();  // never loop on an object that would not go
    }
}

}  // namespace engine
