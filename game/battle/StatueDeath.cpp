/*
 * Registers the StatueDeath behaviour and exposes its statueParent handle through reflection.
 */
#include "game/battle/StatueDeath.hpp"

ENGINE_REGISTER(StatueDeath);

void StatueDeath::Reflect(engine::Reflector<StatueDeath>& r) {
    r.field("statueParent", &StatueDeath::statueParent);
}
