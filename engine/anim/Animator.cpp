/*
 * Runs the state machine of an animator controller, one LayerRun per layer, and writes the
 * resulting pose to the objects. Step does a frame: it picks transitions, advances state times
 * while collecting clip events, samples the clips into one shared result and applies it at the
 * end. Parameter values, layer runs and binding slots are all indexed as in `bound`, not
 * `controller`, so EnsureBound has to run before any of them is used. While a pose is being
 * written, `applying` makes every rebind wait until the next Step.
 */
#include "engine/anim/Animator.hpp"

#include <cmath>

#include "engine/anim/internal/AnimationEventQueue.hpp"
#include "engine/anim/internal/AnimationSystem.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace engine {

ENGINE_REGISTER(Animator);

namespace {

// Playback position in clip lengths, not wrapped: 3 seconds into a 2 second clip is 1.5. A state
// without length is at 0 until time moves forward and at 1 afterwards, so an exit time of up to 1
// can still be reached.
double Normalized(double time, double length) {
    if (length > 0.0) return time / length;
    return time > 0.0 ? 1.0 : 0.0;
}

// Maps running state time to a time inside the clip. Rounding down also wraps negative times from
// reverse playback: with length 2, time 5 gives 1 and time -0.5 gives 1.5. A clip that doesn't
// loop holds its first or last pose instead.
float ClipTime(double time, const AnimationClip& clip) {
    const double length = clip.length();
    if (!(length > 0.0)) return 0.0f;
    if (clip.loop()) return static_cast<float>(time - std::floor(time / length) * length);
    return static_cast<float>(std::clamp(time, 0.0, length));
}

}  // namespace

void Animator::Reflect(Reflector<Animator>& r) {
    r.field("controller", &Animator::controller);
    r.field("speed", &Animator::speed);
    r.field("updateMode", &Animator::updateMode);
    r.field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
    r.method("SetTrigger", &Animator::SetTrigger);
    r.method("ResetTrigger", &Animator::ResetTrigger);
}

// ---------------------------------------------------------------- lifecycle

void Animator::OnEnable() {
    // Add skips an animator that is still listed, so switching off and on again between two steps
    // doesn't make it step twice.
    AnimationSystem::Add(this);
    if (applying) {
        // Our own pose switched an object on; the lists are in use until the write ends.
        rebindPending = true;
        return;
    }
    // A changed controller starts afresh through EnsureBound. With the same one only the targets
    // are looked up again, and the states and parameters that OnDisable may have kept go on.
    if (controller != bound)
        EnsureBound();
    else if (bound)
        BindTargets();
}

void Animator::OnDisable() {
    if (!keepAnimatorStateOnDisable) ResetState();
}

// Takes over a newly assigned controller and resets all states and parameters. The methods that
// use the controller call it first, so `controller` can be changed at any time without a separate
// call.
void Animator::EnsureBound() {
    if (controller == bound) return;
    bound = controller;
    if (applying) {
        rebindPending = true;
    } else {
        BindTargets();
    }
    ResetState();
}

// Unlike EnsureBound this does its work even when the controller is unchanged, which is what a
// changed object tree under the animator needs.
void Animator::Rebind() {
    bound = controller;
    if (applying)
        rebindPending = true;
    else
        BindTargets();
    ResetState();
}

void Animator::BindTargets() {
    rebindPending = false;
    bindings.Reset(gameObject());
    if (!bound) {
        layerRuns.clear();
        return;
    }
    const auto& layers = bound->layers();
    // Resizing rather than rebuilding keeps the current state and time of each layer, on which
    // OnEnable relies when it rebinds the same controller.
    layerRuns.resize(layers.size());
    for (std::size_t l = 0; l < layers.size(); ++l) {
        LayerRun& run = layerRuns[l];
        // Slot -1 stands for a state without a clip; Sample returns before it would use such a
        // slot.
        run.stateSlots.assign(layers[l].states.size(), -1);
        for (std::size_t s = 0; s < layers[l].states.size(); ++s)
            if (const auto& clip = layers[l].states[s].clip) run.stateSlots[s] = bindings.AddClip(clip);
    }
    // Poses are sized last, when the clips of all layers have been added to the bindings.
    for (LayerRun& run : layerRuns) bindings.Resize(run.snapshot);
    bindings.Resize(result);
    bindings.Resize(fromPose);
    bindings.Resize(toPose);
}

void Animator::ResetState() {
    stopped = false;
    values.clear();
    if (!bound) return;
    // Values are pushed in the controller's parameter order, so an index from FindParameter or a
    // condition fits both lists.
    for (const AnimatorParameter& p : bound->parameters()) {
        ParameterValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        values.push_back(v);
    }
    const auto& layers = bound->layers();
    // The resize is repeated here because BindTargets may have been put off, and the loop below
    // needs a run for each layer of the new controller.
    layerRuns.resize(layers.size());
    for (std::size_t l = 0; l < layers.size(); ++l) {
        LayerRun& run = layerRuns[l];
        run.current = StateRun{};
        run.current.state = layers[l].defaultState;
        run.previous = StateRun{};
        run.inTransition = false;
        run.elapsed = 0.0f;
        run.duration = 0.0f;
    }
}

// ---------------------------------------------------------------- parameters

int Animator::ParameterIndex(std::string_view parameterName, AnimatorParameterType type) {
    // This may reset every parameter, so it has to come before the lookup. The index returned is
    // valid for `values`; -1 means no controller, an unknown name or another type, and then
    // setters do nothing and getters give false or 0. Types aren't converted: SetFloat on an int
    // parameter is logged and ignored.
    EnsureBound();
    if (!bound) {
        Log::ErrorOnce("Animator on '" + gameObject()->name() + "' has no controller; parameter '" +
                       std::string(parameterName) + "' is ignored");
        return -1;
    }
    const int index = bound->FindParameter(parameterName);
    if (index < 0) {
        Log::ErrorOnce("Animator on '" + gameObject()->name() + "': parameter '" +
                       std::string(parameterName) + "' does not exist in controller " + bound->label());
        return -1;
    }
    const AnimatorParameterType actual = bound->parameters()[static_cast<std::size_t>(index)].type;
    if (actual != type) {
        Log::ErrorOnce("Animator on '" + gameObject()->name() + "': parameter '" +
                       std::string(parameterName) + "' of controller " + bound->label() + " is a " +
                       EnumToString(actual) + ", not a " + EnumToString(type));
        return -1;
    }
    return index;
}

// The trigger stays set until a transition that tests it begins or ResetTrigger clears it. Setting
// it twice before that still gives one transition.
void Animator::SetTrigger(std::string_view parameterName) {
    int i = ParameterIndex(parameterName, AnimatorParameterType::TRIGGER);
    if (i >= 0) values[static_cast<std::size_t>(i)].b = true;
}

void Animator::ResetTrigger(std::string_view parameterName) {
    int i = ParameterIndex(parameterName, AnimatorParameterType::TRIGGER);
    if (i >= 0) values[static_cast<std::size_t>(i)].b = false;
}

void Animator::SetBool(std::string_view parameterName, bool value) {
    int i = ParameterIndex(parameterName, AnimatorParameterType::BOOL);
    if (i >= 0) values[static_cast<std::size_t>(i)].b = value;
}

bool Animator::GetBool(std::string_view parameterName) {
    int i = ParameterIndex(parameterName, AnimatorParameterType::BOOL);
    return i >= 0 && values[static_cast<std::size_t>(i)].b;
}

void Animator::SetInteger(std::string_view parameterName, int value) {
    int i = ParameterIndex(parameterName, AnimatorParameterType::INT);
    if (i >= 0) values[static_cast<std::size_t>(i)].i = value;
}

int Animator::GetInteger(std::string_view parameterName) {
    int i = ParameterIndex(parameterName, AnimatorParameterType::INT);
    return i >= 0 ? values[static_cast<std::size_t>(i)].i : 0;
}

void Animator::SetFloat(std::string_view parameterName, float value) {
    int i = ParameterIndex(parameterName, AnimatorParameterType::FLOAT);
    if (i >= 0) values[static_cast<std::size_t>(i)].f = value;
}

float Animator::GetFloat(std::string_view parameterName) {
    int i = ParameterIndex(parameterName, AnimatorParameterType::FLOAT);
    return i >= 0 ? values[static_cast<std::size_t>(i)].f : 0.0f;
}

// ---------------------------------------------------------------- states

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    EnsureBound();
    if (!bound) {
        Log::ErrorOnce("Animator on '" + gameObject()->name() + "' has no controller; can't play state '" +
                       std::string(stateName) + "'");
        return;
    }
    const auto& layers = bound->layers();
    int state = -1;
    // A negative layer means the first layer that has a state of this name; the search writes its
    // index back to `layer` for the code below.
    if (layer < 0) {
        for (std::size_t l = 0; l < layers.size() && state < 0; ++l) {
            state = layers[l].FindState(stateName);
            if (state >= 0) layer = static_cast<int>(l);
        }
    } else if (static_cast<std::size_t>(layer) < layers.size()) {
        state = layers[static_cast<std::size_t>(layer)].FindState(stateName);
    } else {
        Log::ErrorOnce("Animator on '" + gameObject()->name() + "': controller " + bound->label() +
                       " has no layer " + std::to_string(layer));
        return;
    }
    if (state < 0) {
        Log::ErrorOnce("Animator on '" + gameObject()->name() + "': state '" + std::string(stateName) +
                       "' not found in controller " + bound->label());
        return;
    }
    LayerRun& run = layerRuns[static_cast<std::size_t>(layer)];
    const AnimatorState& target =
        layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    // Play cuts a running transition short; there is no blend from the old pose.
    run.inTransition = false;
    run.previous = StateRun{};
    // Negative infinity asks for the state without a start time: if it is already current it plays
    // on from where it is, otherwise it starts afresh.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f) {
        if (run.current.state != state) {
            run.current = StateRun{};
            run.current.state = state;
        }
    } else {
        const double length = target.clip ? target.clip->length() : 0.0;
        // A start of 0.5 in a 2 second clip is second 1. NaN and positive infinity start at 0.
        const double start = std::isfinite(normalizedTime) ? normalizedTime * length : 0.0;
        // Time and previous time are equal, so the jump doesn't count as playback that crossed an
        // exit time. The final true lets an event exactly at the start time fire on the first
        // step.
        run.current = StateRun{state, start, start, true};
    }
    stopped = false;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    EnsureBound();
    AnimatorStateInfo info;
    if (!bound) return info;
    if (layer < 0 || static_cast<std::size_t>(layer) >= layerRuns.size()) {
        Log::ErrorOnce("Animator on '" + gameObject()->name() + "': controller " + bound->label() +
                       " has no layer " + std::to_string(layer));
        return info;
    }
    // During a transition this already describes the destination, because Begin makes it the
    // current state at once. The normalized time isn't wrapped and goes on past 1.
    const LayerRun& run = layerRuns[static_cast<std::size_t>(layer)];
    const AnimatorState& state =
        bound->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.current.state)];
    info.name = state.name;
    info.length = state.clip ? state.clip->length() : 0.0f;
    info.normalizedTime = static_cast<float>(Normalized(run.current.time, info.length));
    return info;
}

bool Animator::IsInTransition(int layer) {
    EnsureBound();
    if (layer < 0 || static_cast<std::size_t>(layer) >= layerRuns.size()) return false;
    return layerRuns[static_cast<std::size_t>(layer)].inTransition;
}

// Step then returns before time moves or a pose is written, so the objects keep their last values.
// Play and ResetState start it again.
void Animator::StopPlayback() { stopped = true; }

// ---------------------------------------------------------------- the frame

bool Animator::ExitTimeReached(float exitTime, const StateRun& run, const AnimatorLayer& layer) const {
    const AnimatorState& state = layer.states[static_cast<std::size_t>(run.state)];
    const double length = state.clip ? state.clip->length() : 0.0;
    const double n = Normalized(run.time, length);
    const bool loops = state.clip && state.clip->loop() && length > 0.0;
    // Here the total time counts, not the place within a loop: an exit time of 2.5 on a looping
    // clip waits for two and a half loops.
    if (!loops || exitTime >= 1.0f) return n >= exitTime;
    // A looping state reaches an exit time below 1 on every loop: from there to the loop's end,
    // or when the last step jumped over it.
    const double p = Normalized(run.previousTime, length);
    // For exit time 0.75 and a step from 0.7 to 1.1 the first test fails with 0.1, but floor(0.35)
    // = 0 is greater than floor(-0.05) = -1, so the crossing is still noticed.
    return n - std::floor(n) >= exitTime || std::floor(n - exitTime) > std::floor(p - exitTime);
}

// All conditions must hold. A transition without conditions passes as soon as its exit time is
// reached, or at once if it has none.
bool Animator::Passes(const AnimatorTransition& t, const LayerRun& run, const AnimatorLayer& layer) const {
    if (t.hasExitTime && !ExitTimeReached(t.exitTime, run.current, layer)) return false;
    const auto& params = bound->parameters();
    for (const AnimatorCondition& c : t.conditions) {
        const ParameterValue& v = values[static_cast<std::size_t>(c.parameter)];
        const bool isInt = params[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::INT;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::IF_TRUE:
                // Bools and triggers share the field `b`, so this mode serves both.
                ok = v.b;
                break;
            case AnimatorConditionMode::IF_FALSE:
                ok = !v.b;
                break;
            case AnimatorConditionMode::EQUALS:
                ok = v.i == c.intThreshold;
                break;
            case AnimatorConditionMode::NOT_EQUALS:
                ok = v.i != c.intThreshold;
                break;
            case AnimatorConditionMode::GREATER:
                ok = isInt ? v.i > c.intThreshold : v.f > c.threshold;
                break;
            case AnimatorConditionMode::LESS:
                ok = isInt ? v.i < c.intThreshold : v.f < c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Starts at most one transition. Those from any state go before the current state's own, and
// within a list the first that passes wins, so the order in the controller sets the priority.
void Animator::EvaluateTransitions(int layer) {
    const AnimatorLayer& l = bound->layers()[static_cast<std::size_t>(layer)];
    const LayerRun& run = layerRuns[static_cast<std::size_t>(layer)];
    for (const AnimatorTransition& t : l.anyStateTransitions) {
        // Without this check a condition that stays true would restart the destination state again
        // and again.
        if (t.destination == run.current.state && !t.canTransitionToSelf) continue;
        if (Passes(t, run, l)) {
            Begin(layer, t);
            return;
        }
    }
    for (const AnimatorTransition& t : l.states[static_cast<std::size_t>(run.current.state)].transitions) {
        if (Passes(t, run, l)) {
            Begin(layer, t);
            return;
        }
    }
}

void Animator::Begin(int layer, const AnimatorTransition& t) {
    const auto& params = bound->parameters();
    // Starting a transition uses up the triggers it tests. Parameters are shared by all layers, so
    // a later layer in the same step no longer sees them set.
    for (const AnimatorCondition& c : t.conditions)
        if (params[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::TRIGGER)
            values[static_cast<std::size_t>(c.parameter)].b = false;
    LayerRun& run = layerRuns[static_cast<std::size_t>(layer)];
    if (t.duration > 0.0f) {
        // The old state is kept as `previous` because it goes on playing during the blend. The
        // snapshot is taken once, before the new state affects the objects, and is handed to every
        // Blend of this transition.
        run.previous = run.current;
        run.inTransition = true;
        run.elapsed = 0.0f;
        run.duration = t.duration;
        bindings.ReadCurrent(run.snapshot);
    } else {
        run.inTransition = false;
        run.previous = StateRun{};
    }
    run.current = StateRun{};
    run.current.state = t.destination;
}

void Animator::Advance(StateRun& run, const AnimatorLayer& layer, float dt, AnimationEventQueue& events) {
    // Updated even when no time passes; otherwise ExitTimeReached would see the crossing of an
    // earlier step again during a pause.
    run.previousTime = run.time;
    if (dt == 0.0f) return;
    const AnimatorState& state = layer.states[static_cast<std::size_t>(run.state)];
    float stateSpeed = state.speed;
    if (state.speedParameter >= 0) stateSpeed *= values[static_cast<std::size_t>(state.speedParameter)].f;
    const double step = static_cast<double>(dt) * static_cast<double>(stateSpeed);
    // A negative step plays backward. A step of zero leaves `fromStart` set, so an event at the
    // start time still fires once the state really moves.
    if (step == 0.0 || !std::isfinite(step)) return;
    run.time += step;
    // Collect gets the unwrapped times and works out the loops itself; wrapped times would look
    // like a jump backward at each loop.
    if (state.clip)
        events.Collect(state.clip, gameObject(), run.previousTime, run.time, run.fromStart,
                       state.clip->loop() ? AnimationEventQueue::Timeline::LOOP
                                          : AnimationEventQueue::Timeline::CLAMPED);
    run.fromStart = false;
}

void Animator::Sample(const StateRun& run, const LayerRun& layerRun, const AnimatorLayer& layer,
                      AnimationBindings::Pose& out) const {
    const AnimatorState& state = layer.states[static_cast<std::size_t>(run.state)];
    // Leaving `out` untouched lets values from earlier layers show through a state without a clip.
    if (!state.clip) return;
    bindings.Sample(layerRun.stateSlots[static_cast<std::size_t>(run.state)], ClipTime(run.time, *state.clip),
                    out);
}

void Animator::Step(AnimationEventQueue& events) {
    // A rebind put off during the last write has to come first, since the slots may still belong
    // to the old controller or object tree.
    if (rebindPending) BindTargets();
    EnsureBound();
    if (!bound || stopped) return;
    float dt =
        updateMode == AnimatorUpdateMode::UNSCALED_TIME ? Time::unscaledDeltaTime() : Time::deltaTime();
    dt *= speed;
    // A broken speed only halts time; the pose is still sampled and written, as it is for a speed
    // of 0.
    if (!std::isfinite(dt)) dt = 0.0f;

    const auto& layers = bound->layers();
    result.Clear();
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const AnimatorLayer& layer = layers[l];
        LayerRun& run = layerRuns[l];
        // A running transition can't be interrupted. Triggers set meanwhile stay set and are
        // tested once it has ended.
        if (!run.inTransition) EvaluateTransitions(static_cast<int>(l));
        // This comes after the transition check, so a state entered in this step also advances in
        // it.
        Advance(run.current, layer, dt, events);
        if (run.inTransition) {
            Advance(run.previous, layer, dt, events);
            // The absolute value lets a transition finish even when the animator runs backward.
            // When it does finish, the layer samples just the current state in this same step.
            run.elapsed += std::fabs(dt);
            if (run.elapsed >= run.duration) {
                run.inTransition = false;
                run.previous = StateRun{};
            }
        }
        // Later layers override the values they animate.
        if (run.inTransition) {
            fromPose.Clear();
            toPose.Clear();
            Sample(run.previous, run, layer, fromPose);
            Sample(run.current, run, layer, toPose);
            // After 0.1 of 0.4 seconds the weight is 0.25, still mostly the old state.
            const float weight =
                run.duration > 0.0f ? std::clamp(run.elapsed / run.duration, 0.0f, 1.0f) : 1.0f;
            bindings.Blend(fromPose, toPose, run.snapshot, weight, result);
        } else {
            Sample(run.current, run, layer, result);
        }
    }
    // Writing the pose can switch on an object and so call OnEnable on this animator; the flag
    // stops it from rebuilding the bindings while Apply is using them.
    applying = true;
    bindings.Apply(result);
    applying = false;
}

}  // namespace engine
