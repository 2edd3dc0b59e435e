/*
 * Moves track 0 of this object's skeleton to the configured time, once, at start. The UI skeleton
 * is looked up only when there is no world skeleton, and without a state or a current track entry
 * nothing happens.
 */
#include "game/frontend/SkeletalAnimationOffset.hpp"

#include "engine/skeleton/SkeletonAnimation.hpp"
#include "engine/skeleton/SkeletonGraphic.hpp"

ENGINE_REGISTER(SkeletalAnimationOffset);

void SkeletalAnimationOffset::Reflect(engine::Reflector<SkeletalAnimationOffset>& r) {
    r.field("offset", &SkeletalAnimationOffset::offset);
}

void SkeletalAnimationOffset::Start() {
    engine::rig::AnimationState* state = nullptr;
    if (auto* world = gameObject()->GetComponent<engine::SkeletonAnimation>())
        state = world->state();
    else if (auto* ui = gameObject()->GetComponent<engine::SkeletonGraphic>())
        state = ui->state();
    if (!state) return;
    if (engine::rig::TrackEntry* entry = state->GetCurrent(0)) entry->SetTrackTime(offset);
}
