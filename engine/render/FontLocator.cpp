/*
 * Turns a font request into a file path and a face index in two stages. Find asks
 * FindWithFontconfig first and walks query.fixedPaths only when that gives nothing. The fontconfig
 * stage builds a pattern, lets the library complete it and pick the nearest font, then compares
 * that font with the request and drops it on a mismatch. Both stages end with IsReadableFile, so a
 * returned path named a regular file when it was checked.
 */
#include "engine/render/FontLocator.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

namespace engine {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Fontconfig's configuration, loaded once and kept for the process (it is costly to build).
FcConfig* Config() {
    // A null result is kept as well: after a failed load, later calls return null without trying
    // again.
    static FcConfig* config = FcInitLoadConfigAndFonts();
    return config;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const {
        if (p) FcPatternDestroy(p);
    }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

bool IsReadableFile(const std::string& path) {
    std::error_code ec;
    // With the error_code overload a failed lookup gives false instead of throwing, so a bad path
    // just counts as absent.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::optional<FontFile> FontLocator::FindWithFontconfig(const FontQuery& query) {
    FcConfig* config = Config();
    if (!config) return std::nullopt;
    Pattern pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    if (!query.family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(query.family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, query.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Outline fonts only: SDL_ttf scales them to any size.
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!query.language.empty()) {
        // The pattern stores its own copy of the set, so this one is destroyed right after it is
        // added. The character set below works the same way.
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(query.language.c_str()));
        FcPatternAddLangSet(pattern.get(), FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    if (query.sample != 0) {
        FcCharSet* chars = FcCharSetCreate();
        FcCharSetAddChar(chars, static_cast<FcChar32>(query.sample));
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, chars);
        FcCharSetDestroy(chars);
    }
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and the library's defaults second.
    if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(config, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;

    // The nearest match may be any font at all: keep it only when it is what was asked for.
    if (!query.family.empty()) {
        // A font can list several family names, so they are compared one by one, ignoring case:
        // "dejavu sans" accepts "DejaVu Sans". Weight and slant are checked only in this block;
        // without a family they merely steer the search.
        bool sameFamily = false;
        FcChar8* family = nullptr;
        for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i)
            if (Lower(reinterpret_cast<const char*>(family)) == Lower(query.family)) sameFamily = true;
        if (!sameFamily) return std::nullopt;
        int weight = 0;
        if (FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight) == FcResultMatch) {
            // Demibold and heavier count as bold, so a plain request refuses a demibold face. A
            // match that states no weight is let through.
            if (query.bold != (weight >= FC_WEIGHT_DEMIBOLD)) return std::nullopt;
        }
        int slant = 0;
        if (FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant) == FcResultMatch) {
            if (query.italic != (slant != FC_SLANT_ROMAN)) return std::nullopt;
        }
    }
    if (query.sample != 0) {
        FcCharSet* chars = nullptr;
        if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &chars) != FcResultMatch ||
            !FcCharSetHasChar(chars, static_cast<FcChar32>(query.sample)))
            return std::nullopt;
    }
    // When a sample is given, the character test above decides and the language only steers the
    // search.
    if (!query.language.empty() && query.sample == 0) {
        FcLangSet* langs = nullptr;
        if (FcPatternGetLangSet(match.get(), FC_LANG, 0, &langs) != FcResultMatch ||
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(query.language.c_str())) ==
                FcLangDifferentLang)
            return std::nullopt;
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    FontFile found;
    // The string belongs to the match pattern, so it is copied before that pattern is destroyed on
    // return.
    found.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch)
        found.index = std::max(0, index);
    if (!IsReadableFile(found.path)) return std::nullopt;
    return found;
}

std::optional<FontFile> FontLocator::Find(const FontQuery& query) {
    if (auto found = FindWithFontconfig(query)) return found;
    for (const auto& path : query.fixedPaths)
        if (IsReadableFile(path)) return FontFile{path, 0};
    return std::nullopt;
}

}  // namespace engine
