#pragma once
// Sizes its own rect to what its contents report: a text's preferred size, or the space a
// layout group on the same object needs (a scroll list's content growing with its items).

#include "engine/core/Behaviour.hpp"
#include "engine/ui/LayoutInterfaces.hpp"

namespace engine {

ENGINE_ENUM(FitMode, UNCONSTRAINED, MIN_SIZE, PREFERRED_SIZE)

namespace detail {
struct UiAccess;
}

class ContentSizeFitter : public Behaviour, public ILayoutSelfController {
    ENGINE_TYPE(ContentSizeFitter, Behaviour)

public:
    ~ContentSizeFitter() override;

    FitMode horizontalFit = FitMode::UNCONSTRAINED;
    FitMode verticalFit = FitMode::UNCONSTRAINED;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    static void Reflect(Reflector<ContentSizeFitter>& r);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::UiAccess;
    // Notices changed settings once a frame.
    void CheckForChanges();

    void Fit(int axis);
    FitMode seenHorizontal = FitMode::UNCONSTRAINED;
    FitMode seenVertical = FitMode::UNCONSTRAINED;
};

}  // namespace engine
