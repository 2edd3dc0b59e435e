#pragma once
// A push button: a press and release over it (no drag in between) invokes onClick, unless it
// is not interactable. onClick runs its persistent calls and run-time listeners inside the
// engine's error boundary.

#include "engine/events/PersistentEvent.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_TYPE(Button, Selectable)

public:
    PersistentEvent onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    // Clicks it from code, as a pointer would (nothing happens when it can't be used).
    void Press();

    static void Reflect(Reflector<Button>& r);
};

}  // namespace engine
