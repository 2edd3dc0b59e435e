/*
 * Measuring and drawing share one cached layout: layout(), the preferred sizes, DrawBounds and
 * OnPopulate go through Build, which returns the kept TextLayout while its inputs match the stored
 * key. Drawing passes the density it is given, while measuring uses the last drawn one or, before
 * the first draw, an estimate. CheckForChanges separately marks the layout dirty when the wanted
 * size may differ. The cache is mutable, so even a const query can rebuild it and change what an
 * earlier returned reference shows.
 */
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderBatch.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {
namespace {

constexpr float DEFAULT_FONT_SIZE = 14.0f;

// The tolerance is relative above 1 and absolute below, so float noise forces no rebuild: at 200 a
// difference of up to 0.02 counts as the same, at 0.5 up to 0.0001.
bool SameDensity(float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(a)); }

}  // namespace

ENGINE_REGISTER(Text);

void Text::Reflect(Reflector<Text>& r) {
    r.field("text", &Text::text);
    r.field("font", &Text::font);
    r.field("fontSize", &Text::fontSize);
    r.field("fontStyle", &Text::fontStyle);
    r.field("alignment", &Text::alignment);
    r.field("horizontalOverflow", &Text::horizontalOverflow);
    r.field("verticalOverflow", &Text::verticalOverflow);
    r.field("lineSpacing", &Text::lineSpacing);
    r.method("SetText", &Text::SetText);
}

float Text::EstimatePixelsPerUnit() const {
    if (lastDrawPixelsPerUnit > 0.0f) return lastDrawPixelsPerUnit;
    // The determinant is an area scale, so its root is the mean length scale: 2 by 8 gives 16,
    // hence 4. fabs keeps a mirrored transform usable; a collapsed or non-finite one counts as 1.
    const float det = std::fabs(transform()->localToWorld().Determinant());
    float ppu = std::isfinite(det) && det > 0.0f ? std::sqrt(det) : 1.0f;
    if (const Canvas* c = canvas(); c && !c->isScreenSpace())
        if (const Camera* cam = c->eventCamera()) ppu *= cam->pixelsPerUnit();
    if (Screen::width() > 0)
        ppu *= static_cast<float>(Screen::viewport().width) / static_cast<float>(Screen::width());
    return std::isfinite(ppu) && ppu > 1e-3f ? ppu : 1.0f;
}

TextSettings Text::Settings(float pixelsPerUnit, const Rect& rect) const {
    TextSettings s;
    s.font = font;
    s.fontSize = fontSize;
    if (!(std::isfinite(fontSize) && fontSize > 0.0f)) {
        Log::ErrorOnce("Text on '" + gameObject()->name() + "': fontSize must be above 0; using 14");
        s.fontSize = DEFAULT_FONT_SIZE;
    }
    s.pixelsPerUnit = pixelsPerUnit;
    s.fontStyle = detail::KnownEnum(this, "fontStyle", fontStyle, FontStyle::NORMAL);
    s.alignment = detail::KnownEnum(this, "alignment", alignment, TextAnchor::UPPER_LEFT);
    // A negative spacing becomes 0, while NaN or infinity becomes 1.
    s.lineSpacing =
        detail::ClampedFloat(this, "lineSpacing", lineSpacing, 0.0f, TextLayout::MAX_LINE_SPACING, 1.0f);
    s.wrap = detail::KnownEnum(this, "horizontalOverflow", horizontalOverflow, HorizontalWrapMode::WRAP) ==
             HorizontalWrapMode::WRAP;
    s.rect = rect;
    return s;
}

const TextLayout& Text::Build(float ppu) const {
    const RectTransform* rt = rectTransform();
    const Rect rect = rt ? rt->rect() : Rect{};
    const Font* f = font ? font.get() : Font::Default().get();
    const bool wrap = horizontalOverflow == HorizontalWrapMode::WRAP;
    const bool truncate = detail::KnownEnum(this, "verticalOverflow", verticalOverflow,
                                            VerticalWrapMode::OVERFLOW) == VerticalWrapMode::TRUNCATE;
    const bool same = key.built && key.text == text && key.font == f && key.fontSize == fontSize &&
                      SameDensity(key.pixelsPerUnit, ppu) && key.style == fontStyle &&
                      key.alignment == alignment && key.lineSpacing == lineSpacing && key.wrap == wrap &&
                      key.truncate == truncate && key.rect == rect;
    if (same) return laidOut;
    key = Key{text, f, fontSize, ppu, fontStyle, alignment, lineSpacing, wrap, truncate, rect, true};
    const TextSettings settings = Settings(ppu, rect);
    laidOut.Build(text, settings);
    // Only the top is worth a word: a text scaled towards 0 (a pop-in) rounds to 1 pixel.
    if (laidOut.pixelSizeClamped() && laidOut.pixelSize() == TextLayout::MAX_PIXEL_SIZE)
        detail::ReportContentValue(this, "fontSize",
                                   detail::FormatNumber(settings.fontSize) + " is drawn at " +
                                       std::to_string(TextLayout::MAX_PIXEL_SIZE) +
                                       " pixels, the largest glyph size");
    // Taken before the cut below, because the second Build replaces these numbers; a truncated
    // text would otherwise ask only for the height it already has.
    fullWidth = laidOut.preferredWidth();
    fullHeight = laidOut.preferredHeight();
    if (truncate && laidOut.preferredHeight() > rect.height + 0.01f && !laidOut.lines().empty() && f) {
        // Keep the lines whose descent still fits above the bottom edge.
        const float descent =
            static_cast<float>(f->GetMetrics(std::max(1, laidOut.pixelSize()), settings.fontStyle).descent) /
            std::max(1e-3f, ppu);
        // The descent was divided by ppu to compare in canvas units, with y pointing up. For a
        // bottom edge at -20 and a descent of 3, a baseline at -16 reaches -19 and stays, while
        // one at -32 reaches -35 and ends the loop. If not even the first line fits, end stays 0
        // and the layout is built from an empty string.
        std::size_t end = 0;
        for (const TextLine& line : laidOut.lines()) {
            if (line.baseline - descent < rect.yMin() - 0.01f) break;
            end = line.firstByte + line.byteCount;
        }
        laidOut.Build(std::string_view(text).substr(0, std::min(end, text.size())), settings);
    }
    return laidOut;
}

const TextLayout& Text::layout() const { return Build(EstimatePixelsPerUnit()); }

float Text::preferredWidth() const {
    if (text.empty()) return 0.0f;
    Build(EstimatePixelsPerUnit());
    return fullWidth;
}

float Text::preferredHeight() const {
    if (text.empty()) return 0.0f;
    Build(EstimatePixelsPerUnit());
    return fullHeight;
}

// Nothing to prepare: LayoutPreferred measures on demand through Build.
void Text::CalculateLayoutInputHorizontal() {}
void Text::CalculateLayoutInputVertical() {}

// Joins the rect with the laid out lines, which may overflow it: a rect from 0 to 100 and lines
// from 0 to 130 give a width of 130.
Rect Text::DrawBounds() const {
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    const Rect b = layout().bounds();
    if (b.width <= 0.0f && b.height <= 0.0f) return r;
    const float x0 = std::min(r.xMin(), b.xMin()), y0 = std::min(r.yMin(), b.yMin());
    const float x1 = std::max(r.xMax(), b.xMax()), y1 = std::max(r.yMax(), b.yMax());
    return {x0, y0, x1 - x0, y1 - y0};
}

// Alignment and verticalOverflow are not compared, as they move or cut lines without changing the
// preferred size. seenOnce makes the first call mark the layout dirty even if the fields equal
// their defaults.
void Text::CheckForChanges() {
    const Font* f = font.get();
    if (seenOnce && seenText == text && seenFont == f && seenSize == fontSize && seenStyle == fontStyle &&
        seenLineSpacing == lineSpacing && seenWrap == horizontalOverflow)
        return;
    seenOnce = true;
    seenText = text;
    seenFont = f;
    seenSize = fontSize;
    seenStyle = fontStyle;
    seenLineSpacing = lineSpacing;
    seenWrap = horizontalOverflow;
    SetLayoutDirty();
}

void Text::OnPopulate(const UiDrawContext& ctx) {
    if (text.empty()) return;
    // Later measuring calls reuse this density, so they match the key of the drawn layout instead
    // of rebuilding it.
    lastDrawPixelsPerUnit = ctx.pixelsPerUnit;
    Build(ctx.pixelsPerUnit).Draw(ctx.batch, ctx.toBatch, ctx.color, true);
}

}  // namespace engine
