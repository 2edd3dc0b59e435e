#pragma once
// Turns the mouse and every finger into pointer events on the UI, at the start of each frame
// right after input (so Update already sees what the UI made of the frame's input):
//   enter / exit    as a pointer comes over an object or leaves it (the object under it and
//                   its parents); a finger is over things only while it is down;
//   down / up       on the first object from the hit graphic up that takes them;
//   click           a release over the object that took the press, if no drag began;
//   begin-drag / drag / end-drag
//                   on the first object that takes drags, once the pointer has moved beyond
//                   dragThreshold canvas units from where it went down. If that is not the
//                   object that took the press (a button inside a scroll view), the press
//                   object gets its up at once, never clicks, and the drag object receives the
//                   rest of the press, up included.
// Hit tests go over the canvases that have an enabled GraphicRaycaster, top first: overlay
// canvases by sort order, then camera and world canvases by camera depth and sort order.
// Each finger is a pointer of its own (id = finger id); the mouse is -1. On the mobile
// platform the mouse is finger 0, and -1 asks about finger 0.
//
// Input scripts' {"press": "Canvas/Panel/Button"} clicks the selectable (Button, Toggle, ...) at
// exactly that path as a pointer would: down on its centre and up in the next frame, through
// hit-testing. A path that is missing, inactive or not a selectable, a selectable that is
// disabled or not interactable, and one that is covered (or whose centre would press another
// selectable) fail with the reason, naming the path: a script never presses what lies under a
// panel by accident.

#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Handle.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace engine {

class Canvas;
class Graphic;
class GraphicRaycaster;

class EventSystem : public EngineSystem {
public:
    explicit EventSystem(const EngineOptions& options);
    ~EventSystem() override;

    // The running engine's event system; null when the engine is not running.
    static EventSystem* current();

    // How far (canvas units of the pressed canvas, so reference pixels under a scaler) a
    // pointer must move before a drag begins.
    float dragThreshold = 10.0f;

    void EarlyUpdate() override;
    void Render() override;

    // Whether the pointer is over a raycast target of some canvas (this frame's hit test). A
    // finger that is not down is over nothing.
    bool IsPointerOverGameObject(int pointerId = PointerEventData::MOUSE_POINTER_ID) const;
    // The object the pointer is over (null when none).
    GameObject* PointerOverObject(int pointerId = PointerEventData::MOUSE_POINTER_ID) const;
    // The topmost raycast target under a screen point, over every canvas, now.
    RaycastResult Raycast(Vector2 screenPoint);

    // The selectable last pressed (null: nothing is selected).
    GameObject* currentSelectedGameObject() const { return selected.Get(); }
    void SetSelectedGameObject(GameObject* go) { selected = go; }

    // Clicks the selectable at a scene path through a real pointer press (see above). False,
    // with a logged reason naming the path, when it cannot be pressed.
    bool PressObjectAtPath(const std::string& path);
    // The same, giving the reason to the caller instead of logging it.
    bool PressObjectAtPath(const std::string& path, std::string& why);

private:
    struct PointerState {
        PointerEventData data;
        Handle<GameObject> over;
        Handle<GameObject> enter;
        Handle<GameObject> press;
        Handle<GameObject> rawPress;
        Handle<GameObject> drag;
        Handle<Graphic> pressGraphic;
        Handle<Canvas> pressCanvas;
        std::vector<Handle<GameObject>> hovered;  // the object under it and its parents
        float dragScale = 1.0f;                   // screen pixels per canvas unit where it went down
        bool down = false;
        bool seen = false;         // present in this frame's input
        bool hasPosition = false;  // a position from an earlier frame to measure motion from
        bool isTouch = false;
    };
    struct CanvasEntry {
        Handle<GraphicRaycaster> raycaster;
        bool screen = false;
        int layer = 0;
        int order = 0;
        float z = 0.0f;
        unsigned long long sequence = 0;
        float depth = 0.0f;
    };

    PointerState& State(int pointerId, bool isTouch);
    const PointerState* FindState(int pointerId) const;
    void BuildCanvasOrder();
    RaycastResult RaycastOrdered(Vector2 screenPoint) const;

    void ProcessMouse();
    void ProcessPointer(PointerState& ps, Vector2 position, bool pressed, bool released, bool canceled);
    void Press(PointerState& ps);
    void Move(PointerState& ps);
    void Release(PointerState& ps, bool canceled);
    void UpdateHover(PointerState& ps, GameObject* newEnter);
    void RefreshEventObjects(PointerState& ps);

    std::vector<PointerState> pointers;
    std::vector<CanvasEntry> canvasOrder;
    std::vector<Handle<GameObject>> chainScratch;
    std::vector<Handle<GameObject>> hoverScratch;
    Handle<GameObject> selected;
    bool mouseSeen = false;
};

}  // namespace engine
