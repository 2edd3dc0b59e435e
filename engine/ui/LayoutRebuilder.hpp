#pragma once
// Layouts rebuild by themselves before the UI is hit-tested or drawn whenever something that
// feeds them changed (children, sizes, texts, settings). Code that needs the result at once,
// within the same frame, asks for it here.

#include "engine/ui/RectTransform.hpp"

namespace engine {

class LayoutRebuilder {
public:
    // Lays out the subtree of `layoutRoot` now: inputs bottom-up, then sizes and positions
    // top-down, horizontally first and then vertically.
    static void ForceRebuildLayoutImmediate(RectTransform* layoutRoot);
    // Asks for the layout that `rect` takes part in to be rebuilt before the next hit test or
    // draw (done automatically for the usual changes).
    static void MarkLayoutForRebuild(RectTransform* rect);
};

}  // namespace engine
