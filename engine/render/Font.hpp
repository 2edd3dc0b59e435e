#pragma once
// A font family over SDL2_ttf: regular, bold, italic and bold-italic faces (a missing style
// is synthesised from the regular face) and a fallback face for the characters the family
// lacks (CJK), chosen per glyph. Glyphs are rasterised on first use at the exact pixel size
// asked for and packed into atlas textures, one cache per face, size and style; caches not
// used for a while are dropped when too many sizes pile up (a zooming camera).
//
// Font::Default() is DejaVu Sans (and Bold, and Oblique when installed) with a CJK fallback
// (any face covering Simplified Chinese), found through fontconfig, with the Debian font
// packages' fixed paths as the last resort; a face found nowhere is logged once. Fonts shipped in
// content (.ttf, .otf, .ttc) load with Resources::Load<Font>("Fonts/Name") and use the same
// CJK fallback. Text layout and glyph caches work without any render device.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/Asset.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/render/RenderTypes.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

ENGINE_ENUM(FontStyle, NORMAL, BOLD, ITALIC, BOLD_AND_ITALIC)

// Where a glyph's pixels are and how they sit on the pen, in pixels at the size asked for.
struct Glyph {
    std::shared_ptr<Texture> page;  // null for glyphs without pixels (spaces)
    RectInt rect;                   // in the page
    int bearingX = 0;               // bitmap's left edge right of the pen
    int bearingY = 0;               // bitmap's top above the baseline
    int advance = 0;
    int face = 0;  // which face drew it: 0 the family, 1 the fallback, -1 none had it
};

struct FontMetrics {
    int ascent = 0;      // above the baseline
    int descent = 0;     // below the baseline (positive)
    int lineHeight = 0;  // baseline to baseline
};

class Font : public Asset {
public:
    // The game's font family with its CJK fallback. Never null; when the font files are
    // missing it is invalid (and says so in the log, with the paths it tried).
    static std::shared_ptr<Font> Default();
    // A family from font files; `regular` is required, the other styles may be empty. Files
    // that cannot be opened are logged with their path. `withCjkFallback` adds the default
    // fallback face.
    static std::shared_ptr<Font> FromFiles(const std::string& regular, const std::string& bold = "",
                                           const std::string& italic = "", const std::string& boldItalic = "",
                                           bool withCjkFallback = true);

    Font();
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Whether any face could be opened.
    bool isValid() const;
    // Whether the family itself (not the fallback) has the character.
    bool HasCharacterInFamily(char32_t c) const;
    // Whether the family or the fallback has it.
    bool HasCharacter(char32_t c) const;

    // Line metrics of the family at a pixel size (em size, 1 to 1024).
    FontMetrics GetMetrics(int pixelSize, FontStyle style) const;
    // The glyph, rasterised and cached on first use. A character no face has draws the
    // family's missing-glyph box. The reference stays valid until the next GetGlyph call.
    const Glyph& GetGlyph(char32_t c, int pixelSize, FontStyle style) const;
    // Kerning between two characters drawn by the same face, in pixels.
    int GetKerning(char32_t left, char32_t right, int pixelSize, FontStyle style) const;

    // Glyph caches alive (one per face, size and style in use).
    int glyphCacheCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
