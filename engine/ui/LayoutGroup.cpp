/*
 * Holds what the layout groups share: noticing changes, gathering children, and the padding and
 * alignment arithmetic used to place them. CheckForChanges compares the settings and the child
 * list with stored copies and marks the layout when either differs. In a rebuild the horizontal
 * input step refills the child list, which stays in use until the next one. Derived groups then
 * store their totals per axis and place children through SetChildAlongAxis.
 */
#include "engine/ui/LayoutGroup.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/ui/LayoutUtility.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {

ENGINE_REGISTER(LayoutGroup);

LayoutGroup::~LayoutGroup() { detail::Ui().layoutGroups.Remove(this); }

void LayoutGroup::Reflect(Reflector<LayoutGroup>& r) {
    r.field("padding", &LayoutGroup::padding);
    r.field("childAlignment", &LayoutGroup::childAlignment);
}

RectTransform* LayoutGroup::rectTransform() const { return detail::RectOf(this); }

void LayoutGroup::OnEnable() {
    detail::Ui().layoutGroups.Add(this);
    CheckForChanges();
    detail::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnDisable() {
    detail::Ui().layoutGroups.Remove(this);
    detail::MarkLayoutForRebuild(rectTransform());
}

// A derived group that adds settings must append them too, or edits to them go unnoticed.
void LayoutGroup::AppendSettings(std::vector<float>& out) const {
    out.push_back(static_cast<float>(padding.left));
    out.push_back(static_cast<float>(padding.right));
    out.push_back(static_cast<float>(padding.top));
    out.push_back(static_cast<float>(padding.bottom));
    out.push_back(static_cast<float>(childAlignment));
}

void LayoutGroup::CheckForChanges() {
    bool changed = false;
    scratchSettings.clear();
    AppendSettings(scratchSettings);
    if (scratchSettings != seenSettings) {
        // The swap leaves the old values in the scratch vector, which is cleared on the next
        // check, so both buffers are reused.
        seenSettings.swap(scratchSettings);
        changed = true;
    }
    // Children added, removed, reordered, shown or hidden.
    const auto& kids = transform()->Children();
    // The size test comes first, so the loop indexes both lists only when their lengths match.
    // Stored child pointers are compared but not dereferenced, since a removed child may already
    // be gone.
    bool childrenChanged = kids.size() != seenChildren.size();
    for (std::size_t i = 0; !childrenChanged && i < kids.size(); ++i)
        childrenChanged = seenChildren[i].first != kids[i] ||
                          seenChildren[i].second != kids[i]->gameObject()->activeInHierarchy();
    if (childrenChanged) {
        seenChildren.resize(kids.size());
        for (std::size_t i = 0; i < kids.size(); ++i)
            seenChildren[i] = {kids[i], kids[i]->gameObject()->activeInHierarchy()};
        changed = true;
    }
    if (changed) detail::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::CollectChildren() {
    children.clear();
    for (Transform* t : transform()->Children()) {
        auto* rt = dynamic_cast<RectTransform*>(t);
        if (!rt || !rt->gameObject()->activeInHierarchy() || LayoutUtility::IgnoresLayout(rt)) continue;
        children.push_back(rt);
    }
}

// Runs before the other layout steps, so an override has to collect the children itself or call
// this one.
void LayoutGroup::CalculateLayoutInputHorizontal() { CollectChildren(); }

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    const int a = Axis(axis);
    totalMin[a] = min;
    totalPreferred[a] = preferred;
    totalFlexible[a] = flexible;
}

float LayoutGroup::RectSize(int axis) const {
    // Without a RectTransform the group measures 0 along both axes.
    const RectTransform* rt = rectTransform();
    if (!rt) return 0.0f;
    const Rect r = rt->rect();
    return axis == 0 ? r.width : r.height;
}

RectOffset LayoutGroup::SafePadding() const {
    // Works on a copy, so the public field keeps the value it was given.
    RectOffset p = padding;
    p.left = detail::ClampedInt(this, "padding.left", p.left, -MAX_PADDING, MAX_PADDING);
    p.right = detail::ClampedInt(this, "padding.right", p.right, -MAX_PADDING, MAX_PADDING);
    p.top = detail::ClampedInt(this, "padding.top", p.top, -MAX_PADDING, MAX_PADDING);
    p.bottom = detail::ClampedInt(this, "padding.bottom", p.bottom, -MAX_PADDING, MAX_PADDING);
    return p;
}

TextAnchor LayoutGroup::SafeAlignment() const {
    return detail::KnownEnum(this, "childAlignment", childAlignment, TextAnchor::UPPER_LEFT);
}

float LayoutGroup::PaddingAlong(int axis) const {
    const RectOffset p = SafePadding();
    return static_cast<float>(axis == 0 ? p.horizontal() : p.vertical());
}

float LayoutGroup::PaddingStart(int axis) const {
    const RectOffset p = SafePadding();
    return static_cast<float>(axis == 0 ? p.left : p.top);
}

// The enum value is read as a cell in rows of three. Value 5 gives 5 % 3 = 2, so 1.0 across, and 5
// / 3 = 1, so 0.5 down.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(SafeAlignment());
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// With a size of 200, padding of 10 on both sides, content of 100 and alignment 0.5, the surplus
// is 80 and the start is 10 + 40 = 50. Content of 220 makes the surplus -40 and the start -10, so
// centred content overflows evenly at both ends.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float surplus = RectSize(axis) - (requiredSpaceWithoutPadding + PaddingAlong(axis));
    return PaddingStart(axis) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    if (!child) return;
    // A NaN or infinite value would otherwise reach the child's rect, so it becomes 0.
    if (!std::isfinite(pos)) pos = 0.0f;
    if (!std::isfinite(size)) size = 0.0f;
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectEdge::LEFT : RectEdge::TOP, pos, size);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    if (!child) return;
    // The current size is read before the call, because placing the child rewrites its rect.
    const Rect r = child->rect();
    SetChildAlongAxis(child, axis, pos, axis == 0 ? r.width : r.height);
}

}  // namespace engine
