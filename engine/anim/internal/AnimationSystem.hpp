#pragma once
// The animation phase of the frame: every enabled Animator and legacy Animation advances by
// its clock and applies its pose, then the frame's clip events are dispatched, so handlers
// see every pose of the frame already written.

#include <vector>

#include "engine/anim/internal/AnimationEventQueue.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Handle.hpp"

namespace engine {

class Animator;
class LegacyAnimation;

class AnimationSystem final : public EngineSystem {
public:
    explicit AnimationSystem(const EngineOptions& options);
    void AnimationUpdate() override;

    // Called by the players when enabled; they leave the lists by themselves once disabled
    // or destroyed.
    static void Add(Animator* animator);
    static void Add(LegacyAnimation* animation);

private:
    template <class T>
    static void StepAll(std::vector<Handle<T>>& list, AnimationEventQueue& events);

    std::vector<Handle<Animator>> animators;
    std::vector<Handle<LegacyAnimation>> legacy;
    AnimationEventQueue events;
};

}  // namespace engine
