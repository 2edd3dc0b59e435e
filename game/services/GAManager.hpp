#pragma once
// Listens to the engine's log and does nothing with what it hears: the hook where a build with an
// outside crash reporter would forward errors.

#include "engine/core/Core.hpp"

class GAManager : public engine::Behaviour {
    ENGINE_TYPE(GAManager, engine::Behaviour)

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int logSink = 0;
};
