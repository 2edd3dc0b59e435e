/*
 * Answers how far the groups at and above an object fade it and whether they allow its use. Both
 * static queries climb from the object towards the top of the tree, taking at most one group from
 * each object, and stop early at a group that ignores its parents. Awake stores a link in the
 * RectTransform that spares the climb a component search.
 */
#include "engine/ui/CanvasGroup.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {

ENGINE_REGISTER(CanvasGroup);

CanvasGroup::~CanvasGroup() { OnDestroy(); }

void CanvasGroup::Reflect(Reflector<CanvasGroup>& r) {
    r.field("alpha", &CanvasGroup::alpha);
    r.field("interactable", &CanvasGroup::interactable);
    r.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    r.field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void CanvasGroup::Awake() {
    linkedRect = detail::RectOf(this);
    if (linkedRect && !detail::UiAccess::group(*linkedRect)) detail::UiAccess::group(*linkedRect) = this;
}

void CanvasGroup::OnDestroy() {
    if (linkedRect && detail::UiAccess::group(*linkedRect) == this)
        detail::UiAccess::group(*linkedRect) = nullptr;
    linkedRect = nullptr;
}

// Infinite values also read as 0, even positive infinity.
float CanvasGroup::effectiveAlpha() const { return std::isfinite(alpha) ? Mathf::Clamp01(alpha) : 0.0f; }

namespace {

// The enabled canvas group on an object. UI objects keep a link to theirs, so the common case
// costs no component search.
const CanvasGroup* GroupOn(const Transform* t) {
    if (auto* rt = dynamic_cast<const RectTransform*>(t)) {
        const CanvasGroup* g = detail::UiAccess::group(*const_cast<RectTransform*>(rt));
        return g && g->isActiveAndEnabled() ? g : nullptr;
    }
    for (auto& c : t->gameObject()->Components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->isActiveAndEnabled()) return g;
    return nullptr;
}

}  // namespace

bool CanvasGroup::GroupsAllowInteraction(const Transform* t) {
    for (; t; t = t->parent()) {
        const CanvasGroup* g = GroupOn(t);
        if (!g) continue;
        // interactable is tested before ignoreParentGroups, so a group that ignores its parents
        // can still forbid use itself.
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) return true;
    }
    return true;
}

float CanvasGroup::GroupAlpha(const Transform* t) {
    float a = 1.0f;
    for (; t; t = t->parent()) {
        const CanvasGroup* g = GroupOn(t);
        if (!g) continue;
        // Groups of 0.5 and 0.8 on the way up give 0.4; if the lower one, 0.5, ignores its
        // parents, the climb ends at 0.5.
        a *= g->effectiveAlpha();
        if (g->ignoreParentGroups) return a;
    }
    return a;
}

}  // namespace engine
