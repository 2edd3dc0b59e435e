#pragma once
// The transform of a UI object: a rectangle placed relative to its parent's rectangle.
//
// anchorMin and anchorMax are points of the parent's rect (0..1 on each axis); apart they
// stretch the rect with the parent. pivot (0..1 in the rect) is the point the rect turns and
// scales around, and the point that anchoredPosition places: relative to the anchor point
// (the anchors' rectangle at the pivot's proportion). sizeDelta is the size minus the anchors'
// span of the parent, so with both anchors equal it is the size itself.
//
// The transform's local position is what the hierarchy maths uses; it always follows the
// anchored values (and anchoredPosition follows a local position set through Transform, such
// as SetPosition or SetParent keeping the world position). Without a RectTransform parent the
// parent rect is a point at the origin, so anchoredPosition is then the local position.
// Content sets the reflected values; code uses the setters so that the rect stays in step.

#include <cstdint>

#include "engine/core/Handle.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class Mask;

ENGINE_ENUM(RectAxis, HORIZONTAL, VERTICAL)
ENGINE_ENUM(RectEdge, LEFT, RIGHT, TOP, BOTTOM)

namespace detail {
struct UiAccess;
}

class RectTransform final : public Transform {
    ENGINE_TYPE(RectTransform, Transform)

public:
    RectTransform();
    ~RectTransform() override;

    Vector2 anchorMin() const { return anchorMinValue; }
    Vector2 anchorMax() const { return anchorMaxValue; }
    Vector2 pivot() const { return pivotValue; }
    Vector2 anchoredPosition() const { return anchoredPositionValue; }
    Vector2 sizeDelta() const { return sizeDeltaValue; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);

    // The lower-left and upper-right corners relative to the anchors' corners.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The rect in local space: the pivot at the origin.
    Rect rect() const;
    // Sets the size along an axis, keeping the anchors (sizeDelta takes up the difference).
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    // Anchors the rect to one edge of the parent at `inset` from it, `size` long (layout uses it).
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 (&corners)[4]) const;
    void GetLocalCorners(Vector3 (&corners)[4]) const;
    // The point of the rect at normalised (0..1) coordinates, in world space.
    Vector3 WorldPointOfRect(Vector2 normalized) const;

    // A screen point (pixels, origin bottom-left) in this rect's local space, through the
    // canvas the rect is on. False when it is on no canvas (or the canvas has no camera).
    bool ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& localPoint) const;
    // Whether a screen point falls inside the rect.
    bool ContainsScreenPoint(Vector2 screenPoint) const;

    // Brings the local position and rect up to date with the anchored values (done by the UI
    // before it lays out, draws or hit-tests; callers rarely need it).
    void EnsureUpToDate() const;

    static void Reflect(Reflector<RectTransform>& r);

protected:
    void OnTransformChanged() override;
    void OnParentChanged() override;
    void OnCopied(const Component& source) override;

private:
    friend struct detail::UiAccess;

    RectTransform* ParentRect() const;
    Vector2 AnchorReference(const Rect& parentRect) const;
    // Recomputes the rect and local position from the anchored values and the parent's rect;
    // children follow when the rect changed.
    void Apply();
    bool FieldsEdited() const;
    bool Ready() const;

    Vector2 anchorMinValue{0.5f, 0.5f};
    Vector2 anchorMaxValue{0.5f, 0.5f};
    Vector2 pivotValue{0.5f, 0.5f};
    Vector2 anchoredPositionValue{0.0f, 0.0f};
    Vector2 sizeDeltaValue{100.0f, 100.0f};

    Rect rectValue{-50.0f, -50.0f, 100.0f, 100.0f};
    // The anchored values Apply last used: a difference means something wrote the fields
    // directly (an animation through reflection) and the rect must follow.
    Vector2 appliedFields[5];
    Vector3 appliedLocal;    // the local position last written by Apply
    bool needsApply = true;  // fields may have been written without Apply (content, copies)
    bool applied = false;    // Apply has run at least once
    bool applying = false;   // inside Apply's own SetLocalPosition
    Handle<Transform> lastParent;

    // What the UI finds on this object, set by those components (see UiAccess).
    Graphic* linkedGraphic = nullptr;
    Mask* linkedMask = nullptr;
    CanvasGroup* linkedGroup = nullptr;
    Canvas* linkedCanvas = nullptr;
};

}  // namespace engine
