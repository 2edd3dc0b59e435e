#pragma once
// The unit-unlocked screen on the battle HUD (Hud::unitUnlockedMenu). After a won campaign battle
// that opens new unit kinds, the battle's end queues them here and shows the screen; each time the
// screen is enabled it presents the next waiting kind, and its button either presents the next one
// or, when none is left, leaves the battle. The queue lives in memory for the process.

#include <deque>

#include "engine/core/Core.hpp"

class UnitUnlocked : public engine::Behaviour {
    ENGINE_TYPE(UnitUnlocked, engine::Behaviour)

public:
    ENGINE_NESTED_ENUM(UnitType, "UnitUnlocked.UnitType", ARCHER = 0, CASTLE_ARCHER = 1, ZAZUVEVERO = 2,
                       REVORAZO = 3, VUDARERO = 4, GIANT = 5)

    static std::deque<UnitType> unitsToUnlock;  // first in, first out

    // One presentation per kind.
    engine::Handle<engine::GameObject> unlockedArcherStuff;
    engine::Handle<engine::GameObject> unlockedCastleArcherStuff;
    engine::Handle<engine::GameObject> unlockedZazuveveroStuff;
    engine::Handle<engine::GameObject> unlockedRevorazoStuff;
    engine::Handle<engine::GameObject> unlockedVudareroStuff;
    engine::Handle<engine::GameObject> unlockedGiantStuff;

    static void AddUnitToUnlock(UnitType unit);
    // The button: the next kind, or the battle is left when none waits.
    void Close();

    // The presentation object of a kind.
    engine::GameObject* StuffFor(UnitType unit) const;

    static void ResetForTests();

    static void Reflect(engine::Reflector<UnitUnlocked>& r);

protected:
    void OnEnable() override;
};
