#pragma once
// A skeleton drawn in a UI canvas (chest openings, unit previews): the same model as the
// world's SkeletonAnimation, drawn in canvas order and clipped by masks like any graphic.
// Skeleton point (0, 0) sits at the rect transform's pivot; `scale` turns skeleton pixels into
// canvas units.

#include <memory>
#include <string>

#include "engine/skeleton/SkeletonInstance.hpp"
#include "engine/ui/Graphic.hpp"

namespace engine {

class SkeletonGraphic : public Graphic {
    ENGINE_TYPE(SkeletonGraphic, Graphic)

public:
    std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
    std::string initialSkinName;
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1.0f;
    bool unscaledTime = true;  // UI skeletons keep moving on paused screens
    float scale = 1.0f;

    // Whether the skeleton is built and ready to play.
    bool IsValid() const { return instance.valid(); }
    rig::Skeleton* skeleton() const { return instance.skeleton(); }
    rig::AnimationState* state() const { return instance.state(); }
    void Initialize(bool overwrite = false);

    bool Raycast(Vector2 localPoint) const override;
    Rect DrawBounds() const override;

    static void Reflect(Reflector<SkeletonGraphic>& r);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCopied(const Component& source) override;
    void OnPopulate(const UiDrawContext& context) override;

private:
    rig::SkeletonInstance instance;
};

}  // namespace engine
