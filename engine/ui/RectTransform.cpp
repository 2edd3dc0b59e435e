/*
 * Turns anchors, pivot, anchored position and size delta into a rect around the pivot and a local
 * position. Setters store a value and call Apply, which brings the parent up to date first, writes
 * the results, and runs again on the child rects when its own rect changed. OnTransformChanged
 * goes the other way, turning an outside move into an anchored position. Until Apply has run once,
 * needsApply lets EnsureUpToDate do that work when the rect is first asked for.
 */
#include "engine/ui/RectTransform.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/internal/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {
namespace {

// A NaN or infinity counts as zero in the maths, so it can't spread into rects and positions; the
// stored field keeps its raw value.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
Vector2 Finite(Vector2 v) { return {Finite(v.x), Finite(v.y)}; }

}  // namespace

ENGINE_REGISTER(RectTransform);

RectTransform::RectTransform() { detail::Ui().pendingRects.emplace_back(this); }

RectTransform::~RectTransform() = default;

// Writes through these pointers bypass the setters, so no Apply runs for them; needsApply and
// FieldsEdited cover that case.
void RectTransform::Reflect(Reflector<RectTransform>& r) {
    r.field("anchorMin", &RectTransform::anchorMinValue);
    r.field("anchorMax", &RectTransform::anchorMaxValue);
    r.field("anchoredPosition", &RectTransform::anchoredPositionValue);
    r.field("sizeDelta", &RectTransform::sizeDeltaValue);
    r.field("pivot", &RectTransform::pivotValue);
}

RectTransform* RectTransform::ParentRect() const { return dynamic_cast<RectTransform*>(parent()); }

// The pivot picks a point between the two anchors. With a parent at x -100 and 200 wide, anchors
// 0.25 and 0.75 and pivot 0.5 give -100 + 200 * 0.5 = 0; pivot 0 gives -50.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
    const Vector2 a0 = Finite(anchorMinValue), a1 = Finite(anchorMaxValue), p = Finite(pivotValue);
    return {pr.x + pr.width * (a0.x + (a1.x - a0.x) * p.x), pr.y + pr.height * (a0.y + (a1.y - a0.y) * p.y)};
}

// The indices must match the order in which Apply fills appliedFields.
bool RectTransform::FieldsEdited() const {
    return appliedFields[0] != anchorMinValue || appliedFields[1] != anchorMaxValue ||
           appliedFields[2] != pivotValue || appliedFields[3] != anchoredPositionValue ||
           appliedFields[4] != sizeDeltaValue;
}

// Before this holds, the change callbacks leave the anchored values alone, because the local
// position does not follow them yet.
bool RectTransform::Ready() const { return applied || GameObjectAccess::IsLive(gameObject()); }

// Tests needsApply alone, so a direct field write after the first Apply goes unnoticed here. The
// cast lets const readers such as rect() run the pending Apply.
void RectTransform::EnsureUpToDate() const {
    if (!needsApply) return;
    const_cast<RectTransform*>(this)->Apply();
}

void RectTransform::Apply() {
    RectTransform* prt = ParentRect();
    // The parent's rect is an input below. If this call changes it, the parent applies its
    // children too, this one included, and the rest of this run then just repeats the same result.
    if (prt) prt->EnsureUpToDate();
    const Rect pr = prt ? prt->rectValue : Rect{};
    const Vector2 a0 = Finite(anchorMinValue), a1 = Finite(anchorMaxValue), p = Finite(pivotValue);
    const Vector2 sd = Finite(sizeDeltaValue), ap = Finite(anchoredPositionValue);
    // For a parent 400 wide, anchors 0.25 and 0.75 and a size delta of -20, the width is 400 * 0.5
    // - 20 = 180.
    const Vector2 size{pr.width * (a1.x - a0.x) + sd.x, pr.height * (a1.y - a0.y) + sd.y};
    const Rect newRect{-p.x * size.x, -p.y * size.y, size.x, size.y};
    const Vector2 ref = AnchorReference(pr);
    const Vector3 lp = localPosition();
    const Vector3 want{ref.x + ap.x, ref.y + ap.y, lp.z};

    // Compared before rectValue is overwritten. An object with default values already holds the
    // matching rect, so its first Apply counts as unchanged.
    const bool rectChanged = newRect != rectValue;
    rectValue = newRect;
    appliedFields[0] = anchorMinValue;
    appliedFields[1] = anchorMaxValue;
    appliedFields[2] = pivotValue;
    appliedFields[3] = anchoredPositionValue;
    appliedFields[4] = sizeDeltaValue;
    // Must be cleared before the children run: each child calls EnsureUpToDate on this object,
    // which would otherwise enter Apply again without end.
    needsApply = false;
    applied = true;
    appliedLocal = want;
    if (lp.x != want.x || lp.y != want.y) {
        // The flag makes OnTransformChanged ignore this write instead of reading it as an outside
        // move.
        applying = true;
        SetLocalPosition(want);
        applying = false;
    }
    // Children depend on this rect, not on where it sits, so a plain move ends here.
    if (!rectChanged) return;
    for (Transform* child : Children())
        if (auto* c = dynamic_cast<RectTransform*>(child)) c->Apply();
    if (GameObjectAccess::IsLive(gameObject())) detail::MarkLayoutForRebuild(this);
}

void RectTransform::OnTransformChanged() {
    if (applying || !Ready()) return;
    const Vector3 lp = localPosition();
    if (lp.x != appliedLocal.x || lp.y != appliedLocal.y) {
        // Moved through Transform (SetPosition, SetParent keeping the world position): the
        // anchored position follows so that the next Apply keeps the object where it is.
        RectTransform* prt = ParentRect();
        if (prt) prt->EnsureUpToDate();
        // If the anchor point is at x 100 and the object was moved to 130, the anchored x becomes
        // 30.
        const Vector2 ref = AnchorReference(prt ? prt->rectValue : Rect{});
        anchoredPositionValue = {lp.x - ref.x, lp.y - ref.y};
        // Recorded as applied, so that FieldsEdited does not take it for a direct write.
        appliedFields[3] = anchoredPositionValue;
    }
    appliedLocal = lp;
}

void RectTransform::OnParentChanged() {
    Transform* old = lastParent.Get();
    // Stored even when not ready, so that the next change of parent knows which group was left.
    lastParent = parent();
    if (!Ready()) return;
    // Not EnsureUpToDate: the new parent's rect matters even when needsApply is already false.
    Apply();
    if (!GameObjectAccess::IsLive(gameObject())) return;
    // Both the group it left and the one it joined lay out again.
    if (auto* o = dynamic_cast<RectTransform*>(old)) detail::MarkLayoutForRebuild(o);
    if (auto* n = ParentRect()) detail::MarkLayoutForRebuild(n);
}

void RectTransform::OnCopied(const Component& /*source*/) {
    // The copied fields arrive without Apply; copies are made in any order, and Apply brings
    // the parents (copies too, still waiting) up to date first.
    lastParent = parent();
    EnsureUpToDate();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMinValue = v;
    Apply();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMaxValue = v;
    Apply();
}

// Sets both before one Apply, so children never see a rect made of one new and one old anchor.
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMinValue = min;
    anchorMaxValue = max;
    Apply();
}

// The anchored position stays, so the rect shifts around it: a width of 100 spans -50 to 50 at
// pivot 0.5 and 0 to 100 at pivot 0.
void RectTransform::SetPivot(Vector2 v) {
    pivotValue = v;
    Apply();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPositionValue = v;
    Apply();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDeltaValue = v;
    Apply();
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPositionValue.x - sizeDeltaValue.x * pivotValue.x,
            anchoredPositionValue.y - sizeDeltaValue.y * pivotValue.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPositionValue.x + sizeDeltaValue.x * (1.0f - pivotValue.x),
            anchoredPositionValue.y + sizeDeltaValue.y * (1.0f - pivotValue.y)};
}

// Moves the lower-left corner and keeps offsetMax. With position 10, size 100 and pivot 0.5 the
// offsets are -40 and 60; setting -20 gives size 80 and position 20, so the upper one is still 60.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 offset = v - offsetMin();
    sizeDeltaValue -= offset;
    anchoredPositionValue += Vector2{offset.x * (1.0f - pivotValue.x), offset.y * (1.0f - pivotValue.y)};
    Apply();
}

// The mirror case: the size grows by the offset and the position by the pivot's share of it, which
// keeps offsetMin.
void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 offset = v - offsetMax();
    sizeDeltaValue += offset;
    anchoredPositionValue += Vector2{offset.x * pivotValue.x, offset.y * pivotValue.y};
    Apply();
}

Rect RectTransform::rect() const {
    EnsureUpToDate();
    return rectValue;
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    // When this rect still waits for its first Apply, that run also refreshes the parent, whose
    // width or height is used next. A parent 400 wide with anchors 0 and 1 and a wanted size of
    // 300 gives a size delta of -100.
    EnsureUpToDate();
    RectTransform* prt = ParentRect();
    const Rect pr = prt ? prt->rectValue : Rect{};
    if (axis == RectAxis::HORIZONTAL)
        sizeDeltaValue.x = size - pr.width * (anchorMaxValue.x - anchorMinValue.x);
    else
        sizeDeltaValue.y = size - pr.height * (anchorMaxValue.y - anchorMinValue.y);
    Apply();
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    const bool vertical = edge == RectEdge::TOP || edge == RectEdge::BOTTOM;
    const bool fromMax = edge == RectEdge::TOP || edge == RectEdge::RIGHT;
    const float anchor = fromMax ? 1.0f : 0.0f;
    if (vertical) {
        anchorMinValue.y = anchorMaxValue.y = anchor;
        sizeDeltaValue.y = size;
        // TOP with inset 10, size 30 and pivot 0.5 gives -10 - 15 = -25, so the rect spans -40 to
        // -10 from the parent's top edge. BOTTOM gives 25.
        anchoredPositionValue.y =
            fromMax ? -inset - size * (1.0f - pivotValue.y) : inset + size * pivotValue.y;
    } else {
        anchorMinValue.x = anchorMaxValue.x = anchor;
        sizeDeltaValue.x = size;
        anchoredPositionValue.x =
            fromMax ? -inset - size * (1.0f - pivotValue.x) : inset + size * pivotValue.x;
    }
    Apply();
}

void RectTransform::GetLocalCorners(Vector3 (&corners)[4]) const {
    const Rect r = rect();
    corners[0] = {r.xMin(), r.yMin(), 0.0f};
    corners[1] = {r.xMin(), r.yMax(), 0.0f};
    corners[2] = {r.xMax(), r.yMax(), 0.0f};
    corners[3] = {r.xMax(), r.yMin(), 0.0f};
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
    // Comes before localToWorld, because reading the rect may run a pending Apply that moves the
    // object.
    GetLocalCorners(corners);
    const Affine2D m = localToWorld();
    for (Vector3& c : corners) c = m.Apply(c);
}

Vector3 RectTransform::WorldPointOfRect(Vector2 n) const {
    const Rect r = rect();
    return TransformPoint({r.x + r.width * n.x, r.y + r.height * n.y, 0.0f});
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& localPoint) const {
    const Canvas* canvas = Canvas::FindCanvasOf(this);
    if (!canvas) return false;
    Vector3 world;
    if (!canvas->ScreenToWorldPoint(screenPoint, world)) return false;
    const Vector3 local = InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    Vector2 local;
    // The test order matters: local has no meaningful value when the conversion fails.
    return ScreenPointToLocalPoint(screenPoint, local) && rect().Contains(local);
}

}  // namespace engine
