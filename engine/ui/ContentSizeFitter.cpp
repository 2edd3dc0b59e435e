/*
 * Resizes a rect, one axis at a time, to the minimum or preferred size that LayoutUtility reports.
 * Enabling, disabling or changing a fit mode only marks the layout for rebuild; the sizes are set
 * when SetLayoutHorizontal and SetLayoutVertical are called, and both go through Fit. While
 * enabled, the fitter is listed in the shared UI state.
 */
#include "engine/ui/ContentSizeFitter.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/LayoutUtility.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {

ENGINE_REGISTER(ContentSizeFitter);

// Removed here as well, so the list keeps no pointer to a destroyed fitter.
ContentSizeFitter::~ContentSizeFitter() { detail::Ui().fitters.Remove(this); }

void ContentSizeFitter::Reflect(Reflector<ContentSizeFitter>& r) {
    r.field("horizontalFit", &ContentSizeFitter::horizontalFit);
    r.field("verticalFit", &ContentSizeFitter::verticalFit);
}

void ContentSizeFitter::OnEnable() {
    detail::Ui().fitters.Add(this);
    // Taken here so that the first CheckForChanges does not mark the layout a second time.
    seenHorizontal = horizontalFit;
    seenVertical = verticalFit;
    detail::MarkLayoutForRebuild(detail::RectOf(this));
}

void ContentSizeFitter::OnDisable() {
    detail::Ui().fitters.Remove(this);
    detail::MarkLayoutForRebuild(detail::RectOf(this));
}

void ContentSizeFitter::CheckForChanges() {
    if (seenHorizontal == horizontalFit && seenVertical == verticalFit) return;
    seenHorizontal = horizontalFit;
    seenVertical = verticalFit;
    detail::MarkLayoutForRebuild(detail::RectOf(this));
}

void ContentSizeFitter::Fit(int axis) {
    RectTransform* rt = detail::RectOf(this);
    const FitMode mode = axis == 0
                             ? detail::KnownEnum(this, "horizontalFit", horizontalFit, FitMode::UNCONSTRAINED)
                             : detail::KnownEnum(this, "verticalFit", verticalFit, FitMode::UNCONSTRAINED);
    if (!rt || mode == FitMode::UNCONSTRAINED) return;
    const float size = mode == FitMode::MIN_SIZE ? LayoutUtility::GetMinSize(rt, axis)
                                                 : LayoutUtility::GetPreferredSize(rt, axis);
    const Rect now = rt->rect();
    // Skipping an equal size avoids touching the rect when nothing has changed.
    if ((axis == 0 ? now.width : now.height) == size) return;
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectAxis::HORIZONTAL : RectAxis::VERTICAL, size);
}

void ContentSizeFitter::SetLayoutHorizontal() { Fit(0); }
void ContentSizeFitter::SetLayoutVertical() { Fit(1); }

}  // namespace engine
