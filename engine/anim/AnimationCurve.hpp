#pragma once
// A keyed curve of one to four channels (a float, a vector or a colour) sharing key times.
// Each key says how the segment after it is interpolated: held, straight or smooth (cubic
// Hermite). Smooth keys without explicit tangents get automatic ones that never overshoot.

#include <array>
#include <vector>

namespace engine {

enum class KeyInterpolation { CONSTANT, LINEAR, SMOOTH };

struct Keyframe {
    static constexpr int MAX_CHANNELS = 4;

    float time = 0.0f;
    std::array<float, MAX_CHANNELS> value{};
    // Slopes in value per second, used by smooth segments: inTangent arriving at this key,
    // outTangent leaving it.
    std::array<float, MAX_CHANNELS> inTangent{};
    std::array<float, MAX_CHANNELS> outTangent{};
    KeyInterpolation interpolation = KeyInterpolation::LINEAR;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys must be sorted by time (equal times make a jump). Tangents of smooth keys whose
    // `explicitTangents` flag is false are computed here.
    AnimationCurve(int channels, bool discrete, std::vector<Keyframe> keys,
                   const std::vector<bool>& explicitInTangents = {},
                   const std::vector<bool>& explicitOutTangents = {});

    int channels() const { return channelCount; }
    // Discrete curves (bools, active flags) hold each key's value until the next key.
    bool discrete() const { return isDiscrete; }
    const std::vector<Keyframe>& keys() const { return keyframes; }
    bool empty() const { return keyframes.empty(); }
    float lastKeyTime() const { return keyframes.empty() ? 0.0f : keyframes.back().time; }

    // Writes channels() values. Before the first key it gives the first key's value, after
    // the last the last key's.
    void Evaluate(float time, float* out) const;

private:
    void ComputeAutoTangents(const std::vector<bool>& explicitIn, const std::vector<bool>& explicitOut);

    int channelCount = 1;
    bool isDiscrete = false;
    std::vector<Keyframe> keyframes;
};

}  // namespace engine
