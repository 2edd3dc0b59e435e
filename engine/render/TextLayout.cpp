/*
 * Lays out UTF-8 text as glyph quads within a rectangle and draws them. Build decodes the text
 * into characters with glyph metrics, splits them into lines at newlines and, when wrapping, at
 * the width, then aligns and places each line. It measures in whole pixels with y down and divides
 * by the pixels per unit when storing results, which have y up. Quads hold raw texture pointers,
 * and `pages` owns those textures, so the two must be cleared together. Draw reads what the last
 * Build left.
 */
#include "engine/render/TextLayout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderBatch.hpp"
#include "engine/render/Texture.hpp"

namespace engine {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes one UTF-8 sequence at `i`; malformed input gives U+FFFD and skips one byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    // The caller must keep `i` below s.size(). Each path moves `i` on by at least one byte, so a
    // decoding loop ends.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = 0;
    char32_t cp = 0;
    // The high bits of the first byte give the length: 110 for two bytes, 1110 for three, 11110
    // for four. A stray continuation byte falls through to the last branch.
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return REPLACEMENT;
    }
    if (i + static_cast<std::size_t>(length) > s.size()) {
        ++i;
        return REPLACEMENT;
    }
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return REPLACEMENT;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // For example C0 80 decodes to 0, below the two-byte minimum of 0x80. One byte is skipped, so
    // the 80 left over yields a second U+FFFD.
    if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return REPLACEMENT;
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

// A no-break space is not listed, so it gives no break chance and counts towards a line's width.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Curly quotes, the ellipsis and the long dash lie outside these ranges, so a break beside them
// needs a CJK character on the other side or a space before it.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Characters that may not begin a line (closing punctuation and the like).
bool IsNoStart(char32_t c) {
    static constexpr char32_t chars[] = {U'，', U'。', U'！', U'？', U'、', U'；', U'：', U'）', U'」',
                                         U'』', U'】', U'》', U'〉', U'〕', U'…',  U'—',  U'ー', U'々',
                                         U'～', U'·',  U'．', U'’',  U'”',  U'!',  U')',  U',',  U'.',
                                         U':',  U';',  U'?',  U']',  U'}',  U'%'};
    return std::find(std::begin(chars), std::end(chars), c) != std::end(chars);
}

// Characters that may not end a line (opening punctuation).
bool IsNoEnd(char32_t c) {
    static constexpr char32_t chars[] = {U'（', U'「', U'『', U'【', U'《', U'〈',
                                         U'〔', U'‘',  U'“',  U'(',  U'[',  U'{'};
    return std::find(std::begin(chars), std::end(chars), c) != std::end(chars);
}

bool CanBreakBetween(char32_t a, char32_t b) {
    // One CJK side is enough: a line may break between "a" and "中", but not between "中" and "。".
    if (!IsCjk(a) && !IsCjk(b)) return false;
    return !IsNoStart(b) && !IsNoEnd(a);
}

// Whether a line may break between a and b: after spaces, and around CJK characters.
bool BreakChance(char32_t a, char32_t b) {
    // No break before a space keeps a run of spaces at the end of its line: "a  b" can break just
    // before the b. After a space the punctuation rules are not consulted.
    if (IsSpace(b)) return false;
    return IsSpace(a) || CanBreakBetween(a, b);
}

// One decoded character with what placement needs, in pixels. `byte` and `bytes` locate it in the
// source text; `page` stays null for tabs and newlines.
struct Char {
    char32_t cp = 0;
    std::size_t byte = 0;
    std::size_t bytes = 0;
    int advance = 0;
    int kern = 0;  // with the previous character, when on the same line
    bool newline = false;
    const Texture* page = nullptr;
    RectInt rect;
    int bearingX = 0;
    int bearingY = 0;
};

// Indices into the character list, not byte offsets.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;  // exclusive, without the "\n"
};

// Pen offsets and the width (trailing spaces excluded) of chars [b, e).
int SpanWidth(const std::vector<Char>& chars, std::size_t b, std::size_t e) {
    int pen = 0, width = 0;
    for (std::size_t k = b; k < e; ++k) {
        pen += (k > b ? chars[k].kern : 0) + chars[k].advance;
        // Spaces move the pen but not the width, so leading and inner ones count once a visible
        // character follows. With advances 5, 3, 5, 3 for "a b " the pen ends at 16 and the width
        // is 13.
        if (!IsSpace(chars[k].cp)) width = pen;
    }
    return width;
}

}  // namespace

void TextLayout::Clear() {
    quads.clear();
    lineList.clear();
    pages.clear();
    unwrappedWidth = 0.0f;
    blockHeight = 0.0f;
    laidOutWidth = 0.0f;
    blockRect = Rect{};
    glyphPixels = 0;
    sizeClamped = false;
    originX = 0.0f;
    originTop = 0.0f;
}

void TextLayout::Build(std::string_view text, const TextSettings& st) {
    // Cleared first, so the early returns below leave an empty layout and not the previous one.
    Clear();
    const std::shared_ptr<Font> font = st.font ? st.font : Font::Default();
    // Later steps divide by this, so it has to be positive and finite.
    const float ppu = std::isfinite(st.pixelsPerUnit) && st.pixelsPerUnit > 0.0f ? st.pixelsPerUnit : 1.0f;
    originX = std::isfinite(st.rect.x) ? st.rect.x : 0.0f;
    originTop = std::isfinite(st.rect.yMax()) ? st.rect.yMax() : 0.0f;
    if (!(st.fontSize > 0.0f) || !std::isfinite(st.fontSize)) return;
    const int wanted = Mathf::RoundToInt(st.fontSize * ppu);
    // A font size of 0.5 at 100 pixels per unit asks for 50 pixels. A request that rounds to 0 is
    // raised to 1 and reported as clamped.
    const int px = std::clamp(wanted, 1, MAX_PIXEL_SIZE);
    glyphPixels = px;
    sizeClamped = px != wanted;
    FontMetrics metrics = font->GetMetrics(px, st.fontStyle);
    if (metrics.lineHeight <= 0) {  // no usable face: keep the layout's shape all the same
        // At 20 pixels this gives an ascent of 16, a descent of 4 and a line height of 24.
        metrics.ascent = Mathf::RoundToInt(static_cast<float>(px) * 0.8f);
        metrics.descent = px - metrics.ascent;
        metrics.lineHeight = Mathf::RoundToInt(static_cast<float>(px) * 1.2f);
    }

    // Characters with their glyphs.
    std::vector<Char> chars;
    // The byte count is an upper limit, as a character takes at least one byte.
    chars.reserve(text.size());
    int spaceAdvance = -1;
    for (std::size_t i = 0; i < text.size();) {
        Char c;
        c.byte = i;
        c.cp = DecodeUtf8(text, i);
        c.bytes = i - c.byte;
        // Dropped entirely, so "\r\n" acts as a single line break.
        if (c.cp == U'\r') continue;
        if (c.cp == U'\n') {
            c.newline = true;
            chars.push_back(c);
            continue;
        }
        if (c.cp == U'\t') {
            if (spaceAdvance < 0) spaceAdvance = font->GetGlyph(U' ', px, st.fontStyle).advance;
            // A tab is a fixed four spaces wide, not a jump to the next tab stop.
            c.advance = 4 * spaceAdvance;
        } else {
            const Glyph& g = font->GetGlyph(c.cp, px, st.fontStyle);
            // The fields are copied, so nothing relies on the glyph reference outliving the next
            // lookup.
            c.advance = g.advance;
            c.page = g.page.get();
            c.rect = g.rect;
            c.bearingX = g.bearingX;
            c.bearingY = g.bearingY;
            // Each page is stored once, and holding it keeps the raw `page` pointers valid. The
            // test against the last page saves a search when glyphs share it.
            if (g.page && (pages.empty() || pages.back() != g.page) &&
                std::find(pages.begin(), pages.end(), g.page) == pages.end())
                pages.push_back(g.page);
            if (!chars.empty() && !chars.back().newline) {
                const Char& prev = chars.back();
                c.kern = font->GetKerning(prev.cp, c.cp, px, st.fontStyle);
            }
        }
        chars.push_back(c);
    }
    if (chars.empty()) return;

    // Lines.
    const bool wrap = st.wrap && std::isfinite(st.rect.width);
    // A negative width counts as 0, which puts each visible character on its own line.
    const float wrapPx = wrap ? std::max(0.0f, st.rect.width * ppu) : 0.0f;
    std::vector<Span> spans;
    std::size_t start = 0;
    int pen = 0;
    std::size_t breakAt = 0;  // where the next line may start; 0 (or start) means no chance yet
    int unwrapped = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const Char& c = chars[i];
        if (c.newline) {
            spans.push_back({start, i});
            start = i + 1;
            pen = 0;
            breakAt = 0;
            continue;
        }
        int right = pen + (i > start ? c.kern : 0) + c.advance;
        // A loop, as the part moved down may still be too wide with this character; it ends
        // because each pass moves `start` forward. Spaces are exempt and hang past the edge. With
        // advances of 10 and a width of 35, "aa bb" overflows at the first b (40), breaks at index
        // 3 and restarts with right = 10.
        while (wrap && i > start && !IsSpace(c.cp) && static_cast<float>(right) > wrapPx) {
            if (breakAt > start && breakAt <= i) {
                spans.push_back({start, breakAt});
                start = breakAt;
            } else {
                // A word wider than the line is cut, though not right before a character
                // that may not start a line (nor after one that may not end it).
                std::size_t cut = i;
                while (cut > start + 1 && (IsNoStart(chars[cut].cp) || IsNoEnd(chars[cut - 1].cp))) --cut;
                // The search stops one character into the line. If even that cut is forbidden, the
                // punctuation rule gives way and the line is cut at the overflowing character.
                if (IsNoStart(chars[cut].cp) || IsNoEnd(chars[cut - 1].cp)) cut = i;
                spans.push_back({start, cut});
                start = cut;
            }
            breakAt = 0;
            pen = 0;
            // Measured afresh because the first character of the new line loses its kerning with
            // the one left above.
            for (std::size_t k = start; k < i; ++k) pen += (k > start ? chars[k].kern : 0) + chars[k].advance;
            right = pen + (i > start ? c.kern : 0) + c.advance;
            // Break chances inside what moved down still count.
            for (std::size_t k = start; k < i; ++k)
                if (BreakChance(chars[k].cp, chars[k + 1].cp)) breakAt = k + 1;
        }
        pen = right;
        // A later chance replaces an earlier one, so each line takes as much as fits.
        if (i + 1 < chars.size() && !chars[i + 1].newline && BreakChance(c.cp, chars[i + 1].cp))
            breakAt = i + 1;
    }
    // After a final "\n" this span is empty, so "a\n" has two lines.
    spans.push_back({start, chars.size()});

    // The widest line were only "\n" to break lines.
    {
        std::size_t b = 0;
        // Runs one step past the end to close the last line, which has no newline after it.
        for (std::size_t i = 0; i <= chars.size(); ++i)
            if (i == chars.size() || chars[i].newline) {
                unwrapped = std::max(unwrapped, SpanWidth(chars, b, i));
                b = i + 1;
            }
    }

    // Placement, in whole pixels from the rect's top-left (y down). Sums are 64-bit: a huge
    // line spacing or rect, each within int, must not overflow when added up.
    const float spacing =
        std::isfinite(st.lineSpacing) ? std::clamp(st.lineSpacing, 0.0f, MAX_LINE_SPACING) : 1.0f;
    const std::int64_t lineStep = Mathf::RoundToInt(static_cast<float>(metrics.lineHeight) * spacing);
    const int lineCount = static_cast<int>(spans.size());
    // The last line adds its full height and no step: three lines of height 20 at spacing 1.5 make
    // 20 + 2 * 30 = 80.
    const std::int64_t totalHeight = metrics.lineHeight + (lineCount - 1) * lineStep;
    const float widthPx = std::isfinite(st.rect.width) ? st.rect.width * ppu : 0.0f;
    const float heightPx = std::isfinite(st.rect.height) ? st.rect.height * ppu : 0.0f;
    const int a = static_cast<int>(st.alignment);
    // Alignments are numbered row by row: 5 gives column 2 and row 1, middle right.
    const int column = a % 3;  // left, centre, right
    const int row = a / 3;     // upper, middle, lower
    std::int64_t blockTop = 0;
    // A block taller than the rect gets a negative top and spills over equally above and below.
    if (row == 1) blockTop = Mathf::RoundToInt((heightPx - static_cast<float>(totalHeight)) * 0.5f);
    if (row == 2) blockTop = Mathf::RoundToInt(heightPx - static_cast<float>(totalHeight));

    std::int64_t minX = 0, maxX = 0;
    int widest = 0;
    for (int L = 0; L < lineCount; ++L) {
        const Span& s = spans[static_cast<std::size_t>(L)];
        const int w = SpanWidth(chars, s.begin, s.end);
        widest = std::max(widest, w);
        std::int64_t lineX = 0;
        if (column == 1) lineX = Mathf::RoundToInt((widthPx - static_cast<float>(w)) * 0.5f);
        if (column == 2) lineX = Mathf::RoundToInt(widthPx - static_cast<float>(w));
        // The first line seeds both extremes; otherwise the initial 0 would stretch the block to
        // the rect's left edge.
        if (L == 0 || lineX < minX) minX = lineX;
        if (L == 0 || lineX + w > maxX) maxX = lineX + w;
        const std::int64_t baseline = blockTop + L * lineStep + metrics.ascent;

        TextLine line;
        line.firstGlyph = static_cast<int>(quads.size());
        // An empty line after a final newline has no character to take an offset from, so it
        // points at the end of the text.
        line.firstByte = s.begin < chars.size() ? chars[s.begin].byte : text.size();
        // Counts source bytes up to the end of the last character, trailing spaces included and
        // the newline not.
        line.byteCount =
            s.end > s.begin ? chars[s.end - 1].byte + chars[s.end - 1].bytes - line.firstByte : 0;
        line.width = static_cast<float>(w) / ppu;
        line.left = originX + static_cast<float>(lineX) / ppu;
        line.baseline = originTop - static_cast<float>(baseline) / ppu;

        std::int64_t penX = 0;
        for (std::size_t k = s.begin; k < s.end; ++k) {
            const Char& c = chars[k];
            if (k > s.begin) penX += c.kern;
            // Characters without a picture add no quad but still move the pen below.
            if (c.page && !c.rect.empty()) {
                const std::int64_t x = lineX + penX + c.bearingX;
                const std::int64_t top = baseline - c.bearingY;
                GlyphQuad q;
                q.texture = c.page;
                // The rect's y is its bottom edge, hence the glyph height added to `top`: a
                // baseline of 16, a bearing of 12 and a height of 12 give top 4 and bottom 16.
                q.rect =
                    Rect{originX + static_cast<float>(x) / ppu,
                         originTop - static_cast<float>(top + c.rect.height) / ppu,
                         static_cast<float>(c.rect.width) / ppu, static_cast<float>(c.rect.height) / ppu};
                const float pw = static_cast<float>(c.page->width()),
                            ph = static_cast<float>(c.page->height());
                // Not flipped, unlike the position: v runs down the page as its pixels do.
                q.uv = Rect{static_cast<float>(c.rect.x) / pw, static_cast<float>(c.rect.y) / ph,
                            static_cast<float>(c.rect.width) / pw, static_cast<float>(c.rect.height) / ph};
                q.line = L;
                q.sourceIndex = c.byte;
                quads.push_back(q);
            }
            penX += c.advance;
        }
        line.glyphCount = static_cast<int>(quads.size()) - line.firstGlyph;
        lineList.push_back(line);
    }

    unwrappedWidth = static_cast<float>(unwrapped) / ppu;
    laidOutWidth = static_cast<float>(widest) / ppu;
    blockHeight = static_cast<float>(totalHeight) / ppu;
    // Covers the lines themselves, so it can be smaller than the settings' rect or reach outside
    // it.
    blockRect = Rect{originX + static_cast<float>(minX) / ppu,
                     originTop - static_cast<float>(blockTop + totalHeight) / ppu,
                     static_cast<float>(maxX - minX) / ppu, blockHeight};
}

void TextLayout::Draw(RenderBatch& batch, const Affine2D& m, Color color, bool snap) const {
    if (quads.empty()) return;
    auto map = [&m](float x, float y) { return Vector2{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty}; };
    Vector2 shift{0.0f, 0.0f};
    const Affine2D& d = batch.transform();
    // Snapping needs both transforms free of rotation and skew; otherwise pixel rows do not line
    // up with the text.
    if (snap && m.b == 0.0f && m.c == 0.0f && d.b == 0.0f && d.c == 0.0f) {
        // Glyphs are whole pixels apart from the layout's origin: put the origin on a pixel.
        const Vector2 origin = map(originX, originTop);
        // One shift for the whole block keeps the glyph spacing intact, which rounding each quad
        // by itself would not.
        shift = batch.SnapToPixel(origin) - origin;
    }
    for (const GlyphQuad& q : quads) {
        Vector2 corners[4] = {
            map(q.rect.xMin(), q.rect.yMin()) + shift, map(q.rect.xMax(), q.rect.yMin()) + shift,
            map(q.rect.xMax(), q.rect.yMax()) + shift, map(q.rect.xMin(), q.rect.yMax()) + shift};
        batch.AddQuad(q.texture, corners, q.uv, color);
    }
}

Vector2 TextLayout::PreferredSize(std::string_view text, const TextSettings& settings) {
    TextLayout layout;
    // A full layout is built and discarded, so this costs as much as Build, and wrapping in the
    // settings applies.
    layout.Build(text, settings);
    return {layout.preferredWidth(), layout.preferredHeight()};
}

}  // namespace engine
