/*
 * Runs the per-frame UI update and the layout rebuilds it leads to. UpdateCanvases brings rects up
 * to date, lets each registered component report changes, then rebuilds the roots those reports
 * queued. MarkLayoutForRebuild turns a changed rect into the outermost root whose layout it can
 * affect. Everything shares one registry, whose rebuilding flag makes marks raised during a
 * rebuild get ignored.
 */
#include "engine/ui/LayoutRebuilder.hpp"

#include <functional>

#include "engine/core/GameObject.hpp"
#include "engine/core/internal/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/LayoutElement.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {
namespace detail {
namespace {

bool ActiveBehaviour(const Component* c) {
    auto* b = dynamic_cast<const Behaviour*>(c);
    return b && b->isActiveAndEnabled();
}

// Tests the component's own enabled flag, not whether its object is active. Inactive roots are
// dropped later, when the queue is processed.
bool HasEnabledGroup(const RectTransform* rt) {
    for (auto& c : rt->gameObject()->Components())
        if (auto* g = dynamic_cast<const LayoutGroup*>(c.get()); g && g->enabled()) return true;
    return false;
}

bool HasEnabledController(const RectTransform* rt) {
    for (auto& c : rt->gameObject()->Components()) {
        if (!dynamic_cast<const ILayoutController*>(c.get())) continue;
        if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && b->enabled()) return true;
    }
    return false;
}

// Visits children before their parent, so a group can add up sizes its children have already
// calculated. An inactive object ends the walk for its whole subtree.
template <class F>
void PostOrder(RectTransform* rt, const F& fn) {
    if (!rt->gameObject()->activeInHierarchy()) return;
    for (Transform* child : rt->Children())
        if (auto* c = dynamic_cast<RectTransform*>(child)) PostOrder(c, fn);
    fn(rt);
}

// Visits the parent first, so a child's controllers run after the parent has set that child's
// size.
template <class F>
void PreOrder(RectTransform* rt, const F& fn) {
    if (!rt->gameObject()->activeInHierarchy()) return;
    fn(rt);
    for (Transform* child : rt->Children())
        if (auto* c = dynamic_cast<RectTransform*>(child)) PreOrder(c, fn);
}

void CalculateInputs(RectTransform* rt, int axis) {
    for (auto& c : rt->gameObject()->Components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e || !ActiveBehaviour(c.get())) continue;
        if (axis == 0)
            e->CalculateLayoutInputHorizontal();
        else
            e->CalculateLayoutInputVertical();
    }
}

void SetLayouts(RectTransform* rt, int axis) {
    // Self controllers first: a group lays its children out in the size its fitter chose.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& c : rt->gameObject()->Components()) {
            auto* l = dynamic_cast<ILayoutController*>(c.get());
            if (!l || !ActiveBehaviour(c.get())) continue;
            const bool self = dynamic_cast<ILayoutSelfController*>(l) != nullptr;
            // Pass 0 takes the self controllers and pass 1 the rest, whatever order the components
            // were added in.
            if (self != (pass == 0)) continue;
            if (axis == 0)
                l->SetLayoutHorizontal();
            else
                l->SetLayoutVertical();
        }
    }
}

void Rebuild(RectTransform* root) {
    UiRegistry& ui = Ui();
    // The previous value is restored at the end, so a rebuild started inside another does not
    // clear the flag for the outer one.
    const bool saved = ui.rebuilding;
    ui.rebuilding = true;
    // Brings the root's rect up to date before anything measures against it.
    root->EnsureUpToDate();
    for (int axis = 0; axis < 2; ++axis) {
        PostOrder(root, [axis](RectTransform* rt) { CalculateInputs(rt, axis); });
        PreOrder(root, [axis](RectTransform* rt) { SetLayouts(rt, axis); });
    }
    ui.rebuilding = saved;
}

// Fields written directly since the last frame (animations key them through reflection).
void SyncEditedRects(RectTransform* rt) {
    if (!rt->gameObject()->activeInHierarchy()) return;
    UiAccess::SyncIfEdited(*rt);
    for (Transform* child : rt->Children())
        if (auto* c = dynamic_cast<RectTransform*>(child)) SyncEditedRects(c);
}

// Takes the queue in up to four passes, so roots marked after a pass began are handled by the
// next. Whatever is left after the fourth stays queued for the next call, which bounds the work if
// marks keep coming.
void RebuildDirtyLayouts() {
    UiRegistry& ui = Ui();
    static std::vector<Handle<RectTransform>> work;
    for (int pass = 0; pass < 4 && !ui.dirtyLayouts.empty(); ++pass) {
        work.swap(ui.dirtyLayouts);
        ui.dirtyLayouts.clear();
        for (std::size_t i = 0; i < work.size(); ++i) {
            // Handles are resolved at each use, since a queued rect may have been destroyed since
            // it was marked.
            RectTransform* rt = work[i].Get();
            if (!rt || !rt->gameObject()->activeInHierarchy()) continue;
            // A root inside another dirty root is rebuilt with it.
            bool covered = false;
            // If both a panel and a list inside it are queued, the list is skipped and the panel's
            // rebuild lays it out.
            for (std::size_t k = 0; k < work.size() && !covered; ++k) {
                RectTransform* other = work[k].Get();
                covered = k != i && other && other != rt && rt->IsChildOf(other) &&
                          other->gameObject()->activeInHierarchy();
            }
            if (!covered) Rebuild(rt);
        }
        work.clear();
    }
}

}  // namespace

// Built on first use, so components can register without depending on the order of static
// initialisation.
UiRegistry& Ui() {
    static UiRegistry registry;
    return registry;
}

void ResetUi() {
    UiRegistry& ui = Ui();
    ui.canvases.Clear();
    ui.graphics.Clear();
    ui.raycasters.Clear();
    ui.selectables.Clear();
    ui.layoutGroups.Clear();
    ui.layoutElements.Clear();
    ui.fitters.Clear();
    ui.pendingRects.clear();
    ui.dirtyLayouts.clear();
    ui.rebuilding = false;
}

RectTransform* RectOf(const Component* c) {
    if (!c || !c->gameObject()) return nullptr;
    return dynamic_cast<RectTransform*>(c->gameObject()->transform());
}

// Climbs from the rect while each parent has an enabled group. For an item in a row group, inside
// a column group, inside a plain panel, the column becomes the root. The climb stops at the first
// parent without a group, even if one higher up has one.
void MarkLayoutForRebuild(RectTransform* rect) {
    UiRegistry& ui = Ui();
    if (!rect || ui.rebuilding || !GameObjectAccess::IsLive(rect->gameObject())) return;
    RectTransform* root = HasEnabledController(rect) ? rect : nullptr;
    for (auto* p = dynamic_cast<RectTransform*>(rect->parent()); p && HasEnabledGroup(p);
         p = dynamic_cast<RectTransform*>(p->parent()))
        root = p;
    // No controller here and no group directly above, so no layout depends on this rect.
    if (!root) return;
    // One entry per root is enough, however many of its children changed.
    for (auto& h : ui.dirtyLayouts)
        if (h.Get() == root) return;
    ui.dirtyLayouts.emplace_back(root);
}

void UpdateCanvases() {
    UiRegistry& ui = Ui();
    // Rects built from content or copied wait for their first update.
    if (!ui.pendingRects.empty()) {
        static std::vector<Handle<RectTransform>> pending;
        // Swapping first means rects queued during the updates go into the registry's list, not
        // the one being iterated.
        pending.swap(ui.pendingRects);
        for (auto& h : pending)
            if (RectTransform* rt = h.Get()) rt->EnsureUpToDate();
        pending.clear();
    }
    for (Canvas* c : ui.canvases.all()) c->UpdatePlacement();
    // Walks start at root canvases only, so a nested canvas does not start a second walk of its
    // own. This comes before the change checks and the rebuild, which then see the edited rects.
    for (Canvas* c : ui.canvases.all())
        if (RectTransform* rt = c->rectTransform(); rt && c->isRootCanvas()) SyncEditedRects(rt);
    for (Graphic* g : ui.graphics.all()) g->CheckForChanges();
    for (LayoutGroup* g : ui.layoutGroups.all()) UiAccess::CheckForChanges(*g);
    for (LayoutElement* e : ui.layoutElements.all()) UiAccess::CheckForChanges(*e);
    for (ContentSizeFitter* f : ui.fitters.all()) UiAccess::CheckForChanges(*f);
    // Runs after all the checks above, so changes found in this update are laid out in the same
    // update.
    RebuildDirtyLayouts();
    for (Selectable* s : ui.selectables.all()) UiAccess::RefreshState(*s);
}

}  // namespace detail

// Rebuilds whether or not anything is marked, and leaves the queue alone, so a root already queued
// is rebuilt again at the next update. For an inactive root the layout walks do nothing.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* layoutRoot) {
    if (!layoutRoot) return;
    detail::Rebuild(layoutRoot);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) { detail::MarkLayoutForRebuild(rect); }

}  // namespace engine
