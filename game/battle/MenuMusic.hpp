#pragma once
// The menu music, kept playing across the eight menu scenes and ended by any other. A copy in
// a later menu scene with the same clip destroys itself; one with another clip takes over and
// ends the older one.

#include <string_view>

#include "engine/core/Core.hpp"

class MenuMusic : public engine::Behaviour {
    ENGINE_TYPE(MenuMusic, engine::Behaviour)

public:
    static engine::Handle<MenuMusic> instance;

    // Whether the menu music goes on in the scene of that name.
    static bool IsMenuScene(std::string_view sceneName);

    static void Reflect(engine::Reflector<MenuMusic>& r);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded();
    int sceneLoadedListener = 0;
};
