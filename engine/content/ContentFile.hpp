#pragma once
// One file of a content folder, read the careful way. Content paths are relative, use '/', and
// never climb out of the folder, neither with ".." nor through a link: every link on the way
// must end inside the folder too. Text reads are capped, so a runaway file (or a link to a
// device) cannot eat the memory.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ContentFile {
public:
    // Far above any scene, template or settings file the game has.
    static constexpr std::size_t MAX_TEXT_BYTES = std::size_t{16} << 20;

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
};

}  // namespace engine
