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
    // For a named part of a file (a cut of a sprite sheet), the file's content path; else empty.
    const std::string& partOf() const { return ownerPath; }
    void SetIdentity(std::string contentPath);
    // A part: its path is "<file path>/<part>", its name the part's name.
    void SetPartIdentity(std::string fileContentPath, std::string partName);

private:
    std::string assetName;
    std::string assetPath;
    std::string ownerPath;
};

}  // namespace engine
