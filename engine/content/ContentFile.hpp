#pragma once
// One file of a content folder, read the careful way. Content paths are relative, use '/', and
// never climb out of the folder, neither with ".." nor through a link: every link on the way
// must end inside the folder too. Text reads are capped, so a runaway file (or a link to a
// device) cannot eat the memory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ContentFile {
public:
    // Caps by kind of file, each far above the largest the game has: a file past its cap is refused
    // before it is read. Text covers every JSON format (scenes, templates, clips, skeletons, ...).
    static constexpr std::size_t MAX_TEXT_BYTES = std::size_t{16} << 20;
    // PNG and SVG: a texture is at most 8192 pixels a side.
    static constexpr std::size_t MAX_IMAGE_BYTES = std::size_t{64} << 20;
    // WAV and Ogg Vorbis: minutes of music.
    static constexpr std::size_t MAX_AUDIO_BYTES = std::size_t{64} << 20;
    // TrueType and OpenType faces and collections, CJK ones included.
    static constexpr std::size_t MAX_FONT_BYTES = std::size_t{64} << 20;

    // "Units//Ok/" is "Units/Ok". Null for a path that is empty, absolute, or has a "." or ".."
    // part or a backslash.
    static std::optional<std::string> NormalizePath(std::string_view path);

    // The file at `relative` (extension included) under `root`. Null when there is no such
    // file (`error` left empty) or when it is refused (`error` says why, naming the path).
    static std::optional<std::filesystem::path> Find(const std::filesystem::path& root,
                                                     std::string_view relative, std::string* error = nullptr);

    // The same for a folder ("" is the root itself).
    static std::optional<std::filesystem::path> FindFolder(const std::filesystem::path& root,
                                                           std::string_view relative,
                                                           std::string* error = nullptr);

    // The whole text of such a file. Null, with the reason in `error`, when it is missing,
    // refused, larger than `maxBytes` or unreadable.
    static std::optional<std::string> ReadText(const std::filesystem::path& root, std::string_view relative,
                                               std::string* error = nullptr,
                                               std::size_t maxBytes = MAX_TEXT_BYTES);

    // The same for a binary file (an image, a sound, a font), with the cap of its kind.
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& root,
                                                              std::string_view relative, std::size_t maxBytes,
                                                              std::string* error = nullptr);
};

}  // namespace engine
