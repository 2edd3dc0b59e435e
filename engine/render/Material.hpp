#pragma once
// A renderer's own material: a colour that multiplies everything it draws, the main texture's
// offset and scale (texture coordinates with v up, as content authors them: uv' = uv * scale
// + offset, wrapping), and whether the scene light (RenderSettings::lightIntensity) applies.
// Each renderer owns its copy, so changing one never changes another.

#include "engine/core/Math.hpp"
#include "engine/core/Reflection.hpp"

namespace engine {

struct Material {
    ENGINE_RECORD(Material)

public:
    Color color = Color::white();
    Vector2 mainTextureOffset{0.0f, 0.0f};
    Vector2 mainTextureScale{1.0f, 1.0f};
    bool lit = false;

    bool HasTextureTransform() const {
        return mainTextureOffset != Vector2{0.0f, 0.0f} || mainTextureScale != Vector2{1.0f, 1.0f};
    }

    static void Reflect(Reflector<Material>& r) {
        r.field("color", &Material::color);
        r.field("mainTextureOffset", &Material::mainTextureOffset);
        r.field("mainTextureScale", &Material::mainTextureScale);
        r.field("lit", &Material::lit);
    }
};

}  // namespace engine
