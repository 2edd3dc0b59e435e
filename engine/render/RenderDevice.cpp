/*
 * Holds what every backend shares: the list of live devices, the nested clip stack, PNG saving and
 * the choice of backend at start-up, plus the null backend itself. The constructor enters a device
 * in the live list under a fresh serial and the destructor takes it out, so code that remembers a
 * serial can later find out whether its device still exists without keeping a pointer. Backends
 * hear of clip changes through ApplyClip, which is called after the stack has changed.
 */
#include "engine/render/RenderDevice.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

namespace engine {
namespace {

// Starts at 1 because FindBySerial takes 0 to mean no device.
std::uint64_t nextSerial = 1;

// Never destroyed: textures held in static storage may ask for their device at exit.
std::vector<RenderDevice*>& LiveDevices() {
    static auto* devices = new std::vector<RenderDevice*>();
    return *devices;
}

// Draws nothing; sizes are what it was made with.
class NullRenderDevice final : public RenderDevice {
public:
    // Sizes of 0 or less become 1, so the output never has an empty side.
    NullRenderDevice(int w, int h) : width(std::max(1, w)), height(std::max(1, h)) {}

    const char* kind() const override { return "null"; }
    bool drawsPixels() const override { return false; }
    int outputWidth() const override { return width; }
    int outputHeight() const override { return height; }
    void Clear(Color) override {}
    void FillRect(const RectInt&, Color) override {}
    TextureHandle CreateTexture(int, int, const std::uint8_t*, FilterMode) override { return 0; }
    bool UpdateTexture(TextureHandle, const RectInt&, const std::uint8_t*, int) override { return false; }
    void SetTextureFilter(TextureHandle, FilterMode) override {}
    void DestroyTexture(TextureHandle) override {}
    int textureCount() const override { return 0; }
    void DrawTriangles(TextureHandle, const RenderVertex*, int, const int*, int, BlendMode) override {}
    bool ReadPixels(PixelBuffer&, std::string* error) override {
        if (error) *error = "the null render device has no pixels";
        return false;
    }

protected:
    void ApplyClip(const std::optional<RectInt>&) override {}

private:
    int width;
    int height;
};

}  // namespace

RenderDevice::RenderDevice() : deviceSerial(nextSerial++) { LiveDevices().push_back(this); }

RenderDevice::~RenderDevice() {
    auto& live = LiveDevices();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

RenderDevice* RenderDevice::FindBySerial(std::uint64_t serial) {
    if (serial == 0) return nullptr;
    for (RenderDevice* d : LiveDevices())
        if (d->deviceSerial == serial) return d;
    return nullptr;
}

void RenderDevice::BeginFrame() { ResetClip(); }

void RenderDevice::PushClipRect(const RectInt& rect) {
    RectInt r = rect;
    if (r.width < 0) r.width = 0;
    if (r.height < 0) r.height = 0;
    // The stack holds rectangles already cut down by those below them, so a pop only has to
    // reapply the new top. With {0, 0, 100, 100} in force, pushing {80, 80, 50, 50} stores {80,
    // 80, 20, 20}.
    if (!clipStack.empty()) r = RectInt::Intersect(clipStack.back(), r);
    clipStack.push_back(r);
    ApplyClip(r);
}

void RenderDevice::PopClipRect() {
    if (clipStack.empty()) return;
    clipStack.pop_back();
    // After the last pop clipRect() is empty, which opens the whole output again.
    ApplyClip(clipRect());
}

void RenderDevice::ResetClip() {
    clipStack.clear();
    ApplyClip(std::nullopt);
}

std::optional<RectInt> RenderDevice::clipRect() const {
    if (clipStack.empty()) return std::nullopt;
    return clipStack.back();
}

bool RenderDevice::SavePNG(const std::string& path, std::string* error) {
    PixelBuffer pixels;
    std::string reason;
    if (!ReadPixels(pixels, &reason)) {
        // ReadPixels gives a bare reason, so the path is added here; SavePixelsAsPNG already names
        // it in its own errors.
        if (error) *error = "can't write " + path + ": " + reason;
        return false;
    }
    return SavePixelsAsPNG(pixels, path, error);
}

std::unique_ptr<RenderDevice> CreateNullRenderDevice(int width, int height) {
    return std::make_unique<NullRenderDevice>(width, height);
}

std::unique_ptr<RenderDevice> CreateRenderDevice(const EngineOptions& options) {
    const int w = options.width > 0 ? options.width : 1280;
    const int h = options.height > 0 ? options.height : 720;
    if (options.headless && !options.offscreenRenderer) return CreateNullRenderDevice(w, h);
    std::string error;
    if (!options.headless) {
        if (auto window = CreateWindowRenderDevice("Vornhal", w, h, true, &error)) return window;
        // Losing the window is not fatal: the run goes on offscreen at the same size, and failing
        // that on the null device, so the caller always gets a device.
        Log::Error("Render: can't open a window (" + error + "); drawing offscreen instead");
    }
    if (auto offscreen = CreateOffscreenRenderDevice(w, h, &error)) return offscreen;
    Log::Error("Render: can't make the offscreen renderer (" + error + "); nothing will be drawn");
    return CreateNullRenderDevice(w, h);
}

}  // namespace engine
