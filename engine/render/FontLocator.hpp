#pragma once
// Finds the game's font files on the system through fontconfig, so the text renders wherever the
// fonts are installed, not only at one distribution's paths. A face is asked for by family (with
// weight and slant) or, for the CJK fallback, by the language it must cover; fontconfig's answer is
// taken only when it really is that family or really covers a sample character (its nearest match
// may be any font). When it has nothing, fixed paths are tried in order.

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct FontFile {
    std::string path;
    int index = 0;  // the face within a collection (.ttc)
};

struct FontQuery {
    std::string family;  // "DejaVu Sans"; empty: any family that covers `language`
    bool bold = false;
    bool italic = false;
    std::string language;                 // "zh-cn": the face must cover that language
    char32_t sample = 0;                  // a character the face must have (0: none asked)
    std::vector<std::string> fixedPaths;  // the last resort, in order
};

class FontLocator {
public:
    // The face for the query, or nothing when neither fontconfig nor a fixed path has it.
    static std::optional<FontFile> Find(const FontQuery& query);
    // Fontconfig's answer alone (no fixed paths).
    static std::optional<FontFile> FindWithFontconfig(const FontQuery& query);
};

}  // namespace engine
