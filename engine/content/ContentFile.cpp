/*
 * Turns a content path into a checked file, folder or buffer. Find and FindFolder both go through
 * Locate, which normalizes the path, resolves links and compares the result with the resolved root
 * before the kind of entry is tested. The two readers share ReadCapped, which finds the file first
 * and then reads it under a byte limit. A null result with an empty error means absent, and
 * ReadCapped relies on that to word its own message.
 */
#include "engine/content/ContentFile.hpp"

#include <algorithm>
#include <fstream>

namespace engine {
namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Compares whole path components, not characters, so /data/content2 is not inside /data/content.
// Both paths must already be canonical, or a link or ".." could make the answer wrong. The root
// counts as inside itself.
bool IsInside(const fs::path& root, const fs::path& file) {
    auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return r == root.end();
}

}  // namespace

std::optional<std::string> ContentFile::NormalizePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return std::nullopt;
    std::string out;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // When no slash is left the rest becomes empty, which ends the loop after this last part.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        if (part == "." || part == "..") return std::nullopt;
        if (!out.empty()) out += '/';
        out += part;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

namespace {

// `relative` under `root` when it exists and, with every link followed, stays inside; `real` is
// where it really is.
std::optional<fs::path> Locate(const fs::path& root, std::string_view relative, bool folder, fs::path& real,
                               std::string* error) {
    // Cleared up front, so the silent null returns below read as "absent" and not as an older
    // failure.
    SetError(error, {});
    fs::path path = root;
    // Only a folder lookup may be given an empty path; for a file it goes on to NormalizePath,
    // which refuses it.
    if (!(folder && relative.empty())) {
        auto normal = ContentFile::NormalizePath(relative);
        if (!normal) {
            SetError(error, "'" + std::string(relative) + "' is not a content path");
            return std::nullopt;
        }
        path /= *normal;
    }
    std::error_code ec;
    // Fails for a missing file and for a dangling link, which are both simply absent.
    real = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    // The root is resolved as well: if it is itself reached through a link, the resolved file
    // would not begin with the unresolved root.
    fs::path realRoot = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    if (!IsInside(realRoot, real)) {
        SetError(error, std::string(relative) + " leads outside the content folder");
        return std::nullopt;
    }
    // Callers get the path as spelled under the root, while the resolved one goes out through
    // `real` for their type check.
    return path;
}

}  // namespace

std::optional<fs::path> ContentFile::Find(const fs::path& root, std::string_view relative,
                                          std::string* error) {
    fs::path real;
    auto file = Locate(root, relative, false, real, error);
    std::error_code ec;
    // On a failed query this is false too, so a file whose type can't be determined is refused.
    if (file && !fs::is_regular_file(real, ec)) {
        SetError(error, std::string(relative) + " is not a file");
        return std::nullopt;
    }
    return file;
}

std::optional<fs::path> ContentFile::FindFolder(const fs::path& root, std::string_view relative,
                                                std::string* error) {
    fs::path real;
    auto folder = Locate(root, relative, true, real, error);
    std::error_code ec;
    if (folder && !fs::is_directory(real, ec)) {
        SetError(error, std::string(relative) + " is not a folder");
        return std::nullopt;
    }
    return folder;
}

namespace {

// Reads a found file into `out`, no more than one byte past the cap: the file may have grown since
// it was measured.
template <class Buffer>
std::optional<Buffer> ReadCapped(const fs::path& root, std::string_view relative, std::size_t maxBytes,
                                 std::string* error) {
    std::string why;
    auto file = ContentFile::Find(root, relative, &why);
    if (!file) {
        SetError(error, why.empty() ? std::string(relative) + " not found in the content folder" : why);
        return std::nullopt;
    }
    const std::string tooLarge =
        std::string(relative) + " is larger than " + std::to_string(maxBytes) + " bytes";
    std::error_code ec;
    auto size = fs::file_size(*file, ec);
    // A failed size query is not fatal, since the read loop enforces the same cap.
    if (!ec && size > maxBytes) {
        SetError(error, tooLarge);
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        SetError(error, std::string(relative) + " couldn't be read");
        return std::nullopt;
    }
    Buffer out;
    // After a failed query `size` holds an error value, not a length to reserve.
    if (!ec) out.reserve(static_cast<std::size_t>(size));
    char buffer[64 * 1024];
    while (in && out.size() <= maxBytes) {
        // Asking for one byte beyond the cap tells a full file from an oversized one. With a cap
        // of 10, a 10-byte file ends at 10 and passes, while a longer one reaches 11 and is
        // refused below. The loop condition keeps the requested count at 1 or more.
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, maxBytes + 1 - out.size())));
        out.insert(out.end(), buffer, buffer + in.gcount());
    }
    if (out.size() > maxBytes) {
        SetError(error, tooLarge);
        return std::nullopt;
    }
    // Reaching the end sets the eof and fail bits in a normal read, so only the bad bit counts as
    // an error.
    if (in.bad()) {
        SetError(error, std::string(relative) + " couldn't be read");
        return std::nullopt;
    }
    // The lookup reported into `why`, so the caller's string may still hold an old message.
    SetError(error, {});
    return out;
}

}  // namespace

std::optional<std::string> ContentFile::ReadText(const fs::path& root, std::string_view relative,
                                                 std::string* error, std::size_t maxBytes) {
    return ReadCapped<std::string>(root, relative, maxBytes, error);
}

std::optional<std::vector<std::uint8_t>> ContentFile::ReadBytes(const fs::path& root,
                                                                std::string_view relative,
                                                                std::size_t maxBytes, std::string* error) {
    return ReadCapped<std::vector<std::uint8_t>>(root, relative, maxBytes, error);
}

}  // namespace engine
