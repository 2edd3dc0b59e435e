#pragma once
// The "+N" gold pop-up shown for the player's side (statue income, the sash, a miner's drop-off):
// a pooled effect moved onto the battle's screen-space canvas at a world position, its first text
// set to "+" and the amount. Callers settle the gold first: a missing effect template throws, as
// every pooled effect does, and ends only the rest of the caller's step.

#include <string>

#include "engine/core/Core.hpp"

engine::GameObject* ShowGoldIncome(const std::string& effectName, engine::Vector3 position, int amount);
