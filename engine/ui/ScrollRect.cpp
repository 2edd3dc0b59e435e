/*
 * Scrolls by writing the content's anchored position, from drags, from the spring and glide in
 * LateUpdate, and from the normalized setters. UpdateBounds measures view and content as boxes in
 * the viewport's space, and CalculateOffset tells how far the content must move back to cover the
 * view. OnBeginDrag records the starting points that each OnDrag works from. LateUpdate then
 * samples the velocity for the glide and raises onValueChanged when the position or a box differs
 * from the previous frame.
 */
#include "engine/ui/ScrollRect.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {
namespace {

// Axis 0 is x and any other value is y, which lets one loop body serve both directions.
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// Speeds below this (content units per second) stop.
constexpr float STOP_SPEED = 1.0f;

}  // namespace

ENGINE_REGISTER(ScrollRect);

void ScrollRect::Reflect(Reflector<ScrollRect>& r) {
    r.field("content", &ScrollRect::content);
    r.field("viewport", &ScrollRect::viewport);
    r.field("horizontal", &ScrollRect::horizontal);
    r.field("vertical", &ScrollRect::vertical);
    r.field("movementType", &ScrollRect::movementType);
    r.field("elasticity", &ScrollRect::elasticity);
    r.field("inertia", &ScrollRect::inertia);
    r.field("decelerationRate", &ScrollRect::decelerationRate);
    r.field("onValueChanged", &ScrollRect::onValueChanged);
    r.method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
    r.method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
    r.method("StopMovement", &ScrollRect::StopMovement);
}

// The first LateUpdate after enabling only records its values, as there is nothing valid to
// compare them with, so it raises no event.
void ScrollRect::OnEnable() { havePrev = false; }

// A drag under way ends here; later OnDrag calls are ignored until a new OnBeginDrag.
void ScrollRect::OnDisable() {
    dragging = false;
    currentVelocity = {};
}

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return detail::RectOf(this);
}

bool ScrollRect::UpdateBounds(Box& view, Box& box) const {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) {
        if (!c) Log::ErrorOnce("ScrollRect on '" + gameObject()->name() + "' has no content to scroll");
        return false;
    }
    const Rect vr = v->rect();
    view = {{vr.xMin(), vr.yMin()}, {vr.xMax(), vr.yMax()}};
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    const Affine2D toView = v->worldToLocal();
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    // Rotated or scaled content may have any corner outermost in the view's space, so the box is
    // the minimum and maximum over all four.
    for (const Vector3& w : corners) {
        const Vector3 p = toView.Apply(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    box = {lo, hi};
    // Content smaller than the view behaves as if it filled it, around its pivot.
    const Vector2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = At(view.size(), axis) - At(box.size(), axis);
        if (excess > 0.0f) {
            // The missing length is split by the pivot. Content 200 tall in a view of 300 with
            // pivot 1 has its bottom lowered by 100 and its top left alone, so the box is never
            // smaller than the view beyond rounding.
            At(box.min, axis) -= excess * At(pivot, axis);
            At(box.max, axis) += excess * (1.0f - At(pivot, axis));
        }
    }
    return true;
}

MovementType ScrollRect::Movement() const {
    return detail::KnownEnum(this, "movementType", movementType, MovementType::ELASTIC);
}

// Returns the correction to add after moving the box by delta, zero while the view stays covered.
// For a view from 0 to 300 and a box from 0 to 500, a delta of 20 opens a gap on the left and
// gives -20. Gaps up to 0.001 are ignored as rounding.
Vector2 ScrollRect::CalculateOffset(const Box& view, const Box& box, Vector2 delta) const {
    Vector2 offset{};
    if (Movement() == MovementType::UNRESTRICTED) return offset;
    Vector2 min = box.min, max = box.max;
    if (horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        const float maxOffset = view.max.x - max.x, minOffset = view.min.x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        min.y += delta.y;
        max.y += delta.y;
        const float maxOffset = view.max.y - max.y, minOffset = view.min.y - min.y;
        // Content shorter than the view sits at the top.
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// Turns a pull past the edge into a smaller visible stretch that nears the view's size but never
// reaches it. In a view of 300, a pull of 100 shows about 46 and one of 300 about 106. The result
// keeps the sign of the pull, and the negated test also turns away a NaN size.
float ScrollRect::RubberDelta(float over, float viewSize) {
    if (!(viewSize > 0.0f)) return 0.0f;
    return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize *
           (over < 0.0f ? -1.0f : 1.0f);
}

// An axis that is switched off keeps its current value. One non-finite coordinate drops the whole
// move, and an unchanged position skips the setter and the Apply behind it.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vector2 now = c->anchoredPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    if (position != now) c->SetAnchoredPosition(position);
}

bool ScrollRect::LocalCursor(const PointerEventData& e, Vector2& local) const {
    RectTransform* v = ViewRect();
    return v && v->ScreenPointToLocalPoint(e.position, local);
}

// Stops a glide as soon as a drag becomes possible, before OnBeginDrag.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*e*/) { currentVelocity = {}; }

// A second pointer that begins a drag takes over: the starting points and dragPointer are
// replaced, and the first pointer's events no longer count.
void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    Vector2 local;
    if (!LocalCursor(e, local)) return;
    pointerStartLocalCursor = local;
    contentStartPosition = content->anchoredPosition();
    dragging = true;
    dragPointer = e.pointerId;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging || e.pointerId != dragPointer || !isActiveAndEnabled() || !content) return;
    Vector2 local;
    if (!LocalCursor(e, local)) return;
    Box view, box;
    if (!UpdateBounds(view, box)) return;
    // Measured from the start of the drag rather than the last event, so resistance at the edges
    // does not build up from one event to the next.
    Vector2 position = contentStartPosition + (local - pointerStartLocalCursor);
    // The box was measured where the content is now, so the delta is taken from its current
    // position, not from the start.
    const Vector2 offset = CalculateOffset(view, box, position - content->anchoredPosition());
    position += offset;
    if (Movement() == MovementType::ELASTIC) {
        // The position already sits at the edge after adding the offset; subtracting the damped
        // pull lets it stand past the edge again. An offset of -100 in a view of 300 leaves it
        // about 46 beyond.
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, view.size().x);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, view.size().y);
    }
    SetContentAnchoredPosition(position);
}

// The velocity is left as it is, so that LateUpdate can glide on with it.
void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.pointerId == dragPointer) dragging = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    Box view, box;
    if (!UpdateBounds(view, box)) return;
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset(view, box, {});
    if (!dragging && dt > 0.0f && (offset != Vector2{} || currentVelocity != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        // A rate of 1 never slows the glide and 0 ends it at once; a non-finite rate counts as 0.
        const float rate = std::isfinite(decelerationRate) ? Mathf::Clamp01(decelerationRate) : 0.0f;
        for (int axis = 0; axis < 2; ++axis) {
            if (!(axis == 0 ? horizontal : vertical)) {
                At(currentVelocity, axis) = 0.0f;
                continue;
            }
            float& v = At(currentVelocity, axis);
            if (Movement() == MovementType::ELASTIC && At(offset, axis) != 0.0f) {
                float speed = v;
                const float smooth = std::isfinite(elasticity) && elasticity > 1e-4f ? elasticity : 1e-4f;
                // The target is the position plus the offset, which is the edge itself. The speed
                // passes from frame to frame through currentVelocity, so a glide that crosses the
                // edge runs smoothly into the spring.
                At(position, axis) = Mathf::SmoothDamp(
                    At(position, axis), At(position, axis) + At(offset, axis), speed, smooth, dt);
                if (std::fabs(speed) < STOP_SPEED) speed = 0.0f;
                v = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate. At
                // 0.135 a speed of 1000 falls to about 367 after half a second, in one step or in
                // many.
                v *= std::pow(rate, dt);
                if (std::fabs(v) < STOP_SPEED) v = 0.0f;
                At(position, axis) += v * dt;
            } else {
                v = 0.0f;
            }
        }
        if (Movement() == MovementType::CLAMPED) {
            // Checked again with this frame's movement, since the boxes were measured before it.
            const Vector2 clamp = CalculateOffset(view, box, position - c->anchoredPosition());
            position += clamp;
            // Gliding into an edge stops there.
            if (clamp.x != 0.0f) currentVelocity.x = 0.0f;
            if (clamp.y != 0.0f) currentVelocity.y = 0.0f;
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging && inertia && dt > 0.0f) {
        // prevPosition still holds last frame's value here. Blending smooths uneven input: 10
        // units in 0.02 seconds is a speed of 500, and from rest a fifth of it, 100, is taken in
        // this frame.
        const Vector2 moved = (c->anchoredPosition() - prevPosition) / dt;
        currentVelocity = Vector2::Lerp(currentVelocity, moved, dt * 10.0f);
    }

    Box nowView, nowBox;
    // Measured a second time because the content may have moved above.
    UpdateBounds(nowView, nowBox);
    const Vector2 position = c->anchoredPosition();
    if (havePrev && (position != prevPosition || nowView != prevView || nowBox != prevContent))
        onValueChanged.Invoke(normalizedPosition(), this, "onValueChanged");
    // Stores the position read before the event, so a listener that moves the content causes
    // another event on the next frame.
    prevPosition = position;
    prevView = nowView;
    prevContent = nowBox;
    havePrev = true;
}

Vector2 ScrollRect::normalizedPosition() const {
    Box view, box;
    if (!UpdateBounds(view, box)) return {};
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        // With a view from 0 to 300 and a box from -50 to 450, 200 is hidden and the result is 50
        // / 200 = 0.25. When nothing is hidden, the branch below avoids dividing by zero and
        // answers 0 or 1.
        const float hidden = At(box.size(), axis) - At(view.size(), axis);
        if (hidden <= 0.001f)
            At(out, axis) = At(view.min, axis) > At(box.min, axis) ? 1.0f : 0.0f;
        else
            At(out, axis) = (At(view.min, axis) - At(box.min, axis)) / hidden;
    }
    return out;
}

// The inverse of normalizedPosition. The value is not clamped, and the position is written
// directly, so the horizontal and vertical switches do not hold it back.
void ScrollRect::SetNormalized(float value, int axis) {
    if (!std::isfinite(value)) return;
    // The content's size comes from its layout: bring it up to date first.
    detail::UpdateCanvases();
    RectTransform* c = content.Get();
    Box view, box;
    if (!c || !UpdateBounds(view, box)) return;
    const float hidden = At(box.size(), axis) - At(view.size(), axis);
    const float targetMin = At(view.min, axis) - value * hidden;
    Vector2 position = c->anchoredPosition();
    // With 200 hidden, a view minimum of 0 and a box minimum of -50, the value 0.5 wants the box
    // at -100, so the content moves by -50.
    const float next = At(position, axis) + targetMin - At(box.min, axis);
    // A change of 0.01 or less is skipped, and the velocity is then kept too.
    if (std::fabs(At(position, axis) - next) > 0.01f) {
        At(position, axis) = next;
        c->SetAnchoredPosition(position);
        At(currentVelocity, axis) = 0.0f;
    }
}

// Each axis is measured and set on its own, so a non-finite value on one leaves the other working.
void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalized(value.x, 0);
    SetNormalized(value.y, 1);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalized(value, 0); }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalized(value, 1); }

}  // namespace engine
