/*
 * Implements the stateful spring step and the float-to-int conversions. The conversions round
 * first, then share one saturating cast.
 */
#include "engine/core/Math.hpp"

namespace engine::Mathf {

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // Keeps the division below finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Polynomial approximation of e^-x, so the decay depends on deltaTime.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits the distance being smoothed, which caps speed; the infinite default leaves it
    // unchanged.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        // Output was just set to the target, so velocity becomes zero.
        currentVelocity = deltaTime > 0.0f ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
}

int SaturatingToInt(float v) {
    if (std::isnan(v)) return 0;
    // As a float this literal is 2147483648, so the largest value reaching the cast is 2147483520.
    if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int RoundToInt(float v) {
    // nearbyint honours the current rounding mode, which we never change from round-to-nearest-even.
    return SaturatingToInt(std::nearbyint(v));
}

int FloorToInt(float v) { return SaturatingToInt(std::floor(v)); }
int CeilToInt(float v) { return SaturatingToInt(std::ceil(v)); }
int TruncateToInt(float v) { return SaturatingToInt(std::trunc(v)); }

}  // namespace engine::Mathf
