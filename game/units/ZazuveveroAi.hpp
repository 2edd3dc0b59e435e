#pragma once
// The swordsman's decisions: it lunges when its next position meets its target's attack spot, then
// decides as any unit does.

#include "engine/physics/Rigidbody2D.hpp"
#include "game/battle/Ai.hpp"

// Lunges when the unit's next position meets its target's attack spot, then decides as any unit.
class ZazuveveroAi : public Ai {
public:
    explicit ZazuveveroAi(Unit* unit);

    engine::Handle<engine::Rigidbody2D> rigidbody2d;

    void Update() override;
};
