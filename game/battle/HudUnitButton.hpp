#pragma once
// One build button of the HUD: its kind, its price, and while units of its kind wait in the
// friendly build queue, their count and the build timer of the head of the queue.

#include "engine/core/Core.hpp"
#include "game/battle/Unit.hpp"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class HudUnitButton : public engine::Behaviour {
    ENGINE_TYPE(HudUnitButton, engine::Behaviour)

public:
    engine::Handle<engine::Image> buildTimer;  // filled image
    engine::Handle<engine::Text> queueCount;
    engine::Handle<engine::Button> cancelButton;
    Unit::Type unitType = Unit::Type::MINER;
    engine::Handle<engine::Text> cost;
    bool hasLoadedUnitTypeBuildTime = false;  // the first frame's template check has run
    int numToShow = 0;

    // The cancel button's handler: the last queued unit of this kind is refunded.
    void CancelButton();

    static void Reflect(engine::Reflector<HudUnitButton>& r);

protected:
    void Update() override;

private:
    void ShowQueue(bool shown);
};
