#pragma once
// A skeleton file from the content folder ("Skeletons/humanoid" is
// Skeletons/humanoid.skeleton.json) with its mix settings and the textures of its images,
// which live in a folder of the skeleton's name beside it (Skeletons/humanoid/torso.svg).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/content/Asset.hpp"
#include "engine/skeleton/AnimationStateData.hpp"
#include "engine/skeleton/SkeletonData.hpp"

namespace engine {

class Texture;

class SkeletonDataAsset : public Asset {
public:
    // SVG images are rasterised at this multiple of their size so that zoomed units stay sharp.
    static constexpr float IMAGE_SCALE = 2.0f;

    SkeletonDataAsset(std::shared_ptr<const rig::SkeletonData> data, std::string imageFolder);

    const std::shared_ptr<const rig::SkeletonData>& data() const { return skeletonData; }
    const std::shared_ptr<rig::AnimationStateData>& stateData() const { return mixes; }
    // The texture of a region image; null (logged once) when the image is missing.
    const Texture* TextureFor(std::string_view image) const;

private:
    std::shared_ptr<const rig::SkeletonData> skeletonData;
    std::shared_ptr<rig::AnimationStateData> mixes;
    std::string folder;  // content path of the images' folder
    mutable std::unordered_map<std::string, std::shared_ptr<Texture>> textures;
};

}  // namespace engine
