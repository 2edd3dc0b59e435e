#pragma once
// Engine-internal: reading an image's sprite sidecar ("<image>.sprite.json"), shared by the
// texture and sprite loaders. The format is described in content/README.render.md.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/RenderTypes.hpp"
#include "engine/render/Sprite.hpp"

namespace engine::detail {

struct SpriteCut {
    std::string name;
    Rect rect;  // source pixels, origin top-left
    std::optional<Vector2> pivot;
    std::optional<SpriteBorder> border;
};

struct SpriteImportSettings {
    bool found = false;
    float pixelsPerUnit = 100.0f;  // per source pixel (an SVG's own units)
    Vector2 pivot{0.5f, 0.5f};
    SpriteBorder border;
    FilterMode filter = FilterMode::BILINEAR;
    float scale = 1.0f;  // SVG rasterisation scale
    std::vector<SpriteCut> sprites;
};

// The sidecar path of an image file.
std::filesystem::path SpriteSidecarPath(const std::filesystem::path& image);
// Reads the sidecar if there is one. Bad values are logged (naming the sidecar) and replaced
// by the defaults; a missing sidecar is not an error.
SpriteImportSettings ReadSpriteSidecar(const std::filesystem::path& image);

}  // namespace engine::detail
