#pragma once
// Base of the layout groups: places the active children of its object (those not ignoring
// layout) inside its rect less the padding, aligned by childAlignment, and reports the space
// they need as its own minimum / preferred / flexible size. Children are placed from the
// parent's top-left corner (their anchors are set there).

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

    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }

    static void Reflect(Reflector<RectOffset>& r) {
        r.field("left", &RectOffset::left);
        r.field("right", &RectOffset::right);
        r.field("top", &RectOffset::top);
        r.field("bottom", &RectOffset::bottom);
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

    // Engine-internal: notices changed settings and children once a frame.
    void CheckForChanges();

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
    static int Axis(int axis) { return axis == 0 ? 0 : 1; }

    std::vector<RectTransform*> children;
    float totalMin[2] = {0.0f, 0.0f};
    float totalPreferred[2] = {0.0f, 0.0f};
    float totalFlexible[2] = {0.0f, 0.0f};

private:
    std::vector<float> seenSettings, scratchSettings;
    std::vector<std::pair<const Transform*, bool>> seenChildren;
};

}  // namespace engine
