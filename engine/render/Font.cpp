/*
 * Loads font faces into memory, picks a face for each character and rasterises glyphs into atlas
 * textures on demand. A request goes to FamilyFace, which picks a slot and the styles to
 * synthesise, then to Cache, which finds or opens the GlyphCache for that slot, size and style,
 * and then to Get, which rasterises a glyph the first time. File bytes are shared through
 * FontLibrary and the open SDL_ttf fonts read straight from them, so the bytes must outlive the
 * fonts. Creating a cache can evict another, which ends pointers and references into that one.
 */
#include "engine/render/Font.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/FontLocator.hpp"

namespace engine {
namespace {

// The game's family and the CJK fallback, asked of fontconfig first; these Debian paths are the
// last resort when fontconfig has nothing.
constexpr const char* FAMILY = "DejaVu Sans";
constexpr const char* CJK_LANGUAGE = "zh-cn";
constexpr char32_t CJK_SAMPLE = U'\u4e2d';
constexpr const char* DEJAVU_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* DEJAVU_OBLIQUE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
constexpr const char* DEJAVU_BOLD_OBLIQUE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
constexpr const char* WQY_MICROHEI = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

constexpr int MIN_PIXELS = 1;
constexpr int MAX_PIXELS = 1024;
// The smallest atlas page side; Place doubles it for a bitmap that would not fit.
constexpr int PAGE_SIZE = 512;
// Glyph caches kept before the least recently used go.
constexpr std::size_t MAX_CACHES = 48;

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// SDL_ttf, started once and never stopped: fonts held in static storage close at exit.
class FontLibrary {
public:
    static FontLibrary& Get() {
        static auto* library = new FontLibrary();
        return *library;
    }

    bool ready() const { return started; }

    // The file's bytes, read once; null when it cannot be read.
    Bytes Read(const std::string& path) {
        // A failed read is stored as null further down, so a missing file is tried once and not on
        // every request.
        if (auto it = files.find(path); it != files.end()) return it->second;
        std::ifstream in(path, std::ios::binary);
        Bytes bytes;
        if (in) {
            auto data = std::make_shared<std::vector<std::uint8_t>>((std::istreambuf_iterator<char>(in)),
                                                                    std::istreambuf_iterator<char>());
            if (!data->empty()) bytes = std::move(data);
        }
        files.emplace(path, bytes);
        return bytes;
    }

    // Bytes read by the caller (a content font, through the content folder), kept under `path`.
    Bytes Keep(const std::string& path, std::vector<std::uint8_t> data) {
        // An empty file is kept as null, the same as one that cannot be read. Replacing an entry
        // does not disturb fonts already using the old bytes, since each FaceSource shares
        // ownership of its own.
        Bytes bytes =
            data.empty() ? nullptr : std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
        files[path] = bytes;
        return bytes;
    }

private:
    FontLibrary() {
        started = TTF_Init() == 0;
        if (!started) Log::Error(std::string("Font: SDL_ttf did not start: ") + TTF_GetError());
    }
    bool started = false;
    std::unordered_map<std::string, Bytes> files;
};

// A font file (and face index within a collection) whose bytes are in memory.
struct FaceSource {
    std::string path;
    int index = 0;  // the face within a collection
    Bytes bytes;
    bool valid() const { return bytes != nullptr; }
};

// Returns null when the bytes are missing, SDL_ttf did not start or the file cannot be opened;
// callers must cope with a cache that has no font.
TTF_Font* OpenFace(const FaceSource& face, int pixels, int synthStyle) {
    if (!face.valid() || !FontLibrary::Get().ready()) return nullptr;
    // The memory is not copied: SDL_ttf reads glyph data from it for as long as the font is open.
    SDL_RWops* rw = SDL_RWFromConstMem(face.bytes->data(), static_cast<int>(face.bytes->size()));
    if (!rw) return nullptr;
    // The 1 hands rw over to SDL_ttf, which closes it, so it must not be closed here, not even
    // when opening fails.
    TTF_Font* f = TTF_OpenFontIndexRW(rw, 1, pixels, face.index);
    if (!f) {
        Log::ErrorOnce("Font " + face.path + ": can't open at " + std::to_string(pixels) +
                       " px: " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontStyle(f, synthStyle);
    return f;
}

// One face at one size and style: its metrics, its glyphs and the atlas pages they live in.
struct GlyphCache {
    TTF_Font* font = nullptr;
    int pixels = 0;
    FontMetrics metrics;
    std::uint64_t lastUse = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
    // Remembered answers of Provides, the negative ones included.
    std::unordered_map<char32_t, bool> provided;
    std::vector<std::shared_ptr<Texture>> pages;
    // The next free spot on the last page and the tallest bitmap on the current shelf. Earlier
    // pages are not filled any further.
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    // Pixel buffer reused from glyph to glyph to save allocations.
    std::vector<std::uint8_t> scratch;

    // The cache owns the font handle, so it must not be copied; Impl holds each one through a
    // unique_ptr. The face's bytes must still be alive here.
    ~GlyphCache() {
        if (font) TTF_CloseFont(font);
    }

    bool Provides(char32_t c) {
        if (!font) return false;
        auto it = provided.find(c);
        if (it != provided.end()) return it->second;
        const bool has = c <= 0x10FFFF && TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) != 0;
        provided.emplace(c, has);
        return has;
    }

    // Finds room for a w x h bitmap (1 pixel apart), opening a page when the last is full.
    bool Place(int w, int h, Texture*& page, RectInt& where) {
        // The 2 is a one-pixel border on both sides. A 600 x 700 bitmap needs 702, so its page
        // doubles from 512 to 1024.
        const int need = std::max(PAGE_SIZE, std::max(w, h) + 2);
        auto newPage = [&] {
            int size = PAGE_SIZE;
            while (size < need) size *= 2;
            pages.push_back(Texture::Create(size, size, {}, FilterMode::BILINEAR));
            shelfX = 1;
            shelfY = 1;
            shelfHeight = 0;
        };
        if (pages.empty()) newPage();
        Texture* p = pages.back().get();
        // The row is full, so start a new shelf below the tallest bitmap. On a 512 page with
        // shelfX 490, a bitmap 25 wide gives 516 and wraps; with shelfY 1 and shelfHeight 30 the
        // next shelf starts at y 32.
        if (shelfX + w + 1 > p->width()) {
            shelfY += shelfHeight + 1;
            shelfX = 1;
            shelfHeight = 0;
        }
        if (shelfY + h + 1 > p->height() || w + 2 > p->width()) {
            newPage();
            p = pages.back().get();
        }
        // If even the fresh page is too small, the caller leaves the glyph without pixels.
        if (w + 2 > p->width() || h + 2 > p->height()) return false;
        where = RectInt{shelfX, shelfY, w, h};
        shelfX += w + 1;
        shelfHeight = std::max(shelfHeight, h);
        page = p;
        return true;
    }

    // A glyph is stored even when there is no font or rasterising fails, so the attempt is not
    // repeated. Growing an unordered_map does not move its elements, so the returned reference
    // holds until this cache is dropped.
    const Glyph& Get(char32_t c, int face) {
        auto it = glyphs.find(c);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        g.face = face;
        if (font) Rasterise(c, g);
        return glyphs.emplace(c, std::move(g)).first->second;
    }

    void Rasterise(char32_t c, Glyph& g) {
        // Values beyond the Unicode range are drawn as U+FFFD, the replacement character.
        const Uint32 ch = c <= 0x10FFFF ? static_cast<Uint32>(c) : 0xFFFDu;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        // The advance is taken before any drawing, so a space, or a glyph that fails to render,
        // still moves the pen.
        if (TTF_GlyphMetrics32(font, ch, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
        SDL_Surface* raw = TTF_RenderGlyph32_Blended(font, ch, SDL_Color{255, 255, 255, 255});
        if (!raw) return;
        // Alpha is read below as the top byte of a 32-bit pixel, which holds only for ARGB8888.
        SDL_Surface* s = raw->format->format == SDL_PIXELFORMAT_ARGB8888
                             ? raw
                             : SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!s) {
            SDL_FreeSurface(raw);
            return;
        }
        SDL_LockSurface(s);
        // The surface is a full line tall with the pen at its left (less any negative bearing);
        // keep only the inked part.
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        auto alphaAt = [&](int x, int y) {
            const auto* row =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            return static_cast<std::uint8_t>(row[x] >> 24);
        };
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (alphaAt(x, y) != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        // With no ink x1 is still -1, so the glyph keeps its null page. Both edges are inclusive:
        // ink from column 3 to 10 is 8 wide.
        if (x1 >= x0 && y1 >= y0) {
            const int w = x1 - x0 + 1, h = y1 - y0 + 1;
            Texture* page = nullptr;
            RectInt where;
            if (Place(w, h, page, where)) {
                // Every byte starts at 255 and only the fourth of each pixel is overwritten,
                // giving white pixels whose alpha is the glyph's coverage.
                scratch.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        scratch[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(x)) *
                                    4 +
                                3] = alphaAt(x0 + x, y0 + y);
                page->SetPixels(where, scratch.data(), w * 4);
                // Place returns a plain pointer; the glyph takes the shared owner, so a copied
                // Glyph keeps its page alive after the cache is evicted.
                for (auto& p : pages)
                    if (p.get() == page) g.page = p;
                g.rect = where;
                // The surface starts at the pen, or at minx when that is negative. With minx -2
                // and ink from column 0 the bearing is -2; with minx 3 and ink from column 3 it is
                // 3.
                g.bearingX = std::min(0, minx) + x0;
                // The baseline lies ascent rows below the surface's top: ascent 15 with ink from
                // row 4 gives 11. Cache must therefore fill in metrics before any glyph is asked
                // for.
                g.bearingY = metrics.ascent - y0;
            }
        }
        SDL_UnlockSurface(s);
        // When no conversion was needed s is raw itself, and freeing both would free it twice.
        if (s != raw) SDL_FreeSurface(s);
        SDL_FreeSurface(raw);
    }
};

// The values index Impl::faces and form the first part of a cache key.
enum Slot { REGULAR = 0, BOLD_SLOT = 1, ITALIC_SLOT = 2, BOLD_ITALIC_SLOT = 3, FALLBACK = 4 };

FaceSource LoadFace(const std::string& path, bool logMissing, int index = 0) {
    FaceSource f;
    f.path = path;
    f.index = index;
    // An empty path means the style was not supplied: the face stays invalid and nothing is
    // logged.
    if (path.empty()) return f;
    f.bytes = FontLibrary::Get().Read(path);
    if (!f.bytes && logMissing) Log::Error("Font: can't read " + path);
    return f;
}

// A face found on the system (fontconfig, then the fixed path); empty when neither has it.
FaceSource LocateFace(const FontQuery& query) {
    // Not logged here, because the callers know which faces are optional and report the ones that
    // matter.
    if (auto file = FontLocator::Find(query)) return LoadFace(file->path, false, file->index);
    return {};
}

FontQuery FamilyQuery(bool bold, bool italic, const char* fixedPath) {
    FontQuery q;
    q.family = FAMILY;
    q.bold = bold;
    q.italic = italic;
    q.fixedPaths = {fixedPath};
    return q;
}

FaceSource CjkFallback() {
    // Found once per process: every font shares it.
    static const FaceSource face = [] {
        FontQuery q;
        q.language = CJK_LANGUAGE;
        q.sample = CJK_SAMPLE;
        q.fixedPaths = {WQY_MICROHEI};
        FaceSource f = LocateFace(q);
        if (!f.valid())
            Log::ErrorOnce(std::string("Font: no CJK font found through fontconfig nor at ") + WQY_MICROHEI +
                           " (Debian package fonts-wqy-microhei); CJK text will show missing-glyph boxes");
        return f;
    }();
    return face;
}

}  // namespace

// Holds the faces and the glyph caches of one font. The const methods of Font still create and
// evict caches through it.
struct Font::Impl {
    // Declared before the caches so that it is destroyed after them: closing a font must not find
    // its bytes gone.
    FaceSource faces[5];
    std::map<std::tuple<int, int, int>, std::unique_ptr<GlyphCache>> caches;
    std::uint64_t uses = 0;

    // The face that draws a style and the style SDL_ttf must synthesise on it.
    std::pair<int, int> FamilyFace(FontStyle style) const {
        const bool bold = style == FontStyle::BOLD || style == FontStyle::BOLD_AND_ITALIC;
        const bool italic = style == FontStyle::ITALIC || style == FontStyle::BOLD_AND_ITALIC;
        auto synth = [](bool b, bool i) { return (b ? TTF_STYLE_BOLD : 0) | (i ? TTF_STYLE_ITALIC : 0); };
        // Real faces come before synthesis. For bold italic the order is the exact face, bold
        // slanted, italic emboldened, then regular with both: with only regular and bold loaded
        // the result is BOLD_SLOT with TTF_STYLE_ITALIC.
        if (bold && italic && faces[BOLD_ITALIC_SLOT].valid()) return {BOLD_ITALIC_SLOT, 0};
        if (bold && italic && faces[BOLD_SLOT].valid()) return {BOLD_SLOT, synth(false, true)};
        if (bold && italic && faces[ITALIC_SLOT].valid()) return {ITALIC_SLOT, synth(true, false)};
        if (bold && !italic && faces[BOLD_SLOT].valid()) return {BOLD_SLOT, 0};
        if (italic && !bold && faces[ITALIC_SLOT].valid()) return {ITALIC_SLOT, 0};
        if (faces[REGULAR].valid()) return {REGULAR, synth(bold, italic)};
        // No usable family face, so the fallback stands in for the family. It may be invalid as
        // well, in which case the cache has no font, its metrics are zero and its glyphs are
        // empty.
        return {FALLBACK, synth(bold, italic)};
    }

    // The fallback has a single face, so bold and italic are both synthesised on it.
    int FallbackStyle(FontStyle style) const {
        const bool bold = style == FontStyle::BOLD || style == FontStyle::BOLD_AND_ITALIC;
        const bool italic = style == FontStyle::ITALIC || style == FontStyle::BOLD_AND_ITALIC;
        return (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
    }

    GlyphCache* Cache(int slot, int pixels, int synth) {
        auto key = std::make_tuple(slot, pixels, synth);
        auto it = caches.find(key);
        if (it == caches.end()) {
            auto cache = std::make_unique<GlyphCache>();
            cache->pixels = pixels;
            // A cache is kept even when the font did not open, so the failure is not repeated on
            // every call while it survives.
            cache->font = OpenFace(faces[slot], pixels, synth);
            if (cache->font) {
                cache->metrics.ascent = TTF_FontAscent(cache->font);
                // SDL_ttf gives the descent as a negative number, while FontMetrics wants it
                // positive: -4 becomes 4.
                cache->metrics.descent = -TTF_FontDescent(cache->font);
                cache->metrics.lineHeight = TTF_FontLineSkip(cache->font);
            }
            it = caches.emplace(key, std::move(cache)).first;
            // The new cache still has lastUse 0 and would be the first to go, which is why it is
            // passed as the one to keep.
            Evict(it->second.get());
        }
        // A counter rather than a clock: each request gets a higher number, so the lowest marks
        // the least recently used.
        it->second->lastUse = ++uses;
        return it->second.get();
    }

    // Drops the least recently used caches beyond the limit, never `keep`.
    void Evict(const GlyphCache* keep) {
        while (caches.size() > MAX_CACHES) {
            auto oldest = caches.end();
            for (auto it = caches.begin(); it != caches.end(); ++it)
                if (it->second.get() != keep &&
                    (oldest == caches.end() || it->second->lastUse < oldest->second->lastUse))
                    oldest = it;
            if (oldest == caches.end()) return;
            caches.erase(oldest);
        }
    }
};

namespace {

// Returns null after logging when the file cannot be read.
std::shared_ptr<Asset> LoadFontAsset(const std::filesystem::path& file, const std::string& contentPath) {
    // Read through the content folder: contained and capped. FromFiles then finds the bytes kept.
    std::string error;
    auto bytes = Resources::ReadBytes(file, ContentFile::MAX_FONT_BYTES, &error);
    if (!bytes) {
        Log::Error("Font " + contentPath + ": " + error);
        return nullptr;
    }
    // The key must be the same string that FromFiles gets below, or Read would miss the kept bytes
    // and go to the file itself.
    FontLibrary::Get().Keep(file.string(), std::move(*bytes));
    auto font = Font::FromFiles(file.string());
    if (!font->isValid()) {
        Log::Error("Font " + contentPath + ": can't read " + file.string());
        return nullptr;
    }
    return font;
}

struct FontLoader {
    FontLoader() { Resources::RegisterLoader(typeid(Font), {".ttf", ".otf", ".ttc"}, &LoadFontAsset); }
};
// Its constructor registers the loader during static initialisation.
const FontLoader fontLoader;

// Done before the cache key is built, so 5000 and 1024 pixels share one cache, and 0 becomes 1.
int ClampPixels(int pixels) { return std::clamp(pixels, MIN_PIXELS, MAX_PIXELS); }

}  // namespace

Font::Font() : impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

// Built on the first call and shared from then on.
std::shared_ptr<Font> Font::Default() {
    static const std::shared_ptr<Font> font = [] {
        auto f = std::make_shared<Font>();
        f->impl->faces[REGULAR] = LocateFace(FamilyQuery(false, false, DEJAVU_REGULAR));
        f->impl->faces[BOLD_SLOT] = LocateFace(FamilyQuery(true, false, DEJAVU_BOLD));
        // optional: synthesised without it
        f->impl->faces[ITALIC_SLOT] = LocateFace(FamilyQuery(false, true, DEJAVU_OBLIQUE));
        f->impl->faces[BOLD_ITALIC_SLOT] = LocateFace(FamilyQuery(true, true, DEJAVU_BOLD_OBLIQUE));
        f->impl->faces[FALLBACK] = CjkFallback();
        if (!f->impl->faces[REGULAR].valid())
            Log::ErrorOnce(std::string("Font: no ") + FAMILY + " found through fontconfig nor at " +
                           DEJAVU_REGULAR + " (Debian package fonts-dejavu-core)");
        if (!f->impl->faces[BOLD_SLOT].valid())
            Log::ErrorOnce(std::string("Font: no ") + FAMILY + " Bold found; bold text is synthesised");
        f->SetIdentity("Fonts/Default");
        return f;
    }();
    return font;
}

std::shared_ptr<Font> Font::FromFiles(const std::string& regular, const std::string& bold,
                                      const std::string& italic, const std::string& boldItalic,
                                      bool withCjkFallback) {
    auto f = std::make_shared<Font>();
    f->impl->faces[REGULAR] = LoadFace(regular, true);
    f->impl->faces[BOLD_SLOT] = LoadFace(bold, true);
    f->impl->faces[ITALIC_SLOT] = LoadFace(italic, true);
    f->impl->faces[BOLD_ITALIC_SLOT] = LoadFace(boldItalic, true);
    if (withCjkFallback) f->impl->faces[FALLBACK] = CjkFallback();
    return f;
}

// Checks that some face has its bytes in memory and that SDL_ttf started; no face is opened here.
bool Font::isValid() const {
    for (const auto& f : impl->faces)
        if (f.valid()) return FontLibrary::Get().ready();
    return false;
}

bool Font::HasCharacterInFamily(char32_t c) const {
    auto [slot, synth] = impl->FamilyFace(FontStyle::NORMAL);
    if (slot == FALLBACK) return false;
    // Which characters a face has does not depend on size, so one fixed size answers all such
    // queries from a single cache.
    return impl->Cache(slot, 16, synth)->Provides(c);
}

bool Font::HasCharacter(char32_t c) const {
    if (HasCharacterInFamily(c)) return true;
    return impl->faces[FALLBACK].valid() && impl->Cache(FALLBACK, 16, 0)->Provides(c);
}

FontMetrics Font::GetMetrics(int pixelSize, FontStyle style) const {
    auto [slot, synth] = impl->FamilyFace(style);
    return impl->Cache(slot, ClampPixels(pixelSize), synth)->metrics;
}

// Tries the family, then the fallback at the same size, then the family again for its
// missing-glyph box. A Chinese character the family lacks comes from the fallback with face 1, or
// with face -1 when the fallback lacks it too.
const Glyph& Font::GetGlyph(char32_t c, int pixelSize, FontStyle style) const {
    const int px = ClampPixels(pixelSize);
    auto [slot, synth] = impl->FamilyFace(style);
    GlyphCache* family = impl->Cache(slot, px, synth);
    const int familyFace = slot == FALLBACK ? 1 : 0;
    if (family->Provides(c)) return family->Get(c, familyFace);
    if (slot != FALLBACK && impl->faces[FALLBACK].valid()) {
        // This may evict a cache, but not `family`: it was used just before, so others are older.
        // That holds as long as MAX_CACHES is at least 2.
        GlyphCache* fallback = impl->Cache(FALLBACK, px, impl->FallbackStyle(style));
        // bearingY is measured from the fallback's own baseline, so the glyph sits on the line.
        if (fallback->Provides(c)) return fallback->Get(c, 1);
    }
    return family->Get(c, -1);
}

int Font::GetKerning(char32_t left, char32_t right, int pixelSize, FontStyle style) const {
    auto [slot, synth] = impl->FamilyFace(style);
    GlyphCache* family = impl->Cache(slot, ClampPixels(pixelSize), synth);
    // A pair with a character from the fallback gets no kerning, because the two glyphs come from
    // different fonts or from one this handle does not cover.
    if (!family->font || !family->Provides(left) || !family->Provides(right)) return 0;
    return TTF_GetFontKerningSizeGlyphs32(family->font, static_cast<Uint32>(left),
                                          static_cast<Uint32>(right));
}

int Font::glyphCacheCount() const { return static_cast<int>(impl->caches.size()); }

}  // namespace engine
