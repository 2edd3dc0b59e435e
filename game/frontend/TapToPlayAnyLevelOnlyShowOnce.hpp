#pragma once
// The one-time notice that any level can be replayed once the campaign is finished.

#include "engine/core/Core.hpp"

class TapToPlayAnyLevelOnlyShowOnce : public engine::Behaviour {
    ENGINE_TYPE(TapToPlayAnyLevelOnlyShowOnce, engine::Behaviour)

public:
    static constexpr const char* KEY = "HasSeenTheTapToPlayAnyLevelNotifications";

    void Close();

    static void Reflect(engine::Reflector<TapToPlayAnyLevelOnlyShowOnce>& r);

protected:
    void Start() override;
};
