#pragma once
// A loaded scene: a name and its root objects. The engine keeps the active scene, the
// scene of objects kept across loads ("DontDestroyOnLoad") and a hidden one that holds
// template prototypes.

#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name) : sceneName(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return sceneName; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return roots; }
    int rootCount() const { return static_cast<int>(roots.size()); }

private:
    friend struct SceneAccess;
    std::string sceneName;
    std::vector<GameObject*> roots;  // owned: deleted with the scene
};

}  // namespace engine
