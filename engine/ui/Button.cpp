/*
 * Pointer clicks and calls from code share one path through Press, which invokes onClick only
 * while the button is enabled and interactable.
 */
#include "engine/ui/Button.hpp"

namespace engine {

ENGINE_REGISTER(Button);

void Button::Reflect(Reflector<Button>& r) {
    r.field("onClick", &Button::onClick);
    r.method("Press", &Button::Press);
}

void Button::OnPointerClick(PointerEventData& /*eventData*/) { Press(); }

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke(this, "onClick");
}

}  // namespace engine
