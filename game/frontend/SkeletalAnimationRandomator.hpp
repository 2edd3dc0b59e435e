#pragma once
// Idle variety for a skeleton: at the end of every loop it draws the next looping animation on
// track 0 by weight and gives the skeleton a slightly different speed, so copies of one figure
// drift apart. Works on a skeleton drawn in a canvas, one in the world, or both on one object.

#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/skeleton/SkeletonAnimation.hpp"
#include "engine/skeleton/SkeletonGraphic.hpp"

class SkeletalAnimationRandomator : public engine::Behaviour {
    ENGINE_TYPE(SkeletalAnimationRandomator, engine::Behaviour)

public:
    struct WeightedAnimation {
        ENGINE_RECORD_NAMED(WeightedAnimation, "SkeletalAnimationRandomator.WeightedAnimation")
    public:
        std::string animation;
        float weight = 0.0f;

        static void Reflect(engine::Reflector<WeightedAnimation>& r);
    };

    static constexpr float UI_MIN_TIME_SCALE = 0.9f;
    static constexpr float WORLD_MIN_TIME_SCALE = 0.8f;
    static constexpr float MAX_TIME_SCALE = 1.05f;

    std::vector<WeightedAnimation> animations;
    // Found when it starts; either may be absent.
    engine::Handle<engine::SkeletonGraphic> skeletonGraphic;
    engine::Handle<engine::SkeletonAnimation> skeletonAnimation;

    // The row for a draw r in 0..total: the first whose running sum of weights exceeds r; -1
    // when none does (r equal to the total, or no positive weight).
    int PickIndex(float r) const;
    float TotalWeight() const { return total; }

    static void Reflect(engine::Reflector<SkeletalAnimationRandomator>& r);

protected:
    void Start() override;

private:
    float total = 0.0f;

    void Listen(engine::rig::AnimationState* state, bool isUi);
    void OnLoopEnd(engine::rig::AnimationState& state, bool isUi);
};
