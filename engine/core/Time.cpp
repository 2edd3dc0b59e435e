/*
 * Changes the clock state declared in Time: the checked time scale, the return to start values and
 * the mark taken when a level has loaded.
 */
#include "engine/core/Time.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/core/internal/World.hpp"

namespace engine {

void Time::SetTimeScale(float value) {
    // Zero passes and pauses scaled time; a refused value leaves the old scale in force.
    if (!std::isfinite(value) || value < 0.0f) {
        Log::Error("Time scale must be a finite number of 0 or more, not " + std::to_string(value));
        return;
    }
    scale = value;
}

ENGINE_STATIC_RESET("engine.time", &TimeAccess::Reset);

// These values must match the initialisers in Time.hpp.
void TimeAccess::Reset() {
    Time::timeValue = 0.0;
    Time::unscaledTimeValue = 0.0;
    Time::fixedTimeValue = 0.0;
    Time::levelLoadTime = 0.0;
    Time::delta = 0.0f;
    Time::unscaledDelta = 0.0f;
    Time::fixedDelta = 0.02f;
    Time::scale = 1.0f;
    Time::frames = 0;
    Time::inFixedStep = false;
}

void TimeAccess::SetFixedDeltaTime(float seconds) { Time::fixedDelta = seconds; }

void TimeAccess::MarkLevelLoaded() { Time::levelLoadTime = Time::timeValue; }

}  // namespace engine
