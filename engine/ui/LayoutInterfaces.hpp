#pragma once
// What the layout system asks of components. A layout element reports its minimum,
// preferred and flexible sizes (negative: no opinion); a layout controller sets sizes and
// positions: a group those of its children, a self controller (ContentSizeFitter) its own.
//
// A rebuild runs, for the whole subtree of a layout root: every element's horizontal inputs
// (children before parents), every controller's horizontal layout (parents before children,
// a self controller before a group on the same object), then the same vertically, so that a
// text's preferred height is measured at the width it was given.

namespace engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    // Sizes along an axis (0 horizontal, 1 vertical) in the parent's units.
    virtual float LayoutMin(int /*axis*/) const { return -1.0f; }
    virtual float LayoutPreferred(int /*axis*/) const { return -1.0f; }
    virtual float LayoutFlexible(int /*axis*/) const { return -1.0f; }
    // Among an object's elements, a higher priority's values win (LayoutElement: 1).
    virtual int layoutPriority() const { return 0; }
    // Whether it takes part now (an enabled behaviour on an active object).
    virtual bool IsLayoutActive() const = 0;
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// A controller of its own rect rather than its children's.
class ILayoutSelfController : public ILayoutController {};

}  // namespace engine
