#pragma once
// A sprite: a rectangle of a texture with a pivot, a pixels-per-unit scale and an optional
// 9-slice border. Sprites load from PNG or SVG images in content:
//
//     auto gem = Resources::Load<Sprite>("Sprites/Demo/Gem");     // the whole image
//     auto sheet = Resources::Load<SpriteSheet>("Sprites/Demo/Tiles");
//     auto grass = sheet->Find("grass");                          // a named cut of it
//
// Content names the same cut as {"asset": "Sprites/Demo/Tiles", "sprite": "grass"}.
//
// An optional sidecar "<image>.sprite.json" next to the image sets the pivot, the pixels per
// unit, the border, the texture filter, an SVG's rasterisation scale, and can cut the image
// into named sprites (content/README.render.md has the format). Resources::Load<Sprite> of a
// cut sheet gives its first sprite.
//
// Conventions: `rect` is in texture pixels with the origin at the image's top-left (as image
// editors show it); the pivot is normalised in the rect with (0, 0) at the bottom-left and
// (0.5, 0.5) the centre; borders are in texture pixels.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

struct SpriteBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    bool IsZero() const { return left == 0.0f && bottom == 0.0f && right == 0.0f && top == 0.0f; }
    bool operator==(const SpriteBorder&) const = default;
};

class Sprite : public Asset {
public:
    // Values are made safe: the rect is clipped to the texture, a non-positive or non-finite
    // pixelsPerUnit becomes 100, borders are clamped to the rect.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          SpriteBorder border = {});
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);

    const std::shared_ptr<Texture>& texture() const { return tex; }
    const Rect& rect() const { return pixelRect; }
    Vector2 pivot() const { return normalizedPivot; }
    float pixelsPerUnit() const { return ppu; }
    const SpriteBorder& border() const { return pixelBorder; }

    // Size in world units at scale 1.
    Vector2 size() const { return {pixelRect.width / ppu, pixelRect.height / ppu}; }
    // The rectangle the sprite covers in its own space (units, the pivot at the origin).
    Rect localRect() const;
    Bounds bounds() const;
    // The rect in texture coordinates: x, y the top-left corner, v running down.
    Rect uvRect() const;

private:
    std::shared_ptr<Texture> tex;
    Rect pixelRect;
    Vector2 normalizedPivot{0.5f, 0.5f};
    float ppu = 100.0f;
    SpriteBorder pixelBorder;
};

// All the sprites cut from one image, by name.
class SpriteSheet : public Asset {
public:
    SpriteSheet(std::shared_ptr<Texture> texture, std::vector<std::shared_ptr<Sprite>> sprites);

    const std::shared_ptr<Texture>& texture() const { return tex; }
    // In the order the sidecar lists them (the whole image when it cuts none).
    const std::vector<std::shared_ptr<Sprite>>& sprites() const { return all; }
    // Null when the sheet has no sprite of that name.
    std::shared_ptr<Sprite> Find(std::string_view spriteName) const;

private:
    std::shared_ptr<Texture> tex;
    std::vector<std::shared_ptr<Sprite>> all;
};

}  // namespace engine
