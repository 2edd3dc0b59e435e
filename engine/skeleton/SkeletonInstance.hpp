#pragma once
// One posed skeleton and its animation state, as the world's SkeletonAnimation and the UI's
// SkeletonGraphic both hold it. The skeleton system advances every registered instance each
// frame, then dispatches their events once all are posed.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Handle.hpp"
#include "engine/skeleton/AnimationState.hpp"
#include "engine/skeleton/Skeleton.hpp"
#include "engine/skeleton/SkeletonDataAsset.hpp"

namespace engine::rig {

class SkeletonInstance {
public:
    struct Settings {
        std::shared_ptr<SkeletonDataAsset> data;
        std::string skin;
        std::string animation;  // played on track 0
        bool loop = true;
        float timeScale = 1.0f;
    };

    // Builds the skeleton in the setup pose, sets the skin and starts the animation. Problems are
    // logged naming `ownerName`; without data the instance stays empty.
    void Build(const Settings& settings, const std::string& ownerName);
    void Reset();

    bool valid() const { return skeletonInstance != nullptr; }
    Skeleton* skeleton() const { return skeletonInstance.get(); }
    AnimationState* state() const { return stateInstance.get(); }
    const SkeletonDataAsset* data() const { return dataAsset.get(); }

    // Advances time and poses the skeleton; with `pose` false only its attachments follow and the
    // pose is owed (Skeleton::OwePose): nothing draws it, and game code reading bones still sees it.
    void Advance(float delta, bool pose = true);
    void DispatchEvents();
    // The posed regions, in draw order (refreshed on each call).
    const std::vector<RegionQuad>& Quads();

    // Joins the skeleton system's frame work while `owner` lives and is active and enabled.
    void Register(Behaviour* owner, const bool* unscaledTime);
    void Unregister();

    ~SkeletonInstance();

private:
    std::shared_ptr<SkeletonDataAsset> dataAsset;
    std::unique_ptr<Skeleton> skeletonInstance;
    std::unique_ptr<AnimationState> stateInstance;
    std::vector<RegionQuad> quads;
    bool registered = false;
};

}  // namespace engine::rig
