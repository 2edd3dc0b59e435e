/*
 * Registers a component that adds no behaviour to its base class.
 */
#include "game/services/DisableForAmazon.hpp"

ENGINE_REGISTER(DisableForAmazon);
