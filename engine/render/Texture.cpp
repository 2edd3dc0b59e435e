#include "engine/render/Texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/RenderDevice.hpp"
#include "engine/render/SpriteImport.hpp"

namespace engine {
namespace {

// Larger than any texture the game needs, and below what backends refuse.
constexpr int MAX_TEXTURE_SIZE = 8192;

bool IsSvg(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

// Copies a surface into RGBA8 rows.
std::vector<std::uint8_t> SurfacePixels(SDL_Surface* surface) {
    std::vector<std::uint8_t> out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return out;
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    out.resize(row * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            out.data() + row * static_cast<std::size_t>(y),
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch, row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

std::shared_ptr<Asset> LoadTextureAsset(const std::filesystem::path& file, const std::string& contentPath) {
    detail::SpriteImportSettings settings = detail::ReadSpriteSidecar(file);
    std::string error;
    auto texture = Texture::LoadFile(file, settings.scale, &error);
    if (!texture) {
        Log::Error("Texture " + contentPath + ": " + error);
        return nullptr;
    }
    texture->SetFilterMode(settings.filter);
    return texture;
}

struct TextureLoader {
    TextureLoader() { Resources::RegisterLoader(typeid(Texture), {".png", ".svg"}, &LoadTextureAsset); }
};
const TextureLoader textureLoader;

}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> pixels, FilterMode mode)
    : texWidth(std::clamp(width, 1, MAX_TEXTURE_SIZE)),
      texHeight(std::clamp(height, 1, MAX_TEXTURE_SIZE)),
      filter(mode),
      rgba(std::move(pixels)) {
    const std::size_t expected = static_cast<std::size_t>(texWidth) * static_cast<std::size_t>(texHeight) * 4;
    if (rgba.size() != expected || width != texWidth || height != texHeight) {
        if (!rgba.empty())
            Log::Error("Texture: " + std::to_string(rgba.size()) + " bytes of pixels do not make a " +
                       std::to_string(width) + "x" + std::to_string(height) + " RGBA image");
        rgba.assign(expected, 0);
    }
}

Texture::~Texture() { ReleaseDeviceCopy(); }

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<std::uint8_t> pixels,
                                         FilterMode mode) {
    return std::make_shared<Texture>(width, height, std::move(pixels), mode);
}

std::shared_ptr<Texture> Texture::CreateSolid(int width, int height, Color32 color, FilterMode mode) {
    width = std::clamp(width, 1, MAX_TEXTURE_SIZE);
    height = std::clamp(height, 1, MAX_TEXTURE_SIZE);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = color.r;
        px[i + 1] = color.g;
        px[i + 2] = color.b;
        px[i + 3] = color.a;
    }
    return Create(width, height, std::move(px), mode);
}

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file, float svgScale,
                                           std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Texture> {
        if (error) *error = "can't read " + file.string() + ": " + why;
        return nullptr;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return fail("no such file");
    SDL_Surface* surface = IMG_Load(file.string().c_str());
    if (!surface) return fail(IMG_GetError());
    if (IsSvg(file) && std::isfinite(svgScale) && svgScale > 0.0f && svgScale != 1.0f) {
        // Rasterise again at the size asked for rather than scaling the pixels.
        const int w =
            Mathf::Clamp(Mathf::RoundToInt(static_cast<float>(surface->w) * svgScale), 1, MAX_TEXTURE_SIZE);
        const int h =
            Mathf::Clamp(Mathf::RoundToInt(static_cast<float>(surface->h) * svgScale), 1, MAX_TEXTURE_SIZE);
        SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
        SDL_Surface* sized = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (sized) {
            SDL_FreeSurface(surface);
            surface = sized;
        } else {
            Log::Error("Texture " + file.string() + ": can't rasterise at scale " + std::to_string(svgScale) +
                       "; using its own size");
        }
    }
    if (surface->w > MAX_TEXTURE_SIZE || surface->h > MAX_TEXTURE_SIZE) {
        SDL_FreeSurface(surface);
        return fail("the image is larger than " + std::to_string(MAX_TEXTURE_SIZE) + " pixels");
    }
    const int w = surface->w, h = surface->h;
    std::vector<std::uint8_t> px = SurfacePixels(surface);
    SDL_FreeSurface(surface);
    if (px.empty()) return fail(SDL_GetError());
    return Create(w, h, std::move(px), FilterMode::BILINEAR);
}

void Texture::SetFilterMode(FilterMode mode) {
    if (mode == filter) return;
    filter = mode;
    filterDirty = true;
}

Color32 Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= texWidth || y >= texHeight) return {};
    std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(texWidth) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void Texture::SetPixels(const RectInt& area, const std::uint8_t* source, int sourcePitch) {
    if (!source) return;
    RectInt r = RectInt::Intersect(area, RectInt{0, 0, texWidth, texHeight});
    if (r.empty()) return;
    const std::size_t row = static_cast<std::size_t>(r.width) * 4;
    for (int y = 0; y < r.height; ++y) {
        const std::uint8_t* src = source + static_cast<std::ptrdiff_t>(y + r.y - area.y) * sourcePitch +
                                  static_cast<std::ptrdiff_t>(r.x - area.x) * 4;
        std::uint8_t* dst =
            rgba.data() + (static_cast<std::size_t>(r.y + y) * static_cast<std::size_t>(texWidth) +
                           static_cast<std::size_t>(r.x)) *
                              4;
        std::memcpy(dst, src, row);
    }
    if (dirty.empty()) {
        dirty = r;
    } else {
        int x0 = std::min(dirty.x, r.x), y0 = std::min(dirty.y, r.y);
        int x1 = std::max(dirty.xMax(), r.xMax()), y1 = std::max(dirty.yMax(), r.yMax());
        dirty = RectInt{x0, y0, x1 - x0, y1 - y0};
    }
}

TextureHandle Texture::DeviceHandle(RenderDevice& device) const {
    if (!device.drawsPixels()) return 0;
    if (deviceSerial != device.serial()) {
        ReleaseDeviceCopy();
        deviceSerial = device.serial();
        handle = device.CreateTexture(texWidth, texHeight, rgba.data(), filter);
        dirty = RectInt{};
        filterDirty = false;
        return handle;
    }
    if (handle == 0) return 0;  // the device refused it; it said why once
    if (!dirty.empty()) {
        const std::uint8_t* src =
            rgba.data() + (static_cast<std::size_t>(dirty.y) * static_cast<std::size_t>(texWidth) +
                           static_cast<std::size_t>(dirty.x)) *
                              4;
        device.UpdateTexture(handle, dirty, src, texWidth * 4);
        dirty = RectInt{};
    }
    if (filterDirty) {
        device.SetTextureFilter(handle, filter);
        filterDirty = false;
    }
    return handle;
}

void Texture::ReleaseDeviceCopy() const {
    if (handle != 0)
        if (RenderDevice* d = RenderDevice::FindBySerial(deviceSerial)) d->DestroyTexture(handle);
    handle = 0;
    deviceSerial = 0;
}

}  // namespace engine
