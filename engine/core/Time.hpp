/*
 * Holds the clock as static state that game code reads through getters, while Engine and
 * TimeAccess, as friends, may write it. The inFixedStep flag switches time, timeAsDouble and
 * deltaTime to the fixed clock; the other getters ignore it.
 */
#pragma once
// The frame clock. Scaled time stops at time scale 0; unscaled time never does. Inside a
// fixed step, time and deltaTime report the fixed clock, as physics code expects.

namespace engine {

class Time {
public:
    static float time() { return static_cast<float>(inFixedStep ? fixedTimeValue : timeValue); }
    static double timeAsDouble() { return inFixedStep ? fixedTimeValue : timeValue; }
    static float deltaTime() { return inFixedStep ? fixedDelta : delta; }
    static float unscaledTime() { return static_cast<float>(unscaledTimeValue); }
    static double unscaledTimeAsDouble() { return unscaledTimeValue; }
    static float unscaledDeltaTime() { return unscaledDelta; }
    static float fixedDeltaTime() { return fixedDelta; }
    static float fixedTime() { return static_cast<float>(fixedTimeValue); }
    static float timeScale() { return scale; }
    static void SetTimeScale(float value);
    // Uses the frame clock even inside a fixed step, matching MarkLevelLoaded, which stores
    // timeValue.
    static float timeSinceLevelLoad() { return static_cast<float>(timeValue - levelLoadTime); }
    static int frameCount() { return frames; }
    static float realtimeSinceStartup() { return static_cast<float>(unscaledTimeValue); }
    static bool inFixedTimeStep() { return inFixedStep; }

private:
    friend class Engine;
    friend struct TimeAccess;
    // Clocks are kept in double because a float's steps grow with its value: near 100000 seconds
    // they are about 0.008, half a frame at 60 frames per second.
    static inline double timeValue = 0.0;
    static inline double unscaledTimeValue = 0.0;
    static inline double fixedTimeValue = 0.0;
    static inline double levelLoadTime = 0.0;
    static inline float delta = 0.0f;
    static inline float unscaledDelta = 0.0f;
    static inline float fixedDelta = 0.02f;
    static inline float scale = 1.0f;
    static inline int frames = 0;
    static inline bool inFixedStep = false;
};

}  // namespace engine
