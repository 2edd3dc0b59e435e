#pragma once
// Timed hiding of short-lived objects. SetInActiveAfterTime waits from each time its object is
// shown; SetInActiveAfterTimeOnDemand waits only once StartTimer is called (a flame that trails
// an arrow is left to burn out after the arrow lands). Both wait on scaled game time and then
// hide their object, which gives a pooled effect back to its pool. The wait stops with the
// object: hiding it early and showing it again starts afresh.

#include "engine/core/Core.hpp"

class SetInActiveAfterTime : public engine::Behaviour {
    ENGINE_TYPE(SetInActiveAfterTime, engine::Behaviour)

public:
    float secondsToWait = 0.0f;

    static void Reflect(engine::Reflector<SetInActiveAfterTime>& r);

protected:
    void OnEnable() override;
};

class SetInActiveAfterTimeOnDemand : public engine::Behaviour {
    ENGINE_TYPE(SetInActiveAfterTimeOnDemand, engine::Behaviour)

public:
    float secondsToWait = 0.0f;

    // Starts the wait; called from code, buttons or animation events.
    void StartTimer();

    static void Reflect(engine::Reflector<SetInActiveAfterTimeOnDemand>& r);
};
