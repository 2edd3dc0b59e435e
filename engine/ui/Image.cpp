/*
 * Draws a sprite or plain rectangle as a whole, a nine-slice or a partial fill, and reports its
 * layout sizes. OnPopulate narrows the rect for preserveAspect, then picks the drawing path by
 * imageType; rectangles go out through the context, while a radial fill builds its own triangles
 * in a shared scratch buffer. Rects have y going up and texture coordinates have v going down, so
 * every mapping between them flips the vertical axis. Drawing and layout both take the sprite from
 * activeSprite, so an override affects both.
 */
#include "engine/ui/Image.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/render/RenderBatch.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {
namespace {

// UI sprites are authored at 100 pixels per canvas unit.
constexpr float REFERENCE_PIXELS_PER_UNIT = 100.0f;

// Used where there is no sprite to supply a texture area.
const Rect WHOLE_UV{0.0f, 0.0f, 1.0f, 1.0f};

// The texture area (top-left, v down) that a part of `rect` shows when `uv` covers the rect.
Rect SubUv(const Rect& rect, const Rect& uv, const Rect& part) {
    // An empty rect has no proportions to divide by, so the whole area is returned.
    if (rect.width == 0.0f || rect.height == 0.0f) return uv;
    const float u0 = uv.x + (part.xMin() - rect.x) / rect.width * uv.width;
    const float u1 = uv.x + (part.xMax() - rect.x) / rect.width * uv.width;
    // The top edge of the part gives the smaller v. For the bottom quarter of a rect 100 high on a
    // full texture, vTop is 1 - 0.25 = 0.75 and vBottom is 1.
    const float vTop = uv.y + (1.0f - (part.yMax() - rect.y) / rect.height) * uv.height;
    const float vBottom = uv.y + (1.0f - (part.yMin() - rect.y) / rect.height) * uv.height;
    return {u0, vTop, u1 - u0, vBottom - vTop};
}

// The same mapping as SubUv for a single point, used for the vertices of a radial fill.
Vector2 UvAt(const Rect& rect, const Rect& uv, Vector2 p) {
    if (rect.width == 0.0f || rect.height == 0.0f) return {uv.x, uv.y};
    return {uv.x + (p.x - rect.x) / rect.width * uv.width,
            uv.y + (1.0f - (p.y - rect.y) / rect.height) * uv.height};
}

// One buffer serves all radial images and keeps its capacity between draws. Its contents last only
// until the next radial fill clears it.
std::vector<DrawVertex>& RadialScratch() {
    static std::vector<DrawVertex> vertices;
    return vertices;
}

}  // namespace

ENGINE_REGISTER(Image);

// The override sprite is not registered here; it is set from code only.
void Image::Reflect(Reflector<Image>& r) {
    r.field("sprite", &Image::sprite);
    r.field("imageType", &Image::imageType);
    r.field("preserveAspect", &Image::preserveAspect);
    r.field("fillCenter", &Image::fillCenter);
    r.field("fillMethod", &Image::fillMethod);
    r.field("fillOrigin", &Image::fillOrigin);
    r.field("fillAmount", &Image::fillAmount);
    r.field("fillClockwise", &Image::fillClockwise);
    r.field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    r.method("SetFillAmount", &Image::SetFillAmount);
}

// Infinity also reads as 0 rather than 1, because the finite test comes before the clamp.
float Image::effectiveFillAmount() const {
    return std::isfinite(fillAmount) ? Mathf::Clamp01(fillAmount) : 0.0f;
}

// A sprite at 200 pixels per unit gives 0.5, so 64 of its pixels span 32 canvas units.
float Image::UnitsPerPixel(const Sprite& s) const { return REFERENCE_PIXELS_PER_UNIT / s.pixelsPerUnit(); }

// Marks the layout dirty only when the shown sprite or the type differs from the last call. The
// remembered pointer is compared and never dereferenced, so it does not need to keep the sprite
// alive.
void Image::CheckForChanges() {
    const Sprite* now = activeSprite().get();
    if (now == seenSprite && imageType == seenType) return;
    seenSprite = now;
    seenType = imageType;
    SetLayoutDirty();
}

// Only a sliced image has a minimum: its two borders on that axis. Borders of 10 and 10 at 100
// pixels per unit with multiplier 2 need 10 units. A multiplier that is not positive and finite
// counts as 1, as in PopulateSliced, so both agree on the border size.
float Image::LayoutMin(int axis) const {
    const Sprite* s = activeSprite().get();
    if (!s || imageType != ImageType::SLICED) return 0.0f;
    const float mult = pixelsPerUnitMultiplier > 0.0f && std::isfinite(pixelsPerUnitMultiplier)
                           ? pixelsPerUnitMultiplier
                           : 1.0f;
    const SpriteBorder& b = s->border();
    return (axis == 0 ? b.left + b.right : b.bottom + b.top) * UnitsPerPixel(*s) / mult;
}

float Image::LayoutPreferred(int axis) const {
    const Sprite* s = activeSprite().get();
    if (!s) return 0.0f;
    // The middle of a slice stretches freely, so the borders alone set the preferred size too.
    if (imageType == ImageType::SLICED) return LayoutMin(axis);
    return (axis == 0 ? s->rect().width : s->rect().height) * UnitsPerPixel(*s);
}

// Shrinks one side to the sprite's ratio and divides the freed space by the pivot. A square sprite
// in a 200 by 100 rect becomes 100 wide and moves right by 100 * pivot.x, so by 50 at a centred
// pivot and not at all at 0. Sliced images are left alone, since their middle is meant to stretch.
Rect Image::DrawRect(const Rect& rect, const Sprite* s) const {
    if (!preserveAspect || !s || imageType == ImageType::SLICED) return rect;
    const float sw = s->rect().width, sh = s->rect().height;
    if (sw <= 0.0f || sh <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return rect;
    const RectTransform* rt = rectTransform();
    const Vector2 pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    const float spriteRatio = sw / sh, rectRatio = rect.width / rect.height;
    Rect r = rect;
    if (spriteRatio > rectRatio) {
        r.height = rect.width / spriteRatio;
        r.y += (rect.height - r.height) * pivot.y;
    } else {
        r.width = rect.height * spriteRatio;
        r.x += (rect.width - r.width) * pivot.x;
    }
    return r;
}

void Image::OnPopulate(const UiDrawContext& ctx) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Sprite* s = activeSprite().get();
    const Rect rect = DrawRect(rt->rect(), s);
    // The negated comparisons also reject NaN sizes.
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
    const Texture* tex = s ? s->texture().get() : nullptr;
    switch (detail::KnownEnum(this, "imageType", imageType, ImageType::SIMPLE)) {
        case ImageType::SIMPLE:
            ctx.AddRect(tex, rect, s ? s->uvRect() : WHOLE_UV);
            break;
        case ImageType::SLICED:
            // Without borders there is nothing to slice, so the sprite is drawn as in SIMPLE.
            if (s && !s->border().IsZero())
                PopulateSliced(ctx, rect, *s);
            else
                ctx.AddRect(tex, rect, s ? s->uvRect() : WHOLE_UV);
            break;
        case ImageType::FILLED:
            PopulateFilled(ctx, rect, s);
            break;
    }
}

void Image::PopulateSliced(const UiDrawContext& ctx, const Rect& rect, const Sprite& s) const {
    const Texture* tex = s.texture().get();
    // At least 1, because the borders are divided by it below.
    const float texW = static_cast<float>(std::max(1, tex ? tex->width() : 1));
    const float texH = static_cast<float>(std::max(1, tex ? tex->height() : 1));
    const SpriteBorder& b = s.border();
    const float mult = pixelsPerUnitMultiplier > 0.0f && std::isfinite(pixelsPerUnitMultiplier)
                           ? pixelsPerUnitMultiplier
                           : 1.0f;
    const float k = UnitsPerPixel(s) / mult;
    float left = b.left * k, right = b.right * k, bottom = b.bottom * k, top = b.top * k;
    // A rect smaller than its borders shrinks them evenly rather than letting them overlap.
    if (left + right > rect.width && left + right > 0.0f) {
        // Borders of 30 and 10 in a rect 20 wide are scaled by 0.5 to 15 and 5, which keeps their
        // ratio and leaves the middle empty.
        const float f = rect.width / (left + right);
        left *= f;
        right *= f;
    }
    if (bottom + top > rect.height && bottom + top > 0.0f) {
        const float f = rect.height / (bottom + top);
        bottom *= f;
        top *= f;
    }
    const Rect uv = s.uvRect();
    const float xs[4] = {rect.xMin(), rect.xMin() + left, rect.xMax() - right, rect.xMax()};
    const float ys[4] = {rect.yMin(), rect.yMin() + bottom, rect.yMax() - top, rect.yMax()};
    // Texture cuts use the unscaled border pixels over the full texture size, so shrinking the
    // borders on screen still shows all of their texels. A border of 16 in a texture 128 wide is
    // 0.125.
    const float us[4] = {uv.x, uv.x + b.left / texW, uv.x + uv.width - b.right / texW, uv.x + uv.width};
    // v runs down: the bottom row of the rect is the bottom of the sprite.
    const float vs[4] = {uv.y + uv.height, uv.y + uv.height - b.bottom / texH, uv.y + b.top / texH, uv.y};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (cell.width <= 0.0f || cell.height <= 0.0f) continue;
            // The index j counts upwards on screen while v falls, so the cell's top v is at j + 1.
            const Rect cellUv{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
            // Borders that meet leave the middle no texels to stretch: it shows nothing.
            if (!(cellUv.width > 0.0f) || !(cellUv.height > 0.0f)) continue;
            ctx.AddRect(tex, cell, cellUv);
        }
    }
}

void Image::PopulateFilled(const UiDrawContext& ctx, const Rect& rect, const Sprite* s) const {
    const float amount = effectiveFillAmount();
    if (amount <= 0.0f) return;
    const Texture* tex = s ? s->texture().get() : nullptr;
    const Rect uv = s ? s->uvRect() : WHOLE_UV;
    if (fillMethod == FillMethod::HORIZONTAL || fillMethod == FillMethod::VERTICAL) {
        Rect part = rect;
        if (fillMethod == FillMethod::HORIZONTAL) {
            part.width = rect.width * amount;
            // Origin 1 keeps the far edge fixed; other values fill from the near one. Passing the
            // part through SubUv crops the sprite instead of squeezing it.
            if (fillOrigin == 1) part.x = rect.xMax() - part.width;
        } else {
            part.height = rect.height * amount;
            if (fillOrigin == 1) part.y = rect.yMax() - part.height;
        }
        ctx.AddRect(tex, part, SubUv(rect, uv, part));
        return;
    }
    // A full circle is just the rect, so no fan is needed and the sweep below stays under a whole
    // turn.
    if (amount >= 1.0f) {
        ctx.AddRect(tex, rect, uv);
        return;
    }

    // A fan from the centre: the start ray, every corner the sweep passes, the end ray. Between
    // two consecutive points the rect's edge is straight, so each triangle is exact.
    const Vector2 c = rect.center();
    const float hw = rect.width * 0.5f, hh = rect.height * 0.5f;
    static constexpr float START[4] = {-PI * 0.5f, 0.0f, PI * 0.5f, PI};
    const float start = START[std::clamp(fillOrigin, 0, 3)];
    const float sweep = amount * 2.0f * PI;
    // Angles grow counterclockwise with y up, so clockwise is the negative direction.
    const float dir = fillClockwise ? -1.0f : 1.0f;
    auto edgePoint = [&](float angle) {
        const float cx = std::cos(angle), sy = std::sin(angle);
        const float tx = std::fabs(cx) > 1e-6f ? hw / std::fabs(cx) : 1e30f;
        const float ty = std::fabs(sy) > 1e-6f ? hh / std::fabs(sy) : 1e30f;
        // The ray leaves the rect at whichever side it meets first. A ray almost parallel to a
        // side gets 1e30 for it, so the other distance wins: with half sizes 50 and 25, angle 0
        // gives 50.
        const float t = std::min(tx, ty);
        return Vector2{c.x + cx * t, c.y + sy * t};
    };
    // Room for the start, at most four corners and the end.
    float stops[6];
    int count = 0;
    stops[count++] = 0.0f;
    const float corner = std::atan2(hh, hw);
    const float corners[4] = {corner, PI - corner, PI + corner, 2.0f * PI - corner};
    float passed[4];
    int passedCount = 0;
    for (float a : corners) {
        // How far along the sweep the corner lies.
        float d = std::fmod(dir * (a - start), 2.0f * PI);
        // fmod keeps the sign of its input, so negative distances are wrapped. Clockwise from the
        // bottom of a square, the lower left corner gives -7/4 PI, which becomes PI / 4; a quarter
        // fill sweeps PI / 2 and so passes it.
        if (d < 0.0f) d += 2.0f * PI;
        // Strict bounds leave out corners lying on the start or end ray, which would add empty
        // triangles.
        if (d > 0.0f && d < sweep) passed[passedCount++] = d;
    }
    // At most four values: a plain insertion sort.
    for (int i = 1; i < passedCount; ++i)
        for (int j = i; j > 0 && passed[j] < passed[j - 1]; --j) std::swap(passed[j], passed[j - 1]);
    // The stops must ascend, since each neighbouring pair becomes one triangle. The corners are
    // listed from the right side, not from the start ray, hence the sort.
    for (int i = 0; i < passedCount; ++i) stops[count++] = passed[i];
    stops[count++] = sweep;

    auto& verts = RadialScratch();
    verts.clear();
    const Affine2D& m = ctx.toBatch;
    // Texture coordinates are taken from the local point; only the position is transformed to
    // batch space.
    auto vertex = [&](Vector2 p) {
        return DrawVertex{
            {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty}, UvAt(rect, uv, p), ctx.color};
    };
    // Three vertices per triangle without sharing, so no index list is passed. The quarter fill
    // above has stops 0, PI / 4 and PI / 2, giving 2 triangles and 6 vertices.
    for (int i = 0; i + 1 < count; ++i) {
        verts.push_back(vertex(c));
        verts.push_back(vertex(edgePoint(start + dir * stops[i])));
        verts.push_back(vertex(edgePoint(start + dir * stops[i + 1])));
    }
    ctx.batch.AddTriangles(tex, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
}

}  // namespace engine
