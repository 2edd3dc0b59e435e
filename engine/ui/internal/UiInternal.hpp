#pragma once
// Engine-internal bookkeeping of the UI: which components are live, the rect transforms
// waiting for their first update, the layouts waiting for a rebuild, and the per-frame
// update that runs before hit tests and before drawing. Game code never includes this.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

class Canvas;
class ContentSizeFitter;
class Graphic;
class GraphicRaycaster;
class LayoutElement;
class LayoutGroup;
class ScrollRect;
class Selectable;

namespace detail {

// Components register while enabled and leave when disabled or destroyed, so the lists never
// hold a dead pointer.
template <class T>
class UiList {
public:
    void Add(T* item) {
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    void Remove(T* item) { std::erase(items, item); }
    const std::vector<T*>& all() const { return items; }
    void Clear() { items.clear(); }

private:
    std::vector<T*> items;
};

struct UiRegistry {
    UiList<Canvas> canvases;
    UiList<Graphic> graphics;
    UiList<GraphicRaycaster> raycasters;
    UiList<Selectable> selectables;
    UiList<LayoutGroup> layoutGroups;
    UiList<LayoutElement> layoutElements;
    UiList<ContentSizeFitter> fitters;
    std::vector<Handle<RectTransform>> pendingRects;  // built or copied, not yet applied
    std::vector<Handle<RectTransform>> dirtyLayouts;  // layout roots to rebuild
    bool rebuilding = false;
};

UiRegistry& Ui();
// Forgets everything (the event system does this when the engine starts and stops).
void ResetUi();

struct UiAccess {
    static Graphic*& graphic(RectTransform& rt) { return rt.linkedGraphic; }
    static Mask*& mask(RectTransform& rt) { return rt.linkedMask; }
    static CanvasGroup*& group(RectTransform& rt) { return rt.linkedGroup; }
    static Canvas*& canvas(RectTransform& rt) { return rt.linkedCanvas; }
    static bool NeedsApply(const RectTransform& rt) { return rt.needsApply; }
    // Applies fields written without the setters (NaN fields always read as edited, which
    // only costs an Apply).
    static void SyncIfEdited(RectTransform& rt) {
        if (rt.needsApply || rt.FieldsEdited()) rt.Apply();
    }
    // The once-a-frame checks of the layout components and selectables.
    static void CheckForChanges(LayoutGroup& group);
    static void CheckForChanges(LayoutElement& element);
    static void CheckForChanges(ContentSizeFitter& fitter);
    static void RefreshState(Selectable& selectable);
};

// The rect transform of a component's object, or null when it has a plain Transform.
RectTransform* RectOf(const Component* c);

// Marks the layout that `rect` takes part in for a rebuild before the next hit test or draw:
// the rect's own layout controllers and every enclosing layout group that places it.
void MarkLayoutForRebuild(RectTransform* rect);

// Brings the UI up to date: pending rects, canvas placement and scale, changed texts and
// layout inputs, dirty layouts, and the visual state of selectables. Cheap when nothing
// changed; the event system runs it before pointer events and again before drawing.
void UpdateCanvases();

// Content guards. Content can hold any number in an enum or a whole-number field; a value that
// would mislead the UI (or overflow its arithmetic) is logged once, naming the component, the
// object's path and the field, and a sensible value is used in its place.
void ReportUnknownEnum(const Component* owner, std::string_view field, std::int64_t value,
                       const EnumInfo& info, std::int64_t fallback);
template <ReflectedEnum E>
E KnownEnum(const Component* owner, std::string_view field, E value, E fallback) {
    const EnumInfo& info = EnumInfoOf<E>();
    if (info.NameOf(static_cast<std::int64_t>(value))) return value;
    ReportUnknownEnum(owner, field, static_cast<std::int64_t>(value), info,
                      static_cast<std::int64_t>(fallback));
    return fallback;
}
// `value` within [low, high]; outside, the nearest end (logged).
int ClampedInt(const Component* owner, std::string_view field, int value, int low, int high);
// `value` within [low, high]; outside, the nearest end, and NaN or infinity `fallback` (logged).
float ClampedFloat(const Component* owner, std::string_view field, float value, float low, float high,
                   float fallback);
// A number as content authors write it (1e+08, 0.5).
std::string FormatNumber(double value);
// Logs once: "<Type> on '<path>': <field> <problem>".
void ReportContentValue(const Component* owner, std::string_view field, const std::string& problem);

}  // namespace detail
}  // namespace engine
