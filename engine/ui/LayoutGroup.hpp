#pragma once
// Base of the layout groups: places the active children of its object (those not ignoring
// layout) inside its rect less the padding, aligned by childAlignment, and reports the space
// they need as its own minimum / preferred / flexible size. Children are placed from the
// parent's top-left corner (their anchors are set there).

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/render/TextLayout.hpp"
#include "engine/ui/LayoutInterfaces.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

struct RectOffset {
    ENGINE_RECORD(RectOffset)

public:
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    // Summed wide: content may hold any int, and two large sides must not overflow.
    int horizontal() const { return Saturate(static_cast<long long>(left) + right); }
    int vertical() const { return Saturate(static_cast<long long>(top) + bottom); }

    static void Reflect(Reflector<RectOffset>& r) {
        r.field("left", &RectOffset::left);
        r.field("right", &RectOffset::right);
        r.field("top", &RectOffset::top);
        r.field("bottom", &RectOffset::bottom);
    }

private:
    static int Saturate(long long v) {
        return static_cast<int>(
            std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
};

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
    ENGINE_TYPE(LayoutGroup, Behaviour)

public:
    ~LayoutGroup() override;

    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UPPER_LEFT;

    void CalculateLayoutInputHorizontal() override;
    float LayoutMin(int axis) const override { return totalMin[Axis(axis)]; }
    float LayoutPreferred(int axis) const override { return totalPreferred[Axis(axis)]; }
    float LayoutFlexible(int axis) const override { return totalFlexible[Axis(axis)]; }
    bool IsLayoutActive() const override { return isActiveAndEnabled(); }

    RectTransform* rectTransform() const;
    // The children laid out by the last rebuild.
    const std::vector<RectTransform*>& rectChildren() const { return children; }

    // Padding beyond this on a side is a content error: clamped, so sums stay exact in float.
    static constexpr int MAX_PADDING = 1000000;

    static void Reflect(Reflector<LayoutGroup>& r);

protected:
    void OnEnable() override;
    void OnDisable() override;

    // Every setting of the derived group, for change detection.
    virtual void AppendSettings(std::vector<float>& out) const;

    void CollectChildren();
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    // Where content `requiredSpaceWithoutPadding` long starts along an axis, by the alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // 0, 0.5 or 1: the alignment's share of spare space before the content.
    float GetAlignmentOnAxis(int axis) const;
    // Places a child `pos` from the parent's left (axis 0) or top (axis 1) edge, at `size`
    // or keeping its size.
    void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    void SetChildAlongAxis(RectTransform* child, int axis, float pos);
    float RectSize(int axis) const;
    // The padding and alignment as laid out: out-of-range content values are logged and clamped
    // (padding) or replaced by UPPER_LEFT (alignment).
    RectOffset SafePadding() const;
    TextAnchor SafeAlignment() const;
    float PaddingAlong(int axis) const;  // left + right or top + bottom
    float PaddingStart(int axis) const;  // left or top
    static int Axis(int axis) { return axis == 0 ? 0 : 1; }

    std::vector<RectTransform*> children;
    float totalMin[2] = {0.0f, 0.0f};
    float totalPreferred[2] = {0.0f, 0.0f};
    float totalFlexible[2] = {0.0f, 0.0f};

private:
    friend struct detail::UiAccess;
    // Notices changed settings and children once a frame.
    void CheckForChanges();

    std::vector<float> seenSettings, scratchSettings;
    std::vector<std::pair<const Transform*, bool>> seenChildren;
};

}  // namespace engine
