/*
 * Steers the lunge by looking ahead at where the unit and its target are moving, then lets the
 * base update decide.
 */
#include "game/units/ZazuveveroAi.hpp"

#include <cmath>

#include "game/battle/Unit.hpp"
#include "game/units/Zazuvevero.hpp"

ZazuveveroAi::ZazuveveroAi(Unit* owner)
    : Ai(owner), rigidbody2d(owner ? owner->rigidbody2d.Get() : nullptr) {}

void ZazuveveroAi::Update() {
    Unit* tgt = target.Get();
    auto* body = rigidbody2d.Get();
    const float vx = body ? body->velocity().x : 0.0f;
    if (colInFormation <= 1 && tgt && std::fabs(vx) > 2.0f) {
        float spot = GetTargetAttackSpot(tgt, unit).x;
        // The target is led by 0.8 s but the unit by one second: a spot at 5.0 moving at -1
        // becomes 4.2, met from 2.0 at 2.2.
        if (auto* targetBody = tgt->rigidbody2d.Get()) spot += 0.8f * targetBody->velocity().x;
        const engine::Vector3 p = unit->Position();
        if (std::fabs(spot - (p.x + vx)) < 0.05f && std::fabs(p.y - tgt->Position().y) < 0.3f)
            static_cast<Zazuvevero*>(unit)->JumpAttack();
    }
    Ai::Update();
}
