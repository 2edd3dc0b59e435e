#pragma once
// Clips everything below it to its rect (its axis-aligned box on screen when rotated); masks
// inside masks clip to the overlap. Pointers outside the rect reach nothing below it. The
// object's own graphic draws when showMaskGraphic is on (a panel that is also the viewport).

#include "engine/core/Behaviour.hpp"

namespace engine {

class RectTransform;

class Mask : public Behaviour {
    ENGINE_TYPE(Mask, Behaviour)

public:
    ~Mask() override;

    bool showMaskGraphic = true;

    static void Reflect(Reflector<Mask>& r);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    RectTransform* linkedRect = nullptr;
};

}  // namespace engine
