#pragma once
// The sizes the layout system sees for an object: for each of minimum, preferred and flexible,
// the value of its highest-priority layout element that has one (the largest on a tie), 0 when
// none does. Preferred is never below minimum.

#include "engine/ui/RectTransform.hpp"

namespace engine {

class LayoutUtility {
public:
    static float GetMinSize(const RectTransform* rect, int axis);
    static float GetPreferredSize(const RectTransform* rect, int axis);
    static float GetFlexibleSize(const RectTransform* rect, int axis);
    static float GetMinWidth(const RectTransform* rect) { return GetMinSize(rect, 0); }
    static float GetMinHeight(const RectTransform* rect) { return GetMinSize(rect, 1); }
    static float GetPreferredWidth(const RectTransform* rect) { return GetPreferredSize(rect, 0); }
    static float GetPreferredHeight(const RectTransform* rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleWidth(const RectTransform* rect) { return GetFlexibleSize(rect, 0); }
    static float GetFlexibleHeight(const RectTransform* rect) { return GetFlexibleSize(rect, 1); }
    // Whether an enabled LayoutElement takes the object out of its parent's layout.
    static bool IgnoresLayout(const RectTransform* rect);
};

}  // namespace engine
