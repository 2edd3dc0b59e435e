#pragma once
// The program's first scene: it holds the objects that live for the whole process (the publisher
// bridge, billing, the scene-load logger, remote tuning), which keep themselves across loads,
// and goes straight on to the main menu.

#include <string>

#include "engine/core/Core.hpp"

class FirstScene : public engine::Behaviour {
    ENGINE_TYPE(FirstScene, engine::Behaviour)

public:
    std::string nextScene = "MainMenu";

    static void Reflect(engine::Reflector<FirstScene>& r);

protected:
    void Start() override;
};
