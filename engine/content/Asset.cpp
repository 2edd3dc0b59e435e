/*
 * Splits a content path into an asset's name, path and owning file; each setter assigns all three
 * strings, so nothing of an earlier identity survives.
 */
#include "engine/content/Asset.hpp"

namespace engine {

void Asset::SetIdentity(std::string contentPath) {
    assetPath = std::move(contentPath);
    ownerPath.clear();
    auto slash = assetPath.find_last_of('/');
    assetName = slash == std::string::npos ? assetPath : assetPath.substr(slash + 1);
}

void Asset::SetPartIdentity(std::string fileContentPath, std::string partName) {
    // Built first, because the two moves below give the parameters' text away.
    assetPath = fileContentPath + "/" + partName;
    assetName = std::move(partName);
    ownerPath = std::move(fileContentPath);
}

}  // namespace engine
