/*
 * Draws a sprite as textured quads handed to a RenderBatch and reports the area they cover. Draw
 * takes one of two paths: the simple one emits one quad, or a grid of pieces when a texture
 * transform makes the coordinates cross whole numbers, and the sliced one emits up to nine quads.
 * Both start from an unflipped local rectangle and mirror corner positions, leaving texture
 * coordinates alone, before mapping to world space. localRect computes the same rectangle with the
 * flips applied, so its geometry and Draw's must be changed together.
 */
#include "engine/render/SpriteRenderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.hpp"
#include "engine/render/RenderBatch.hpp"

namespace engine {
namespace {

// Past this many pieces a wrapping quad is drawn clamped instead.
constexpr int MAX_WRAP_PIECES = 16;

Vector2 Apply(const Affine2D& m, Vector2 p) {
    return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

// Where a linear coordinate from a to b crosses whole numbers, as fractions of the way, with
// both ends; false when it would need too many pieces.
bool WrapBreaks(float a, float b, float (&out)[MAX_WRAP_PIECES + 1], int& count) {
    count = 0;
    out[count++] = 0.0f;
    const float lo = std::min(a, b), hi = std::max(a, b);
    if (hi - lo > static_cast<float>(MAX_WRAP_PIECES - 1)) return false;
    const float span = b - a;
    if (span != 0.0f) {
        // Both ends are left out, so an end on a whole number makes no empty piece. From 0.5 to
        // 2.5, k is 1 and 2, giving the breaks 0, 0.25, 0.75, 1.
        for (float k = std::floor(lo) + 1.0f; k < hi; k += 1.0f) {
            // Keeps the last slot of the array free for the closing 1.0.
            if (count >= MAX_WRAP_PIECES) return false;
            out[count++] = (k - a) / span;
        }
        // When b is below a the fractions come out falling: from 2.5 to 0.5, k = 1 gives 0.75 and
        // k = 2 gives 0.25.
        std::sort(out, out + count);
    }
    out[count++] = 1.0f;
    return true;
}

}  // namespace

ENGINE_REGISTER(SpriteRenderer);

void SpriteRenderer::Reflect(Reflector<SpriteRenderer>& r) {
    r.field("sprite", &SpriteRenderer::sprite);
    r.field("color", &SpriteRenderer::color);
    r.field("flipX", &SpriteRenderer::flipX);
    r.field("flipY", &SpriteRenderer::flipY);
    r.field("drawMode", &SpriteRenderer::drawMode);
    r.field("size", &SpriteRenderer::size);
}

Rect SpriteRenderer::localRect() const {
    if (!sprite) return Rect{};
    Rect r;
    if (drawMode == SpriteDrawMode::SLICED) {
        const Vector2 p = sprite->pivot();
        const float w = std::isfinite(size.x) ? size.x : 0.0f;
        const float h = std::isfinite(size.y) ? size.y : 0.0f;
        // The pivot lands on the local origin: a 4 by 2 size with a centred pivot gives x -2, y
        // -1.
        r = Rect{-p.x * w, -p.y * h, w, h};
    } else {
        r = sprite->localRect();
    }
    // Mirroring turns the range x..xMax into -xMax..-x, so the new left edge is the old right one
    // negated: -1..3 becomes -3..1. The width is unchanged.
    if (flipX) r.x = -r.xMax();
    if (flipY) r.y = -r.yMax();
    return r;
}

Bounds SpriteRenderer::bounds() const {
    const Affine2D m = transform()->localToWorld();
    const Rect r = localRect();
    // Under rotation or skew any corner can be the extreme one, so all four are mapped.
    const Vector3 c[4] = {m.Apply({r.xMin(), r.yMin(), 0}), m.Apply({r.xMax(), r.yMin(), 0}),
                          m.Apply({r.xMax(), r.yMax(), 0}), m.Apply({r.xMin(), r.yMax(), 0})};
    Bounds b(c[0], Vector3{});
    for (int i = 1; i < 4; ++i) b.Encapsulate(c[i]);
    return b;
}

void SpriteRenderer::Draw(RenderBatch& batch) {
    if (!sprite || !sprite->texture()) return;
    const Color c = ApplyMaterial(color);
    // Tested after the material is applied, since that can change the alpha.
    if (c.a <= 0.0f) return;
    const Affine2D m = transform()->localToWorld();
    // The unflipped rect; flips mirror the corners below.
    Rect local;
    if (drawMode == SpriteDrawMode::SLICED) {
        const Vector2 p = sprite->pivot();
        const float w = std::isfinite(size.x) ? size.x : 0.0f;
        const float h = std::isfinite(size.y) ? size.y : 0.0f;
        local = Rect{-p.x * w, -p.y * h, w, h};
        DrawSliced(batch, m, local, c);
    } else {
        local = sprite->localRect();
        DrawSimple(batch, m, local, c);
    }
}

void SpriteRenderer::DrawSimple(RenderBatch& batch, const Affine2D& m, const Rect& local, Color c) const {
    const Texture* tex = sprite->texture().get();
    // The pivot is the local origin, so a factor of -1 mirrors around it.
    const float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
    const Vector2 bl{local.xMin() * fx, local.yMin() * fy};
    const Vector2 br{local.xMax() * fx, local.yMin() * fy};
    const Vector2 tl{local.xMin() * fx, local.yMax() * fy};
    const Rect uv = sprite->uvRect();

    if (!material.HasTextureTransform()) {
        Vector2 corners[4] = {Apply(m, bl), Apply(m, br), Apply(m, {br.x, tl.y}), Apply(m, tl)};
        batch.AddQuad(tex, corners, uv, c);
        return;
    }

    // Texture coordinates along the quad: s runs left to right, t bottom to top.
    const Vector2 uvBL = ApplyTextureTransform({uv.x, uv.yMax()});
    // Two opposite corners are enough because u and v are treated as independent, each running
    // linearly along its own side of the quad.
    const Vector2 uvTR = ApplyTextureTransform({uv.xMax(), uv.y});
    float sBreaks[MAX_WRAP_PIECES + 1], tBreaks[MAX_WRAP_PIECES + 1];
    int sCount = 0, tCount = 0;
    const bool wraps =
        WrapBreaks(uvBL.x, uvTR.x, sBreaks, sCount) && WrapBreaks(uvBL.y, uvTR.y, tBreaks, tCount);
    // Both axes are reset even if one succeeded, since a failed first call leaves the second count
    // at 0. The result is one piece with its coordinates left outside 0..1.
    if (!wraps) {
        sBreaks[0] = tBreaks[0] = 0.0f;
        sBreaks[1] = tBreaks[1] = 1.0f;
        sCount = tCount = 2;
    }
    // Edge vectors from the bottom-left corner; the flips are already in them, so the pieces below
    // need no flip handling.
    const Vector2 ds = br - bl, dt = tl - bl;
    for (int i = 0; i + 1 < sCount; ++i) {
        const float s0 = sBreaks[i], s1 = sBreaks[i + 1];
        if (s1 <= s0) continue;
        const float u0 = uvBL.x + s0 * (uvTR.x - uvBL.x), u1 = uvBL.x + s1 * (uvTR.x - uvBL.x);
        // The whole number to subtract is taken at the middle of the piece, as an end may sit
        // exactly on a boundary. A piece from 1 to 2 has its middle at 1.5, so 1 is subtracted and
        // it samples 0 to 1.
        const float ku = wraps ? std::floor(0.5f * (u0 + u1)) : 0.0f;
        for (int j = 0; j + 1 < tCount; ++j) {
            const float t0 = tBreaks[j], t1 = tBreaks[j + 1];
            if (t1 <= t0) continue;
            const float v0 = uvBL.y + t0 * (uvTR.y - uvBL.y), v1 = uvBL.y + t1 * (uvTR.y - uvBL.y);
            const float kv = wraps ? std::floor(0.5f * (v0 + v1)) : 0.0f;
            auto at = [&](float s, float t) { return Apply(m, bl + ds * s + dt * t); };
            DrawVertex q[4] = {
                {at(s0, t0), {u0 - ku, v0 - kv}, c},
                {at(s1, t0), {u1 - ku, v0 - kv}, c},
                {at(s1, t1), {u1 - ku, v1 - kv}, c},
                {at(s0, t1), {u0 - ku, v1 - kv}, c},
            };
            batch.AddQuad(tex, q);
        }
    }
}

void SpriteRenderer::DrawSliced(RenderBatch& batch, const Affine2D& m, const Rect& local, Color c) const {
    const Texture* tex = sprite->texture().get();
    const float ppu = sprite->pixelsPerUnit();
    const SpriteBorder& b = sprite->border();
    float bl = b.left / ppu, br = b.right / ppu, bb = b.bottom / ppu, bt = b.top / ppu;
    const float w = std::fabs(local.width), h = std::fabs(local.height);
    // Borders too wide for the size shrink in proportion until they meet: 1 and 3 units in a width
    // of 1 become 0.25 and 0.75. The texture coordinates below still use the full borders, so the
    // art is squeezed, not cropped.
    if (bl + br > w && bl + br > 0.0f) {
        const float k = w / (bl + br);
        bl *= k;
        br *= k;
    }
    if (bb + bt > h && bb + bt > 0.0f) {
        const float k = h / (bb + bt);
        bb *= k;
        bt *= k;
    }
    const float x0 = local.xMin(), x1 = local.xMin() + w, y0 = local.yMin(), y1 = local.yMin() + h;
    // Four grid lines bound three columns: a width of 4 from -2 with borders of 0.5 gives -2,
    // -1.5, 1.5, 2.
    const float xs[4] = {x0, x0 + bl, x1 - br, x1};
    const float ys[4] = {y0, y0 + bb, y1 - bt, y1};
    const Rect uv = sprite->uvRect();
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    const float us[4] = {uv.x, uv.x + b.left / tw, uv.xMax() - b.right / tw, uv.xMax()};
    // v runs down the image, the rows here up the sprite.
    const float vs[4] = {uv.yMax(), uv.yMax() - b.bottom / th, uv.y + b.top / th, uv.y};
    const float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
    auto at = [&](int i, int j) { return Apply(m, {xs[i] * fx, ys[j] * fy}); };
    auto tuv = [&](int i, int j) { return ApplyTextureTransform({us[i], vs[j]}); };
    // Borders that meet leave the middle no texels to stretch: it shows nothing.
    for (int j = 0; j < 3; ++j) {
        // A zero border makes its row or column empty and it is skipped here, so a sprite without
        // borders comes out as the middle quad alone.
        if (ys[j + 1] - ys[j] <= 0.0f || !(vs[j] > vs[j + 1])) continue;
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0.0f || !(us[i + 1] > us[i])) continue;
            DrawVertex q[4] = {
                {at(i, j), tuv(i, j), c},
                {at(i + 1, j), tuv(i + 1, j), c},
                {at(i + 1, j + 1), tuv(i + 1, j + 1), c},
                {at(i, j + 1), tuv(i, j + 1), c},
            };
            batch.AddQuad(tex, q);
        }
    }
}

}  // namespace engine
