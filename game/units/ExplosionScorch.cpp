/*
 * Publishes the latest started scorch through a static handle, emptied on destruction or static
 * reset.
 */
#include "game/units/ExplosionScorch.hpp"

ENGINE_REGISTER(ExplosionScorch);
ENGINE_STATIC_RESET("game.ExplosionScorch", [] { ExplosionScorch::instance = nullptr; });

void ExplosionScorch::Start() { instance = this; }

void ExplosionScorch::OnDestroy() { instance = nullptr; }
