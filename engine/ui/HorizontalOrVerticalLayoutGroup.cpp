/*
 * Arranges children in a row or a column with one shared algorithm; the two concrete classes only
 * pass the axis and their direction. CalcAlongAxis adds up minimum, preferred and flexible sizes
 * for an axis, and SetChildrenAlongAxis later reads those totals to divide the real size, so input
 * must be calculated before layout is set. Both take child sizes from GetChildSizes and must use
 * the same control and expand flags, or the totals would not match the sizes handed out.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/ui/LayoutUtility.hpp"

namespace engine {
namespace {
// Turns NaN and infinity into 0, so one bad value cannot spread through the running sums to the
// siblings.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

ENGINE_REGISTER(HorizontalOrVerticalLayoutGroup);
ENGINE_REGISTER(HorizontalLayoutGroup);
ENGINE_REGISTER(VerticalLayoutGroup);

void HorizontalOrVerticalLayoutGroup::Reflect(Reflector<HorizontalOrVerticalLayoutGroup>& r) {
    r.field("spacing", &HorizontalOrVerticalLayoutGroup::spacing);
    r.field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth);
    r.field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
    r.field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth);
    r.field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
}

void HorizontalOrVerticalLayoutGroup::AppendSettings(std::vector<float>& out) const {
    LayoutGroup::AppendSettings(out);
    out.push_back(spacing);
    out.push_back(childForceExpandWidth ? 1.0f : 0.0f);
    out.push_back(childForceExpandHeight ? 1.0f : 0.0f);
    out.push_back(childControlWidth ? 1.0f : 0.0f);
    out.push_back(childControlHeight ? 1.0f : 0.0f);
}

// A child the group does not size reports its current rect as both minimum and preferred, so it
// neither shrinks nor grows. Force expand is applied last and to both cases: such a child still
// gets a larger cell, and is placed inside it at its own size.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    if (!controlSize) {
        const Rect r = child->rect();
        min = preferred = Finite(axis == 0 ? r.width : r.height);
        flexible = 0.0f;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float pad = PaddingAlong(axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool force = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float gap = Finite(spacing);
    float totalMinimum = pad, totalPref = pad, totalFlex = 0.0f;
    // True when the axis runs across the group: for a row that is axis 1, for a column axis 0.
    const bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : children) {
        float min, pref, flex;
        GetChildSizes(child, axis, control, force, min, pref, flex);
        if (alongOtherAxis) {
            // Across the group the largest child decides; along it, sizes add up. Minimums of 50
            // and 80 with padding 20 give 100 across, and with spacing 10 give 20 + 60 + 90 - 10 =
            // 160 along.
            totalMinimum = std::max(min + pad, totalMinimum);
            totalPref = std::max(pref + pad, totalPref);
            totalFlex = std::max(flex, totalFlex);
        } else {
            totalMinimum += min + gap;
            totalPref += pref + gap;
            totalFlex += flex;
        }
    }
    // With no children no gap was added, so none may be taken off.
    if (!alongOtherAxis && !children.empty()) {
        totalMinimum -= gap;
        totalPref -= gap;
    }
    // Preferred never falls below minimum, which keeps the interpolation range in
    // SetChildrenAlongAxis from turning negative.
    totalPref = std::max(totalMinimum, totalPref);
    SetLayoutInputForAxis(totalMinimum, totalPref, totalFlex, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const float size = RectSize(axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool force = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = GetAlignmentOnAxis(axis);
    const float pad = PaddingAlong(axis);
    const float gap = Finite(spacing);
    const bool alongOtherAxis = isVertical != (axis == 1);

    if (alongOtherAxis) {
        const float inner = size - pad;
        for (RectTransform* child : children) {
            float min, pref, flex;
            GetChildSizes(child, axis, control, force, min, pref, flex);
            // With size 200 and padding 20, a child preferring 120 gets 120, or the full 180 once
            // it is flexible. A minimum above 180 wins and the child overflows. The inner max
            // keeps the upper bound from dropping below the lower one, which std::clamp requires.
            const float required = std::clamp(inner, min, std::max(min, flex > 0.0f ? size : pref));
            const float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                const Rect r = child->rect();
                // The child keeps its size, so the slack in its cell is split by alignment: 100 in
                // a cell of 180 at 0.5 shifts by 40.
                const float offsetInCell = (required - (axis == 0 ? r.width : r.height)) * alignment;
                SetChildAlongAxis(child, axis, start + offsetInCell);
            }
        }
        return;
    }

    float pos = PaddingStart(axis);
    float itemFlexibleMultiplier = 0.0f;
    const float surplus = size - totalPreferred[Axis(axis)];
    if (surplus > 0.0f) {
        // With nothing flexible the whole block is aligned as one; padding is taken off because
        // the total includes it. Otherwise the surplus is shared per flexible unit: 100 left over
        // among flexibles 1 and 3 is 25 per unit, so 25 and 75.
        if (totalFlexible[Axis(axis)] == 0.0f)
            pos = GetStartOffset(axis, totalPreferred[Axis(axis)] - pad);
        else if (totalFlexible[Axis(axis)] > 0.0f)
            itemFlexibleMultiplier = surplus / totalFlexible[Axis(axis)];
    }
    float minMaxLerp = 0.0f;
    // Skipped when the totals are equal, which would divide by zero. With minimum 100, preferred
    // 300 and size 200 the factor is 0.5, so a child of 40 to 120 gets 80. Below the total minimum
    // it stays 0 and the children overflow.
    if (totalMin[Axis(axis)] != totalPreferred[Axis(axis)])
        minMaxLerp = Mathf::Clamp01((size - totalMin[Axis(axis)]) /
                                    (totalPreferred[Axis(axis)] - totalMin[Axis(axis)]));
    for (RectTransform* child : children) {
        float min, pref, flex;
        GetChildSizes(child, axis, control, force, min, pref, flex);
        const float childSize = Mathf::LerpUnclamped(min, pref, minMaxLerp) + flex * itemFlexibleMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            const Rect r = child->rect();
            const float own = axis == 0 ? r.width : r.height;
            SetChildAlongAxis(child, axis, pos + (childSize - own) * alignment);
        }
        // Advances by the cell, not by the child's own size, so an uncontrolled child does not
        // shift those after it.
        pos += childSize + gap;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
// Does not repeat the base call made in the horizontal pass; it works on the child list as that
// pass left it.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

}  // namespace engine
