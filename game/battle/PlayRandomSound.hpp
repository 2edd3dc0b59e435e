#pragma once
// Plays a sound group each time its object (or the component) is enabled.

#include <string>

#include "engine/core/Core.hpp"

class PlayRandomSound : public engine::Behaviour {
    ENGINE_TYPE(PlayRandomSound, engine::Behaviour)

public:
    std::string sound;  // a group key

    static void Reflect(engine::Reflector<PlayRandomSound>& r);

protected:
    void OnEnable() override;
};
