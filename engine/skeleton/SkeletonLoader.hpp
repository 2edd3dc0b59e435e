#pragma once
// Reads our JSON skeleton format (content/README.md, "Skeletons") into SkeletonData. Never throws: bad
// JSON, a wrong type or an unknown name gives an error text naming the path of the bad item, which is
// also logged, and no data.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/skeleton/SkeletonData.hpp"

namespace engine::rig {

struct SkeletonLoadResult {
    std::shared_ptr<const SkeletonData> data;  // null on failure
    std::string error;                         // "<source>: <path>: <what is wrong>"; empty on success

    explicit operator bool() const { return data != nullptr; }
};

class SkeletonLoader {
public:
    // sourceName labels errors and names the skeleton when its file gives no name.
    static SkeletonLoadResult LoadFromText(std::string_view json, std::string_view sourceName = "skeleton");
    // The data's folder becomes the file's folder, against which region images resolve.
    static SkeletonLoadResult LoadFromFile(const std::filesystem::path& path);
    // The same for the text of the file at `path`, read by the caller (content reads its files
    // through the content folder).
    static SkeletonLoadResult LoadFromFileText(std::string_view json, const std::filesystem::path& path);

private:
    static SkeletonLoadResult Load(std::string_view json, std::string_view sourceName,
                                   std::string_view folder, std::string_view fallbackName);
};

}  // namespace engine::rig
