#include "engine/skeleton/SkeletonDataAsset.hpp"

#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Texture.hpp"
#include "engine/skeleton/SkeletonLoader.hpp"

namespace engine {
namespace {

std::shared_ptr<Asset> LoadSkeletonFile(const std::filesystem::path& file, const std::string& contentPath) {
    SkeletonLoadResult result = SkeletonLoader::LoadFromFile(file);
    if (!result) {
        Log::Error("Skeleton " + contentPath + " could not be loaded: " + result.error);
        return nullptr;
    }
    return std::make_shared<SkeletonDataAsset>(result.data, contentPath);
}

struct Registration {
    Registration() { Resources::RegisterLoader(typeid(SkeletonDataAsset), {".skeleton.json"}, &LoadSkeletonFile); }
};
const Registration registration;

}  // namespace

SkeletonDataAsset::SkeletonDataAsset(std::shared_ptr<const SkeletonData> data, std::string imageFolder)
    : skeletonData(std::move(data)),
      mixes(std::make_shared<AnimationStateData>(skeletonData)),
      folder(std::move(imageFolder)) {}

const Texture* SkeletonDataAsset::TextureFor(std::string_view image) const {
    auto it = textures.find(std::string(image));
    if (it != textures.end()) return it->second.get();
    std::string path = folder + "/" + std::string(image);
    std::shared_ptr<Texture> texture;
    if (auto file = Resources::Resolve(typeid(Texture), path)) {
        std::string error;
        texture = Texture::LoadFile(*file, IMAGE_SCALE, &error);
        if (!texture) Log::Error("Skeleton image " + path + ": " + error);
    } else {
        Log::Error("Skeleton image " + path + " not found in the content folder");
    }
    // Remember misses too, so a missing image is reported once and the frame goes on.
    auto& slot = textures[std::string(image)];
    slot = texture;
    return slot.get();
}

}  // namespace engine
