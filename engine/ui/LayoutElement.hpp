#pragma once
// Overrides the sizes an object reports to the layout group that places it. A negative value
// leaves that size to the object's other components (a text's preferred size, an image's
// sprite size); ignoreLayout takes the object out of its parent's layout altogether.

#include "engine/core/Behaviour.hpp"
#include "engine/ui/LayoutInterfaces.hpp"

namespace engine {

namespace detail {
struct UiAccess;
}

class LayoutElement : public Behaviour, public ILayoutElement {
    ENGINE_TYPE(LayoutElement, Behaviour)

public:
    ~LayoutElement() override;

    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;

    float LayoutMin(int axis) const override { return axis == 0 ? minWidth : minHeight; }
    float LayoutPreferred(int axis) const override { return axis == 0 ? preferredWidth : preferredHeight; }
    float LayoutFlexible(int axis) const override { return axis == 0 ? flexibleWidth : flexibleHeight; }
    int layoutPriority() const override { return 1; }
    bool IsLayoutActive() const override { return isActiveAndEnabled(); }

    static void Reflect(Reflector<LayoutElement>& r);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::UiAccess;
    // Notices changed values once a frame.
    void CheckForChanges();

    float seen[7] = {};
    bool seenIgnore = false;
};

}  // namespace engine
