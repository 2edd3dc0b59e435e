/*
 * Links a mask to its object's RectTransform when it awakes and unlinks it on destruction.
 */
#include "engine/ui/Mask.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {

ENGINE_REGISTER(Mask);

Mask::~Mask() { OnDestroy(); }

void Mask::Reflect(Reflector<Mask>& r) { r.field("showMaskGraphic", &Mask::showMaskGraphic); }

void Mask::Awake() {
    linkedRect = detail::RectOf(this);
    // The first mask to awake keeps the slot; a later one leaves it alone.
    if (linkedRect && !detail::UiAccess::mask(*linkedRect)) detail::UiAccess::mask(*linkedRect) = this;
}

void Mask::OnDestroy() {
    if (linkedRect && detail::UiAccess::mask(*linkedRect) == this)
        detail::UiAccess::mask(*linkedRect) = nullptr;
    // Makes a second call do nothing, as the destructor calls this again.
    linkedRect = nullptr;
}

}  // namespace engine
