#pragma once
// The win screen's parts (the HUD's winScreen), filled by the battle's end: the gems of the win,
// the win message, the battle's time, the opponents' portraits of a tournament, the two layouts'
// backgrounds and where the gem fly-in lands in each.

#include "engine/core/Core.hpp"

namespace engine {
class Text;
}  // namespace engine

class WinMenu : public engine::Behaviour {
    ENGINE_TYPE(WinMenu, engine::Behaviour)

public:
    engine::Handle<engine::Text> gemsText;
    engine::Handle<engine::Text> winMessageText;
    engine::Handle<engine::Text> timeText;
    engine::Handle<engine::GameObject> tournamentModeProfiles;  // one child per opponent, by type name
    engine::Handle<engine::GameObject> titleText;
    engine::Handle<engine::GameObject> endlessBackground;
    engine::Handle<engine::GameObject> standardBackground;
    engine::Handle<engine::Text> gemsEndlessText;
    engine::Handle<engine::GameObject> gemLandingPad;
    engine::Handle<engine::GameObject> gemLandingPadTournament;

    static void Reflect(engine::Reflector<WinMenu>& r);
};
