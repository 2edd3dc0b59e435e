#include "engine/content/Asset.hpp"

namespace engine {

void Asset::SetIdentity(std::string contentPath) {
    assetPath = std::move(contentPath);
    auto slash = assetPath.find_last_of('/');
    assetName = slash == std::string::npos ? assetPath : assetPath.substr(slash + 1);
}

}  // namespace engine
