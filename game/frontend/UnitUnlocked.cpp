/*
 * Presents queued unit kinds one at a time. AddUnitToUnlock fills a static queue, OnEnable takes
 * the front entry and shows its object, and Close switches the menu off and on so that OnEnable
 * runs again for the next one. With an empty queue, OnEnable hides the menu and Close quits the
 * battle.
 */
#include "game/frontend/UnitUnlocked.hpp"

#include "game/battle/Game.hpp"
#include "game/battle/Hud.hpp"

ENGINE_REGISTER(UnitUnlocked);

std::deque<UnitUnlocked::UnitType> UnitUnlocked::unitsToUnlock;

void UnitUnlocked::ResetForTests() { unitsToUnlock.clear(); }

ENGINE_STATIC_RESET("game.UnitUnlocked", [] { UnitUnlocked::ResetForTests(); });

void UnitUnlocked::Reflect(engine::Reflector<UnitUnlocked>& r) {
    r.field("unlockedArcherStuff", &UnitUnlocked::unlockedArcherStuff);
    r.field("unlockedCastleArcherStuff", &UnitUnlocked::unlockedCastleArcherStuff);
    r.field("unlockedZazuveveroStuff", &UnitUnlocked::unlockedZazuveveroStuff);
    r.field("unlockedRevorazoStuff", &UnitUnlocked::unlockedRevorazoStuff);
    r.field("unlockedVudareroStuff", &UnitUnlocked::unlockedVudareroStuff);
    r.field("unlockedGiantStuff", &UnitUnlocked::unlockedGiantStuff);
    r.method("Close", &UnitUnlocked::Close);
}

void UnitUnlocked::AddUnitToUnlock(UnitType unit) {
    unitsToUnlock.push_back(unit);
    engine::Log::Info("Unlock unit: " + engine::EnumToString(unit));
}

engine::GameObject* UnitUnlocked::StuffFor(UnitType unit) const {
    switch (unit) {
        case UnitType::ARCHER:
            return unlockedArcherStuff.Get();
        case UnitType::CASTLE_ARCHER:
            return unlockedCastleArcherStuff.Get();
        case UnitType::ZAZUVEVERO:
            return unlockedZazuveveroStuff.Get();
        case UnitType::REVORAZO:
            return unlockedRevorazoStuff.Get();
        case UnitType::VUDARERO:
            return unlockedVudareroStuff.Get();
        case UnitType::GIANT:
            return unlockedGiantStuff.Get();
    }
    // Reached only by a value outside the enum; callers test for null, which also covers a handle
    // left unset.
    return nullptr;
}

void UnitUnlocked::OnEnable() {
    if (!unitsToUnlock.empty()) {
        // Every kind is hidden first, because the object shown by the previous pass may still be
        // on.
        for (UnitType kind : {UnitType::ARCHER, UnitType::CASTLE_ARCHER, UnitType::ZAZUVEVERO,
                              UnitType::REVORAZO, UnitType::VUDARERO, UnitType::GIANT})
            if (engine::GameObject* stuff = StuffFor(kind)) stuff->SetActive(false);
        if (engine::GameObject* stuff = StuffFor(unitsToUnlock.front())) stuff->SetActive(true);
        // Removed as soon as it is shown, so an empty queue in Close means the kind on screen was
        // the last. With ARCHER and GIANT queued, the first enable shows ARCHER, the first Close
        // brings GIANT and the second Close quits.
        unitsToUnlock.pop_front();
        return;
    }
    Hud* hud = Hud::instance.Get();
    if (hud && hud->unitUnlockedMenu) hud->unitUnlockedMenu->SetActive(false);
    engine::Log::Info("Nothing to unlock so disable");
}

void UnitUnlocked::Close() {
    engine::Log::Info("Check for more to unlock");
    if (unitsToUnlock.empty()) {
        if (Game* game = Game::instance.Get()) game->Quit();
        return;
    }
    Hud* hud = Hud::instance.Get();
    if (engine::GameObject* menu = hud ? hud->unitUnlockedMenu.Get() : nullptr) {
        // Both calls are needed: the menu is already on, and only switching it off first makes the
        // second call enable it anew.
        menu->SetActive(false);
        menu->SetActive(true);
    }
}
