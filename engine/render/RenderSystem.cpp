/*
 * Runs the frame: it keeps handles to the registered renderers and particle systems, steps the
 * particles in the animation phase, and in the render phase gathers, sorts and draws the renderers
 * camera by camera, then the screen-space ones. RenderFrame is the one drawing path, used for the
 * live device and for captures alike. Each pass goes through Collect, which fills a sorted list,
 * then Begin, DrawPass and Flush on the shared batch. Screen has to be updated from the target
 * before a pass starts, because the viewport is read from it.
 */
#include "engine/render/RenderSystem.hpp"

#include <algorithm>
#include <string_view>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Screen.hpp"
#include "engine/render/SortingLayer.hpp"

namespace engine {
namespace {

// Copies the device's size and scale into Screen, and passes the resulting view size on to Input
// only when it differs from the last one sent.
void UpdateScreen(const RenderDevice& d) {
    Screen::SetOutput(d.outputWidth(), d.outputHeight(), d.windowToOutputScale(), d.dpi());
    // Pointer positions are read in the game view, not the window (letterbox bars, dense
    // displays); tell input whenever the view's size changes.
    static int lastWidth = 0, lastHeight = 0;
    if (Screen::width() != lastWidth || Screen::height() != lastHeight) {
        lastWidth = Screen::width();
        lastHeight = Screen::height();
        Input::SetScreenSize(lastWidth, lastHeight);
    }
}

bool OnCameraLayers(const Renderer& r, const Camera& camera) {
    const int layer = r.gameObject()->layer;
    // The mask has 32 bits, so a layer outside 0 to 31 has none to test and shifting by it would
    // be undefined; such objects are seen by every camera. Layer 3 is drawn when bit 3 (value 8)
    // of the mask is set.
    if (layer < 0 || layer > 31) return true;
    return (static_cast<unsigned>(camera.cullingMask) >> static_cast<unsigned>(layer)) & 1u;
}

}  // namespace

ENGINE_REGISTER_SYSTEM(RenderSystem, RENDER);
ENGINE_STATIC_RESET("engine.render", [] {
    Screen::ResetForTests();
    RenderSettings::Reset();
});

RenderSystem::RenderSystem(const EngineOptions& options) : engineOptions(options) {
    RenderSettings::Reset();
    SortingLayer::Reload();
    renderDevice = CreateRenderDevice(options);
    Input::SetWindowToScreenMapping(&Screen::WindowToScreenPoint);
    UpdateScreen(*renderDevice);
    // UpdateScreen remembers the last size in statics that outlive this object, so a second engine
    // start at the same size would send nothing; this call makes sure Input has it.
    Input::SetScreenSize(Screen::width(), Screen::height());
    Log::Info(std::string("Render: ") + renderDevice->kind() + " device, " +
              std::to_string(renderDevice->outputWidth()) + "x" +
              std::to_string(renderDevice->outputHeight()));
}

RenderSystem::~RenderSystem() {
    // Undoes the mapping installed by the constructor, so that Input stops converting through
    // Screen once the render system is gone.
    Input::SetWindowToScreenMapping({});
    renderers.clear();
    particleSystems.clear();
}

RenderSystem* RenderSystem::instance() {
    return Engine::isInitialized() ? Engine::GetSystem<RenderSystem>() : nullptr;
}

void RenderSystem::SetDevice(std::unique_ptr<RenderDevice> device) {
    // Keeps the promise that device() always has something to refer to.
    if (!device) device = CreateNullRenderDevice(engineOptions.width, engineOptions.height);
    renderDevice = std::move(device);
    UpdateScreen(*renderDevice);
}

// ---------------------------------------------------------------- registration

void RenderSystem::Register(Renderer* r) {
    if (r->registered) return;
    // The renderer remembers its slot, which lets Unregister find it without a search. Whoever
    // moves an entry in the list must update this index too.
    r->registryIndex = renderers.size();
    renderers.emplace_back(r);
    r->registered = true;
}

void RenderSystem::Unregister(Renderer* r) {
    if (!r->registered) return;
    r->registered = false;
    std::size_t i = r->registryIndex;
    if (i >= renderers.size() || renderers[i].Get() != r) {
        // Not where it should be; find it the slow way.
        i = renderers.size();
        for (std::size_t k = 0; k < renderers.size(); ++k)
            if (renderers[k].Get() == r) {
                i = k;
                break;
            }
        if (i == renderers.size()) return;
    }
    // The last entry fills the gap, so removal takes constant time; list order doesn't matter
    // because Collect sorts. Removing slot 0 of three moves slot 2 to 0 and rewrites its index.
    // When the removed entry was itself the last, i equals the new size and nothing needs
    // renumbering.
    renderers[i] = renderers.back();
    renderers.pop_back();
    if (i < renderers.size())
        if (Renderer* moved = renderers[i].Get()) moved->registryIndex = i;
}

void RenderSystem::RegisterParticles(ParticleSystem* system) {
    for (auto& h : particleSystems)
        if (h.Get() == system) return;
    particleSystems.emplace_back(system);
}

void RenderSystem::UnregisterParticles(ParticleSystem* system) {
    particleSystems.erase(
        std::remove_if(particleSystems.begin(), particleSystems.end(),
                       [system](const Handle<ParticleSystem>& h) { return h.Get() == system; }),
        particleSystems.end());
}

int RenderSystem::rendererCount() const { return static_cast<int>(renderers.size()); }

// ---------------------------------------------------------------- frame

void RenderSystem::AnimationUpdate() {
    const float dt = Time::deltaTime();
    bool dead = false;
    // Indexed, with the size read again each round, so a system registered from inside Simulate
    // can be appended without breaking the loop and is stepped in this same pass. Dead handles are
    // only noted here and erased after the loop, which keeps the indices steady.
    for (std::size_t i = 0; i < particleSystems.size(); ++i) {
        ParticleSystem* p = particleSystems[i].Get();
        if (!p) {
            dead = true;
            continue;
        }
        try {
            p->Simulate(dt);
        } catch (const std::exception& e) {
            Log::ErrorOnce("Particles on '" + p->name() + "': " + e.what());
        }
    }
    if (dead)
        particleSystems.erase(std::remove_if(particleSystems.begin(), particleSystems.end(),
                                             [](const Handle<ParticleSystem>& h) { return !h; }),
                              particleSystems.end());
}

// Fills `out` with the active renderers of one pass, sorted into draw order: the world renderers
// that `camera` sees, or the screen-space ones when it is null. Handles whose renderer is gone are
// removed on the way.
void RenderSystem::Collect(const Camera* camera, std::vector<Entry>& out) {
    out.clear();
    for (std::size_t i = 0; i < renderers.size();) {
        Renderer* r = renderers[i].Get();
        if (!r) {  // gone without leaving (should not happen); drop it
            renderers[i] = renderers.back();
            renderers.pop_back();
            if (i < renderers.size())
                if (Renderer* moved = renderers[i].Get()) moved->registryIndex = i;
            // Goes round without advancing i, because the entry just swapped into this slot has
            // not been looked at yet.
            continue;
        }
        ++i;
        if (!r->isActiveAndEnabled()) continue;
        if (camera) {
            if (r->screenSpace || !OnCameraLayers(*r, *camera) || !r->IsVisibleTo(*camera)) continue;
            out.push_back({r->sortKey(), r});
        } else {
            if (!r->screenSpace) continue;
            Renderer::SortKey k = r->sortKey();
            // Screen-space drawing has no depth, so z is levelled and the rest of the key decides
            // the order.
            k.z = 0.0f;
            out.push_back({k, r});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Entry& a, const Entry& b) { return Renderer::DrawsBefore(a.key, b.key); });
}

void RenderSystem::DrawPass(std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        try {
            e.renderer->Draw(batch);
            // Reached only when Draw returns, so a renderer that throws is not counted.
            ++stats.renderersDrawn;
        } catch (const std::exception& ex) {
            Log::ErrorOnce("Render: '" + e.renderer->name() + "' failed to draw: " + ex.what());
        }
    }
}

void RenderSystem::RenderFrame(RenderDevice& target) {
    // BeginFrame comes first because it picks up the output size that UpdateScreen then reads.
    target.BeginFrame();
    UpdateScreen(target);
    stats = FrameStats{};
    batch.ResetStatistics();

    const RectInt vp = Screen::viewport();
    std::vector<Camera*>& cameras = cameraScratch;
    Camera::AllCameras(cameras);
    // Stable, so cameras of equal depth keep the order AllCameras gave them.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (cameras.empty()) {
        if (!warnedNoCamera)
            Log::Warning("Render: no enabled camera, so the game view is black (only screen-space UI draws)");
        // Logs once per stretch without a camera; the flag is lowered again as soon as one is
        // found.
        warnedNoCamera = true;
    } else {
        warnedNoCamera = false;
    }

    // The black is only seen in letterbox bars or where no camera clears; the first camera
    // overwrites a view that fills the output anyway, and a full clear costs a whole screen.
    const bool viewIsOutput = vp == RectInt{0, 0, target.outputWidth(), target.outputHeight()};
    // The cameras are already sorted, so front() is the first to draw, and the empty() test must
    // stay ahead of it.
    if (!viewIsOutput || cameras.empty() || cameras.front()->clearFlags != CameraClearFlags::SOLID_COLOR)
        target.Clear(Color::black());
    // Pushed after the clear, and in force until ResetClip, so that no pass draws into the
    // letterbox bars.
    target.PushClipRect(vp);

    for (Camera* cam : cameras) {
        ++stats.cameras;
        if (cam->clearFlags == CameraClearFlags::SOLID_COLOR) target.FillRect(vp, cam->backgroundColor);
        Collect(cam, scratch);
        batch.Begin(&target, cam->WorldToDevice(), cam);
        DrawPass(scratch);
        // Each camera's triangles must reach the device before the next camera fills its
        // background, since FillRect goes straight to the device while the batch only collects.
        batch.Flush();
    }

    // Screen pixels (origin bottom-left, y up) to device pixels.
    Affine2D screenToDevice;
    // Flips y. With a viewport at y 60 and 600 high, ty is 660, so screen point (0, 0) lands at
    // device y 660, the bottom edge, and (0, 600) at y 60, the top.
    screenToDevice.d = -1.0f;
    screenToDevice.tx = static_cast<float>(vp.x);
    screenToDevice.ty = static_cast<float>(vp.y + vp.height);
    Collect(nullptr, scratch);
    batch.Begin(&target, screenToDevice, nullptr);
    DrawPass(scratch);
    batch.Flush();

    target.ResetClip();
    // The batch counts across all its flushes since the reset above, so these totals cover every
    // camera and the screen pass.
    stats.drawCalls = batch.drawCallCount();
    stats.triangles = batch.triangleCount();
}

void RenderSystem::Render() {
    // Headless, nobody sees the offscreen surface between screenshots, and CaptureFrame draws
    // the frame it saves itself.
    const bool unseen = engineOptions.headless && std::string_view(renderDevice->kind()) == "offscreen";
    if (!renderDevice->drawsPixels() || unseen) {
        // Even when nothing is drawn, the output size is picked up, so Screen and Input stay right
        // for game code. The statistics keep the values of the last frame really drawn.
        renderDevice->BeginFrame();
        UpdateScreen(*renderDevice);
        return;
    }
    RenderFrame(*renderDevice);
    renderDevice->Present();
}

bool RenderSystem::CaptureFrame(PixelBuffer& out, std::string* error) {
    if (renderDevice->drawsPixels()) {
        RenderFrame(*renderDevice);
        // Read before any Present, while the output still holds the frame just drawn.
        return renderDevice->ReadPixels(out, error);
    }
    std::string why;
    auto offscreen = CreateOffscreenRenderDevice(engineOptions.width > 0 ? engineOptions.width : 1280,
                                                 engineOptions.height > 0 ? engineOptions.height : 720, &why);
    if (!offscreen) {
        if (error) *error = why;
        return false;
    }
    RenderFrame(*offscreen);
    offscreen->Present();
    bool ok = offscreen->ReadPixels(out, error);
    offscreen.reset();
    // RenderFrame pointed Screen at the temporary device, whose size may differ, so the values of
    // the real one are put back.
    UpdateScreen(*renderDevice);
    return ok;
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
    PixelBuffer pixels;
    std::string error;
    if (!CaptureFrame(pixels, &error)) {
        Log::Error("Screenshot: can't write " + path + ": " + error);
        return false;
    }
    if (!SavePixelsAsPNG(pixels, path, &error)) {
        Log::Error("Screenshot: " + error);
        return false;
    }
    Log::Info("Screenshot: " + path);
    return true;
}

std::vector<Renderer*> RenderSystem::DrawOrder(const Camera& camera) {
    // Uses its own list rather than `scratch`, which DrawPass may be walking if this is called
    // from a renderer's Draw.
    std::vector<Entry> entries;
    Collect(&camera, entries);
    std::vector<Renderer*> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(e.renderer);
    return out;
}

std::vector<Renderer*> RenderSystem::ScreenDrawOrder() {
    std::vector<Entry> entries;
    Collect(nullptr, entries);
    std::vector<Renderer*> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(e.renderer);
    return out;
}

}  // namespace engine
