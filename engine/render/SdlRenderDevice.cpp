// The SDL_Renderer backends: a window, and the software renderer on an offscreen surface.
// Both keep their textures in a table of handles and draw through SDL_RenderGeometry; on the
// software renderer quads go through SoftwareQuads instead.

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/LostWindowWatch.hpp"
#include "engine/render/RenderDevice.hpp"
#include "engine/render/SoftwareQuads.hpp"

namespace engine {
namespace {

// RenderVertex goes to SDL as it is.
static_assert(sizeof(RenderVertex) == sizeof(SDL_Vertex));
// DrawTriangles passes whole vertex arrays to SDL through a cast, so equal size is not enough:
// position, colour and texture coordinates must also start at the same offsets. Moving one of
// these groups in RenderVertex stops the build here.
static_assert(offsetof(RenderVertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(RenderVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(RenderVertex, u) == offsetof(SDL_Vertex, tex_coord));

SDL_BlendMode ToSdl(BlendMode mode) {
    return mode == BlendMode::ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

SDL_ScaleMode ToSdl(FilterMode mode) {
    return mode == FilterMode::POINT ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}

// The first test is written as a negation so that NaN, which fails every comparison, gives 0 and
// never reaches the integer conversion.
Uint8 ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<Uint8>(Mathf::RoundToInt(v * 255.0f));
}

// The half shared by both devices: texture table, clipping, drawing and readback. A derived class
// creates the renderer in its Open, then calls DetectSoftware and ResetClip. Its destructor must
// call ReleaseRenderer before freeing the surface or window the renderer draws to, because this
// base destructor runs too late for that; the second call then finds nothing left to release.
class SdlRendererDevice : public RenderDevice {
public:
    ~SdlRendererDevice() override { ReleaseRenderer(); }

    bool drawsPixels() const override { return true; }
    int outputWidth() const override { return outW; }
    int outputHeight() const override { return outH; }

    void BeginFrame() override {
        // Between opening and the next BeginFrame the stored size stays fixed, so a window resized
        // in the middle of a frame does not change the output size for part of it.
        RefreshOutputSize();
        RenderDevice::BeginFrame();
    }

    void Clear(Color color) override {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
        // SDL clears the whole target whatever the clip rectangle, so clipEmpty is not consulted
        // here.
        SDL_RenderClear(renderer);
    }

    void FillRect(const RectInt& rect, Color color) override {
        // While clipEmpty is set, SDL itself has no clip rectangle, so going on would paint the
        // full rectangle instead of nothing.
        if (clipEmpty || rect.empty()) return;
        // The colour replaces what is there, alpha included; a half-transparent colour is stored,
        // not mixed.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
        SDL_Rect r{rect.x, rect.y, rect.width, rect.height};
        SDL_RenderFillRect(renderer, &r);
    }

    TextureHandle CreateTexture(int width, int height, const std::uint8_t* rgba, FilterMode filter) override {
        if (width <= 0 || height <= 0 || !rgba) return 0;
        SDL_Texture* t =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
        if (!t) {
            Log::ErrorOnce("Render: the device refused a " + std::to_string(width) + "x" +
                           std::to_string(height) + " texture: " + SDL_GetError());
            return 0;
        }
        SDL_SetTextureScaleMode(t, ToSdl(filter));
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // Upload also leaves the converted pixels in the shared buffer, which the quads call below
        // reads; nothing may reuse that buffer in between.
        if (!Upload(t, RectInt{0, 0, width, height}, rgba, width * 4)) {
            SDL_DestroyTexture(t);
            return 0;
        }
        std::size_t index;
        // Freed slots are used first, so handle numbers come back: after handle 3 is destroyed,
        // slot 2 is free and the next texture gets handle 3 again. Holders must drop a handle once
        // it is destroyed.
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
            textures[index] = t;
        } else {
            index = textures.size();
            textures.push_back(t);
        }
        ++liveTextures;
        // The offset of one keeps 0 free to mean no texture.
        const auto handle = static_cast<TextureHandle>(index + 1);
        if (quads) quads->Created(handle, width, height, converted.data(), width * 4, filter);
        return handle;
    }

    bool UpdateTexture(TextureHandle handle, const RectInt& area, const std::uint8_t* rgba,
                       int pitch) override {
        SDL_Texture* t = Lookup(handle);
        if (!t || !rgba || area.empty()) return false;
        // On failure SoftwareQuads is not told, so it never receives an update that the SDL
        // texture did not take.
        if (!Upload(t, area, rgba, pitch)) return false;
        // The caller's pitch described the source rows; the converted rows are tightly packed,
        // hence the area's own width.
        if (quads) quads->Updated(handle, area, converted.data(), area.width * 4);
        return true;
    }

    void SetTextureFilter(TextureHandle handle, FilterMode filter) override {
        SDL_Texture* t = Lookup(handle);
        if (!t) return;
        SDL_SetTextureScaleMode(t, ToSdl(filter));
        if (quads) quads->FilterChanged(handle, filter);
    }

    void DestroyTexture(TextureHandle handle) override {
        SDL_Texture* t = Lookup(handle);
        if (!t) return;
        // Told first, while the SDL texture still exists.
        if (quads) quads->Destroyed(handle);
        SDL_DestroyTexture(t);
        // The null makes Lookup fail for this handle, so destroying it twice does nothing and the
        // slot cannot enter the free list twice.
        textures[handle - 1] = nullptr;
        freeSlots.push_back(handle - 1);
        --liveTextures;
    }

    int textureCount() const override { return liveTextures; }
    int pieceCount() const override { return quads ? quads->pieceCount() : 0; }
    std::size_t pieceBytes() const override { return quads ? quads->pieceBytes() : 0; }

    void DrawTriangles(TextureHandle handle, const RenderVertex* vertices, int vertexCount,
                       const int* indices, int indexCount, BlendMode blend) override {
        if (clipEmpty || !vertices || vertexCount <= 0) return;
        SDL_Texture* t = nullptr;
        if (handle != 0) {
            t = Lookup(handle);
            // An unknown handle draws nothing; only handle 0 draws untextured.
            if (!t) return;
            // For geometry, SDL takes the blend mode from the texture when there is one and from
            // the renderer otherwise, so it is set on whichever applies before each draw.
            SDL_SetTextureBlendMode(t, ToSdl(blend));
        } else {
            SDL_SetRenderDrawBlendMode(renderer, ToSdl(blend));
        }
        if (!quads) {
            // Without indices SDL takes the vertices in order, three to a triangle, and the index
            // count is passed as 0.
            SDL_RenderGeometry(renderer, t, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount,
                               indices, indices ? indexCount : 0);
            return;
        }
        // The software renderer rounds each rectangle on its own, which opens one-pixel seams
        // between neighbours (9-slices, tiles); whole-pixel corners close them.
        snapped.assign(vertices, vertices + vertexCount);
        for (RenderVertex& v : snapped) {
            // Halves go upward on both sides of zero, so a quad from -0.5 to 0.5 becomes 0 to 1
            // and keeps its width. Rounding away from zero would make it two pixels wide.
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
        }
        // SoftwareQuads is given the area it may touch: the output, cut down to the clip rectangle
        // if one is set. An empty clip has already returned above.
        RectInt visible{0, 0, outW, outH};
        if (auto clip = clipRect()) visible = RectInt::Intersect(visible, *clip);
        quads->Draw(handle, t, snapped.data(), vertexCount, indices, indices ? indexCount : 0, blend,
                    visible);
    }

    bool ReadPixels(PixelBuffer& out, std::string* error) override {
        out.width = outW;
        out.height = outH;
        // Sized for tightly packed rows, matching the pitch given to SDL: a 1280x720 output needs
        // 3,686,400 bytes. A failed read leaves the buffer at this size, so callers must go by the
        // return value.
        out.rgba.assign(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH) * 4, 0);
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), outW * 4) != 0) {
            if (error) *error = std::string("the renderer can't read its pixels: ") + SDL_GetError();
            return false;
        }
        return true;
    }

protected:
    void ApplyClip(const std::optional<RectInt>& rect) override {
        if (!renderer) return;
        // SDL treats an empty clip rectangle as no clipping at all, so an empty one is kept
        // here and drops the draws instead.
        clipEmpty = rect && rect->empty();
        if (rect && !clipEmpty) {
            SDL_Rect r{rect->x, rect->y, rect->width, rect->height};
            SDL_RenderSetClipRect(renderer, &r);
        } else {
            SDL_RenderSetClipRect(renderer, nullptr);
        }
    }

    // Keeps the last good size when SDL reports an error or a zero size, so outW and outH stay
    // positive.
    virtual void RefreshOutputSize() {
        int w = 0, h = 0;
        if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) == 0 && w > 0 && h > 0) {
            outW = w;
            outH = h;
        }
    }

    // Textures go before the renderer, since destroying an SDL renderer frees its textures and the
    // table would be left with dead pointers. Everything is emptied or nulled, which makes a
    // repeated call harmless.
    void ReleaseRenderer() {
        quads.reset();  // its textures belong to the renderer
        for (SDL_Texture* t : textures)
            if (t) SDL_DestroyTexture(t);
        textures.clear();
        freeSlots.clear();
        liveTextures = 0;
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }

    // Called once the renderer exists.
    void DetectSoftware() {
        SDL_RendererInfo info;
        if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
            quads = std::make_unique<detail::SoftwareQuads>(renderer);
    }

    SDL_Renderer* renderer = nullptr;
    int outW = 1;
    int outH = 1;

private:
    // Null for 0, for a number past the table and for a slot whose texture was destroyed; callers
    // treat all three alike.
    SDL_Texture* Lookup(TextureHandle handle) const {
        if (handle == 0 || handle > textures.size()) return nullptr;
        return textures[handle - 1];
    }

    // Converts the area into the shared buffer, then copies it to the texture. A 16x8 area makes
    // rows of 64 bytes, 512 in all. Callers read the buffer afterwards, so its packed layout is
    // part of the contract.
    bool Upload(SDL_Texture* t, const RectInt& area, const std::uint8_t* rgba, int pitch) {
        const int rowBytes = area.width * 4;
        converted.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(area.height));
        // RGBA32 names the order of bytes in memory, while ARGB8888 names a packed 32-bit value,
        // so on a little-endian machine the bytes come out as B, G, R, A.
        if (SDL_ConvertPixels(area.width, area.height, SDL_PIXELFORMAT_RGBA32, rgba, pitch,
                              SDL_PIXELFORMAT_ARGB8888, converted.data(), rowBytes) != 0)
            return false;
        SDL_Rect r{area.x, area.y, area.width, area.height};
        return SDL_UpdateTexture(t, &r, converted.data(), rowBytes) == 0;
    }

    std::vector<SDL_Texture*> textures;
    std::vector<std::size_t> freeSlots;
    std::vector<std::uint8_t> converted;
    std::vector<RenderVertex> snapped;
    // The software renderer's own quad drawing; null on other renderers.
    std::unique_ptr<detail::SoftwareQuads> quads;
    int liveTextures = 0;
    bool clipEmpty = false;
};

// Software rendering into a surface in memory: no video subsystem, no display.
class OffscreenRenderDevice final : public SdlRendererDevice {
public:
    ~OffscreenRenderDevice() override {
        // The renderer draws into the surface, so it has to go first.
        ReleaseRenderer();
        if (surface) SDL_FreeSurface(surface);
    }

    // A failed step returns at once and leaves cleanup to the destructor, which releases whatever
    // was made.
    bool Open(int width, int height, std::string* error) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) {
            if (error)
                *error = std::string("can't make a ") + std::to_string(width) + "x" + std::to_string(height) +
                         " surface: " + SDL_GetError();
            return false;
        }
        renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) {
            if (error) *error = std::string("can't make the software renderer: ") + SDL_GetError();
            return false;
        }
        outW = width;
        outH = height;
        DetectSoftware();
        ResetClip();
        return true;
    }

    const char* kind() const override { return "offscreen"; }
    // There is nothing to show, but SDL queues draw commands; flushing runs them so that the
    // surface holds the finished frame.
    void Present() override { SDL_RenderFlush(renderer); }

protected:
    // The surface keeps the size it was opened with, already stored by Open.
    void RefreshOutputSize() override {}

private:
    SDL_Surface* surface = nullptr;
};

class WindowRenderDevice final : public SdlRendererDevice {
public:
    ~WindowRenderDevice() override {
        ReleaseRenderer();
        if (window) SDL_DestroyWindow(window);
        lostWindow.reset();  // after the window, before the display closes
        // SDL counts subsystem starts, so this may only balance a start that succeeded.
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(const std::string& title, int width, int height, bool vsync, std::string* error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (error) *error = std::string("no video: ") + SDL_GetError();
            return false;
        }
        // Set before anything else can fail, so the destructor shuts video down even when the
        // window or renderer can't be made.
        videoStarted = true;
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            if (error) *error = std::string("can't open the window: ") + SDL_GetError();
            return false;
        }
        Uint32 flags = SDL_RENDERER_ACCELERATED;
        if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        renderer = SDL_CreateRenderer(window, -1, flags);
        // The fallback asks for no vsync. DetectSoftware below then notices the software renderer
        // and switches on its quad drawing.
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) {
            if (error) *error = std::string("can't make a renderer for the window: ") + SDL_GetError();
            return false;
        }
        // Only now: making a renderer may replace the system window behind the SDL one.
        lostWindow = LostWindowWatch::Start(window);
        RefreshOutputSize();
        DetectSoftware();
        ResetClip();
        return true;
    }

    const char* kind() const override { return "window"; }
    void Present() override { SDL_RenderPresent(renderer); }

    // On a high-DPI display the output has more pixels than the window has points: 1600 pixels
    // across an 800-point window gives 2. Mouse positions arrive in points and need this factor.
    float windowToOutputScale() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return w > 0 ? static_cast<float>(outW) / static_cast<float>(w) : 1.0f;
    }

    float dpi() const override {
        float ddpi = 0.0f;
        int display = SDL_GetWindowDisplayIndex(window);
        // The diagonal dpi is the one used; an unknown display, a failed query or a zero falls
        // back to 96, the same default Screen has.
        if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f)
            return ddpi;
        return 96.0f;
    }

private:
    SDL_Window* window = nullptr;
    std::unique_ptr<LostWindowWatch> lostWindow;
    bool videoStarted = false;
};

}  // namespace

std::unique_ptr<RenderDevice> CreateOffscreenRenderDevice(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "the offscreen size must be positive";
        return nullptr;
    }
    auto device = std::make_unique<OffscreenRenderDevice>();
    // Destroying the half-opened device here frees its surface; the reason is already in error.
    if (!device->Open(width, height, error)) return nullptr;
    return device;
}

std::unique_ptr<RenderDevice> CreateWindowRenderDevice(const std::string& title, int width, int height,
                                                       bool vsync, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "the window size must be positive";
        return nullptr;
    }
    auto device = std::make_unique<WindowRenderDevice>();
    if (!device->Open(title, width, height, vsync, error)) return nullptr;
    return device;
}

// Returns false with a reason in error, if one was passed, when the buffer is inconsistent, the
// folder is missing or SDL_image fails.
bool SavePixelsAsPNG(const PixelBuffer& pixels, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "can't write " + path + ": " + why;
        return false;
    };
    // The byte count must match the size exactly, because the surface below takes the row length
    // and height on trust and would otherwise read past the vector.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() !=
            static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4)
        return fail("there are no pixels to write");
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and means the current folder, so it skips the check.
    // Passing ec makes a failed lookup count as no folder instead of throwing.
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return fail("no such folder");
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                           pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return fail(SDL_GetError());
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return fail(IMG_GetError());
    return true;
}

}  // namespace engine
