/*
 * Turns controller JSON into an AnimatorController and registers that conversion as the resource
 * loader for `.controller.json` files. Parameters are read first, then each layer's states, then
 * its transitions, because names are resolved to vector indices along the way and a lookup sees
 * only what has already been stored. Problems go to one shared reader, and reading carries on past
 * a bad entry, so one load can report many mistakes. The load gives null only when the text yields
 * no JSON object or no layer survives.
 */
#include "engine/anim/AnimatorController.hpp"

#include "engine/anim/internal/AnimationJson.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"

namespace engine {

// Linear scan that returns the position in `states`, the number transitions store as their
// destination, or -1. The loader refuses unnamed and repeated states, so in a loaded layer an
// empty name finds nothing and a match is unique.
int AnimatorLayer::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// Returns the position in `params`, which conditions and speed parameters keep instead of the
// name. Reordering or removing parameters after loading would make those stored numbers point at
// the wrong entry.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// Works for a single parse. It holds only references, so the reader and the controller must both
// outlive it.
struct AnimatorControllerLoader {
    using Reader = animjson::Reader;

    static void Register();

    Reader& in;
    AnimatorController& controller;

    // Stores a parameter only after its name and type are accepted. Indices therefore count
    // accepted entries: if the second of three is refused, the third gets index 1, and conditions
    // naming the refused one are reported as having no such parameter.
    void ReadParameter(const Json& p, const std::string& at) {
        if (!p.is_object()) {
            in.Error(at, "expected an object, found " + Reader::Describe(p));
            return;
        }
        in.CheckKeys(p, {"name", "type", "default"}, at);
        AnimatorParameter param;
        param.name = in.String(p, "name", "", at);
        if (param.name.empty()) {
            in.Error(at, "a parameter needs a name");
            return;
        }
        const std::string where = at + " '" + param.name + "'";
        if (controller.FindParameter(param.name) >= 0) {
            in.Error(where, "a parameter of that name comes earlier");
            return;
        }
        const std::string type = in.String(p, "type", "", where);
        if (type == "TRIGGER") {
            param.type = AnimatorParameterType::TRIGGER;
        } else if (type == "BOOL") {
            param.type = AnimatorParameterType::BOOL;
        } else if (type == "INT") {
            param.type = AnimatorParameterType::INT;
        } else if (type == "FLOAT") {
            param.type = AnimatorParameterType::FLOAT;
        } else {
            in.Error(where, "type must be TRIGGER, BOOL, INT or FLOAT");
            return;
        }
        switch (param.type) {
            case AnimatorParameterType::TRIGGER:
                // This error does not drop the parameter: the trigger is still stored, so
                // conditions that use it keep resolving.
                if (p.contains("default")) in.Error(where, "a trigger has no default; it starts unset");
                break;
            case AnimatorParameterType::BOOL:
                param.defaultBool = in.Bool(p, "default", false, where);
                break;
            case AnimatorParameterType::INT:
                param.defaultInt = in.Int(p, "default", 0, where);
                break;
            case AnimatorParameterType::FLOAT:
                param.defaultFloat = in.Float(p, "default", 0.0f, where);
                break;
        }
        controller.params.push_back(std::move(param));
    }

    // Each path that returns false has also reported an error, which the calling transition relies
    // on to drop itself. `out` may be half filled in that case and must not be used.
    bool ReadCondition(const Json& c, const std::string& at, AnimatorCondition& out) {
        if (!c.is_object()) {
            in.Error(at, "expected an object, found " + Reader::Describe(c));
            return false;
        }
        in.CheckKeys(c, {"parameter", "mode", "value"}, at);
        const std::string name = in.String(c, "parameter", "", at);
        out.parameter = controller.FindParameter(name);
        if (out.parameter < 0) {
            in.Error(at, name.empty() ? std::string("a condition needs a parameter")
                                      : "no parameter '" + name + "' in the controller");
            return false;
        }
        const AnimatorParameter& param = controller.params[static_cast<std::size_t>(out.parameter)];
        const std::string where = at + " '" + name + "'";
        std::string mode = in.String(c, "mode", "", where);
        // Only TRIGGER and BOOL have an implied mode. An INT or FLOAT condition without one keeps
        // the empty string, matches no branch below and is refused.
        if (mode.empty() &&
            (param.type == AnimatorParameterType::TRIGGER || param.type == AnimatorParameterType::BOOL))
            mode = "TRUE";
        // Stays false for an unknown mode as well as for a known mode that does not suit the type,
        // so both end in the same error. For example, EQUALS on a FLOAT sets `out.mode` but is
        // still refused, as is FALSE on a TRIGGER.
        bool allowed = false;
        if (mode == "TRUE") {
            out.mode = AnimatorConditionMode::IF_TRUE;
            allowed =
                param.type == AnimatorParameterType::TRIGGER || param.type == AnimatorParameterType::BOOL;
        } else if (mode == "FALSE") {
            out.mode = AnimatorConditionMode::IF_FALSE;
            allowed = param.type == AnimatorParameterType::BOOL;
        } else if (mode == "EQUALS" || mode == "NOT_EQUALS") {
            out.mode = mode == "EQUALS" ? AnimatorConditionMode::EQUALS : AnimatorConditionMode::NOT_EQUALS;
            allowed = param.type == AnimatorParameterType::INT;
        } else if (mode == "GREATER" || mode == "LESS") {
            out.mode = mode == "GREATER" ? AnimatorConditionMode::GREATER : AnimatorConditionMode::LESS;
            allowed = param.type == AnimatorParameterType::INT || param.type == AnimatorParameterType::FLOAT;
        }
        if (!allowed) {
            const char* modes = "";
            switch (param.type) {
                case AnimatorParameterType::TRIGGER:
                    modes = "TRUE (or no mode)";
                    break;
                case AnimatorParameterType::BOOL:
                    modes = "TRUE or FALSE";
                    break;
                case AnimatorParameterType::INT:
                    modes = "EQUALS, NOT_EQUALS, GREATER or LESS";
                    break;
                case AnimatorParameterType::FLOAT:
                    modes = "GREATER or LESS";
                    break;
            }
            in.Error(where, std::string("the mode of ") + EnumToString(param.type) + " conditions must be " +
                                modes + (mode.empty() ? "" : ", not " + mode));
            return false;
        }
        if (param.type == AnimatorParameterType::INT || param.type == AnimatorParameterType::FLOAT) {
            if (!c.contains("value")) {
                in.Error(where, EnumToString(param.type) + " conditions need a value");
                return false;
            }
            // The getters return a plain number, so a fallback of 0 looks the same as a threshold
            // of 0 written in the file. Comparing the error count before and after tells the two
            // apart.
            const int errorsBefore = in.errorCount();
            if (param.type == AnimatorParameterType::INT)
                out.intThreshold = in.Int(c, "value", 0, where);
            else
                out.threshold = in.Float(c, "value", 0.0f, where);
            if (in.errorCount() != errorsBefore) return false;
        } else if (c.contains("value")) {
            in.Error(where, EnumToString(param.type) + " conditions take no value");
            return false;
        }
        return true;
    }

    // Appends one transition to `out`, or reports why not and leaves `out` unchanged. All states
    // of the layer must be in place before the call, since the destination is looked up by name
    // here. `anyState` only decides whether `canTransitionToSelf` is accepted.
    void ReadTransition(const Json& t, const std::string& at, const AnimatorLayer& layer, bool anyState,
                        std::vector<AnimatorTransition>& out) {
        if (!t.is_object()) {
            in.Error(at, "expected an object, found " + Reader::Describe(t));
            return;
        }
        in.CheckKeys(t, {"to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"},
                     at);
        const std::string to = in.String(t, "to", "", at);
        const std::string where = at + " (to '" + to + "')";
        AnimatorTransition tr;
        tr.destination = layer.FindState(to);
        if (tr.destination < 0) {
            in.Error(where, to.empty() ? std::string("a transition needs a destination state")
                                       : "no state '" + to + "' in the layer");
            return;
        }
        // From here on errors are collected rather than returned at once, so one pass reports each
        // bad field and condition. The count is compared after the last of them.
        const int errorsBefore = in.errorCount();
        tr.hasExitTime = in.Bool(t, "hasExitTime", false, where);
        // Read and range-checked even when `hasExitTime` is false, so a negative value drops the
        // transition either way.
        tr.exitTime = in.Float(t, "exitTime", 1.0f, where);
        if (tr.exitTime < 0.0f) in.Error(where, "exitTime must be from 0");
        tr.duration = in.Float(t, "duration", 0.0f, where);
        if (tr.duration < 0.0f) in.Error(where, "duration must be from 0 seconds");
        if (t.contains("canTransitionToSelf")) {
            if (anyState)
                tr.canTransitionToSelf = in.Bool(t, "canTransitionToSelf", false, where);
            else
                in.Error(where, "canTransitionToSelf applies to any-state transitions only");
        }
        if (const Json* conditions = in.Array(t, "conditions", where)) {
            for (std::size_t i = 0; i < conditions->size(); ++i) {
                AnimatorCondition c;
                if (ReadCondition((*conditions)[i], animjson::Index(where, "conditions", i), c))
                    tr.conditions.push_back(c);
            }
        }
        // One bad part drops the whole transition, since keeping the rest would loosen it. With
        // the conditions "open" and "count GREATER 3", losing the second to a typo would let the
        // transition fire on "open" alone.
        if (in.errorCount() != errorsBefore) {
            in.Error(where, "the transition is left out");
            return;
        }
        // Runs after the error check, so a transition whose only condition was refused is reported
        // as left out and not as having no conditions.
        if (tr.conditions.empty() && !tr.hasExitTime) {
            in.Error(where, "a transition needs conditions or an exit time; it would fire on every frame");
            return;
        }
        out.push_back(std::move(tr));
    }

    // Builds the layer in a local and moves it into the controller at the end, so a refused layer
    // leaves nothing behind. States are collected in a first pass and their transitions read in a
    // second.
    void ReadLayer(const Json& l, const std::string& at) {
        if (!l.is_object()) {
            in.Error(at, "expected an object, found " + Reader::Describe(l));
            return;
        }
        in.CheckKeys(l, {"name", "defaultState", "states", "anyStateTransitions"}, at);
        AnimatorLayer layer;
        layer.name = in.String(l, "name", "", at);
        const std::string where = layer.name.empty() ? at : at + " '" + layer.name + "'";
        const Json* states = in.Array(l, "states", where);
        // Names first, so that transitions can lead to states listed after them.
        std::vector<const Json*> stateJson;
        // Runs parallel to `stateJson` and `layer.states`; a refused entry is skipped in all
        // three. For the list A, (unnamed), B, index 1 means B in each, while B's text here still
        // carries its position in the file, 2. The pointers in `stateJson` lead into the parsed
        // document, which must stay alive and unchanged until the second pass ends.
        std::vector<std::string> stateWhere;
        if (states) {
            for (std::size_t i = 0; i < states->size(); ++i) {
                const Json& s = (*states)[i];
                std::string sw = animjson::Index(where, "states", i);
                if (!s.is_object()) {
                    in.Error(sw, "expected an object, found " + Reader::Describe(s));
                    continue;
                }
                in.CheckKeys(s, {"name", "clip", "speed", "speedParameter", "transitions"}, sw);
                AnimatorState state;
                state.name = in.String(s, "name", "", sw);
                if (state.name.empty()) {
                    in.Error(sw, "a state needs a name");
                    continue;
                }
                sw += " '" + state.name + "'";
                if (layer.FindState(state.name) >= 0) {
                    in.Error(sw, "a state of that name comes earlier in the layer");
                    continue;
                }
                // A state without a clip is allowed. A clip that fails to load is reported, but
                // the state stays with a null clip, so transitions leading to it still resolve.
                const std::string clipPath = in.String(s, "clip", "", sw);
                if (!clipPath.empty()) {
                    auto clip = std::dynamic_pointer_cast<AnimationClip>(
                        Resources::LoadByType(typeid(AnimationClip), clipPath, false));
                    // The cast gives null whether the clip is absent or failed to load, so the
                    // existence check is there only to choose the right message.
                    if (!clip && Resources::Exists(typeid(AnimationClip), clipPath))
                        in.Error(sw, "clip '" + clipPath + "' could not be read");
                    else if (!clip)
                        in.Error(sw,
                                 "clip '" + clipPath + "' not found (content/" + clipPath + ".anim.json)");
                    state.clip = clip;
                }
                state.speed = in.Float(s, "speed", 1.0f, sw);
                if (s.contains("speedParameter")) {
                    const std::string sp = in.String(s, "speedParameter", "", sw);
                    const int index = controller.FindParameter(sp);
                    // The index is tested first because -1 would turn into a huge subscript. On an
                    // error the state is kept and its `speedParameter` is not assigned.
                    if (index < 0 || controller.params[static_cast<std::size_t>(index)].type !=
                                         AnimatorParameterType::FLOAT)
                        in.Error(sw,
                                 "speedParameter '" + sp + "' is not a FLOAT parameter of the controller");
                    else
                        state.speedParameter = index;
                }
                layer.states.push_back(std::move(state));
                stateJson.push_back(&s);
                stateWhere.push_back(sw);
            }
        }
        // Later code counts on at least one state: the `defaultState` message below reads
        // `states[0]`.
        if (layer.states.empty()) {
            in.Error(where, "a layer needs at least one state; the layer is left out");
            return;
        }
        // `ReadTransition` looks names up in the layer while appending to one state's own list.
        // The `states` vector itself must not grow during this loop, or the reference passed as
        // `out` would dangle.
        for (std::size_t i = 0; i < layer.states.size(); ++i) {
            if (const Json* ts = in.Array(*stateJson[i], "transitions", stateWhere[i]))
                for (std::size_t j = 0; j < ts->size(); ++j)
                    ReadTransition((*ts)[j], animjson::Index(stateWhere[i], "transitions", j), layer, false,
                                   layer.states[i].transitions);
        }
        if (const Json* any = in.Array(l, "anyStateTransitions", where))
            for (std::size_t j = 0; j < any->size(); ++j)
                ReadTransition((*any)[j], animjson::Index(where, "anyStateTransitions", j), layer, true,
                               layer.anyStateTransitions);
        if (l.contains("defaultState")) {
            const std::string name = in.String(l, "defaultState", "", where);
            const int index = layer.FindState(name);
            // An unknown name is reported without refusing the layer, and the -1 is never stored
            // as a state index.
            if (index < 0)
                in.Error(where, "defaultState '" + name + "' is not a state of the layer; using '" +
                                    layer.states[0].name + "'");
            else
                layer.defaultState = index;
        }
        controller.layerList.push_back(std::move(layer));
    }

    // Parameters must come before layers, whatever their order in the file, because conditions and
    // speed parameters look them up while layers are read. A controller without parameters is
    // accepted; one without a usable layer is not.
    bool Read(const Json& doc) {
        in.CheckKeys(doc, {"parameters", "layers"}, "");
        if (const Json* ps = in.Array(doc, "parameters", ""))
            for (std::size_t i = 0; i < ps->size(); ++i)
                ReadParameter((*ps)[i], animjson::Index("", "parameters", i));
        if (const Json* ls = in.Array(doc, "layers", ""))
            for (std::size_t i = 0; i < ls->size(); ++i)
                ReadLayer((*ls)[i], animjson::Index("", "layers", i));
        if (controller.layerList.empty()) {
            in.Error("layers", "no layer with a state; the controller is not loaded");
            return false;
        }
        return true;
    }
};

// `source` labels the reader and is kept as the controller's `sourceName`. The parsed document is
// a local that lives until the return, which covers the pointers into it that layer reading uses.
// A controller that fails partway is released here and never reaches the caller.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(std::string_view text,
                                                                 const std::string& source) {
    animjson::Reader reader("Animator controller", source);
    auto doc = reader.ParseObject(text);
    if (!doc) return nullptr;
    auto controller = std::make_shared<AnimatorController>();
    controller->sourceName = source;
    AnimatorControllerLoader loader{reader, *controller};
    if (!loader.Read(*doc)) return nullptr;
    return controller;
}

// Handles only the file reading: a failure is logged and gives null. Parsing is left to
// `FromJson`, with the content path rather than the disk path as the source name.
std::shared_ptr<Asset> AnimatorController::LoadFile(const std::filesystem::path& file,
                                                    const std::string& contentPath) {
    std::string error;
    auto text = Resources::ReadText(file, &error);
    if (!text) {
        Log::Error("Animator controller " + contentPath + ": " + error);
        return nullptr;
    }
    return FromJson(*text, contentPath);
}

void AnimatorControllerLoader::Register() {
    Resources::RegisterLoader(typeid(AnimatorController), {".controller.json"},
                              &AnimatorController::LoadFile);
}

namespace {
// Its constructor does the registration during static initialization, so no start-up code has to
// call it. `RegisterLoader` must therefore work at that stage, before other set-up has run.
struct ControllerLoaderRegistration {
    ControllerLoaderRegistration() { AnimatorControllerLoader::Register(); }
};
// Nothing reads this object; constructing it is its whole purpose, so removing it would leave
// controllers without a registered loader.
const ControllerLoaderRegistration registration;
}  // namespace

}  // namespace engine
