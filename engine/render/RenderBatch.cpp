/*
 * Records textured triangles and clip changes, then replays them on a device in the order they
 * were added. Begin sets the target and the mapping and empties the lists; the Add and clip
 * methods append to them; Flush sends them and empties them again. Vertices are converted to
 * device space when added, so a batch holds a single mapping from Begin on. Neighbouring draws
 * with the same texture and blend mode share one command, which DrawCommand decides. The target
 * may be null: recording and counting still work, but nothing is drawn.
 */
#include "engine/render/RenderBatch.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/render/RenderDevice.hpp"
#include "engine/render/Texture.hpp"

namespace engine {
namespace {

std::uint8_t Byte(float v) {
    // Written as a negation so that NaN gives 0 as well. Values between 0 and 1 round to nearest:
    // 0.5 becomes 128.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void RenderBatch::Begin(RenderDevice* device, const Affine2D& map, const Camera* camera) {
    target = device;
    passCamera = camera;
    toDevice = map;
    // The root of the area scale is the length of one unit in device pixels. A map that scales by
    // 100 and flips y has determinant -10000 and gives 100. A degenerate map falls back to 1.
    const float area = std::fabs(map.Determinant());
    unitPixels = std::isfinite(area) && area > 0.0f ? std::sqrt(area) : 1.0f;
    commandList.clear();
    vertexList.clear();
    indexList.clear();
    openClips = 0;
}

Vector2 RenderBatch::FromDevice(Vector2 p) const {
    Affine2D inv = toDevice.Inverse();
    return {inv.a * p.x + inv.c * p.y + inv.tx, inv.b * p.x + inv.d * p.y + inv.ty};
}

Vector2 RenderBatch::SnapToPixel(Vector2 p) const {
    Vector2 d = ToDevice(p);
    // A point that cannot be mapped is returned unchanged.
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return p;
    return FromDevice({std::round(d.x), std::round(d.y)});
}

RenderBatch::Command& RenderBatch::DrawCommand(const Texture* texture, BlendMode blend) {
    if (!commandList.empty()) {
        Command& last = commandList.back();
        // Only the last command may grow: joining an earlier one would change the drawing order
        // and break its contiguous range of vertices. A clip command in between also forces a new
        // draw. The returned reference holds only until another command is pushed.
        if (last.kind == Command::Kind::DRAW && last.texture == texture && last.blend == blend) return last;
    }
    Command c;
    c.kind = Command::Kind::DRAW;
    c.texture = texture;
    c.handle = texture && target ? texture->DeviceHandle(*target) : 0;
    c.blend = blend;
    c.firstVertex = static_cast<int>(vertexList.size());
    c.firstIndex = static_cast<int>(indexList.size());
    commandList.push_back(c);
    return commandList.back();
}

void RenderBatch::PutVertex(const DrawVertex& v) {
    RenderVertex out;
    Vector2 d = ToDevice(v.position);
    out.x = Finite(d.x);
    out.y = Finite(d.y);
    out.r = Byte(v.color.r);
    out.g = Byte(v.color.g);
    out.b = Byte(v.color.b);
    out.a = Byte(v.color.a);
    out.u = Finite(v.uv.x);
    out.v = Finite(v.uv.y);
    vertexList.push_back(out);
}

void RenderBatch::AddQuad(const Texture* texture, const Vector2 (&corners)[4], const Rect& uv, Color color,
                          BlendMode blend) {
    // Rect's y edge goes to the upper corners and yMax to the lower ones, because texture rows run
    // downward while the corners are given bottom first.
    DrawVertex v[4] = {
        {corners[0], {uv.x, uv.yMax()}, color},
        {corners[1], {uv.xMax(), uv.yMax()}, color},
        {corners[2], {uv.xMax(), uv.y}, color},
        {corners[3], {uv.x, uv.y}, color},
    };
    AddQuad(texture, v, blend);
}

void RenderBatch::AddQuad(const Texture* texture, const DrawVertex (&v)[4], BlendMode blend) {
    Command& c = DrawCommand(texture, blend);
    // The command opened above stays empty, and Flush skips it. With no target, or one whose
    // drawsPixels() is false, the quad is still recorded and counted.
    if (texture && c.handle == 0 && target && target->drawsPixels())
        return;  // the device refused the texture
    // Indices count from the command's own first vertex, matching the pointer Flush passes. If the
    // command starts at vertex 8 and the list holds 12, base is 4.
    const int base = static_cast<int>(vertexList.size()) - c.firstVertex;
    // Start the cycle at the corner nearest the device's top-left: the software backend then
    // sees an upright rectangle and copies texels one to one instead of resampling them.
    int first = 0;
    float best = 0.0f;
    // With y flipped, device corners (0,100), (100,100), (100,0), (0,0) score 100, 200, 100, 0, so
    // the cycle starts at corner 3. Rotating the cycle keeps each corner with its own colour and
    // texture coordinates.
    for (int k = 0; k < 4; ++k) {
        const Vector2 d = ToDevice(v[k].position);
        const float score = d.x + d.y;
        if (k == 0 || score < best) {
            best = score;
            first = k;
        }
    }
    for (int k = 0; k < 4; ++k) PutVertex(v[(first + k) % 4]);
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i : quad) indexList.push_back(base + i);
    c.vertexCount += 4;
    c.indexCount += 6;
}

void RenderBatch::AddTriangles(const Texture* texture, const DrawVertex* v, int vertexCount, const int* idx,
                               int indexCount, BlendMode blend) {
    if (!v || vertexCount <= 0) return;
    if (idx) {
        if (indexCount <= 0) return;
        // The whole list is checked before anything is recorded, so a rejected one leaves the
        // batch untouched.
        for (int i = 0; i < indexCount; ++i)
            if (idx[i] < 0 || idx[i] >= vertexCount) {
                Log::ErrorOnce("Render: a triangle list has an index outside its " +
                               std::to_string(vertexCount) + " vertices; not drawn");
                return;
            }
    }
    Command& c = DrawCommand(texture, blend);
    if (texture && c.handle == 0 && target && target->drawsPixels()) return;
    const int base = static_cast<int>(vertexList.size()) - c.firstVertex;
    for (int i = 0; i < vertexCount; ++i) PutVertex(v[i]);
    c.vertexCount += vertexCount;
    if (idx) {
        // A trailing incomplete triangle is cut off: 8 indices draw 2 triangles. Without an index
        // list, consecutive vertices are taken in threes.
        const int whole = indexCount - indexCount % 3;
        for (int i = 0; i < whole; ++i) indexList.push_back(base + idx[i]);
        c.indexCount += whole;
    } else {
        const int whole = vertexCount - vertexCount % 3;
        for (int i = 0; i < whole; ++i) indexList.push_back(base + i);
        c.indexCount += whole;
    }
}

void RenderBatch::PushClipRect(const Rect& rect) {
    // Four corners are mapped because the map may flip or rotate; the clip is the upright box
    // around them.
    Vector2 p[4] = {ToDevice({rect.x, rect.y}), ToDevice({rect.xMax(), rect.y}),
                    ToDevice({rect.xMax(), rect.yMax()}), ToDevice({rect.x, rect.yMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vector2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    Command c;
    c.kind = Command::Kind::PUSH_CLIP;
    // Edges are rounded, not the size, so rectangles that share an edge still meet. A span from
    // 10.4 to 20.6 becomes 10 to 21, 11 wide.
    const int ix0 = Mathf::SaturatingToInt(std::round(x0)), iy0 = Mathf::SaturatingToInt(std::round(y0));
    const int ix1 = Mathf::SaturatingToInt(std::round(x1)), iy1 = Mathf::SaturatingToInt(std::round(y1));
    c.clip = RectInt{ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
    commandList.push_back(c);
    ++openClips;
}

void RenderBatch::PopClipRect() {
    // An unmatched pop is ignored, so pushes and pops sent to the device stay balanced.
    if (openClips == 0) return;
    Command c;
    c.kind = Command::Kind::POP_CLIP;
    commandList.push_back(c);
    --openClips;
}

// Clips still open are closed first, as commands of their own, so none outlasts the flush.
void RenderBatch::Flush() {
    while (openClips > 0) PopClipRect();
    for (const Command& c : commandList) {
        switch (c.kind) {
            case Command::Kind::DRAW:
                if (c.indexCount <= 0) break;
                // The counters are only added to here, and Begin does not reset them, so they run
                // on across passes.
                ++drawCalls;
                triangles += c.indexCount / 3;
                if (target)
                    target->DrawTriangles(c.handle, vertexList.data() + c.firstVertex, c.vertexCount,
                                          indexList.data() + c.firstIndex, c.indexCount, c.blend);
                break;
            case Command::Kind::PUSH_CLIP:
                if (target) target->PushClipRect(c.clip);
                break;
            case Command::Kind::POP_CLIP:
                if (target) target->PopClipRect();
                break;
        }
    }
    commandList.clear();
    vertexList.clear();
    indexList.clear();
}

}  // namespace engine
