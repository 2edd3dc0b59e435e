#pragma once
// Base of everything loaded from the content folder by path (templates, sprites, clips,
// fonts, skeletons, controllers). Assets are shared and immutable once loaded.

#include <string>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    // The file name without folder or extension, as content refers to it in logs.
    const std::string& name() const { return assetName; }
    // The content path without extension ("Sounds/Error_1"); empty for assets made in code.
    const std::string& path() const { return assetPath; }
    void SetIdentity(std::string contentPath);

private:
    std::string assetName;
    std::string assetPath;
};

}  // namespace engine
