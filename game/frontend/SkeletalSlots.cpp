/*
 * Applies a list of slot and attachment pairs to the object's skeleton once, at start, and does
 * nothing when no skeleton is found.
 */
#include "game/frontend/SkeletalSlots.hpp"

#include "engine/events/PersistentEvent.hpp"
#include "engine/skeleton/SkeletonAnimation.hpp"
#include "engine/skeleton/SkeletonGraphic.hpp"

ENGINE_REGISTER(SkeletalSlots);

void SkeletalSlots::SlotSettings::Reflect(engine::Reflector<SlotSettings>& r) {
    r.field("slot", &SlotSettings::slot);
    r.field("attachment", &SlotSettings::attachment);
}

void SkeletalSlots::Reflect(engine::Reflector<SkeletalSlots>& r) {
    r.field("skeletalSlots", &SkeletalSlots::skeletalSlots);
}

void SkeletalSlots::Start() {
    engine::rig::Skeleton* skeleton = nullptr;
    // The world component wins when the object has both; the canvas one is asked only when there
    // is no world component.
    if (auto* world = gameObject()->GetComponent<engine::SkeletonAnimation>())
        skeleton = world->skeleton();
    else if (auto* ui = gameObject()->GetComponent<engine::SkeletonGraphic>())
        skeleton = ui->skeleton();
    if (!skeleton) return;
    for (const SlotSettings& row : skeletalSlots) {
        engine::rig::AttachmentResult result = skeleton->SetAttachment(row.slot, row.attachment);
        // A refused row is logged with the object's path and the loop goes on, so one bad name
        // does not cost the later rows.
        if (!result)
            engine::Log::Error("SkeletalSlots on " + engine::detail::ObjectPath(gameObject()) + ": " +
                               result.Error());
    }
}
