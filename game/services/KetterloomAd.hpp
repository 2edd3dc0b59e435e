#pragma once
// A banner for another of the maker's games on the campaign screens: shown on even campaign levels,
// hidden on odd ones.

#include "engine/core/Core.hpp"

class KetterloomAd : public engine::Behaviour {
    ENGINE_TYPE(KetterloomAd, engine::Behaviour)

protected:
    void Start() override;
};
