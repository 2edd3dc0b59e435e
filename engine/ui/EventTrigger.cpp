/*
 * Passes a pointer's press and release on an object to two events bound in content; the pointer
 * data itself is not handed on.
 */
#include "engine/ui/EventTrigger.hpp"

namespace engine {

ENGINE_REGISTER(EventTrigger);

void EventTrigger::Reflect(Reflector<EventTrigger>& r) {
    r.field("onPointerDown", &EventTrigger::onPointerDown);
    r.field("onPointerUp", &EventTrigger::onPointerUp);
}

void EventTrigger::OnPointerDown(PointerEventData& /*eventData*/) {
    onPointerDown.Invoke(this, "onPointerDown");
}

void EventTrigger::OnPointerUp(PointerEventData& /*eventData*/) { onPointerUp.Invoke(this, "onPointerUp"); }

}  // namespace engine
