#pragma once
// Lays UTF-8 text out into positioned glyph quads, for the UI's Text and the world TextMesh.
//
// Layout units are the caller's (UI reference pixels, world units); `pixelsPerUnit` says how
// many output pixels one unit covers, and glyphs are rasterised at fontSize * pixelsPerUnit
// pixels so that they come out crisp. Positions are worked out in whole pixels and converted
// back, so a layout drawn with its origin on a pixel boundary (RenderBatch::SnapToPixel) maps
// every glyph texel to one output pixel.
//
// Rules: "\n" breaks a line; with wrap on, lines break at spaces to fit rect.width (a word
// wider than the line is cut), and CJK text breaks between any two characters, except before
// closing punctuation (，。！？、」…) and after opening punctuation. Spaces at the end of a
// wrapped line take no room. Characters the font lacks come from its CJK fallback. Invalid
// UTF-8 reads as U+FFFD.
//
// Coordinates: y up. `rect` is the layout area (x, y its bottom-left). The alignment places
// the block of lines in it: UPPER_* hangs the first line from the top edge, LOWER_* rests the
// last line on the bottom edge, *_CENTER centres each line. A rect of zero size is a point
// that the alignment is relative to (MIDDLE_CENTER centres the text on it).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Font.hpp"

namespace engine {

class RenderBatch;
class Texture;

ENGINE_ENUM(TextAnchor, UPPER_LEFT, UPPER_CENTER, UPPER_RIGHT, MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT,
            LOWER_LEFT, LOWER_CENTER, LOWER_RIGHT)

struct TextSettings {
    std::shared_ptr<Font> font;  // null: Font::Default()
    float fontSize = 14.0f;      // em size in layout units
    float pixelsPerUnit = 1.0f;  // output pixels per layout unit
    FontStyle fontStyle = FontStyle::NORMAL;
    TextAnchor alignment = TextAnchor::UPPER_LEFT;
    float lineSpacing = 1.0f;  // times the font's line height
    bool wrap = false;         // break lines to fit rect.width
    Rect rect;
};

// One glyph to draw: where (layout units, y up) and which part of which texture.
struct GlyphQuad {
    const Texture* texture = nullptr;
    Rect rect;
    Rect uv;  // x, y the top-left corner, v down
    int line = 0;
    std::size_t sourceIndex = 0;  // byte offset of the character in the text
};

struct TextLine {
    int firstGlyph = 0;
    int glyphCount = 0;
    std::size_t firstByte = 0;  // where the line starts in the text
    std::size_t byteCount = 0;
    float width = 0.0f;     // layout units, trailing spaces excluded
    float left = 0.0f;      // x where the line starts
    float baseline = 0.0f;  // y of the baseline
};

class TextLayout {
public:
    // Glyphs are rasterised at 1 to MAX_PIXEL_SIZE pixels; lineSpacing counts from 0 to
    // MAX_LINE_SPACING. Values beyond are clamped (callers that know the object log it).
    static constexpr int MAX_PIXEL_SIZE = 1024;
    static constexpr float MAX_LINE_SPACING = 100.0f;

    void Build(std::string_view text, const TextSettings& settings);
    void Clear();

    const std::vector<GlyphQuad>& glyphs() const { return quads; }
    const std::vector<TextLine>& lines() const { return lineList; }

    // Widest line if nothing were wrapped (only "\n" breaks), in layout units.
    float preferredWidth() const { return unwrappedWidth; }
    // Height of the lines as laid out (wrapped when wrap is on): the first line's full height
    // plus lineSpacing line heights for each further line. 0 for empty text.
    float preferredHeight() const { return blockHeight; }
    // Widest line as laid out.
    float width() const { return laidOutWidth; }
    // The box around the lines as placed.
    Rect bounds() const { return blockRect; }
    // The pixel size the glyphs were rasterised at (0 when nothing could be laid out).
    int pixelSize() const { return glyphPixels; }
    // Whether fontSize * pixelsPerUnit fell outside 1..MAX_PIXEL_SIZE and was clamped.
    bool pixelSizeClamped() const { return sizeClamped; }

    // Adds the glyphs to a batch through `layoutToBatch` (layout units to the batch's space).
    // With `snap`, a layout that is not rotated is moved onto whole output pixels first.
    void Draw(RenderBatch& batch, const Affine2D& layoutToBatch, Color color, bool snap = true) const;

    // Preferred width and height without keeping a layout.
    static Vector2 PreferredSize(std::string_view text, const TextSettings& settings);

private:
    std::vector<GlyphQuad> quads;
    std::vector<TextLine> lineList;
    std::vector<std::shared_ptr<Texture>> pages;  // keeps the glyphs' atlas pages alive
    float unwrappedWidth = 0.0f;
    float blockHeight = 0.0f;
    float laidOutWidth = 0.0f;
    Rect blockRect;
    int glyphPixels = 0;
    bool sizeClamped = false;
    // The rect's top-left corner: glyph positions are whole pixels from it.
    float originX = 0.0f;
    float originTop = 0.0f;
};

}  // namespace engine
