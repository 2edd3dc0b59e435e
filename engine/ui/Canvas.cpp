/*
 * Draws a UI tree into a render batch and keeps a root canvas fitted to its screen or camera view.
 * UpdatePlacement works out a root's scale, size and position; questions about mode, camera and
 * scale climb the parent chain, so a nested canvas gives its root's answers. Draw acts only for
 * canvases that draw their own subtree and hands the tree to DrawWalk, which carries transform,
 * alpha and clip down the recursion. The rect transform holds a link to its canvas, set in Awake
 * and cleared in OnDestroy, and the walk reads that link instead of searching components.
 */
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/RenderBatch.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Mask.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {
namespace {

// Smallest upright box around r after m: all four corners are transformed because a rotation can
// make any of them the extreme. A 2 by 2 square centred on the origin and turned 45 degrees gives
// a box about 2.83 on each side.
Rect Aabb(const Affine2D& m, const Rect& r) {
    const Vector3 p[4] = {m.Apply({r.xMin(), r.yMin(), 0.0f}), m.Apply({r.xMax(), r.yMin(), 0.0f}),
                          m.Apply({r.xMax(), r.yMax(), 0.0f}), m.Apply({r.xMin(), r.yMax(), 0.0f})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vector3& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

struct DrawWalk {
    RenderBatch& batch;
    const Canvas& canvas;
    Rect clip;
    bool clipped = false;

    void Node(RectTransform* t, const Affine2D& parentToBatch, float alpha, bool isRoot) {
        GameObject* go = t->gameObject();
        if (!go->activeSelf()) return;
        Canvas* nested = detail::UiAccess::canvas(*t);
        // This canvas gets its own Draw call, so walking into it here would draw its subtree
        // twice.
        if (!isRoot && nested && nested->enabled() && nested->drawsOwnSubtree()) return;
        const Affine2D m =
            parentToBatch * Affine2D::FromTRS(t->localPosition(), t->localRotation(), t->localScale());

        // A parent alpha of 0.5 and a group alpha of 0.5 give 0.25, or 0.5 when the group ignores
        // its parents.
        if (CanvasGroup* g = detail::UiAccess::group(*t); g && g->enabled())
            alpha = g->ignoreParentGroups ? g->effectiveAlpha() : alpha * g->effectiveAlpha();

        Mask* mask = detail::UiAccess::mask(*t);
        const bool masking = mask && mask->enabled();
        Graphic* graphic = detail::UiAccess::graphic(*t);
        // Zero alpha skips only this graphic: the walk still goes on, since a group below that
        // ignores its parents can be visible.
        if (graphic && graphic->enabled() && alpha > 0.0f && !(masking && !mask->showMaskGraphic)) {
            if (!clipped || Aabb(m, graphic->DrawBounds()).Overlaps(clip))
                graphic->DrawInto(batch, m, alpha, canvas);
        }

        const Rect savedClip = clip;
        const bool savedClipped = clipped;
        if (masking) {
            const Rect box = Aabb(m, t->rect());
            // clip narrows to the overlap with outer masks and serves only the culling test above;
            // the batch is given this mask's own box.
            clip = clipped ? Rect::Intersect(clip, box) : box;
            clipped = true;
            batch.PushClipRect(box);
        }
        // A child without a RectTransform is skipped together with everything below it.
        for (Transform* child : t->Children())
            if (auto* c = dynamic_cast<RectTransform*>(child)) Node(c, m, alpha, false);
        // Each push needs its pop, and the saved clip comes back so that later siblings are not
        // culled by this mask.
        if (masking) {
            batch.PopClipRect();
            clip = savedClip;
            clipped = savedClipped;
        }
    }
};

}  // namespace

ENGINE_REGISTER(Canvas);

Canvas::Canvas() = default;

Canvas::~Canvas() {
    detail::Ui().canvases.Remove(this);
    OnDestroy();
}

void Canvas::Reflect(Reflector<Canvas>& r) {
    r.field("renderMode", &Canvas::renderMode);
    r.field("worldCamera", &Canvas::worldCamera);
    r.field("planeDistance", &Canvas::planeDistance);
    r.field("overrideSorting", &Canvas::overrideSorting);
}

RectTransform* Canvas::rectTransform() const { return detail::RectOf(this); }

void Canvas::Awake() {
    RectTransform* rt = rectTransform();
    if (!rt) {
        Log::ErrorOnce(
            "Canvas on '" + gameObject()->name() +
            "' needs a RectTransform (GameObject::CreateUI, or a \"RectTransform\" transform in content)");
        return;
    }
    // The first canvas to wake on the object keeps the link; OnDestroy clears it only when it
    // points to this canvas.
    if (!detail::UiAccess::canvas(*rt)) detail::UiAccess::canvas(*rt) = this;
    // A scene or template just built: bring the whole tree's rects in line before anything
    // below wakes up and reads them.
    rt->EnsureUpToDate();
    UpdatePlacement();
}

void Canvas::OnDestroy() {
    RectTransform* rt = rectTransform();
    if (rt && detail::UiAccess::canvas(*rt) == this) detail::UiAccess::canvas(*rt) = nullptr;
}

void Canvas::OnRendererEnable() {
    detail::Ui().canvases.Add(this);
    SetScreenSpace(isScreenSpace());
}

void Canvas::OnRendererDisable() { detail::Ui().canvases.Remove(this); }

Canvas* Canvas::FindCanvasOf(const Transform* t) {
    for (; t; t = t->parent())
        for (auto& c : t->gameObject()->Components())
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->enabled()) return canvas;
    return nullptr;
}

// The search starts at the parent, because starting at this transform would find this canvas
// itself.
bool Canvas::isRootCanvas() const { return !FindCanvasOf(transform()->parent()); }

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Canvas* c = FindCanvasOf(transform()->parent()); c; c = FindCanvasOf(c->transform()->parent()))
        root = c;
    return root;
}

bool Canvas::drawsOwnSubtree() const { return overrideSorting || isRootCanvas(); }

Canvas* Canvas::drawingCanvas() const {
    for (const Canvas* c = this; c; c = FindCanvasOf(c->transform()->parent()))
        if (c->drawsOwnSubtree()) return const_cast<Canvas*>(c);
    return const_cast<Canvas*>(this);
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    return root->scale;
}

bool Canvas::isScreenSpace() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::SCREEN_SPACE_OVERLAY) return true;
    return root->renderMode == RenderMode::SCREEN_SPACE_CAMERA && !root->worldCamera;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode) {
        case RenderMode::SCREEN_SPACE_OVERLAY:
            return nullptr;
        case RenderMode::SCREEN_SPACE_CAMERA:
            return root->worldCamera.Get();
        case RenderMode::WORLD_SPACE:
            return root->worldCamera ? root->worldCamera.Get() : Camera::main();
    }
    return nullptr;
}

bool Canvas::ScreenToWorldPoint(Vector2 screen, Vector3& world) const {
    const float z = rootCanvas()->transform()->position().z;
    if (isScreenSpace()) {
        world = {screen.x, screen.y, z};
        return true;
    }
    Camera* cam = eventCamera();
    if (!cam) return false;
    // The third coordinate is the distance from camera to canvas plane: a camera at z -10 and a
    // canvas at z 0 give 10.
    world = cam->ScreenToWorldPoint({screen.x, screen.y, z - cam->transform()->position().z});
    world.z = z;
    return true;
}

Vector2 Canvas::WorldToScreenPoint(Vector3 world) const {
    if (isScreenSpace()) return {world.x, world.y};
    Camera* cam = eventCamera();
    if (!cam) return {world.x, world.y};
    const Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

void Canvas::UpdatePlacement() {
    SetScreenSpace(isScreenSpace());
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;

    float newScale = 1.0f;
    Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    Camera* cam = renderMode == RenderMode::SCREEN_SPACE_CAMERA ? worldCamera.Get() : nullptr;
    if (cam) screen = {static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())};
    if (renderMode != RenderMode::WORLD_SPACE) {
        if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            newScale = scaler->ComputeScaleFactor(screen);
    }
    // Later steps divide by scale, so zero, negative, infinite and NaN factors become 1.
    if (!(std::isfinite(newScale) && newScale > 0.0f)) newScale = 1.0f;
    scale = newScale;
    if (renderMode == RenderMode::WORLD_SPACE) return;

    // Screen pixels per world unit, and where the covered area starts.
    float unitsPerPixel = 1.0f;
    Vector2 origin{0.0f, 0.0f};
    float z = rt->position().z;
    if (cam) {
        const float ppu = cam->pixelsPerUnit();
        unitsPerPixel = std::isfinite(ppu) && ppu > 0.0f ? 1.0f / ppu : 1.0f;
        const Rect view = cam->ViewWorldRect();
        origin = {view.x, view.y};
        z = cam->transform()->position().z + planeDistance;
    }
    // With a 1920 by 1080 screen, a scale of 1.5, no camera and no parent, the rect becomes 1280
    // by 720 units, its local scale 1.5, and a centred pivot lands at (960, 540).
    const Vector2 size{screen.x / scale, screen.y / scale};
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
    const float s = scale * unitsPerPixel;
    // Dividing by the parent's scale cancels it: for s = 1.5 under a parent scaled by 2, the local
    // scale is 0.75. A zero parent axis cannot be divided by, so s is used as it is.
    const Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3{1.0f, 1.0f, 1.0f};
    const Vector3 wantScale{parentScale.x != 0.0f ? s / parentScale.x : s,
                            parentScale.y != 0.0f ? s / parentScale.y : s, 1.0f};
    if (rt->localScale() != wantScale) rt->SetLocalScale(wantScale);
    const Vector2 p = rt->pivot();
    const Vector3 wantPosition{origin.x + p.x * screen.x * unitsPerPixel,
                               origin.y + p.y * screen.y * unitsPerPixel, z};
    const Vector3 now = rt->position();
    // Rounding in x and y is tolerated so that an unmoved canvas is not repositioned every frame.
    if (std::fabs(now.x - wantPosition.x) > 1e-4f || std::fabs(now.y - wantPosition.y) > 1e-4f ||
        now.z != wantPosition.z)
        rt->SetPosition(wantPosition);
}

Bounds Canvas::bounds() const {
    RectTransform* rt = rectTransform();
    if (!rt) return Renderer::bounds();
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    Bounds b(corners[0], Vector3{});
    for (const Vector3& c : corners) b.Encapsulate(c);
    return b;
}

bool Canvas::IsVisibleTo(const Camera& camera) const {
    if (!drawsOwnSubtree() || isScreenSpace()) return false;
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::SCREEN_SPACE_CAMERA) return root->worldCamera.Get() == &camera;
    return Renderer::IsVisibleTo(camera);
}

void Canvas::Draw(RenderBatch& batch) {
    if (!drawsOwnSubtree()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Transform* parent = rt->parent();
    const Affine2D parentToWorld = parent ? parent->localToWorld() : Affine2D{};
    DrawWalk walk{batch, *this, Rect{}, false};
    // The starting alpha comes from the parent upwards, since Node multiplies in this object's own
    // group; starting at rt would count it twice.
    walk.Node(rt, parentToWorld, CanvasGroup::GroupAlpha(parent), true);
}

}  // namespace engine
