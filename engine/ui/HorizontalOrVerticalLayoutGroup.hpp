#pragma once
// Rows and columns. Children sit one after another along the group's axis, `spacing` apart.
// With childControlWidth/Height the group sizes them: between their minimum and preferred
// sizes as space allows, then sharing what is left by their flexible sizes (childForceExpand
// counts every child as at least 1 flexible). Without it they keep their own sizes and the
// group only places them. Across the axis each child fills the padded rect when it is
// flexible (or forced), otherwise its preferred size, aligned by childAlignment.

#include "engine/ui/LayoutGroup.hpp"

namespace engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    ENGINE_TYPE(HorizontalOrVerticalLayoutGroup, LayoutGroup)

public:
    float spacing = 0.0f;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;

    static void Reflect(Reflector<HorizontalOrVerticalLayoutGroup>& r);

protected:
    void AppendSettings(std::vector<float>& out) const override;
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_TYPE(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)

public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_TYPE(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)

public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

}  // namespace engine
