#pragma once
// A full-screen fade that outlives a scene load: the object of the template "FadeOutIn", tagged
// "Fade", with a canvas group among its children. Once told to fade out it eases the group's
// alpha toward 0 every frame and removes itself when it is nearly clear; FadeIn eases it toward 1,
// one step per call. The easing is per frame, not per second.

#include "engine/core/Core.hpp"

class FadeOutIn : public engine::Behaviour {
    ENGINE_TYPE(FadeOutIn, engine::Behaviour)

public:
    static constexpr const char* TEMPLATE_PATH = "FadeOutIn";
    static constexpr const char* TAG = "Fade";
    static constexpr float FADE_OUT_FACTOR = 0.02f;
    static constexpr float FADE_IN_FACTOR = 0.03f;
    static constexpr float GONE_ALPHA = 0.01f;

    bool isFadingOut = false;

    void StartFadeOut();
    // One step toward opaque.
    void FadeIn();

    // Starts the fade-out of the object tagged "Fade", when there is one with a FadeOutIn.
    static bool StartFadeOutOfTagged();

    static void Reflect(engine::Reflector<FadeOutIn>& r);

protected:
    void Start() override;
    void Update() override;
};
