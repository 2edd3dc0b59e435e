#pragma once
// The defeat screen's hint, filled each time the screen shows: the level's tip (a tournament
// opponent's winning line once opponents exist), then the "extra_fail" interstitial is asked for.

#include "engine/core/Core.hpp"

namespace engine {
class Text;
}  // namespace engine

class DefeatMenu : public engine::Behaviour {
    ENGINE_TYPE(DefeatMenu, engine::Behaviour)

public:
    engine::Handle<engine::Text> description;

    static void Reflect(engine::Reflector<DefeatMenu>& r);

protected:
    void OnEnable() override;
};
