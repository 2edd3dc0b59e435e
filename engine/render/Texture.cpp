/*
 * Turns PNG and SVG bytes or raw RGBA data into a pixel buffer on the CPU and mirrors it on a
 * render device on demand. Loading runs from the registered content loader through the byte
 * decoder, which branches on the file extension, to the constructor that checks the buffer's size.
 * For an SVG the declared size is parsed from the text first and decides the raster scale. Later
 * edits to pixels or filter only mark the device copy as stale; asking for the device handle
 * brings it up to date. A serial number ties that copy to the device that made it.
 */
#include "engine/render/Texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/RenderDevice.hpp"
#include "engine/render/SpriteImport.hpp"

namespace engine {
namespace {

constexpr int MAX_TEXTURE_SIZE = Texture::MAX_SIZE;

// The extension is lowercased, so ".SVG" matches too; whatever does not match is decoded as a
// bitmap.
bool IsSvg(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

// Copies the top-left `w` x `h` of a surface into RGBA8 rows.
std::vector<std::uint8_t> SurfacePixels(SDL_Surface* surface, int w, int h) {
    // An empty result means the conversion failed, and callers report it as an error.
    std::vector<std::uint8_t> out;
    // RGBA32 names the byte order R, G, B, A in memory on any endianness, which is the layout the
    // texture stores.
    SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_RGBA32
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return out;
    w = std::min(w, rgba->w);
    h = std::min(h, rgba->h);
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    out.resize(row * static_cast<std::size_t>(h));
    SDL_LockSurface(rgba);
    // Rows are copied one at a time because a surface's pitch may exceed width * 4, while the
    // output has no padding.
    for (int y = 0; y < h; ++y)
        std::memcpy(
            out.data() + row * static_cast<std::size_t>(y),
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch, row);
    SDL_UnlockSurface(rgba);
    // Only the converted copy is freed here; the surface passed in still belongs to the caller.
    if (rgba != surface) SDL_FreeSurface(rgba);
    return out;
}

std::string Number(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(f));
    return text;
}

std::string_view Trim(std::string_view v) {
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    return v;
}

// A number at the start of `v`; `v` keeps what follows it.
std::optional<float> TakeNumber(std::string_view& v) {
    v = Trim(v);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    float f = 0.0f;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
    // from_chars also parses "inf" and "nan", so a successful parse still needs the finite check.
    if (ec != std::errc() || !std::isfinite(f)) return std::nullopt;
    v.remove_prefix(static_cast<std::size_t>(end - v.data()));
    return f;
}

// A length of the root element in pixels at 96 per inch, as the rasteriser reads it; nothing
// for lengths relative to something the root has not got (percentages, font sizes).
std::optional<float> PixelLength(std::string_view v) {
    // TakeNumber leaves the unit behind: "210mm" yields 210 and "mm", then 210 * 96 / 25.4, about
    // 793.7 pixels.
    auto number = TakeNumber(v);
    if (!number) return std::nullopt;
    const std::string_view unit = Trim(v);
    float perUnit = 0.0f;
    if (unit.empty() || unit == "px")
        perUnit = 1.0f;
    else if (unit == "pt")
        perUnit = 96.0f / 72.0f;
    else if (unit == "pc")
        perUnit = 96.0f / 6.0f;
    else if (unit == "mm")
        perUnit = 96.0f / 25.4f;
    else if (unit == "cm")
        perUnit = 96.0f / 2.54f;
    else if (unit == "in")
        perUnit = 96.0f;
    else
        return std::nullopt;
    const float px = *number * perUnit;
    // Zero and negative lengths count as absent, which lets the viewBox supply the dimension
    // instead.
    if (!std::isfinite(px) || !(px > 0.0f)) return std::nullopt;
    return px;
}

// The size an SVG declares on its root element: width and height, else its viewBox's size.
// Read from the text, so that nothing is rasterised before the size is known.
std::optional<std::pair<float, float>> DeclaredSvgSize(std::string_view text) {
    std::size_t at = 0;
    for (;; at += 4) {
        at = text.find("<svg", at);
        if (at == std::string_view::npos) return std::nullopt;
        // The character after "<svg" must end the name, so a longer element name starting the same
        // way is passed over and the search resumes behind it.
        const std::size_t next = at + 4;
        if (next < text.size() &&
            (std::isspace(static_cast<unsigned char>(text[next])) || text[next] == '>' || text[next] == '/'))
            break;
    }
    std::optional<float> width, height;
    std::optional<std::pair<float, float>> viewBox;
    std::size_t i = at + 4;
    // Each pass reads one name="value" pair and stops at the end of the tag. The first break
    // outside a quoted value also ends the scan, keeping what was found so far.
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size() || text[i] == '>' || text[i] == '/') break;
        const std::size_t nameStart = i;
        while (i < text.size() && text[i] != '=' && text[i] != '>' &&
               !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        const std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // An attribute without a value is skipped; the scan goes on with the next name.
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) break;
        // The value ends at the same kind of quote that opened it, so it may contain the other
        // kind, or a '>'.
        const std::size_t close = text.find(text[i], i + 1);
        if (close == std::string_view::npos) break;
        std::string_view value = text.substr(i + 1, close - i - 1);
        i = close + 1;
        if (name == "width") {
            width = PixelLength(value);
        } else if (name == "height") {
            height = PixelLength(value);
        } else if (name == "viewBox") {
            float box[4];
            bool ok = true;
            // Numbers may be separated by spaces, a comma or both: "0 0 24 24" and "0,0,24,24"
            // both give a size of 24 by 24. One bad number rejects the whole box, but the loop
            // still fills every element.
            for (float& f : box) {
                value = Trim(value);
                if (!value.empty() && value.front() == ',') value.remove_prefix(1);
                auto n = TakeNumber(value);
                ok = ok && n.has_value();
                f = n.value_or(0.0f);
            }
            if (ok && box[2] > 0.0f && box[3] > 0.0f) viewBox = std::pair{box[2], box[3]};
        }
    }
    // Each dimension falls back on its own: width="48" with no height and a viewBox of "0 0 24 12"
    // gives 48 by 12.
    const float w = width ? *width : (viewBox ? viewBox->first : 0.0f);
    const float h = height ? *height : (viewBox ? viewBox->second : 0.0f);
    if (!(w > 0.0f) || !(h > 0.0f)) return std::nullopt;
    return std::pair{w, h};
}

std::shared_ptr<Asset> LoadTextureAsset(const std::filesystem::path& file, const std::string& contentPath) {
    // The sidecar is read before decoding because its scale decides how large an SVG is
    // rasterised. Its filter is applied afterwards, since LoadBytes creates textures as bilinear.
    detail::SpriteImportSettings settings = detail::ReadSpriteSidecar(file);
    std::string error;
    // Read through the content folder: contained and capped.
    auto bytes = Resources::ReadBytes(file, ContentFile::MAX_IMAGE_BYTES, &error);
    auto texture = bytes ? Texture::LoadBytes(*bytes, file, settings.scale, &error) : nullptr;
    if (!texture) {
        Log::Error("Texture " + contentPath + ": " + error);
        return nullptr;
    }
    texture->SetFilterMode(settings.filter);
    return texture;
}

// Constructing the object below registers the loader as a side effect of static initialisation, so
// no explicit call is needed.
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
    // The buffer must match the clamped size exactly, for example 16 bytes for 2 by 2; GetPixel
    // and the uploads index it without checking its length.
    const std::size_t expected = static_cast<std::size_t>(texWidth) * static_cast<std::size_t>(texHeight) * 4;
    if (rgba.size() != expected || width != texWidth || height != texHeight) {
        // An empty buffer is filled with transparent black without logging, so passing one is a
        // way to get a blank texture.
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
    // Clamping before allocating keeps the buffer in step with the constructor's own clamp;
    // otherwise an oversized request would lose its colour to the mismatch path.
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
    std::error_code ec;
    // The error_code overload reports problems as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (error) *error = "can't read " + file.string() + ": no such file";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened yields no bytes, which LoadBytes turns into an error.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadBytes(bytes, file, svgScale, error);
}

std::shared_ptr<Texture> Texture::LoadBytes(const std::vector<std::uint8_t>& bytes,
                                            const std::filesystem::path& file, float svgScale,
                                            std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Texture> {
        if (error) *error = "can't read " + file.string() + ": " + why;
        return nullptr;
    };
    // SDL takes the length as an int, so larger buffers are refused before the casts below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return fail("can't read the file");
    if (!IsSvg(file)) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The 1 tells SDL_image to close the stream, whether or not decoding succeeds.
        SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
        if (!surface) return fail(IMG_GetError());
        if (surface->w > MAX_TEXTURE_SIZE || surface->h > MAX_TEXTURE_SIZE) {
            SDL_FreeSurface(surface);
            return fail("the image is larger than " + std::to_string(MAX_TEXTURE_SIZE) + " pixels");
        }
        // The size is saved because the surface is freed before the texture is created.
        const int w = surface->w, h = surface->h;
        std::vector<std::uint8_t> px = SurfacePixels(surface, w, h);
        SDL_FreeSurface(surface);
        if (px.empty()) return fail(SDL_GetError());
        return Create(w, h, std::move(px), FilterMode::BILINEAR);
    }

    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The declared size comes first: a huge one must never reach the rasteriser.
    const auto declared = DeclaredSvgSize(text);
    if (!declared) return fail("the SVG declares no size (width and height, or a viewBox)");
    const auto [w, h] = *declared;
    float scale = std::isfinite(svgScale) && svgScale > 0.0f ? svgScale : 1.0f;
    const float limit = static_cast<float>(MAX_TEXTURE_SIZE);
    // The negated comparison also catches a product that is not finite. A 1000 by 500 image at
    // scale 10 would need 10000 by 5000, so the scale drops to min(8.191, 16.382) = 8.191, giving
    // about 8191 by 4096.
    if (!(std::ceil(w * scale) <= limit) || !(std::ceil(h * scale) <= limit)) {
        // A pixel short of the limit, since the rasteriser rounds its size up.
        const float fit = std::min((limit - 1.0f) / w, (limit - 1.0f) / h);
        Log::Warning("Texture " + file.string() + ": " + Number(w) + "x" + Number(h) + " at scale " +
                     Number(scale) + " is over " + std::to_string(MAX_TEXTURE_SIZE) +
                     " pixels; rasterised at scale " + Number(fit) +
                     " instead, at the same size in the world");
        scale = fit;
    }
    // SDL_image fits the image into this box, keeping its shape.
    const int boxW = static_cast<int>(std::clamp(std::ceil(w * scale), 1.0f, limit));
    const int boxH = static_cast<int>(std::clamp(std::ceil(h * scale), 1.0f, limit));
    // Rounding the box up can change the effective scale, so it is worked out again from the box.
    // A 10.5 by 21 image at scale 1 gets an 11 by 21 box, and min(1.048, 1) = 1 is what is kept.
    const float used = std::min(static_cast<float>(boxW) / w, static_cast<float>(boxH) / h);
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, boxW, boxH) : nullptr;
    // Unlike the bitmap call, the sized SVG loader does not close the stream, so it is closed here
    // on success and failure alike.
    if (rw) SDL_RWclose(rw);
    if (!surface) return fail(IMG_GetError());
    // Rounding up may add a column of nothing past the limit; it goes.
    const int pw = std::min(surface->w, MAX_TEXTURE_SIZE), ph = std::min(surface->h, MAX_TEXTURE_SIZE);
    std::vector<std::uint8_t> px = SurfacePixels(surface, pw, ph);
    SDL_FreeSurface(surface);
    if (px.empty()) return fail(SDL_GetError());
    auto texture = Create(pw, ph, std::move(px), FilterMode::BILINEAR);
    // Set after creation because the constructor leaves it at 1, the value for images that are not
    // SVGs.
    texture->svgRasterScale = used;
    return texture;
}

// Only records the change; DeviceHandle passes it to the device. Setting the current mode again
// costs nothing.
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
    // Clipping may move the top-left corner, while `source` still points at the corner of the
    // unclipped area, so the skipped rows and columns are added back below. With area.x = -2 the
    // copy starts at column 0 and skips 2 pixels, 8 bytes, in each source row.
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
        // Changes are merged into one enclosing box. It can cover unchanged pixels, as two single
        // pixels at (0,0) and (9,9) make a 10 by 10 box, but those are uploaded from the same
        // buffer and stay correct.
        int x0 = std::min(dirty.x, r.x), y0 = std::min(dirty.y, r.y);
        int x1 = std::max(dirty.xMax(), r.xMax()), y1 = std::max(dirty.yMax(), r.yMax());
        dirty = RectInt{x0, y0, x1 - x0, y1 - y0};
    }
}

TextureHandle Texture::DeviceHandle(RenderDevice& device) const {
    if (!device.drawsPixels()) return 0;
    // A different serial means this device has no copy yet. The old copy is released first, while
    // its handle and serial are still known. The new serial is stored even if creation returns 0,
    // so a refused texture is not tried again on each draw.
    if (deviceSerial != device.serial()) {
        ReleaseDeviceCopy();
        deviceSerial = device.serial();
        handle = device.CreateTexture(texWidth, texHeight, rgba.data(), filter);
        // The full upload used the current pixels and filter, so earlier pending changes are
        // already included.
        dirty = RectInt{};
        filterDirty = false;
        return handle;
    }
    if (handle == 0) return 0;  // the device refused it; it said why once
    if (!dirty.empty()) {
        // The pointer starts at the dirty area's first pixel, and the pitch passed along is the
        // full texture row, so the device can step from one partial row to the next.
        const std::uint8_t* src =
            rgba.data() + (static_cast<std::size_t>(dirty.y) * static_cast<std::size_t>(texWidth) +
                           static_cast<std::size_t>(dirty.x)) *
                              4;
        device.UpdateTexture(handle, dirty, src, texWidth * 4);
        dirty = RectInt{};
    }
    // A filter change is sent by itself, without uploading pixels again.
    if (filterDirty) {
        device.SetTextureFilter(handle, filter);
        filterDirty = false;
    }
    return handle;
}

void Texture::ReleaseDeviceCopy() const {
    // The device is looked up by serial rather than kept as a pointer, because it may be gone
    // before the texture; then there is nothing to destroy.
    if (handle != 0)
        if (RenderDevice* d = RenderDevice::FindBySerial(deviceSerial)) d->DestroyTexture(handle);
    // Clearing both fields keeps the handle from being destroyed twice, for instance by the
    // destructor.
    handle = 0;
    deviceSerial = 0;
}

}  // namespace engine
