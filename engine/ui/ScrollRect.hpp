#pragma once
// A scroll view: `content` (usually a child of `viewport`, sized by a layout group and a
// ContentSizeFitter) moves inside `viewport` (the scroll rect's own rect when not set) when
// dragged from anywhere over the viewport, buttons inside included: a press on a button that
// moves beyond the event system's drag threshold becomes a drag of the scroll view and the
// button does not click.
//
// movementType: UNRESTRICTED lets content go anywhere; ELASTIC lets it be pulled past its
// edges with growing resistance and springs it back (elasticity seconds); CLAMPED stops it at
// the edges. After a drag the content glides on with inertia, its speed falling by
// decelerationRate each second. Motion runs on unscaled time, so menus scroll at time scale 0.
//
// normalizedPosition is (0, 0) with the content's bottom-left in view and (1, 1) with its
// top-right in view; onValueChanged receives it whenever the content or the sizes move.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/PersistentEvent.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

ENGINE_ENUM(MovementType, UNRESTRICTED, ELASTIC, CLAMPED)

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    ENGINE_TYPE(ScrollRect, Behaviour)

public:
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::ELASTIC;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Vector2Event onValueChanged;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);

    // Content units per second.
    Vector2 velocity() const { return currentVelocity; }
    void SetVelocity(Vector2 v) { currentVelocity = v; }
    void StopMovement() { currentVelocity = {}; }
    bool isDragging() const { return dragging; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    static void Reflect(Reflector<ScrollRect>& r);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Box {
        Vector2 min;
        Vector2 max;
        Vector2 size() const { return max - min; }
        bool operator==(const Box&) const = default;
    };
    RectTransform* ViewRect() const;
    // Viewport and content boxes in the viewport's local space; false without a content.
    bool UpdateBounds(Box& view, Box& contentBox) const;
    Vector2 CalculateOffset(const Box& view, const Box& contentBox, Vector2 delta) const;
    // movementType, ELASTIC when content holds a number with no member.
    MovementType Movement() const;
    void SetContentAnchoredPosition(Vector2 position);
    bool LocalCursor(const PointerEventData& e, Vector2& local) const;
    void SetNormalized(float value, int axis);
    static float RubberDelta(float overStretching, float viewSize);

    Vector2 currentVelocity;
    bool dragging = false;
    int dragPointer = 0;
    Vector2 pointerStartLocalCursor;
    Vector2 contentStartPosition;
    Vector2 prevPosition;
    Box prevView;
    Box prevContent;
    bool havePrev = false;
};

}  // namespace engine
