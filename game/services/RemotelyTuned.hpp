#pragma once
// Base of the components that react to remote tuning. Each one registers with the remote tuning
// listeners when it starts and removes itself when it is destroyed; it hears only updates that come
// after its start. A subclass that needs the values at start reads them itself.

#include "engine/core/Core.hpp"

class RemotelyTuned : public engine::Behaviour {
    ENGINE_TYPE(RemotelyTuned, engine::Behaviour)

public:
    // Called after each remote tuning update.
    virtual void RemoteVariablesUpdated() {}

protected:
    // Subclasses that override these call them.
    void Start() override;
    void OnDestroy() override;

private:
    bool isListening = false;
};
