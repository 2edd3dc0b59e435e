#pragma once
// Draws a sprite at its object's transform. Simple mode draws the sprite at its own size
// (pixels / pixels per unit); sliced mode stretches a 9-slice sprite to `size` keeping its
// borders unscaled. Flips mirror the sprite around its pivot. A null sprite draws nothing.

#include <memory>

#include "engine/core/Transform.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

ENGINE_ENUM(SpriteDrawMode, SIMPLE, SLICED)

class SpriteRenderer : public Renderer {
    ENGINE_TYPE(SpriteRenderer, Renderer)

public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::SIMPLE;
    // Sliced mode: the size in local units.
    Vector2 size{1.0f, 1.0f};

    Bounds bounds() const override;
    // The drawn rectangle in local units (around the pivot).
    Rect localRect() const;

    static void Reflect(Reflector<SpriteRenderer>& r);

protected:
    void Draw(RenderBatch& batch) override;

private:
    void DrawSimple(RenderBatch& batch, const Affine2D& m, const Rect& local, Color c) const;
    void DrawSliced(RenderBatch& batch, const Affine2D& m, const Rect& local, Color c) const;
};

}  // namespace engine
