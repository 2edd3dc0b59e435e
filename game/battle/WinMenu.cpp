/*
 * Registers the win screen with the engine and exposes its handles by name for reflection. It has
 * no behaviour of its own: whatever fills the screen works directly on the public handles.
 */
#include "game/battle/WinMenu.hpp"

#include "engine/ui/Text.hpp"

ENGINE_REGISTER(WinMenu);

void WinMenu::Reflect(engine::Reflector<WinMenu>& r) {
    r.field("gemsText", &WinMenu::gemsText);
    r.field("winMessageText", &WinMenu::winMessageText);
    r.field("timeText", &WinMenu::timeText);
    r.field("tournamentModeProfiles", &WinMenu::tournamentModeProfiles);
    r.field("titleText", &WinMenu::titleText);
    r.field("endlessBackground", &WinMenu::endlessBackground);
    r.field("standardBackground", &WinMenu::standardBackground);
    r.field("gemsEndlessText", &WinMenu::gemsEndlessText);
    r.field("gemLandingPad", &WinMenu::gemLandingPad);
    r.field("gemLandingPadTournament", &WinMenu::gemLandingPadTournament);
}
