#include "game/frontend/AnimationActions.hpp"

ENGINE_REGISTER(AnimationActions);

void AnimationAction::Reflect(engine::Reflector<AnimationAction>& r) {
    r.field("name", &AnimationAction::name);
    r.field("actionEvent", &AnimationAction::actionEvent);
}

void AnimationAction::InvokeAnimationAction(const engine::Object* owner) {
    actionEvent.Invoke(owner, "actionEvent");
}

void AnimationActions::Reflect(engine::Reflector<AnimationActions>& r) {
    r.field("events", &AnimationActions::events);
    r.method("InvokeAnimationAction", &AnimationActions::InvokeAnimationAction);
}

void AnimationActions::InvokeAnimationAction(std::string name) {
    // A fired call may change the rows or destroy this object: pick the rows first and check
    // before each call that both are still there.
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].name == name) rows.push_back(i);
    engine::Handle<AnimationActions> self(this);
    for (std::size_t i : rows) {
        if (!self || i >= events.size() || events[i].name != name) continue;
        events[i].InvokeAnimationAction(this);
    }
}
