#pragma once
// The credits: back to the guide (also the back key), and the privacy page in the browser.

#include <string>

#include "engine/core/Core.hpp"

class Credits : public engine::Behaviour {
    ENGINE_TYPE(Credits, engine::Behaviour)

public:
    // A setting of the scene; only an http(s) address is opened.
    std::string privacyPolicyUrl;

    void BackButton();
    void PrivacyPolicyButton();

    static void Reflect(engine::Reflector<Credits>& r);

protected:
    void Update() override;
};
