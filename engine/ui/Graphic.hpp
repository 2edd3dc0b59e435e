#pragma once
// Base of everything a canvas draws (Image, Text): a colour, whether it takes pointer input
// (raycastTarget), and a tint that selectables and toggles fade (CrossFadeColor/Alpha) on top
// of the colour. A graphic needs a RectTransform (GameObject::CreateUI, or
// {"type": "RectTransform"} in content) and draws only under a canvas. One graphic per object.

#include <memory>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Transform.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

class Canvas;
class RenderBatch;
class Texture;

// What a graphic draws with: the batch, the map from its local space to the batch's space,
// and its colour with the canvas groups' alpha and the canvas's material applied.
struct UiDrawContext {
    RenderBatch& batch;
    Affine2D toBatch;
    Color color;
    const Canvas& canvas;
    // Output pixels per local unit (text rasterises its glyphs at this density).
    float pixelsPerUnit = 1.0f;

    // A local rectangle with a texture area (x, y its top-left, v down) spread over it.
    void AddRect(const Texture* texture, const Rect& local, const Rect& uv, Color c) const;
    void AddRect(const Texture* texture, const Rect& local, const Rect& uv) const {
        AddRect(texture, local, uv, color);
    }
};

class Graphic : public Behaviour {
    ENGINE_TYPE(Graphic, Behaviour)

public:
    Graphic();
    ~Graphic() override;

    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest enabled canvas above it.
    Canvas* canvas() const;

    // Fades the tint to `target` over `duration` seconds (unscaled by default, so menus fade at
    // time scale 0). Without useAlpha the tint keeps its alpha.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale = true, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);
    // The tint now (white and opaque unless something faded it).
    Color tint() const;
    // The tint it is fading to.
    Color targetTint() const { return fadeTo; }

    // Whether a point of its local space takes pointer input (the default: inside the rect).
    virtual bool Raycast(Vector2 localPoint) const;
    // The local box around what it draws, for culling against masks.
    virtual Rect DrawBounds() const;

    // Engine-internal: draws through the canvas with the accumulated canvas-group alpha.
    void DrawInto(RenderBatch& batch, const Affine2D& toBatch, float alpha, const Canvas& owner);
    // Engine-internal: called once a frame before layout; graphics that are layout elements
    // notice here what changed their size.
    virtual void CheckForChanges() {}

    static void Reflect(Reflector<Graphic>& r);

protected:
    virtual void OnPopulate(const UiDrawContext& context) = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Tells the layout that this graphic's preferred size may have changed.
    void SetLayoutDirty();

private:
    void Unlink();

    RectTransform* linkedRect = nullptr;
    Color fadeFrom = Color::white();
    Color fadeTo = Color::white();
    double fadeStart = 0.0;
    float fadeDuration = 0.0f;
    bool fadeUnscaled = true;
};

}  // namespace engine
