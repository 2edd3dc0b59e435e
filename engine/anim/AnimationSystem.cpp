#include "engine/anim/internal/AnimationSystem.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/anim/LegacyAnimation.hpp"
#include "engine/core/internal/World.hpp"

namespace engine {

ENGINE_REGISTER_SYSTEM(AnimationSystem, ANIMATION);

AnimationSystem::AnimationSystem(const EngineOptions&) {}

void AnimationSystem::Add(Animator* animator) {
    auto* self = Engine::GetSystem<AnimationSystem>();
    if (!self || !animator || animator->listed) return;
    animator->listed = true;
    self->animators.push_back(animator);
}

void AnimationSystem::Add(LegacyAnimation* animation) {
    auto* self = Engine::GetSystem<AnimationSystem>();
    if (!self || !animation || animation->listed) return;
    animation->listed = true;
    self->legacy.push_back(animation);
}

// Steps every runnable player of the list, in the order they were enabled; ones switched on
// during the walk step in the same frame. Disabled and destroyed ones leave the list.
template <class T>
void AnimationSystem::StepAll(std::vector<Handle<T>>& list, AnimationEventQueue& events) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        T* player = list[i].Get();
        if (!player) continue;
        if (!player->isActiveAndEnabled()) continue;
        detail::Guarded(player, "animation", [&] { player->Step(events); });
    }
    std::erase_if(list, [](const Handle<T>& h) {
        T* player = h.Get();
        if (!player) return true;
        if (player->isActiveAndEnabled()) return false;
        player->listed = false;
        return true;
    });
}

void AnimationSystem::AnimationUpdate() {
    StepAll(animators, events);
    StepAll(legacy, events);
    events.Dispatch();
}

}  // namespace engine
