#pragma once
// Sorting layers: a named, ordered list from content/Settings/SortingLayers.json. A renderer
// in a later layer draws over every renderer in an earlier one, whatever their orders. Each
// layer has a stable id (what code may keep) and a value (its place in the list, Default's
// being 0, earlier layers negative). "Default" (id 0) always exists.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SortingLayerInfo {
    int id = 0;
    std::string name;
    int value = 0;
};

class SortingLayer {
public:
    static constexpr int DEFAULT_ID = 0;

    // Every layer, first drawn first.
    static const std::vector<SortingLayerInfo>& layers();
    // The id of a layer name; -1 when there is no such layer.
    static int NameToID(std::string_view name);
    // "" when there is no such layer.
    static std::string IDToName(int id);
    static bool IsValid(int id);
    // The layer's place in the order; Default's value (0) for an unknown id or name.
    static int GetLayerValueFromID(int id);
    static int GetLayerValueFromName(std::string_view name);

    // Reads the layers file from the content folder (done on first use and whenever the
    // content folder changes). A missing or broken file is logged and leaves only "Default".
    static void Reload();
    // Replaces the layers (tests): names in draw order, ids given in the same order.
    static void SetLayers(const std::vector<SortingLayerInfo>& layersInOrder);
    // Bumped whenever the list changes, so renderers know to look their layer up again.
    static std::uint64_t generation();
};

}  // namespace engine
