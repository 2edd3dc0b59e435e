/*
 * Holds keys sorted by time and turns a time into one value per channel. The constructor settles
 * the interpolation of discrete curves, then fills in the tangents that the file left open; after
 * that the keys don't change. Evaluate is const and keeps nothing between calls, so many players
 * can sample one shared curve at different times. It finds the segment around the time and lets
 * the key at the segment's start decide how to interpolate.
 */
#include "engine/anim/AnimationCurve.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(int channels, bool discrete, std::vector<Keyframe> keys,
                               const std::vector<bool>& explicitInTangents,
                               const std::vector<bool>& explicitOutTangents)
    : channelCount(std::clamp(channels, 1, Keyframe::MAX_CHANNELS)),
      isDiscrete(discrete),
      keyframes(std::move(keys)) {
    // This overrides whatever interpolation the keys came with, so a bool or an active flag can
    // never be sampled halfway between two values.
    if (isDiscrete)
        for (Keyframe& k : keyframes) k.interpolation = KeyInterpolation::CONSTANT;
    ComputeAutoTangents(explicitInTangents, explicitOutTangents);
}

void AnimationCurve::ComputeAutoTangents(const std::vector<bool>& explicitIn,
                                         const std::vector<bool>& explicitOut) {
    const std::size_t n = keyframes.size();
    for (std::size_t i = 0; i < n; ++i) {
        Keyframe& k = keyframes[i];
        // The flag lists may be shorter than the key list or empty; a key without a flag counts as
        // having no explicit tangent.
        const bool keepIn = i < explicitIn.size() && explicitIn[i];
        const bool keepOut = i < explicitOut.size() && explicitOut[i];
        for (int c = 0; c < channelCount; ++c) {
            // Flat at both ends, so a two-key smooth curve eases in and out.
            float slope = 0.0f;
            if (i > 0 && i + 1 < n) {
                const Keyframe& a = keyframes[i - 1];
                const Keyframe& b = keyframes[i + 1];
                const float h0 = k.time - a.time;
                const float h1 = b.time - k.time;
                if (h0 > 0.0f && h1 > 0.0f) {
                    const float d0 = (k.value[c] - a.value[c]) / h0;
                    const float d1 = (b.value[c] - k.value[c]) / h1;
                    // Flat at a peak or a plateau; elsewhere the neighbours' slope, limited so the
                    // segment stays monotone (no overshoot past either key).
                    if (d0 * d1 > 0.0f) {
                        // Keys 0, 1, 10 at seconds 0, 1, 2 give d0 = 1 and d1 = 9. The neighbours'
                        // slope is 10 / 2 = 5, and the limit 3 * 1 cuts it to 3.
                        slope = (b.value[c] - a.value[c]) / (h0 + h1);
                        const float limit = 3.0f * std::min(std::fabs(d0), std::fabs(d1));
                        slope = std::clamp(slope, -limit, limit);
                    }
                }
            }
            if (!keepIn) k.inTangent[c] = slope;
            if (!keepOut) k.outTangent[c] = slope;
        }
    }
}

void AnimationCurve::Evaluate(float time, float* out) const {
    if (keyframes.empty()) {
        for (int c = 0; c < channelCount; ++c) out[c] = 0.0f;
        return;
    }
    const Keyframe& first = keyframes.front();
    const Keyframe& last = keyframes.back();
    if (!(time > first.time)) {  // also NaN
        for (int c = 0; c < channelCount; ++c) out[c] = first.value[c];
        return;
    }
    if (time >= last.time) {
        for (int c = 0; c < channelCount; ++c) out[c] = last.value[c];
        return;
    }
    // First key after `time`; the segment starts at the one before it, and is never empty.
    auto it = std::upper_bound(keyframes.begin(), keyframes.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    // The two returns above leave only times strictly between the first and last key, so neither
    // `it` nor `it - 1` can run off the list. Where two keys share a time, the later one starts
    // the segment, so the jump has already happened at that instant.
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    const float h = b.time - a.time;
    const float s = h > 0.0f ? (time - a.time) / h : 1.0f;
    switch (a.interpolation) {
        case KeyInterpolation::CONSTANT:
            for (int c = 0; c < channelCount; ++c) out[c] = a.value[c];
            return;
        case KeyInterpolation::LINEAR:
            for (int c = 0; c < channelCount; ++c) out[c] = a.value[c] + (b.value[c] - a.value[c]) * s;
            return;
        case KeyInterpolation::SMOOTH: {
            const float s2 = s * s;
            const float s3 = s2 * s;
            // Hermite weights: at s = 0.5 they are 0.5, 0.125, 0.5 and -0.125. Tangents are slopes
            // per second while s runs from 0 to 1, hence the extra factor h below.
            const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
            const float h10 = s3 - 2.0f * s2 + s;
            const float h01 = -2.0f * s3 + 3.0f * s2;
            const float h11 = s3 - s2;
            for (int c = 0; c < channelCount; ++c)
                out[c] = h00 * a.value[c] + h10 * h * a.outTangent[c] + h01 * b.value[c] +
                         h11 * h * b.inTangent[c];
            return;
        }
    }
}

}  // namespace engine
