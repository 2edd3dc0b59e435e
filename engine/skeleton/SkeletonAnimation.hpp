#pragma once
// A skeleton in the world: poses its skeleton from an animation state each frame and draws
// the posed regions as a renderer (sorting layer, order and z like any other renderer, tinted
// by the material colour).
//
// Each frame, for every skeleton: the state advances by the frame time (scaled, or unscaled
// with `unscaledTime`) times the state's time scale, applies, and the world transforms are
// updated; once all skeletons are posed, their queued events are dispatched, so a "Hit"
// handler sees every unit where it is drawn and may change tracks or kill units.

#include <memory>
#include <string>

#include "engine/render/Renderer.hpp"
#include "engine/skeleton/SkeletonInstance.hpp"

namespace engine {

class SkeletonAnimation : public Renderer {
    ENGINE_TYPE(SkeletonAnimation, Renderer)

public:
    std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
    std::string initialSkinName;
    std::string animationName;  // played on track 0 when the skeleton is built
    bool loop = true;
    float timeScale = 1.0f;  // the state's starting time scale; change it through state()
    bool unscaledTime = false;
    float scale = 0.01f;  // skeleton pixels to world units

    // Whether the skeleton and state exist (the data asset was set and loaded).
    bool valid() const { return instance.valid(); }
    rig::Skeleton* skeleton() const { return instance.skeleton(); }
    rig::AnimationState* state() const { return instance.state(); }
    // (Re)builds the skeleton and state from the fields, in the setup pose.
    void Initialize(bool overwrite = false);

    // Skeleton-space point to world space.
    Vector3 SkeletonToWorld(Vector2 p) const;

    Bounds bounds() const override;

    static void Reflect(Reflector<SkeletonAnimation>& r);

protected:
    void Awake() override;
    void OnCopied(const Component& source) override;
    void Draw(RenderBatch& batch) override;
    void OnRendererEnable() override;
    void OnRendererDisable() override;

private:
    rig::SkeletonInstance instance;
};

}  // namespace engine
