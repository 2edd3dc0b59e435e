#pragma once
// Pointer events and the interfaces that receive them. A behaviour implements the interfaces
// of the events it wants; the event system sends each event to the first object, from the
// graphic under the pointer up through its parents, that has an enabled behaviour
// implementing that interface, and to every such behaviour on that object.
//
// Put Behaviour (or a class derived from it) first in the list of bases, before the
// interfaces, as reflection expects of components.
//
// Pointer ids: -1 is the mouse, touches use their finger id.

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"

namespace engine {

class Canvas;
class Graphic;

// The topmost raycast target under a point.
struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the canvas that draws it
    Vector2 screenPosition;
    Vector3 worldPosition;  // in the canvas's world space
    bool isValid() const { return gameObject != nullptr; }
};

class PointerEventData {
public:
    static constexpr int MOUSE_POINTER_ID = -1;

    int pointerId = MOUSE_POINTER_ID;
    // Screen pixels, origin bottom-left.
    Vector2 position;
    Vector2 delta;          // since the last frame
    Vector2 pressPosition;  // where it went down
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    GameObject* pointerEnter = nullptr;     // the object it is over
    GameObject* pointerPress = nullptr;     // the object that took the press
    GameObject* rawPointerPress = nullptr;  // the object hit when it went down
    GameObject* pointerDrag = nullptr;      // the object that would be dragged
    bool dragging = false;
    bool eligibleForClick = false;
    // Whether dragging waits for the pointer to move beyond the event system's threshold.
    bool useDragThreshold = true;
    float clickTime = 0.0f;  // unscaled time of the last click
    int clickCount = 0;
    bool used = false;

    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

// A press and a release over the same object, without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

// Sent to the drag target when a press that may become a drag begins (a scroll view stops
// gliding under the finger).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine
