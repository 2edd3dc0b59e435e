#pragma once
// A named set of timelines with a duration. Animations from a file live in their SkeletonData; one made
// in code (say, the arm timelines of a run) shares the other's timelines, is registered nowhere and is
// played by object.

#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/Timeline.hpp"

namespace engine::rig {

class Skeleton;

class Animation {
public:
    // Null timelines are dropped; a negative or non-finite duration counts as 0.
    Animation(std::string name, std::vector<std::shared_ptr<const Timeline>> timelines, float duration);

    const std::string& GetName() const { return name; }
    float GetDuration() const { return duration; }
    const std::vector<std::shared_ptr<const Timeline>>& GetTimelines() const { return timelines; }

    // The time inside the animation for a time since it started: wraps when looping, otherwise clamps
    // at the duration; never negative.
    float AnimationTime(float time, bool loop) const;

    // Poses the skeleton at `time` at full weight, outside any animation state: every keyed bone
    // property, slot colour and attachment takes this animation's value; the rest is left alone.
    // Fires no events. Call skeleton.UpdateWorldTransform() afterwards.
    void Apply(Skeleton& skeleton, float time, bool loop) const;
    // Only the attachment keys in effect at an animation time (no wrapping): slots switch by name through
    // the skeleton's skins; a key before the first leaves the slot alone.
    void ApplyAttachments(Skeleton& skeleton, float animationTime) const;

    // The timelines by use: bone and colour timelines (blended), attachment timelines (switched),
    // event timelines (fired).
    const std::vector<const Timeline*>& GetPoseTimelines() const { return poseTimelines; }
    const std::vector<const Timeline*>& GetAttachmentTimelines() const { return attachmentTimelines; }
    const std::vector<const Timeline*>& GetEventTimelines() const { return eventTimelines; }

private:
    std::string name;
    std::vector<std::shared_ptr<const Timeline>> timelines;
    float duration = 0.0f;
    std::vector<const Timeline*> poseTimelines;
    std::vector<const Timeline*> attachmentTimelines;
    std::vector<const Timeline*> eventTimelines;
};

}  // namespace engine::rig
