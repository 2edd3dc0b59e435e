#pragma once
// Scene-wide render values. The light intensity multiplies the colour (not the alpha) of
// every renderer whose material is lit; 1 leaves them as they are, 2 brightens them (a
// sunrise flash), values are clamped to white when drawn.

namespace engine {

class RenderSettings {
public:
    static inline float lightIntensity = 1.0f;

    // Back to the defaults (the render system does this when the engine starts).
    static void Reset() { lightIntensity = 1.0f; }
};

}  // namespace engine
