#pragma once
// The one random source of the game. Seedable; tests may script the next draws.

#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t seed);

    // Uniform in [0, 1], both ends included.
    static float value();
    // Uniform in [0, 1), 1 excluded.
    static float NextFloat();
    // Uniform in [min, max], both included.
    static float Range(float min, float max);
    // Uniform in [min, max), max excluded; an empty range gives min.
    static int Range(int min, int max);
    // A point in the unit disc.
    static Vector2 insideUnitCircle();

    // The next draws return these values (each in [0, 1]) instead of generated ones: value
    // and NextFloat return them as they are (NextFloat maps 1 just below 1), the ranges scale
    // them.
    static void Script(std::vector<float> values);
    static void ClearScript();
    static std::size_t scriptedRemaining();

private:
    static float Draw01Inclusive();
};

}  // namespace engine
