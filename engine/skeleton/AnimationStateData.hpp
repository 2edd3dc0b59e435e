#pragma once
// Mix (cross-fade) durations between the animations of one SkeletonData: a default plus durations for
// particular pairs. Set it up once and share it between the states of every skeleton of that kind.

#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/skeleton/SkeletonData.hpp"

namespace engine::rig {

class AnimationStateData {
public:
    // The default mix starts as the data's defaultMix.
    explicit AnimationStateData(std::shared_ptr<const SkeletonData> skeletonData);

    const SkeletonData& GetSkeletonData() const { return *skeletonData; }
    const std::shared_ptr<const SkeletonData>& GetSkeletonDataPtr() const { return skeletonData; }

    float GetDefaultMix() const { return defaultMix; }
    // Negative or non-finite durations count as 0.
    void SetDefaultMix(float duration);

    // By name; false, with a log line, when either animation is unknown.
    bool SetMix(std::string_view fromName, std::string_view toName, float duration);
    // By object, for animations made in code. Keyed by identity: keep the animations alive.
    void SetMix(const Animation& from, const Animation& to, float duration);
    // The pair's mix, else the default mix.
    float GetMix(const Animation& from, const Animation& to) const;

private:
    std::shared_ptr<const SkeletonData> skeletonData;
    float defaultMix = 0.0f;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes;
};

}  // namespace engine::rig
