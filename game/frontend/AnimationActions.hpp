#pragma once
// Named hooks for animation events: an event with a string argument calls
// InvokeAnimationAction(name), and every row of that name fires its event list, in order.

#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/events/PersistentEvent.hpp"

struct AnimationAction {
    ENGINE_RECORD(AnimationAction)
public:
    std::string name;
    engine::PersistentEvent actionEvent;

    void InvokeAnimationAction(const engine::Object* owner = nullptr);

    static void Reflect(engine::Reflector<AnimationAction>& r);
};

class AnimationActions : public engine::Behaviour {
    ENGINE_TYPE(AnimationActions, engine::Behaviour)

public:
    std::vector<AnimationAction> events;

    // Fires every row named `name` (all of them, not only the first); no match does nothing.
    void InvokeAnimationAction(std::string name);

    static void Reflect(engine::Reflector<AnimationActions>& r);
};
