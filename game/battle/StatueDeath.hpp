#pragma once
// The fall of a statue: the pooled effect "StatueDeath". The battle end re-parents the losing
// statue under statueParent, and the effect's animation topples that child, statue and all. The
// effect stays on the field with the fallen statue.

#include "engine/core/Core.hpp"

class StatueDeath : public engine::Behaviour {
    ENGINE_TYPE(StatueDeath, engine::Behaviour)

public:
    engine::Handle<engine::Transform> statueParent;

    static void Reflect(engine::Reflector<StatueDeath>& r);
};
