/*
 * Plays a weighted random animation on track 0 each time the current one completes. Start sums the
 * weights once and hooks a handler into each skeleton state it finds; the handler calls OnLoopEnd,
 * which draws a number below that sum, lets PickIndex turn it into a row and starts that row at a
 * random speed.
 */
#include "game/frontend/SkeletalAnimationRandomator.hpp"

ENGINE_REGISTER(SkeletalAnimationRandomator);

void SkeletalAnimationRandomator::WeightedAnimation::Reflect(engine::Reflector<WeightedAnimation>& r) {
    r.field("animation", &WeightedAnimation::animation);
    r.field("weight", &WeightedAnimation::weight);
}

void SkeletalAnimationRandomator::Reflect(engine::Reflector<SkeletalAnimationRandomator>& r) {
    r.field("animations", &SkeletalAnimationRandomator::animations);
}

int SkeletalAnimationRandomator::PickIndex(float r) const {
    float sum = 0.0f;
    for (std::size_t i = 0; i < animations.size(); ++i) {
        sum += animations[i].weight;
        if (sum > r) return static_cast<int>(i);
    }
    return -1;
}

void SkeletalAnimationRandomator::Start() {
    total = 0.0f;
    for (const WeightedAnimation& row : animations) total += row.weight;
    skeletonGraphic = gameObject()->GetComponent<engine::SkeletonGraphic>();
    skeletonAnimation = gameObject()->GetComponent<engine::SkeletonAnimation>();
    if (skeletonGraphic) Listen(skeletonGraphic->state(), true);
    if (skeletonAnimation) Listen(skeletonAnimation->state(), false);
}

void SkeletalAnimationRandomator::Listen(engine::rig::AnimationState* state, bool isUi) {
    if (!state) return;
    // The state has one listener slot: keep whatever was there and run it first. The state can
    // outlive this component, so the handler checks that it is still here.
    engine::Handle<SkeletalAnimationRandomator> self(this);
    auto previous = state->listener.onComplete;
    state->listener.onComplete = [self, previous, state, isUi](engine::rig::TrackEntry& entry) {
        if (previous) previous(entry);
        if (entry.GetTrackIndex() != 0) return;
        if (SkeletalAnimationRandomator* me = self.Get()) me->OnLoopEnd(*state, isUi);
    };
}

void SkeletalAnimationRandomator::OnLoopEnd(engine::rig::AnimationState& state, bool isUi) {
    const float r = engine::Random::value() * total;
    const int index = PickIndex(r);
    // With nothing to pick, the current animation and its speed stay as they are.
    if (index < 0) return;
    state.SetAnimation(0, animations[static_cast<std::size_t>(index)].animation, true);
    state.timeScale = engine::Random::Range(isUi ? UI_MIN_TIME_SCALE : WORLD_MIN_TIME_SCALE, MAX_TIME_SCALE);
}
