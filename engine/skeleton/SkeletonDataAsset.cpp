#include "engine/skeleton/SkeletonDataAsset.hpp"

#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Texture.hpp"
#include "engine/skeleton/SkeletonLoader.hpp"

namespace engine {
namespace {

std::shared_ptr<Asset> LoadSkeletonFile(const std::filesystem::path& file, const std::string& contentPath) {
    std::string error;
    auto text = Resources::ReadText(file, &error);
    if (!text) {
        Log::Error("Skeleton " + contentPath + " could not be loaded: " + error);
        return nullptr;
    }
    rig::SkeletonLoadResult result = rig::SkeletonLoader::LoadFromFileText(*text, file);
    if (!result) {
        Log::Error("Skeleton " + contentPath + " could not be loaded: " + result.error);
        return nullptr;
    }
    return std::make_shared<SkeletonDataAsset>(result.data, contentPath);
}

struct Registration {
    Registration() {
        Resources::RegisterLoader(typeid(SkeletonDataAsset), {".skeleton.json"}, &LoadSkeletonFile);
    }
};
const Registration registration;

}  // namespace

SkeletonDataAsset::SkeletonDataAsset(std::shared_ptr<const rig::SkeletonData> data, std::string imageFolder)
    : skeletonData(std::move(data)),
      mixes(std::make_shared<rig::AnimationStateData>(skeletonData)),
      folder(std::move(imageFolder)) {}

const Texture* SkeletonDataAsset::TextureFor(std::string_view image) const {
    auto it = textures.find(std::string(image));
    if (it != textures.end()) return it->second.get();
    std::string path = folder + "/" + std::string(image);
    std::shared_ptr<Texture> texture;
    std::string error;
    if (auto file = Resources::Resolve(typeid(Texture), path, &error)) {
        // Read through the content folder: contained and capped.
        auto bytes = Resources::ReadBytes(*file, ContentFile::MAX_IMAGE_BYTES, &error);
        texture = bytes ? Texture::LoadBytes(*bytes, *file, IMAGE_SCALE, &error) : nullptr;
        if (!texture) Log::Error("Skeleton image " + path + ": " + error);
    } else if (!error.empty()) {
        Log::Error("Skeleton image " + path + ": " + error);
    } else {
        Log::Error("Skeleton image " + path + " not found in the content folder");
    }
    // Remember misses too, so a missing image is reported once and the frame goes on.
    auto& slot = textures[std::string(image)];
    slot = texture;
    return slot.get();
}

}  // namespace engine
