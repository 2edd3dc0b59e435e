/*
 * Keeps enabled size overrides in the UI registry and answers size queries for a rect. The fields
 * are plain data with no setters, so CheckForChanges compares them with a stored copy and marks
 * the layout when they differ. The queries at the bottom read components through ILayoutElement,
 * which lets overrides, groups and other elements on one object compete by priority. They report
 * what those elements hold at that moment and calculate no inputs themselves.
 */
#include "engine/ui/LayoutElement.hpp"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.hpp"
#include "engine/ui/LayoutUtility.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {

ENGINE_REGISTER(LayoutElement);

LayoutElement::~LayoutElement() { detail::Ui().layoutElements.Remove(this); }

void LayoutElement::Reflect(Reflector<LayoutElement>& r) {
    r.field("ignoreLayout", &LayoutElement::ignoreLayout);
    r.field("minWidth", &LayoutElement::minWidth);
    r.field("minHeight", &LayoutElement::minHeight);
    r.field("preferredWidth", &LayoutElement::preferredWidth);
    r.field("preferredHeight", &LayoutElement::preferredHeight);
    r.field("flexibleWidth", &LayoutElement::flexibleWidth);
    r.field("flexibleHeight", &LayoutElement::flexibleHeight);
}

void LayoutElement::OnEnable() {
    detail::Ui().layoutElements.Add(this);
    CheckForChanges();
    // Marked even if no field changed, because enabling alone alters the sizes reported. A second
    // mark for the same root is dropped.
    detail::MarkLayoutForRebuild(detail::RectOf(this));
}

void LayoutElement::OnDisable() {
    detail::Ui().layoutElements.Remove(this);
    detail::MarkLayoutForRebuild(detail::RectOf(this));
}

void LayoutElement::CheckForChanges() {
    const float now[7] = {minWidth,       minHeight, preferredWidth, preferredHeight, flexibleWidth,
                          flexibleHeight, 0.0f};
    bool changed = seenIgnore != ignoreLayout;
    // NaN never equals itself, so two NaNs are treated as equal here. Otherwise a NaN field would
    // mark the layout on every check.
    for (int i = 0; i < 6; ++i)
        if (!(now[i] == seen[i]) && !(std::isnan(now[i]) && std::isnan(seen[i]))) changed = true;
    if (!changed) return;
    for (int i = 0; i < 7; ++i) seen[i] = now[i];
    seenIgnore = ignoreLayout;
    detail::MarkLayoutForRebuild(detail::RectOf(this));
}

// ---------------------------------------------------------------- LayoutUtility

namespace {

// Picks one value per query. With 120 at priority 0 and 80 at priority 1 the result is 80, but if
// the priority 1 element holds -1 it is skipped and 120 stands.
template <class Get>
float Property(const RectTransform* rect, Get get, float fallback) {
    if (!rect) return fallback;
    float best = fallback;
    int bestPriority = std::numeric_limits<int>::min();
    for (auto& c : rect->gameObject()->Components()) {
        auto* e = dynamic_cast<const ILayoutElement*>(c.get());
        if (!e || !e->IsLayoutActive()) continue;
        const float v = get(*e);
        // Infinity is skipped as well, so the result is finite whenever the fallback is.
        if (!(v >= 0.0f) || !std::isfinite(v)) continue;  // no opinion (negative or NaN)
        const int priority = e->layoutPriority();
        if (priority > bestPriority) {
            best = v;
            bestPriority = priority;
        } else if (priority == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return Property(
        rect, [axis](const ILayoutElement& e) { return e.LayoutMin(axis); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    const float pref = Property(
        rect, [axis](const ILayoutElement& e) { return e.LayoutPreferred(axis); }, 0.0f);
    // A minimum of 100 with a preferred size of 60 gives 100.
    return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return Property(
        rect, [axis](const ILayoutElement& e) { return e.LayoutFlexible(axis); }, 0.0f);
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    // A null rect counts as ignoring layout, so callers have nothing to place.
    if (!rect) return true;
    for (auto& c : rect->gameObject()->Components())
        if (auto* e = dynamic_cast<const LayoutElement*>(c.get());
            e && e->isActiveAndEnabled() && e->ignoreLayout)
            return true;
    return false;
}

}  // namespace engine
