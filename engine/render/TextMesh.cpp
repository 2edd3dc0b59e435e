/*
 * Draws a string in world space from one cached glyph layout, rebuilt only when the text, a
 * setting or the pixel density changes. Drawing picks the density from the batch and the object's
 * scale, while the bounds query reuses the density of the last build, so that asking for the box
 * does not discard the layout just drawn. Both go through the same const method, which fills the
 * mutable cache.
 */
#include "engine/render/TextMesh.hpp"

#include <cmath>

#include "engine/core/Transform.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderBatch.hpp"

namespace engine {
namespace {

// The square root of the area factor averages uneven axes: scales of 2 and 8 give 4. Flipped axes
// count as positive, and a collapsed or non-finite transform gives 0.
float WorldScale(const Affine2D& m) {
    const float s = std::sqrt(std::fabs(m.Determinant()));
    return std::isfinite(s) && s > 0.0f ? s : 0.0f;
}

}  // namespace

ENGINE_REGISTER(TextMesh);

void TextMesh::Reflect(Reflector<TextMesh>& r) {
    r.field("text", &TextMesh::text);
    r.field("color", &TextMesh::color);
    r.field("fontSize", &TextMesh::fontSize);
    r.field("fontStyle", &TextMesh::fontStyle);
    r.field("anchor", &TextMesh::anchor);
    r.field("lineSpacing", &TextMesh::lineSpacing);
    r.field("font", &TextMesh::font);
}

const TextLayout& TextMesh::Layout(float pixelsPerUnit) const {
    TextSettings s;
    s.font = font;
    s.fontSize = fontSize;
    s.pixelsPerUnit = pixelsPerUnit;
    s.fontStyle = fontStyle;
    s.alignment = anchor;
    s.lineSpacing = lineSpacing;
    // Wrap and rect are not compared because they keep their defaults here.
    const bool same =
        built && builtText == text && builtSettings.font == s.font && builtSettings.fontSize == s.fontSize &&
        builtSettings.pixelsPerUnit == s.pixelsPerUnit && builtSettings.fontStyle == s.fontStyle &&
        builtSettings.alignment == s.alignment && builtSettings.lineSpacing == s.lineSpacing;
    if (!same) {
        layout.Build(text, s);
        builtText = text;
        builtSettings = s;
        built = true;
    }
    return layout;
}

Bounds TextMesh::bounds() const {
    const Affine2D m = transform()->localToWorld();
    float ppu = built ? builtSettings.pixelsPerUnit : 0.0f;
    if (!(ppu > 0.0f)) {
        const Camera* cam = Camera::main();
        ppu = (cam ? cam->pixelsPerUnit() : 100.0f) * WorldScale(m);
    }
    const Rect r = Layout(ppu > 0.0f ? ppu : 1.0f).bounds();
    // All four corners are transformed, since under rotation any of them can be the extreme one.
    const Vector3 c[4] = {m.Apply({r.xMin(), r.yMin(), 0}), m.Apply({r.xMax(), r.yMin(), 0}),
                          m.Apply({r.xMax(), r.yMax(), 0}), m.Apply({r.xMin(), r.yMax(), 0})};
    Bounds b(c[0], Vector3{});
    for (int i = 1; i < 4; ++i) b.Encapsulate(c[i]);
    return b;
}

void TextMesh::Draw(RenderBatch& batch) {
    if (text.empty()) return;
    const Affine2D m = transform()->localToWorld();
    const float scale = WorldScale(m);
    if (scale <= 0.0f) return;
    const Color c = ApplyMaterial(color);
    if (c.a <= 0.0f) return;
    // Rasterise at the size the text has for this camera.
    Layout(batch.pixelsPerUnit() * scale).Draw(batch, m, c);
}

}  // namespace engine
