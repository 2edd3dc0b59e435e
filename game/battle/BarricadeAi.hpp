#pragma once
// A barricade decides nothing.

#include "game/battle/Ai.hpp"

class BarricadeAi : public Ai {
public:
    using Ai::Ai;
    void Update() override {}
};
