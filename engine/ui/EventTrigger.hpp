#pragma once
// Content bindings for a pointer going down on an object and coming up again, for controls that
// act while they are held rather than on a click (a button held to keep the view on something,
// the release of a drag on a background). The pointer-up goes to the object the pointer went
// down on, wherever it comes up.

#include "engine/core/Behaviour.hpp"
#include "engine/events/PersistentEvent.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace engine {

class EventTrigger : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
    ENGINE_TYPE(EventTrigger, Behaviour)

public:
    PersistentEvent onPointerDown;
    PersistentEvent onPointerUp;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    static void Reflect(Reflector<EventTrigger>& r);
};

}  // namespace engine
