#pragma once
// A link button: opens the address its button binding passes. The URL opener refuses anything but
// https (and store links on the mobile platform).

#include <string>

#include "engine/core/Core.hpp"

class OpenUrl : public engine::Behaviour {
    ENGINE_TYPE(OpenUrl, engine::Behaviour)

public:
    void OpenURL(std::string url);

    static void Reflect(engine::Reflector<OpenUrl>& r);
};
