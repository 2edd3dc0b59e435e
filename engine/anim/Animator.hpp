#pragma once
// Plays an AnimatorController on its object: parameters set from code drive transitions
// between states, each state plays a clip, and the pose is written once a frame in the
// animation phase (after Update, timers and routines; before LateUpdate). Clip events are
// sent after every animator has applied its pose.
//
//     animator->SetTrigger("open");
//     if (animator->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1) ...
//
// Disabling the component or its object leaves the animated values as they are. Unless
// keepAnimatorStateOnDisable is set, it also returns the animator to its default state with
// default parameters, so a pooled object plays from the start when it is enabled again.
// Targets are looked up again on every enable (a pooled copy may have changed children).

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationBindings.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Reflection.hpp"

namespace engine {

class AnimationEventQueue;
class AnimationSystem;

ENGINE_ENUM(AnimatorUpdateMode, NORMAL, UNSCALED_TIME)

struct AnimatorStateInfo {
    std::string name;
    // Whole loops plus the fraction; a non-looping state goes on past 1 once it has ended. A
    // state without a clip (or with an empty one) reads 1 once it has run.
    float normalizedTime = 0.0f;
    float length = 0.0f;  // seconds

    bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

class Animator : public Behaviour {
    ENGINE_TYPE(Animator, Behaviour)

public:
    std::shared_ptr<AnimatorController> controller;
    // Multiplies the clock of every layer.
    float speed = 1.0f;
    // NORMAL follows scaled time (stops at time scale 0); UNSCALED_TIME follows real time.
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::NORMAL;
    bool keepAnimatorStateOnDisable = false;

    // Parameters by name. An unknown name, or one of another type, is logged once and ignored
    // (getters then give 0 / false). A trigger stays set until a transition uses it.
    void SetTrigger(std::string_view parameterName);
    void ResetTrigger(std::string_view parameterName);
    void SetBool(std::string_view parameterName, bool value);
    bool GetBool(std::string_view parameterName);
    void SetInteger(std::string_view parameterName, int value);
    int GetInteger(std::string_view parameterName);
    void SetFloat(std::string_view parameterName, float value);
    float GetFloat(std::string_view parameterName);

    // Jumps to a state at once (cancelling a cross-fade). layer -1 takes the first layer that
    // has the state. With the default normalizedTime, a state already playing keeps its time
    // and any other starts at 0. Also resumes after StopPlayback.
    void Play(std::string_view stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    // During a cross-fade this is the state being faded to.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    bool IsInTransition(int layer);
    // Freezes the animator where it is (no time, no transitions, no writes) until Play or a
    // re-enable.
    void StopPlayback();
    // Looks the targets up again and returns to the default state with default parameters.
    void Rebind();

    static void Reflect(Reflector<Animator>& r);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;

    struct StateRun {
        int state = -1;
        double time = 0.0;          // seconds of clip time, unwrapped
        double previousTime = 0.0;  // before the last step, for exit times crossed in it
        bool fromStart = true;      // events at the very start time still to fire
    };
    struct LayerRun {
        StateRun current;
        StateRun previous;  // the state faded from
        bool inTransition = false;
        float elapsed = 0.0f;
        float duration = 0.0f;
        std::vector<float> snapshot;  // target values when the fade began
        std::vector<int> stateSlots;  // binding slot of each state's clip, -1 for none
    };
    struct ParameterValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    void Step(AnimationEventQueue& events);
    void EnsureBound();
    void BindTargets();
    void ResetState();
    int ParameterIndex(std::string_view parameterName, AnimatorParameterType type);
    void EvaluateTransitions(int layer);
    bool Passes(const AnimatorTransition& t, const LayerRun& run, const AnimatorLayer& layer) const;
    bool ExitTimeReached(float exitTime, const StateRun& run, const AnimatorLayer& layer) const;
    void Begin(int layer, const AnimatorTransition& t);
    void Advance(StateRun& run, const AnimatorLayer& layer, float dt, AnimationEventQueue& events);
    void Sample(const StateRun& run, const LayerRun& layerRun, const AnimatorLayer& layer,
                AnimationBindings::Pose& out) const;

    std::shared_ptr<AnimatorController> bound;  // the controller the state below belongs to
    std::vector<ParameterValue> values;
    std::vector<LayerRun> layerRuns;
    AnimationBindings bindings;
    AnimationBindings::Pose result;
    AnimationBindings::Pose fromPose;
    AnimationBindings::Pose toPose;
    bool stopped = false;
    bool applying = false;
    bool rebindPending = false;
    bool listed = false;  // in the animation system's list
};

}  // namespace engine
