/*
 * Turns mouse and touch input into pointer events on UI objects, and lets scripts press an object
 * by path. EarlyUpdate brings the canvases up to date and sorts them before it handles pointers,
 * because each hit test reads canvasOrder. Every pointer keeps a PointerState across frames, and
 * ProcessPointer takes it through hit test, hover, press or move, and release. Handlers can
 * destroy objects, so the state holds handles, and RefreshEventObjects copies what is still alive
 * into the event data. The scripted press runs the same hit test to explain a failure, then queues
 * a mouse click.
 */
#include "engine/ui/EventSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/internal/World.hpp"
#include "engine/events/PersistentEvent.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/GraphicRaycaster.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {
namespace {

// Two clicks on one object this close together count up clickCount.
constexpr float DOUBLE_CLICK_SECONDS = 0.3f;

// Behaviours of `go` that implement I and are enabled on an active object.
template <class I, class F>
bool Execute(GameObject* go, std::string_view what, F&& call) {
    if (!go) return false;
    // self notices when a handler destroys go, and the loop tests it before go is touched again.
    Handle<GameObject> self(go);
    bool any = false;
    // A handler may add components: walk by index and stop if the object goes.
    for (std::size_t i = 0; self && i < go->Components().size(); ++i) {
        Component* c = go->Components()[i].get();
        auto* handler = dynamic_cast<I*>(c);
        auto* b = dynamic_cast<Behaviour*>(c);
        // A component is called only if it is also a Behaviour, enabled on an active object, so a
        // disabled button gets no events.
        if (!handler || !b || !b->isActiveAndEnabled()) continue;
        any = true;
        detail::Guarded(b, what, [&] { call(*handler); });
    }
    return any;
}

// Uses the same test as Execute, so an object FindHandler picks has at least one component that
// Execute would call at that moment.
template <class I>
bool Handles(const GameObject* go) {
    for (auto& c : go->Components()) {
        auto* b = dynamic_cast<const Behaviour*>(c.get());
        if (dynamic_cast<const I*>(c.get()) && b && b->isActiveAndEnabled()) return true;
    }
    return false;
}

// The first object from `start` up that handles I.
template <class I>
GameObject* FindHandler(GameObject* start) {
    // start itself is tried first, so with a label inside a button a press on the label climbs to
    // the button.
    for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent())
        if (Handles<I>(t->gameObject())) return t->gameObject();
    return nullptr;
}

bool InChain(const std::vector<Handle<GameObject>>& chain, const GameObject* go) {
    for (auto& h : chain)
        if (h.Get() == go) return true;
    return false;
}

GameObject* FindIncludingInactive(std::string_view path) {
    auto slash = path.find('/');
    // For "Menu/Panel/Play" rootName is "Menu" and rest is "Panel/Play". Roots sharing the name
    // are tried in turn until one holds the rest of the path.
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    GameObject* found = nullptr;
    GameObject::ForEachObject(true, [&](GameObject* go) {
        if (found || go->transform()->parent() || go->name() != rootName) return;
        if (Transform* t = go->transform()->Find(rest)) found = t->gameObject();
    });
    return found;
}

}  // namespace

ENGINE_REGISTER_SYSTEM(EventSystem, UI_EVENTS);

EventSystem::EventSystem(const EngineOptions& /*options*/) {
    detail::ResetUi();
    // The handler captures this, which is why the destructor has to clear it.
    InputScript::SetObjectPressHandler(
        [this](const std::string& path, std::string& why) { return PressObjectAtPath(path, why); });
}

EventSystem::~EventSystem() {
    InputScript::SetObjectPressHandler(nullptr);
    detail::ResetUi();
}

EventSystem* EventSystem::current() {
    return Engine::isInitialized() ? Engine::GetSystem<EventSystem>() : nullptr;
}

// ---------------------------------------------------------------- hit testing

void EventSystem::BuildCanvasOrder() {
    canvasOrder.clear();
    for (GraphicRaycaster* r : detail::Ui().raycasters.all()) {
        Canvas* c = r->canvas();
        if (!c || !c->isActiveAndEnabled() || !c->drawsOwnSubtree()) continue;
        CanvasEntry e;
        e.raycaster = r;
        e.screen = c->isScreenSpace();
        const Renderer::SortKey key = c->sortKey();
        e.layer = key.layer;
        e.order = key.order;
        // Among screen-space canvases z is levelled to 0 and so cannot decide the order.
        e.z = e.screen ? 0.0f : key.z;
        e.sequence = key.sequence;
        const Camera* cam = c->eventCamera();
        e.depth = cam ? cam->depth : 0.0f;
        canvasOrder.push_back(e);
    }
    // Topmost first: what draws last is hit first.
    std::sort(canvasOrder.begin(), canvasOrder.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        // Screen-space canvases come before all others, then canvases whose camera has the higher
        // depth. The last comparison swaps its arguments, which reverses the draw order.
        if (a.screen != b.screen) return a.screen;
        if (!a.screen && a.depth != b.depth) return a.depth > b.depth;
        const Renderer::SortKey ka{a.layer, a.order, a.z, a.sequence}, kb{b.layer, b.order, b.z, b.sequence};
        return Renderer::DrawsBefore(kb, ka);
    });
}

RaycastResult EventSystem::RaycastOrdered(Vector2 screenPoint) const {
    RaycastResult result;
    // The handle is tested on every hit test because a handler called earlier in the frame may
    // have destroyed the raycaster after the list was built.
    for (const CanvasEntry& e : canvasOrder)
        if (GraphicRaycaster* r = e.raycaster.Get(); r && r->Raycast(screenPoint, result)) return result;
    return RaycastResult{};
}

RaycastResult EventSystem::Raycast(Vector2 screenPoint) {
    detail::UpdateCanvases();
    BuildCanvasOrder();
    return RaycastOrdered(screenPoint);
}

// ---------------------------------------------------------------- pointers

EventSystem::PointerState& EventSystem::State(int pointerId, bool isTouch) {
    for (auto& p : pointers)
        if (p.data.pointerId == pointerId) return p;
    PointerState ps;
    ps.data.pointerId = pointerId;
    ps.isTouch = isTouch;
    pointers.push_back(std::move(ps));
    return pointers.back();
}

const EventSystem::PointerState* EventSystem::FindState(int pointerId) const {
    // On mobile no mouse pointer is processed, so a question about the mouse is answered for
    // finger 0.
    if (pointerId == PointerEventData::MOUSE_POINTER_ID && Application::isMobilePlatform()) pointerId = 0;
    for (auto& p : pointers)
        if (p.data.pointerId == pointerId) return &p;
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    return PointerOverObject(pointerId) != nullptr;
}

GameObject* EventSystem::PointerOverObject(int pointerId) const {
    const PointerState* ps = FindState(pointerId);
    // seen is false for a pointer that was not processed this frame, whose last hit would be
    // stale.
    return ps && ps->seen ? ps->over.Get() : nullptr;
}

void EventSystem::EarlyUpdate() {
    // A card over the game closes the input gate; the card's own buttons still need the pointers.
    Input::UngatedScope ungated;
    detail::UpdateCanvases();
    BuildCanvasOrder();
    // ProcessPointer sets seen again for each pointer that still reports; what stays false marks
    // the fingers that have vanished.
    for (auto& p : pointers) p.seen = false;

    if (!Application::isMobilePlatform()) ProcessMouse();
    const int count = Input::touchCount();
    for (int i = 0; i < count; ++i) {
        const Touch t = Input::GetTouch(i);
        if (t.fingerId < 0) continue;
        PointerState& ps = State(t.fingerId, true);
        const bool ended = t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED;
        ProcessPointer(ps, t.position, t.phase == TouchPhase::BEGAN, ended, t.phase == TouchPhase::CANCELED);
    }
    // Fingers that have gone: anything they still held is let go without a click.
    for (auto& p : pointers) {
        if (p.seen || !p.isTouch) continue;
        if (p.down) Release(p, true);
        UpdateHover(p, nullptr);
    }
    // Erased only after the loop above, so each lost finger has had its up, end-of-drag and exit
    // events first.
    std::erase_if(pointers, [](const PointerState& p) { return p.isTouch && !p.seen; });
}

void EventSystem::Render() { detail::UpdateCanvases(); }

void EventSystem::ProcessMouse() {
    const Vector3 m = Input::mousePosition();
    const Vector2 position{m.x, m.y};
    const bool pressed = Input::GetMouseButtonDown(0), released = Input::GetMouseButtonUp(0);
    // A run that never touched the mouse has it parked at the corner: it hovers nothing.
    if (!mouseSeen) {
        // Any other position, or any use of button 0, ends this state; afterwards the corner
        // counts like any position.
        if (position == Vector2{} && !pressed && !released && !Input::GetMouseButton(0)) return;
        mouseSeen = true;
    }
    ProcessPointer(State(PointerEventData::MOUSE_POINTER_ID, false), position, pressed, released, false);
}

// Rebuilds the raw object pointers in the event data from the handles, so that a handler sees null
// rather than an object an earlier handler destroyed. Clearing used gives the next event a fresh
// flag.
void EventSystem::RefreshEventObjects(PointerState& ps) {
    PointerEventData& e = ps.data;
    e.pointerEnter = ps.enter.Get();
    e.pointerPress = ps.press.Get();
    e.rawPointerPress = ps.rawPress.Get();
    e.pointerDrag = ps.drag.Get();
    e.pointerCurrentRaycast.gameObject = ps.over.Get();
    if (!e.pointerCurrentRaycast.gameObject) e.pointerCurrentRaycast = RaycastResult{};
    // The press may be frames old: what it hit may have gone since.
    e.pointerPressRaycast.gameObject = ps.rawPress.Get();
    e.pointerPressRaycast.graphic = ps.pressGraphic.Get();
    e.pointerPressRaycast.canvas = ps.pressCanvas.Get();
    e.used = false;
}

void EventSystem::ProcessPointer(PointerState& ps, Vector2 position, bool pressed, bool released,
                                 bool canceled) {
    PointerEventData& e = ps.data;
    // The delta is zero when a pointer is first seen and on the frame of a press, as a finger
    // landing elsewhere has not moved there.
    e.delta = ps.hasPosition && !pressed ? position - e.position : Vector2{};
    e.position = position;
    ps.hasPosition = true;
    ps.seen = true;

    const RaycastResult hit = RaycastOrdered(position);
    e.pointerCurrentRaycast = hit;
    ps.over = hit.gameObject;

    // The mouse hovers all the time; a finger is over things only while it is down.
    if (!ps.isTouch || pressed || ps.down) UpdateHover(ps, hit.gameObject);
    // A press and release within one frame run both Press and Release, so a fast tap still clicks.
    // Move runs before Release, so the last movement reaches the drag.
    if (pressed)
        Press(ps);
    else if (ps.down)
        Move(ps);
    if (released && ps.down) {
        Release(ps, canceled);
        if (ps.isTouch) UpdateHover(ps, nullptr);
    }
}

void EventSystem::UpdateHover(PointerState& ps, GameObject* newEnter) {
    // A null newEnter with hovered not empty still goes on: the entered object may have been
    // destroyed, and its surviving ancestors are owed their exit.
    if (newEnter == ps.enter.Get() && (newEnter || ps.hovered.empty())) return;
    chainScratch.clear();
    // The chain holds the object and all its ancestors. Moving from button A to button B in one
    // panel sends an exit to A and an enter to B, while the panel, being in both chains, gets
    // neither.
    for (Transform* t = newEnter ? newEnter->transform() : nullptr; t; t = t->parent())
        chainScratch.emplace_back(t->gameObject());
    RefreshEventObjects(ps);
    PointerEventData& e = ps.data;
    // Exits first, from the object that was under the pointer outwards, then enters.
    // Swapped rather than copied so that a pointer moving over a list allocates nothing.
    std::vector<Handle<GameObject>>& old = hoverScratch;
    old.swap(ps.hovered);
    for (auto& h : old)
        if (GameObject* go = h.Get(); go && !InChain(chainScratch, go))
            Execute<IPointerExitHandler>(go, "OnPointerExit",
                                         [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
    ps.enter = newEnter;
    e.pointerEnter = newEnter;
    ps.hovered.assign(chainScratch.begin(), chainScratch.end());
    for (auto& h : chainScratch)
        if (GameObject* go = h.Get(); go && !InChain(old, go))
            Execute<IPointerEnterHandler>(go, "OnPointerEnter",
                                          [&](IPointerEnterHandler& x) { x.OnPointerEnter(e); });
}

void EventSystem::Press(PointerState& ps) {
    PointerEventData& e = ps.data;
    GameObject* target = e.pointerCurrentRaycast.gameObject;
    ps.down = true;
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    ps.pressGraphic = e.pointerCurrentRaycast.graphic;
    ps.pressCanvas = e.pointerCurrentRaycast.canvas;
    e.eligibleForClick = true;
    e.dragging = false;
    e.useDragThreshold = true;
    e.delta = {};
    const Canvas* canvas = e.pointerCurrentRaycast.canvas;
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // Kept from the press so that the threshold stays the same for the whole gesture; a press that
    // hit no canvas uses 1.
    ps.dragScale = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;

    // Pressing a selectable selects it; pressing anything else selects nothing.
    GameObject* selectable = nullptr;
    for (Transform* t = target ? target->transform() : nullptr; t && !selectable; t = t->parent())
        if (auto* s = t->gameObject()->GetComponent<Selectable>(); s && s->isActiveAndEnabled())
            selectable = t->gameObject();
    // Set before OnPointerDown runs, and cleared when nothing selectable lies at or above the
    // target.
    selected = selectable;

    Handle<GameObject> hitHandle(target);
    GameObject* press = FindHandler<IPointerDownHandler>(target);
    ps.press = press;
    ps.rawPress = target;
    // Found before OnPointerDown runs; the handle is read again afterwards because that call may
    // destroy the object.
    ps.drag = FindHandler<IDragHandler>(target);
    if (press) {
        RefreshEventObjects(ps);
        Execute<IPointerDownHandler>(press, "OnPointerDown",
                                     [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    } else {
        // Nothing takes the press itself: the release goes to what would click or take the up.
        GameObject* alive = hitHandle.Get();
        press = FindHandler<IPointerClickHandler>(alive);
        if (!press) press = FindHandler<IPointerUpHandler>(alive);
        ps.press = press;
    }
    if (GameObject* drag = ps.drag.Get()) {
        RefreshEventObjects(ps);
        Execute<IInitializePotentialDragHandler>(
            drag, "OnInitializePotentialDrag",
            [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    }
}

void EventSystem::Move(PointerState& ps) {
    PointerEventData& e = ps.data;
    GameObject* drag = ps.drag.Get();
    if (drag && !e.dragging) {
        // The threshold is in canvas units: a value of 10 at scale 1.5 needs 15 screen pixels.
        // Squares are compared, 225 here, which saves a square root.
        const float threshold = dragThreshold * ps.dragScale;
        if (!e.useDragThreshold || (e.position - e.pressPosition).sqrMagnitude() >= threshold * threshold) {
            RefreshEventObjects(ps);
            Execute<IBeginDragHandler>(drag, "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
            e.dragging = true;
            GameObject* press = ps.press.Get();
            // When the same object takes press and drag, it keeps its press and may still click
            // after the drag.
            if (press != drag) {
                // The drag takes the press over: the button lets go and will not click.
                if (press) {
                    RefreshEventObjects(ps);
                    Execute<IPointerUpHandler>(press, "OnPointerUp",
                                               [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
                }
                e.eligibleForClick = false;
                // The final OnPointerUp now goes to the dragged object, since the old press target
                // has already had its own.
                ps.press = ps.drag;
            }
        }
    }
    drag = ps.drag.Get();
    if (e.dragging && drag && e.IsPointerMoving()) {
        RefreshEventObjects(ps);
        Execute<IDragHandler>(drag, "OnDrag", [&](IDragHandler& h) { h.OnDrag(e); });
    }
}

void EventSystem::Release(PointerState& ps, bool canceled) {
    PointerEventData& e = ps.data;
    RefreshEventObjects(ps);
    if (GameObject* press = ps.press.Get())
        Execute<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // OnPointerUp may have destroyed the pressed object, so the handle is read again before the
    // click.
    GameObject* press = ps.press.Get();
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(ps.over.Get());
    // The click needs the release to land on the same click handler as the press; letting go over
    // another object gives no click.
    if (!canceled && press && e.eligibleForClick && clickTarget == press) {
        const float now = Time::unscaledTime();
        // Each click is timed against this pointer's previous one: clicks at 5.0, 5.2 and 5.4
        // seconds count on by one, and the next at 6.0 starts again at 1.
        e.clickCount = now - e.clickTime < DOUBLE_CLICK_SECONDS ? e.clickCount + 1 : 1;
        e.clickTime = now;
        RefreshEventObjects(ps);
        Execute<IPointerClickHandler>(press, "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    // OnEndDrag comes after the up and the click, and while dragging is still true.
    if (GameObject* drag = ps.drag.Get(); drag && e.dragging) {
        RefreshEventObjects(ps);
        Execute<IEndDragHandler>(drag, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    }
    ps.down = false;
    e.dragging = false;
    e.eligibleForClick = false;
    ps.press = nullptr;
    ps.rawPress = nullptr;
    ps.drag = nullptr;
}

// ---------------------------------------------------------------- scripted presses

bool EventSystem::PressObjectAtPath(const std::string& path) {
    std::string why;
    if (PressObjectAtPath(path, why)) return true;
    Log::Error("UI press '" + path + "': " + why);
    return false;
}

// Checks run from the object outwards: first that it exists and can be used, then that a pointer
// at its centre would reach it. True means the click was queued, not that a handler has run.
bool EventSystem::PressObjectAtPath(const std::string& path, std::string& why) {
    auto fail = [&](std::string reason) {
        why = std::move(reason);
        return false;
    };
    GameObject* go = GameObject::Find(path);
    if (!go) return fail(FindIncludingInactive(path) ? "the object is inactive" : "there is no such object");
    // Only the selectable named: a press on a panel must not click whatever sits in its middle.
    auto* selectable = go->GetComponent<Selectable>();
    if (!selectable) return fail("it is not a Button, Toggle or other selectable");
    const std::string kind = selectable->GetType().name;
    if (!selectable->isActiveAndEnabled()) return fail("its " + kind + " is disabled");
    if (!selectable->IsInteractable())
        return fail("its " + kind + " is not interactable" +
                    (selectable->interactable ? " (a CanvasGroup above it forbids it)" : ""));
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    if (!rt) return fail("the object is not a UI object (it has no RectTransform)");
    const Canvas* canvas = Canvas::FindCanvasOf(rt);
    if (!canvas) return fail("the object is not on a canvas");
    // The position and hit test below need current rects and a current canvas order, as this can
    // be called outside EarlyUpdate.
    detail::UpdateCanvases();
    BuildCanvasOrder();
    const Vector2 screen = canvas->WorldToScreenPoint(rt->WorldPointOfRect({0.5f, 0.5f}));
    const auto describe = [&] {
        return "(" + std::to_string(Mathf::RoundToInt(screen.x)) + ", " +
               std::to_string(Mathf::RoundToInt(screen.y)) + ")";
    };
    // On a screen 1920 pixels wide, x = 0 is accepted and x = 1920 is refused.
    if (!(screen.x >= 0.0f && screen.y >= 0.0f && screen.x < static_cast<float>(Input::screenWidth()) &&
          screen.y < static_cast<float>(Input::screenHeight())))
        return fail("its centre " + describe() + " is off the screen");
    const RaycastResult hit = RaycastOrdered(screen);
    if (!hit.gameObject) return fail("nothing takes pointer input at its centre " + describe());
    if (!hit.gameObject->transform()->IsChildOf(go->transform()))
        return fail("it is covered by '" + detail::ObjectPath(hit.gameObject) + "' at " + describe());
    // A selectable inside it (a toggle on a button) would take the press instead.
    if (GameObject* taker = FindHandler<IPointerDownHandler>(hit.gameObject); taker != go)
        return fail("a press at its centre " + describe() + " would go to '" +
                    (taker ? detail::ObjectPath(taker) : detail::ObjectPath(hit.gameObject)) + "'");
    InputQueue::MouseClick(0, screen);
    Log::Info("UI press '" + path + "' at " + describe());
    return true;
}

}  // namespace engine
