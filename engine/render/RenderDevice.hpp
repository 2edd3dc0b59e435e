#pragma once
// The drawing backend. Everything that draws (sprites, lines, particles, text, UI, skeletons)
// ends up here as textured or untextured triangle lists in device pixels (origin top-left,
// y down). Three backends share the interface:
//   - window:    an SDL2 window with an SDL_Renderer (vsync, resizable);
//   - offscreen: SDL2's software renderer on an offscreen surface, needing no display at all
//                (headless screenshots, pixel tests, benchmarks);
//   - null:      draws nothing (headless runs and most tests).
// Code above the device normally goes through RenderBatch rather than calling it directly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/render/RenderTypes.hpp"

namespace engine {

struct EngineOptions;

class RenderDevice {
public:
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // "null", "offscreen" or "window".
    virtual const char* kind() const = 0;
    // False for the null device: nothing handed to it reaches pixels.
    virtual bool drawsPixels() const = 0;

    // Size of the drawable output in pixels (a window's drawable size follows resizes).
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;
    // Output pixels per window point (above 1 on high-density displays).
    virtual float windowToOutputScale() const { return 1.0f; }
    // Dots per inch of the display; 96 where there is no display.
    virtual float dpi() const { return 96.0f; }

    // Frame bracket: BeginFrame picks up the output size and drops any clip rectangle left
    // over; Present shows the frame (a window) or finishes it (offscreen).
    virtual void BeginFrame();
    virtual void Present() {}

    // Fills the whole output, ignoring clip rectangles.
    virtual void Clear(Color color) = 0;
    // Replaces the pixels of a rectangle (no blending), inside the clip rectangle.
    virtual void FillRect(const RectInt& rect, Color color) = 0;

    // Textures: RGBA8 pixels, rows from the top. 0 when the device cannot take it.
    virtual TextureHandle CreateTexture(int width, int height, const std::uint8_t* rgba,
                                        FilterMode filter) = 0;
    // Replaces an area of a texture; `pitch` is the byte length of a source row.
    virtual bool UpdateTexture(TextureHandle texture, const RectInt& area, const std::uint8_t* rgba,
                               int pitch) = 0;
    virtual void SetTextureFilter(TextureHandle texture, FilterMode filter) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;
    // Number of live textures (for tests of texture lifetime).
    virtual int textureCount() const = 0;
    // Copies the device keeps of texture areas as they are drawn (the software renderer's
    // pre-stretched, pre-tinted pieces), and their bytes. They stay within these budgets and
    // go with their texture.
    static constexpr int MAX_PIECES = 4096;
    static constexpr std::size_t MAX_PIECE_MEMORY = std::size_t{48} << 20;
    virtual int pieceCount() const { return 0; }
    virtual std::size_t pieceBytes() const { return 0; }

    // Draws triangles in device pixels. Texture 0 draws untextured (the vertex colours alone).
    // Without indices the vertices are taken three at a time.
    virtual void DrawTriangles(TextureHandle texture, const RenderVertex* vertices, int vertexCount,
                               const int* indices, int indexCount, BlendMode blend) = 0;

    // Clip rectangles nest: each one pushed is intersected with the one in force.
    void PushClipRect(const RectInt& rect);
    void PopClipRect();
    void ResetClip();
    std::optional<RectInt> clipRect() const;
    int clipDepth() const { return static_cast<int>(clipStack.size()); }

    // The output as it stands (RGBA8, top row first). False, with a reason, when the device
    // has no pixels.
    virtual bool ReadPixels(PixelBuffer& out, std::string* error) = 0;
    // Writes the output as a PNG file. False, with a reason naming the path, when it cannot.
    bool SavePNG(const std::string& path, std::string* error);

    // Unique for each device made in this run; textures remember where they were uploaded.
    std::uint64_t serial() const { return deviceSerial; }
    // The live device with that serial, or null.
    static RenderDevice* FindBySerial(std::uint64_t serial);

protected:
    RenderDevice();
    // Tells the backend the clip rectangle in force (none: the whole output).
    virtual void ApplyClip(const std::optional<RectInt>& rect) = 0;

private:
    std::vector<RectInt> clipStack;
    std::uint64_t deviceSerial = 0;
};

// Writes RGBA pixels as a PNG file. False, with a reason naming the path, when it cannot.
bool SavePixelsAsPNG(const PixelBuffer& pixels, const std::string& path, std::string* error);

// The backends. SDL stays inside their sources.
std::unique_ptr<RenderDevice> CreateNullRenderDevice(int width, int height);
// Null (with the reason in `error`) when SDL refuses.
std::unique_ptr<RenderDevice> CreateOffscreenRenderDevice(int width, int height,
                                                          std::string* error = nullptr);
std::unique_ptr<RenderDevice> CreateWindowRenderDevice(const std::string& title, int width, int height,
                                                       bool vsync, std::string* error = nullptr);
// The backend the engine options ask for: headless without offscreenRenderer gives the null
// device, headless with it the offscreen one, otherwise the window. A window that cannot be
// opened falls back to the offscreen device (then null), with an error in the log.
std::unique_ptr<RenderDevice> CreateRenderDevice(const EngineOptions& options);

}  // namespace engine
