#include "game/battle/CastleArchers.hpp"

#include "game/battle/Unit.hpp"

CastleArchers::CastleArchers(Team* team_) : team(team_) {}

void CastleArchers::Update() {
    // The archers come with the archer kind; the list stays empty until then.
}

void CastleArchers::Remove() {
    for (auto& archer : archers)
        if (Unit* unit = archer.Get()) unit->RemoveWithoutKilling();
    archers.clear();
}
