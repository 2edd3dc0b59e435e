#pragma once
// A screen that is not built yet ("Shop", "Achievements", "Tournament", "VudazizEridoPlay"): it
// names itself and its one button (and the back key) goes on where that screen would lead.

#include <string>

#include "engine/core/Core.hpp"

class SceneStandIn : public engine::Behaviour {
    ENGINE_TYPE(SceneStandIn, engine::Behaviour)

public:
    std::string nextScene = "MainMenu";
    // The way on from the shop: the scene the player came from, when there was one, except that
    // the campaign's way from `redirectFrom` goes on to `redirectTo` (the armory to the map).
    bool backToPreviousScene = false;
    std::string redirectFrom;
    std::string redirectTo;

    void ContinueButton();
    // The scene the button leads to now.
    std::string Destination() const;

    static void Reflect(engine::Reflector<SceneStandIn>& r);

protected:
    void Update() override;
};
