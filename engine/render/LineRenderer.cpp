/*
 * Turns a list of positions into a strip of quads whose width and colour change along its length.
 * Draw and bounds both begin with WorldPoints, which refills the shared points buffer, so neither
 * depends on the other having run. Draw then measures the whole line, walks the points again to
 * place two vertices at each, and hands the triangles to the RenderBatch. The buffers are scratch
 * space that even the const bounds writes to, so calls on one object must not overlap.
 */
#include "engine/render/LineRenderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"

namespace engine {
namespace {

// z is not tested because WorldPoints drops it.
bool Finite(Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

float SafeWidth(float w) { return std::isfinite(w) && w > 0.0f ? w : 0.0f; }

}  // namespace

ENGINE_REGISTER(LineRenderer);

void LineRenderer::Reflect(Reflector<LineRenderer>& r) {
    r.field("positions", &LineRenderer::positions);
    r.field("startWidth", &LineRenderer::startWidth);
    r.field("endWidth", &LineRenderer::endWidth);
    r.field("startColor", &LineRenderer::startColor);
    r.field("endColor", &LineRenderer::endColor);
    r.field("useWorldSpace", &LineRenderer::useWorldSpace);
}

void LineRenderer::SetPositionCount(int count) {
    positions.resize(static_cast<std::size_t>(std::max(0, count)));
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) {
        Log::ErrorOnce("LineRenderer on '" + name() + "': position " + std::to_string(index) +
                       " is out of range (" + std::to_string(positionCount()) + " points)");
        return;
    }
    positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    // Unlike SetPosition, a bad index is not logged here; the caller gets a default Vector3.
    if (index < 0 || index >= positionCount()) return Vector3{};
    return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::WorldPoints(std::vector<Vector2>& out) const {
    out.clear();
    const Affine2D m = useWorldSpace ? Affine2D{} : transform()->localToWorld();
    for (const Vector3& p : positions) {
        // A non-finite point is left out and its neighbours are joined directly. The distance test
        // below compares with the last point kept, not the last one read.
        if (!Finite(p)) continue;
        Vector3 w = useWorldSpace ? p : m.Apply(p);
        Vector2 q{w.x, w.y};
        // Repeated points make no segment and no direction.
        if (!out.empty() && (q - out.back()).sqrMagnitude() < 1e-12f) continue;
        out.push_back(q);
    }
}

Bounds LineRenderer::bounds() const {
    WorldPoints(points);
    if (points.empty()) return Renderer::bounds();
    const float z = transform()->position().z;
    const float pad = 0.5f * std::max(SafeWidth(startWidth), SafeWidth(endWidth));
    Vector2 lo = points[0], hi = points[0];
    for (const Vector2& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Bounds b;
    b.SetMinMax({lo.x - pad, lo.y - pad, z}, {hi.x + pad, hi.y + pad, z});
    return b;
}

void LineRenderer::Draw(RenderBatch& batch) {
    WorldPoints(points);
    const std::size_t n = points.size();
    if (n < 2) return;
    float total = 0.0f;
    // The full length is needed before the first vertex, since width and colour follow the
    // fraction covered. Points at x = 0, 1 and 4 give t = 0, 0.25 and 1, so widths 0.2 to 0.6 make
    // the middle point 0.3 wide.
    for (std::size_t i = 1; i < n; ++i) total += Vector2::Distance(points[i - 1], points[i]);
    vertices.clear();
    indices.clear();
    float along = 0.0f;
    const float w0 = SafeWidth(startWidth), w1 = SafeWidth(endWidth);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) along += Vector2::Distance(points[i - 1], points[i]);
        const float t = total > 0.0f ? along / total : 0.0f;
        const float half = 0.5f * Mathf::Lerp(w0, w1, t);
        // The first point borrows the direction of the first segment and the last point reuses its
        // incoming one, so both ends are cut square. Reading points[1] relies on the check for two
        // points above.
        const Vector2 dPrev =
            i > 0 ? (points[i] - points[i - 1]).normalized() : (points[1] - points[0]).normalized();
        const Vector2 dNext = i + 1 < n ? (points[i + 1] - points[i]).normalized() : dPrev;
        const Vector2 nPrev{-dPrev.y, dPrev.x}, nNext{-dNext.y, dNext.x};
        // In a right-angle turn the normals (0, 1) and (-1, 0) give a mitre of (-0.71, 0.71). Its
        // dot product with nPrev is 0.71, so the offset grows by 1.41. The 0.25 floor caps that
        // growth at 4.
        Vector2 miter = (nPrev + nNext).normalized();
        float scale = 1.0f;
        if (miter.sqrMagnitude() < 1e-8f) {
            miter = nPrev;  // the line turns right back
        } else {
            // Longer offsets keep the width through a corner; a limit stops spikes.
            scale = 1.0f / std::max(Vector2::Dot(miter, nPrev), 0.25f);
        }
        const Vector2 off = miter * (half * scale);
        const Color c = ApplyMaterial(Color::Lerp(startColor, endColor, t));
        vertices.push_back({points[i] + off, {0.0f, 0.0f}, c});
        vertices.push_back({points[i] - off, {0.0f, 1.0f}, c});
        if (i + 1 < n) {
            // Point i owns vertices 2i and 2i + 1, one on either side of the line. For i = 1 the
            // quad is 2, 3, 5 and 2, 5, 4, which reaches into the pair that the next pass adds.
            const int k = static_cast<int>(2 * i);
            const int quad[6] = {k, k + 1, k + 3, k, k + 3, k + 2};
            indices.insert(indices.end(), quad, quad + 6);
        }
    }
    batch.AddTriangles(nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

}  // namespace engine
