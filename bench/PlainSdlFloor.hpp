#pragma once
// The floor a rendered frame is measured against: the same coverage drawn with plain SDL
// calls. One frame of the engine is recorded (every fill, rectangle and triangle it hands the
// device, in device pixels, with its clip rectangles), then replayed through SDL's software
// renderer on a surface of the same size: the clear and camera fills as fills, every textured
// rectangle as a blended copy of the same size from a semi-transparent texture (no scaling,
// no tint: the cheapest way SDL blends those pixels), every untextured rectangle as a blended
// fill and every other triangle as untextured geometry. The engine's frame is then compared
// with this one in the same run.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.hpp"
#include "engine/render/RenderSystem.hpp"

namespace floorbench {

struct Piece {
    enum class Kind { CLEAR, FILL, COPY, BLEND_FILL, TRIANGLES, CLIP, UNCLIP };
    Kind kind = Kind::COPY;
    SDL_Rect rect{};
    SDL_Color color{255, 255, 255, 255};
    bool additive = false;
    int firstVertex = 0;  // TRIANGLES: into RecordedFrame::vertices
    int vertexCount = 0;
};

struct RecordedFrame {
    int width = 0;
    int height = 0;
    std::vector<Piece> pieces;
    std::vector<SDL_Vertex> vertices;

    // Pixels drawn over (clipped), in screens of the output.
    double coverage() const {
        double pixels = 0.0;
        const SDL_Rect whole{0, 0, width, height};
        SDL_Rect area = whole;
        for (const Piece& p : pieces) {
            SDL_Rect r{};
            switch (p.kind) {
                case Piece::Kind::CLIP:
                    if (!SDL_IntersectRect(&whole, &p.rect, &area)) area = SDL_Rect{0, 0, 0, 0};
                    break;
                case Piece::Kind::UNCLIP:
                    area = whole;
                    break;
                case Piece::Kind::CLEAR:
                    pixels += static_cast<double>(width) * height;
                    break;
                case Piece::Kind::TRIANGLES:
                    for (int i = 0; i + 2 < p.vertexCount; i += 3) {
                        const SDL_FPoint& a = vertices[static_cast<std::size_t>(p.firstVertex + i)].position;
                        const SDL_FPoint& b =
                            vertices[static_cast<std::size_t>(p.firstVertex + i + 1)].position;
                        const SDL_FPoint& c =
                            vertices[static_cast<std::size_t>(p.firstVertex + i + 2)].position;
                        pixels += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
                    }
                    break;
                default:
                    if (SDL_IntersectRect(&area, &p.rect, &r)) pixels += static_cast<double>(r.w) * r.h;
                    break;
            }
        }
        return pixels / (static_cast<double>(width) * height);
    }

    int count(Piece::Kind kind) const {
        return static_cast<int>(
            std::count_if(pieces.begin(), pieces.end(), [kind](const Piece& p) { return p.kind == kind; }));
    }
};

// A device that draws nothing and writes down what it is asked to draw, as the software
// device would see it (corners on whole pixels).
class RecordingDevice final : public engine::RenderDevice {
public:
    RecordingDevice(int width, int height) {
        frame.width = width;
        frame.height = height;
    }

    RecordedFrame frame;

    const char* kind() const override { return "recording"; }
    bool drawsPixels() const override { return true; }
    int outputWidth() const override { return frame.width; }
    int outputHeight() const override { return frame.height; }
    void Clear(engine::Color) override { frame.pieces.push_back({Piece::Kind::CLEAR}); }
    void FillRect(const engine::RectInt& r, engine::Color c) override {
        Piece p{Piece::Kind::FILL, SDL_Rect{r.x, r.y, r.width, r.height}};
        p.color = SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), 255};
        frame.pieces.push_back(p);
    }
    engine::TextureHandle CreateTexture(int, int, const std::uint8_t*, engine::FilterMode) override {
        ++textures;
        return static_cast<engine::TextureHandle>(++nextHandle);
    }
    bool UpdateTexture(engine::TextureHandle, const engine::RectInt&, const std::uint8_t*, int) override {
        return true;
    }
    void SetTextureFilter(engine::TextureHandle, engine::FilterMode) override {}
    void DestroyTexture(engine::TextureHandle) override { --textures; }
    int textureCount() const override { return textures; }

    void DrawTriangles(engine::TextureHandle texture, const engine::RenderVertex* v, int vertexCount,
                       const int* indices, int indexCount, engine::BlendMode blend) override {
        const int count = indices ? indexCount : vertexCount;
        auto at = [&](int i) { return indices ? indices[i] : i; };
        auto snap = [](float f) { return static_cast<int>(std::clamp(std::floor(f + 0.5f), -1e7f, 1e7f)); };
        int i = 0;
        for (; i + 5 < count; i += 6) {
            const int q[6] = {at(i), at(i + 1), at(i + 2), at(i + 3), at(i + 4), at(i + 5)};
            if (q[3] != q[0] || q[4] != q[2]) break;  // not the batch's quad pattern
            int x0 = snap(v[q[0]].x), x1 = x0, y0 = snap(v[q[0]].y), y1 = y0;
            for (int k : {q[1], q[2], q[5]}) {
                x0 = std::min(x0, snap(v[k].x));
                x1 = std::max(x1, snap(v[k].x));
                y0 = std::min(y0, snap(v[k].y));
                y1 = std::max(y1, snap(v[k].y));
            }
            Piece p{texture ? Piece::Kind::COPY : Piece::Kind::BLEND_FILL,
                    SDL_Rect{x0, y0, x1 - x0, y1 - y0}};
            p.additive = blend == engine::BlendMode::ADDITIVE;
            p.color = SDL_Color{v[q[0]].r, v[q[0]].g, v[q[0]].b, v[q[0]].a};
            frame.pieces.push_back(p);
        }
        if (i >= count) return;
        Piece p{Piece::Kind::TRIANGLES};
        p.firstVertex = static_cast<int>(frame.vertices.size());
        for (; i < count; ++i) {
            const engine::RenderVertex& s = v[at(i)];
            frame.vertices.push_back(
                SDL_Vertex{SDL_FPoint{s.x, s.y}, SDL_Color{s.r, s.g, s.b, s.a}, SDL_FPoint{0, 0}});
        }
        p.vertexCount = static_cast<int>(frame.vertices.size()) - p.firstVertex;
        p.additive = blend == engine::BlendMode::ADDITIVE;
        frame.pieces.push_back(p);
    }

    bool ReadPixels(engine::PixelBuffer&, std::string* error) override {
        if (error) *error = "the recording device keeps no pixels";
        return false;
    }

protected:
    void ApplyClip(const std::optional<engine::RectInt>& rect) override {
        if (rect)
            frame.pieces.push_back(
                {Piece::Kind::CLIP, SDL_Rect{rect->x, rect->y, rect->width, rect->height}});
        else
            frame.pieces.push_back({Piece::Kind::UNCLIP});
    }

private:
    static Uint8 Byte(float f) { return static_cast<Uint8>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }
    int textures = 0;
    std::uint32_t nextHandle = 0;
};

// The engine's current frame as the device is handed it.
inline RecordedFrame Record(engine::RenderSystem& render) {
    const engine::RenderDevice& d = render.device();
    RecordingDevice recorder(d.outputWidth(), d.outputHeight());
    render.RenderFrame(recorder);
    RecordedFrame frame = std::move(recorder.frame);
    render.RenderFrame(render.device());  // the screen follows the real device again
    return frame;
}

// SDL's software renderer on a surface, drawing a recorded frame with plain calls.
class Replay {
public:
    explicit Replay(const RecordedFrame& recorded) : frame(recorded) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, frame.width, frame.height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!renderer) return;
        // Semi-transparent everywhere, so that every pixel goes through the blend (SDL copies
        // opaque pixels and skips clear ones).
        std::vector<Uint32> px(static_cast<std::size_t>(frame.width) *
                               static_cast<std::size_t>(frame.height));
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const Uint32 a = 64u + static_cast<Uint32>((x * 7 + y * 3) % 160);
                px[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                   static_cast<std::size_t>(x)] = (a << 24) | (static_cast<Uint32>(x & 255) << 16) |
                                                  (static_cast<Uint32>(y & 255) << 8) | 0x80u;
            }
        atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, frame.width,
                                  frame.height);
        if (atlas) {
            SDL_UpdateTexture(atlas, nullptr, px.data(), frame.width * 4);
            SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
        }
    }
    ~Replay() {
        if (atlas) SDL_DestroyTexture(atlas);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    bool ok() const { return atlas != nullptr; }

    void Draw() {
        bool clippedAway = false;  // SDL takes an empty clip rectangle for none
        for (const Piece& p : frame.pieces) {
            if (clippedAway && p.kind != Piece::Kind::CLIP && p.kind != Piece::Kind::UNCLIP &&
                p.kind != Piece::Kind::CLEAR)
                continue;
            switch (p.kind) {
                case Piece::Kind::CLEAR:
                    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
                    SDL_RenderClear(renderer);
                    break;
                case Piece::Kind::FILL:
                    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                    SDL_SetRenderDrawColor(renderer, p.color.r, p.color.g, p.color.b, 255);
                    SDL_RenderFillRect(renderer, &p.rect);
                    break;
                case Piece::Kind::COPY: {
                    SDL_SetTextureBlendMode(atlas, p.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
                    const SDL_Rect src{0, 0, std::min(p.rect.w, frame.width),
                                       std::min(p.rect.h, frame.height)};
                    const SDL_Rect dst{p.rect.x, p.rect.y, src.w, src.h};
                    SDL_RenderCopy(renderer, atlas, &src, &dst);
                    break;
                }
                case Piece::Kind::BLEND_FILL:
                    SDL_SetRenderDrawBlendMode(renderer,
                                               p.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(renderer, p.color.r, p.color.g, p.color.b, p.color.a);
                    SDL_RenderFillRect(renderer, &p.rect);
                    break;
                case Piece::Kind::TRIANGLES:
                    SDL_SetRenderDrawBlendMode(renderer,
                                               p.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
                    SDL_RenderGeometry(renderer, nullptr, frame.vertices.data() + p.firstVertex,
                                       p.vertexCount, nullptr, 0);
                    break;
                case Piece::Kind::CLIP:
                    clippedAway = p.rect.w <= 0 || p.rect.h <= 0;
                    SDL_RenderSetClipRect(renderer, clippedAway ? nullptr : &p.rect);
                    break;
                case Piece::Kind::UNCLIP:
                    clippedAway = false;
                    SDL_RenderSetClipRect(renderer, nullptr);
                    break;
            }
        }
        SDL_RenderFlush(renderer);
    }

private:
    const RecordedFrame& frame;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* atlas = nullptr;
};

// Runs the replay of `frame` as a benchmark and reports its coverage.
inline void RunFloor(benchmark::State& state, const RecordedFrame& frame) {
    Replay replay(frame);
    if (!replay.ok()) {
        state.SkipWithError("SDL's software renderer is not available");
        return;
    }
    for (auto _ : state) replay.Draw();
    state.counters["screens"] = frame.coverage();
    state.counters["copies"] = frame.count(Piece::Kind::COPY);
    state.counters["fills"] = frame.count(Piece::Kind::BLEND_FILL) + frame.count(Piece::Kind::FILL);
}

// Draws the engine's current frame into its device and finishes it (headless runs draw only
// the frames they capture, so the benchmarks ask for theirs).
inline void DrawFrame(engine::RenderSystem& render) {
    render.RenderFrame(render.device());
    render.device().Present();
}

// The engine's frame and its floor one after the other in every iteration, so that both meet
// the same machine (a shared one drifts by more than the difference being measured). Reports
// each one's time and the frame over its floor: the median of the iterations' ratios.
template <class DrawEngineFrame>
void RunAgainstFloor(benchmark::State& state, DrawEngineFrame&& drawFrame, const RecordedFrame& frame) {
    Replay replay(frame);
    if (!replay.ok()) {
        state.SkipWithError("SDL's software renderer is not available");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    double frameSeconds = 0.0, floorSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        drawFrame();
        const auto t1 = Clock::now();
        replay.Draw();
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        frameSeconds += a;
        floorSeconds += b;
        if (b > 0.0) ratios.push_back(a / b);
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frameSeconds / n * 1e3;
    state.counters["floor_ms"] = floorSeconds / n * 1e3;
    state.counters["over_floor"] = ratios[ratios.size() / 2];
    state.counters["screens"] = frame.coverage();
}

}  // namespace floorbench
