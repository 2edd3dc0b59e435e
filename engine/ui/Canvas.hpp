#pragma once
// The root of a UI tree: draws every active graphic below it in hierarchy order (a later
// sibling over an earlier one, children over their parent), clipped by masks and faded by
// canvas groups.
//
// Render modes:
//   SCREEN_SPACE_OVERLAY  drawn over every camera in screen pixels, in sort order. The canvas
//                         covers the screen: its world space is screen pixels (origin
//                         bottom-left), and its rect is the screen divided by the scale factor.
//   SCREEN_SPACE_CAMERA   covers worldCamera's view at planeDistance in front of it, drawn by
//                         that camera in sort order with the world's renderers (no camera:
//                         as an overlay).
//   WORLD_SPACE           an ordinary world renderer: its rect transform is authored (health
//                         bars over units), drawn by every camera that sees it.
//
// A canvas inside another draws with it unless overrideSorting is set; then it draws its own
// subtree with its own sorting layer and order. Overlay and camera canvases should be scene
// roots. The scale factor comes from a CanvasScaler on the same object (1 without one).

#include <vector>

#include "engine/core/Handle.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

ENGINE_ENUM(RenderMode, SCREEN_SPACE_OVERLAY, SCREEN_SPACE_CAMERA, WORLD_SPACE)

class Canvas : public Renderer {
    ENGINE_TYPE(Canvas, Renderer)

public:
    Canvas();
    ~Canvas() override;

    RenderMode renderMode = RenderMode::SCREEN_SPACE_OVERLAY;
    Handle<Camera> worldCamera;
    float planeDistance = 100.0f;
    bool overrideSorting = false;

    RectTransform* rectTransform() const;
    // No enabled canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // Draws its own subtree: a root canvas or one with overrideSorting.
    bool drawsOwnSubtree() const;
    // The canvas that draws this one (itself when it draws its own subtree).
    Canvas* drawingCanvas() const;
    // Screen pixels per canvas unit, of the root canvas (1 for world space).
    float scaleFactor() const;
    // Whether it draws in screen pixels (overlay, or camera mode without a camera).
    bool isScreenSpace() const;
    // The camera that turns screen points into its space (null in screen space).
    Camera* eventCamera() const;

    // A screen point (pixels, origin bottom-left) in the canvas's world space (screen pixels
    // for screen space; world units otherwise). False when it needs a camera and has none.
    bool ScreenToWorldPoint(Vector2 screen, Vector3& world) const;
    Vector2 WorldToScreenPoint(Vector3 world) const;

    // The nearest enabled canvas at or above a rect; null when it is on none.
    static Canvas* FindCanvasOf(const Transform* t);

    Bounds bounds() const override;

    static void Reflect(Reflector<Canvas>& r);

    // Engine-internal: places and scales a root canvas for this frame.
    void UpdatePlacement();

protected:
    void Awake() override;
    void OnRendererEnable() override;
    void OnRendererDisable() override;
    void OnDestroy() override;
    void Draw(RenderBatch& batch) override;
    bool IsVisibleTo(const Camera& camera) const override;

private:
    float scale = 1.0f;
};

}  // namespace engine
