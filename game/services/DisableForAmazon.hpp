#pragma once
// A hook for an app store that forbids some buttons; this edition's stores need nothing from it.

#include "engine/core/Core.hpp"

class DisableForAmazon : public engine::Behaviour {
    ENGINE_TYPE(DisableForAmazon, engine::Behaviour)
};
