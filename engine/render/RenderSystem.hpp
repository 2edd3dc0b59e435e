#pragma once
// The render system (order 200): owns the render device chosen by the engine options, keeps
// the registered renderers, steps particle systems in the animation phase and draws the frame
// in the render phase:
//   1. the output is cleared to black (the letterbox bars; skipped when the view fills the
//      output and the first camera clears it);
//   2. each enabled camera, lowest depth first, clears the game view to its background colour
//      (unless it clears nothing) and draws the world renderers it sees, in draw order;
//   3. screen-space renderers (UI overlays) draw over everything, in draw order;
//   4. the frame is presented.
// With the null device nothing is drawn, and headless runs with the offscreen device draw only
// the frames they capture. A scene without a camera is logged once. A renderer whose Draw
// throws is logged and skipped; the frame goes on.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/RenderBatch.hpp"
#include "engine/render/RenderDevice.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

class Camera;
class ParticleSystem;

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(const EngineOptions& options);
    ~RenderSystem() override;

    // The running engine's render system; null when the engine is not running.
    static RenderSystem* instance();

    void AnimationUpdate() override;
    void Render() override;

    // Never null (the null device at worst).
    RenderDevice& device() const { return *renderDevice; }
    // Replaces the device; textures upload again to the new one.
    void SetDevice(std::unique_ptr<RenderDevice> device);

    // Renders the current frame into `device` without presenting it.
    void RenderFrame(RenderDevice& target);
    // Renders the current frame (offscreen, at the engine options' size, when the device
    // draws no pixels) and returns its pixels. False, with a reason, when it cannot.
    bool CaptureFrame(PixelBuffer& out, std::string* error = nullptr);
    // The same, written as a PNG file. False, with an error in the log naming the path, when
    // it cannot.
    bool SaveScreenshot(const std::string& path);

    // The world renderers a camera draws this frame (after culling), in draw order.
    std::vector<Renderer*> DrawOrder(const Camera& camera);
    // The screen-space renderers in draw order.
    std::vector<Renderer*> ScreenDrawOrder();
    // Every registered renderer (enabled on an active object).
    int rendererCount() const;

    struct FrameStats {
        int cameras = 0;
        int renderersDrawn = 0;
        int drawCalls = 0;
        int triangles = 0;
    };
    const FrameStats& lastFrameStats() const { return stats; }

private:
    friend class Renderer;
    friend class ParticleSystem;
    struct Entry {
        Renderer::SortKey key;
        Renderer* renderer;
    };

    void Register(Renderer* renderer);
    void Unregister(Renderer* renderer);
    void RegisterParticles(ParticleSystem* system);
    void UnregisterParticles(ParticleSystem* system);
    void Collect(const Camera* camera, std::vector<Entry>& out);
    void DrawPass(std::vector<Entry>& entries);

    EngineOptions engineOptions;
    std::unique_ptr<RenderDevice> renderDevice;
    std::vector<Handle<Renderer>> renderers;
    std::vector<Handle<ParticleSystem>> particleSystems;
    std::vector<Entry> scratch;
    std::vector<Camera*> cameraScratch;
    RenderBatch batch;
    FrameStats stats;
    bool warnedNoCamera = false;
};

}  // namespace engine
