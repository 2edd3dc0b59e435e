#pragma once
// An image in memory (RGBA8) and its copy on the render device. The pixels stay on the CPU
// side, so a texture outlives backends: it uploads lazily to whichever device draws it first,
// uploads again to a new device, and frees its device copy when the texture goes.
//
// Loaded from content by Resources::Load<Texture>("Sprites/Demo/Red") (PNG or SVG). An SVG
// is rasterised at its own size, or at the "scale" of its sprite sidecar (see Sprite.hpp); a
// scale that would make it larger than MAX_SIZE pixels is lowered to fit (with a warning), and
// rasterScale() says what was used so that sprites keep their size in the world.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.hpp"
#include "engine/render/RenderTypes.hpp"

namespace engine {

class RenderDevice;

class Texture : public Asset {
public:
    // Larger than any texture the game needs, and below what backends refuse.
    static constexpr int MAX_SIZE = 8192;

    // A texture from RGBA8 pixels, rows from the top (`rgba` must hold width*height*4 bytes;
    // a wrong size gives a transparent texture and a log line). Sizes below 1 become 1.
    static std::shared_ptr<Texture> Create(int width, int height, std::vector<std::uint8_t> rgba,
                                           FilterMode filter = FilterMode::BILINEAR);
    // A texture of one colour.
    static std::shared_ptr<Texture> CreateSolid(int width, int height, Color32 color,
                                                FilterMode filter = FilterMode::BILINEAR);
    // Reads a PNG or SVG file; an SVG is rasterised once, at `svgScale` times the size it
    // declares (less when that is over MAX_SIZE). Null, with a reason naming the file, when
    // it cannot be read.
    static std::shared_ptr<Texture> LoadFile(const std::filesystem::path& file, float svgScale = 1.0f,
                                             std::string* error = nullptr);
    // The same for the bytes of `file`, read by the caller (content reads through the content folder).
    static std::shared_ptr<Texture> LoadBytes(const std::vector<std::uint8_t>& bytes,
                                              const std::filesystem::path& file, float svgScale = 1.0f,
                                              std::string* error = nullptr);

    Texture(int width, int height, std::vector<std::uint8_t> rgba, FilterMode filter);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return texWidth; }
    int height() const { return texHeight; }
    FilterMode filterMode() const { return filter; }
    void SetFilterMode(FilterMode mode);
    // Pixels per unit of the SVG it was rasterised from (1 for other images).
    float rasterScale() const { return svgRasterScale; }

    const std::vector<std::uint8_t>& pixels() const { return rgba; }
    // Transparent black outside the texture.
    Color32 GetPixel(int x, int y) const;
    // Replaces an area's pixels (clipped to the texture); the device copy follows on next use.
    void SetPixels(const RectInt& area, const std::uint8_t* source, int sourcePitch);

    // The device's copy, uploaded (or brought up to date) on first use; 0 when the device
    // takes no textures (the null device) or refused this one.
    TextureHandle DeviceHandle(RenderDevice& device) const;

private:
    void ReleaseDeviceCopy() const;

    int texWidth = 1;
    int texHeight = 1;
    FilterMode filter = FilterMode::BILINEAR;
    float svgRasterScale = 1.0f;
    std::vector<std::uint8_t> rgba;

    // Where the pixels were uploaded, and what changed since.
    mutable std::uint64_t deviceSerial = 0;
    mutable TextureHandle handle = 0;
    mutable RectInt dirty;  // empty: the device copy is current
    mutable bool filterDirty = false;
};

}  // namespace engine
