#pragma once
// The campaign map's menu: gems and upgrade points with their reminder badges, and the ways to the
// armory, the shop and the main menu.

#include "engine/core/Core.hpp"

namespace engine {
class Text;
}  // namespace engine

class MapMenu : public engine::Behaviour {
    ENGINE_TYPE(MapMenu, engine::Behaviour)

public:
    engine::Handle<engine::Text> gemsText;
    engine::Handle<engine::Text> upgradePointsText;
    engine::Handle<engine::GameObject> gemsToSpendNotification;
    engine::Handle<engine::GameObject> upgradePointsToSpendNotification;

    // The gems badge shows from this many gems on.
    static constexpr int GEMS_TO_SPEND = 20;

    void LoadArmory();
    void LoadShop();
    void Back();

    static void Reflect(engine::Reflector<MapMenu>& r);

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};
