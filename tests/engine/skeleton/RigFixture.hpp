#pragma once
// The small test rig (fixtures/rig.json) and helpers shared by the skeleton tests.
//
// Bones: root; hip (0, 50); torso on hip (0, 20) turned 90 degrees; leftarm and rightarm on torso; leg on
// hip. Slots: body (torso), weapon (rightarm). Skins: default (body, sword, axe) and gold (its own body and
// gold-sword). Animations: run (loops, Step events at 0 "left" and 0.5 "right"), attack (0.6 s, Hit at 0.3,
// shows the axe), block (arms only), guard (rightarm and leg), wave (Bézier and stepped keys), fade (body
// colour, weapon hidden at 0.5).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/AnimationState.hpp"
#include "engine/skeleton/Skeleton.hpp"
#include "engine/skeleton/SkeletonLoader.hpp"

namespace skeleton_test {

inline std::string FixturePath(const std::string& name) {
    return std::string(VORNHAL_SOURCE_DIR) + "/tests/engine/skeleton/fixtures/" + name;
}

inline std::shared_ptr<const engine::rig::SkeletonData> LoadRig() {
    static const auto data = engine::rig::SkeletonLoader::LoadFromFile(FixturePath("rig.json")).data;
    return data;
}

// Listener calls as text, in order: "start run", "event Step left", "complete run", "end run", "dispose run".
struct Recorder {
    std::vector<std::string> lines;

    void Attach(engine::rig::AnimationListener& listener) {
        listener.onStart = [this](engine::rig::TrackEntry& e) {
            lines.push_back("start " + e.GetAnimation().GetName());
        };
        listener.onEnd = [this](engine::rig::TrackEntry& e) {
            lines.push_back("end " + e.GetAnimation().GetName());
        };
        listener.onComplete = [this](engine::rig::TrackEntry& e) {
            lines.push_back("complete " + e.GetAnimation().GetName());
        };
        listener.onDispose = [this](engine::rig::TrackEntry& e) {
            lines.push_back("dispose " + e.GetAnimation().GetName());
        };
        listener.onEvent = [this](engine::rig::TrackEntry&, const engine::rig::Event& event) {
            lines.push_back("event " + event.name + " " + event.stringValue);
        };
    }

    int Count(const std::string& line) const {
        int count = 0;
        for (const auto& l : lines) count += l == line ? 1 : 0;
        return count;
    }

    // Only the lines starting with `prefix`.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        }
        return out;
    }
};

// A skeleton of the rig with its own animation state, stepped the way the engine's frame does it.
struct Rig {
    std::shared_ptr<const engine::rig::SkeletonData> data = LoadRig();
    engine::rig::Skeleton skeleton{data};
    std::shared_ptr<engine::rig::AnimationStateData> stateData =
        std::make_shared<engine::rig::AnimationStateData>(data);
    engine::rig::AnimationState state{stateData};
    Recorder recorder;

    Rig() { recorder.Attach(state.listener); }

    void Step(float dt) {
        state.Update(dt);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        state.DispatchQueuedEvents();
    }

    engine::rig::Bone& BoneOf(const std::string& name) {
        engine::rig::Bone* bone = skeleton.FindBone(name);
        EXPECT_NE(bone, nullptr) << name;
        return *bone;
    }

    float Rotation(const std::string& name) { return BoneOf(name).rotation; }
};

}  // namespace skeleton_test
