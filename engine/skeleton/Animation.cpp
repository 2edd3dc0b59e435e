/*
 * Sorts an animation's timelines by use, maps elapsed time into the animation and writes the keyed
 * values straight onto a skeleton. The constructor fills three lists of raw pointers, which the
 * vector of shared pointers keeps alive. Apply turns time into animation time, overwrites bone
 * properties and slot colours, then hands the same time to ApplyAttachments, which switches
 * attachments by key. Nothing is blended here, so the last timeline to key a property wins.
 */
#include "engine/skeleton/Animation.hpp"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.hpp"

namespace engine::rig {

Animation::Animation(std::string name_, std::vector<std::shared_ptr<const Timeline>> timelines_,
                     float duration_)
    : name(std::move(name_)), duration(std::isfinite(duration_) && duration_ > 0.0f ? duration_ : 0.0f) {
    for (auto& timeline : timelines_) {
        if (!timeline) continue;
        switch (timeline->GetKind()) {
            case TimelineKind::ATTACHMENT:
                attachmentTimelines.push_back(timeline.get());
                break;
            case TimelineKind::EVENT:
                eventTimelines.push_back(timeline.get());
                break;
            default:
                poseTimelines.push_back(timeline.get());
                break;
        }
        // The raw pointer is taken above, before this move empties the shared one; both lead to
        // the same timeline.
        timelines.push_back(std::move(timeline));
    }
}

float Animation::AnimationTime(float time, bool loop) const {
    if (!(time > 0.0f)) return 0.0f;  // also NaN
    // With a duration of 2, time 5 gives 1 when looping and 2 otherwise; time 4 wraps to exactly
    // 0.
    if (loop && duration > 0.0f) return std::fmod(time, duration);
    return std::min(time, duration);
}

void Animation::Apply(Skeleton& skeleton, float time, bool loop) const {
    const float t = AnimationTime(time, loop);
    const SkeletonData& data = skeleton.GetData();
    std::span<Bone> bones = skeleton.GetBones();
    std::span<Slot> slots = skeleton.GetSlots();
    float value[4];
    for (const Timeline* timeline : poseTimelines) {
        // The array is read only after a true result; otherwise the bone or slot keeps what it
        // had.
        if (!timeline->EvaluateTarget(data, t, value)) continue;
        if (timeline->GetKind() == TimelineKind::COLOR) {
            slots[static_cast<std::size_t>(timeline->GetSlotIndex())].color = {value[0], value[1], value[2],
                                                                               value[3]};
            continue;
        }
        Bone& bone = bones[static_cast<std::size_t>(timeline->GetBoneIndex())];
        switch (timeline->GetKind()) {
            case TimelineKind::ROTATE:
                bone.rotation = value[0];
                break;
            case TimelineKind::TRANSLATE:
                bone.x = value[0];
                bone.y = value[1];
                break;
            case TimelineKind::SCALE:
                bone.scaleX = value[0];
                bone.scaleY = value[1];
                break;
            default:
                break;
        }
    }
    ApplyAttachments(skeleton, t);
}

void Animation::ApplyAttachments(Skeleton& skeleton, float animationTime) const {
    std::span<Slot> slots = skeleton.GetSlots();
    for (const Timeline* timeline : attachmentTimelines) {
        const int slotIndex = timeline->GetSlotIndex();
        const int key = timeline->FindAttachmentKey(animationTime);
        // A negative key means that none is in effect yet. The slot index is checked here because
        // attachment timelines don't pass through EvaluateTarget.
        if (key < 0 || slotIndex < 0 || slotIndex >= static_cast<int>(slots.size())) continue;
        const auto& attachmentName = timeline->GetAttachmentName(key);
        Slot& slot = slots[static_cast<std::size_t>(slotIndex)];
        // A key without a name clears the slot.
        if (!attachmentName) {
            slot.SetAttachment(nullptr);
        } else if (!slot.GetAttachment() || slot.GetAttachment()->name != *attachmentName) {
            // Compare first: a lookup by name every frame is wasted while the key stays the same.
            slot.SetAttachment(skeleton.GetAttachment(slotIndex, *attachmentName));
        }
    }
}

}  // namespace engine::rig
