/*
 * Keeps cross-fade durations in a map keyed by the addresses of two animations, with one default
 * for pairs that have no entry. Names are resolved to objects through the skeleton data first, so
 * both SetMix overloads end in the same map write. Every stored duration passes through
 * SanitizeDuration, which keeps the default and the map free of negative, infinite and NaN values.
 */
#include "engine/skeleton/AnimationStateData.hpp"

#include <cmath>
#include <string>

#include "engine/core/Log.hpp"

namespace engine::rig {

namespace {

float SanitizeDuration(float duration) {
    return std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
}

std::shared_ptr<const SkeletonData> OrEmpty(std::shared_ptr<const SkeletonData> data) {
    if (data) return data;
    Log::ErrorOnce("AnimationStateData: made without skeleton data; it has no animations");
    static const auto EMPTY = std::make_shared<const SkeletonData>();
    return EMPTY;
}

}  // namespace

// The default mix reads the member skeletonData, not the moved-from parameter, so skeletonData
// must stay declared before defaultMix.
AnimationStateData::AnimationStateData(std::shared_ptr<const SkeletonData> skeletonData_)
    : skeletonData(OrEmpty(std::move(skeletonData_))),
      defaultMix(SanitizeDuration(skeletonData->GetDefaultMix())) {}

void AnimationStateData::SetDefaultMix(float duration) { defaultMix = SanitizeDuration(duration); }

bool AnimationStateData::SetMix(std::string_view fromName, std::string_view toName, float duration) {
    const auto* from = skeletonData->FindAnimationPtr(fromName);
    const auto* to = skeletonData->FindAnimationPtr(toName);
    if (!from || !to) {
        // When both names are unknown, only fromName is reported.
        Log::Error("AnimationStateData: skeleton \"" + skeletonData->GetName() + "\" has no animation \"" +
                   std::string(from ? toName : fromName) + "\" to mix");
        return false;
    }
    SetMix(**from, **to, duration);
    return true;
}

void AnimationStateData::SetMix(const Animation& from, const Animation& to, float duration) {
    mixes[{&from, &to}] = SanitizeDuration(duration);
}

// The key is ordered: a mix set from A to B is not used from B to A.
float AnimationStateData::GetMix(const Animation& from, const Animation& to) const {
    auto it = mixes.find({&from, &to});
    return it == mixes.end() ? defaultMix : it->second;
}

}  // namespace engine::rig
