#pragma once
// An animator's state machine, read from content/<path>.controller.json (format in
// content/README.md, "Animator controllers"): parameters, layers of states that play clips,
// and transitions on conditions and exit time. Shared and immutable once loaded; each
// Animator keeps its own parameter values and playback state.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/Reflection.hpp"

#include "engine/anim/AnimationClip.hpp"
#include "engine/content/Asset.hpp"

namespace engine {

ENGINE_ENUM(AnimatorParameterType, TRIGGER, BOOL, INT, FLOAT)

enum class AnimatorConditionMode { IF_TRUE, IF_FALSE, EQUALS, NOT_EQUALS, GREATER, LESS };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::TRIGGER;
    // The value a fresh animator starts with (as 0/1 for triggers and bools).
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int parameter = 0;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::IF_TRUE;
    float threshold = 0.0f;
    int intThreshold = 0;
};

struct AnimatorTransition {
    int destination = 0;  // state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;             // normalised time of the source state
    float duration = 0.0f;             // cross-fade, in seconds of the animator's clock
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be null: the state sets nothing
    float speed = 1.0f;
    int speedParameter = -1;  // a FLOAT parameter multiplying the speed, or -1
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    int defaultState = 0;
    std::vector<AnimatorTransition> anyStateTransitions;

    int FindState(std::string_view stateName) const;
};

class AnimatorController : public Asset {
public:
    const std::vector<AnimatorParameter>& parameters() const { return params; }
    // Never empty for a loaded controller.
    const std::vector<AnimatorLayer>& layers() const { return layerList; }
    int FindParameter(std::string_view parameterName) const;

    // The content path, or the source given to FromJson: how messages name the controller.
    const std::string& label() const { return path().empty() ? sourceName : path(); }

    // Reads a controller from the text of its file; clips are loaded through Resources. Every
    // bad item is logged with `source` and the item's place in the file, and left out; no
    // controller comes back when the text is not JSON or no layer has a usable state.
    static std::shared_ptr<AnimatorController> FromJson(std::string_view text, const std::string& source);

private:
    static std::shared_ptr<Asset> LoadFile(const std::filesystem::path& file, const std::string& contentPath);
    friend struct AnimatorControllerLoader;

    std::string sourceName;

    std::vector<AnimatorParameter> params;
    std::vector<AnimatorLayer> layerList;
};

}  // namespace engine
