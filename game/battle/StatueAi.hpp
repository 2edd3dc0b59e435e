#pragma once
// A statue decides nothing.

#include "game/battle/Ai.hpp"

class StatueAi : public Ai {
public:
    using Ai::Ai;
    void Update() override {}
};
