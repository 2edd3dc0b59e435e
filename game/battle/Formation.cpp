/*
 * Keeps a group's units in one flat list, where UNITS_PER_COLUMN slots further on is one column
 * back in the same row. Add and Remove shift units along a single row, so that most others keep
 * their places. Update reorders each row by how far its units have advanced.
 */
#include "game/battle/Formation.hpp"

#include <algorithm>
#include <utility>

#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"

int Formation::Rank(int unitType) {
    const auto& order = Unit::formationOrder;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (static_cast<int>(order[i]) == unitType) return static_cast<int>(i);
    return -1;
}

void Formation::Add(Unit* unit) {
    units.emplace_back(unit);
    const int n = static_cast<int>(units.size());
    const int rank = Rank(static_cast<int>(unit->type));
    int b = -1;
    for (int i = 0; i < n - 1; ++i) {
        Unit* u = units[i].Get();
        if (u && Rank(static_cast<int>(u->type)) > rank) {
            b = i;
            break;
        }
    }
    if (b < 0) return;
    // The new unit takes slot b; each displaced unit goes one column back in its row, and the one
    // pushed past the end takes the appended slot.
    engine::Handle<Unit> carry = unit;
    // With five units and b = 0, the new unit takes slot 0, slot 0's unit goes to slot 4, and slot
    // 4's lands in the new slot 5, one row over.
    for (int i = b;;) {
        std::swap(carry, units[i]);
        const int next = i + UNITS_PER_COLUMN;
        if (next >= n - 1) {
            units[n - 1] = carry;
            return;
        }
        i = next;
    }
}

void Formation::Remove(Unit* unit) {
    auto it = std::find_if(units.begin(), units.end(),
                           [&](const engine::Handle<Unit>& h) { return h.Get() == unit; });
    if (it == units.end()) return;
    std::size_t empty = static_cast<std::size_t>(it - units.begin());
    while (empty + UNITS_PER_COLUMN < units.size()) {
        units[empty] = units[empty + UNITS_PER_COLUMN];
        empty += UNITS_PER_COLUMN;
    }
    // At most three units follow this slot, so the erase shifts only those by one place.
    units.erase(units.begin() + static_cast<std::ptrdiff_t>(empty));
}

int Formation::FormationCols() const {
    return (static_cast<int>(units.size()) + UNITS_PER_COLUMN - 1) / UNITS_PER_COLUMN;
}

void Formation::Update() {
    const std::size_t n = units.size();
    for (std::size_t r = 0; r < static_cast<std::size_t>(UNITS_PER_COLUMN); ++r) {
        // Going front to rear, a lagging unit can drop several columns in one pass, while one
        // ahead gains a single column; kind rank is not compared.
        for (std::size_t front = r; front + UNITS_PER_COLUMN < n; front += UNITS_PER_COLUMN) {
            const std::size_t rear = front + UNITS_PER_COLUMN;
            Unit* a = units[front].Get();
            Unit* b = units[rear].Get();
            if (!a || !b || !b->team) continue;
            const float d = static_cast<float>(b->team->direction);
            if (b->Position().x * d > a->Position().x * d) std::swap(units[front], units[rear]);
        }
    }
}
