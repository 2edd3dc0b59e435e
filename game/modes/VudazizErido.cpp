/*
 * Defines the kill count and registers its reset to zero.
 */
#include "game/modes/VudazizErido.hpp"

#include "engine/core/StaticReset.hpp"

int VudazizErido::zombiesKilledBefore = 0;

ENGINE_STATIC_RESET("game.VudazizErido", [] { VudazizErido::ResetForTests(); });
