#pragma once
// Lets pointers hit the graphics of the canvas on its object. A canvas without one (or with
// it disabled) ignores pointers: they go through to whatever is below. Within the canvas a
// later sibling is over an earlier one and children are over their parent; inactive objects,
// disabled graphics, graphics with raycastTarget off, points outside an enclosing mask and
// subtrees under a CanvasGroup that does not block raycasts are passed over.

#include "engine/core/Behaviour.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace engine {

class Canvas;

class GraphicRaycaster : public Behaviour {
    ENGINE_TYPE(GraphicRaycaster, Behaviour)

public:
    ~GraphicRaycaster() override;

    // The canvas on the same object (null when there is none).
    Canvas* canvas() const;
    // The topmost raycast target of that canvas under a screen point.
    bool Raycast(Vector2 screenPoint, RaycastResult& result) const;

    static void Reflect(Reflector<GraphicRaycaster>& r);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
