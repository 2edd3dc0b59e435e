#pragma once
// Engine-internal bookkeeping of the UI: which components are live, the rect transforms
// waiting for their first update, the layouts waiting for a rebuild, and the per-frame
// update that runs before hit tests and before drawing. Game code never includes this.

#include <algorithm>
#include <vector>

#include "engine/core/Handle.hpp"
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

}  // namespace detail
}  // namespace engine
