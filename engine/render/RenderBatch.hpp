#pragma once
// The per-frame collector of triangles. A renderer's Draw adds its geometry here in its own
// space (world units for a camera pass, screen pixels for the screen pass); the batch maps it
// to device pixels, merges consecutive draws that share a texture and blend mode into one
// device call, and keeps its buffers from frame to frame so that drawing allocates nothing
// once warmed up.
//
//     void MyRenderer::Draw(RenderBatch& batch) {
//         Vector2 corners[4] = {...};                    // bottom-left, bottom-right, top-right, top-left
//         batch.AddQuad(texture, corners, uvRect, ApplyMaterial(color));
//     }
//
// Clip rectangles (UI masks, scroll views) are pushed and popped in the same space and nest.

#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/RenderTypes.hpp"

namespace engine {

class Camera;
class RenderDevice;
class Texture;

// A vertex as renderers hand it over: position in the batch's current space, texture
// coordinates (v running down the image) and a colour that multiplies the texture.
struct DrawVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

class RenderBatch {
public:
    // One entry of the command list: a run of triangles, or a clip change.
    struct Command {
        enum class Kind { DRAW, PUSH_CLIP, POP_CLIP };
        Kind kind = Kind::DRAW;
        const Texture* texture = nullptr;
        TextureHandle handle = 0;
        BlendMode blend = BlendMode::ALPHA;
        int firstVertex = 0;
        int vertexCount = 0;
        int firstIndex = 0;
        int indexCount = 0;  // indices are relative to firstVertex
        RectInt clip;        // PUSH_CLIP: device pixels
    };

    RenderBatch() = default;
    RenderBatch(const RenderBatch&) = delete;
    RenderBatch& operator=(const RenderBatch&) = delete;

    // Starts a pass into `device` (null: geometry is collected, for tests, and goes nowhere)
    // with the map from the callers' space to device pixels. `camera` is the camera of a
    // world pass, null for the screen pass.
    void Begin(RenderDevice* device, const Affine2D& toDevice, const Camera* camera);
    // Sends everything added since Begin (or the last Flush) to the device and empties the
    // lists; statistics keep counting.
    void Flush();

    RenderDevice* device() const { return target; }
    const Camera* camera() const { return passCamera; }
    const Affine2D& transform() const { return toDevice; }
    // Device pixels per unit of the callers' space (the square root of the area scale): text
    // renders its glyphs at fontSize times this so that they come out crisp.
    float pixelsPerUnit() const { return unitPixels; }
    Vector2 ToDevice(Vector2 p) const {
        return {toDevice.a * p.x + toDevice.c * p.y + toDevice.tx,
                toDevice.b * p.x + toDevice.d * p.y + toDevice.ty};
    }
    Vector2 FromDevice(Vector2 devicePoint) const;
    // The smallest shift of `p` that puts it on a whole device pixel.
    Vector2 SnapToPixel(Vector2 p) const;

    // A quad with corners bottom-left, bottom-right, top-right, top-left and the texture
    // area `uv` (x, y the top-left corner, v down) spread over it. A null texture draws the
    // colour alone.
    void AddQuad(const Texture* texture, const Vector2 (&corners)[4], const Rect& uv, Color color,
                 BlendMode blend = BlendMode::ALPHA);
    // A quad with its own texture coordinates and colour per corner (same corner order).
    void AddQuad(const Texture* texture, const DrawVertex (&vertices)[4], BlendMode blend = BlendMode::ALPHA);
    // Indexed triangles (indices into `vertices`); without indices the vertices are taken
    // three at a time. Out-of-range indices drop the whole call (with a log line once).
    void AddTriangles(const Texture* texture, const DrawVertex* vertices, int vertexCount, const int* indices,
                      int indexCount, BlendMode blend = BlendMode::ALPHA);

    // Nested clip rectangles in the callers' space; the device-pixel box around the rect is
    // used. Unbalanced pops are ignored; open ones are closed at Flush.
    void PushClipRect(const Rect& rect);
    void PopClipRect();

    // What is waiting for the next Flush (tests read these).
    const std::vector<Command>& commands() const { return commandList; }
    const std::vector<RenderVertex>& vertices() const { return vertexList; }
    const std::vector<int>& indices() const { return indexList; }

    // Device calls and triangles sent since the last ResetStatistics.
    int drawCallCount() const { return drawCalls; }
    int triangleCount() const { return triangles; }
    void ResetStatistics() {
        drawCalls = 0;
        triangles = 0;
    }

private:
    Command& DrawCommand(const Texture* texture, BlendMode blend);
    void PutVertex(const DrawVertex& v);

    RenderDevice* target = nullptr;
    const Camera* passCamera = nullptr;
    Affine2D toDevice;
    float unitPixels = 1.0f;
    std::vector<Command> commandList;
    std::vector<RenderVertex> vertexList;
    std::vector<int> indexList;
    int openClips = 0;
    int drawCalls = 0;
    int triangles = 0;
};

}  // namespace engine
