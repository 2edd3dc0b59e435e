// Application::OpenURL: the one way the game opens a link. Only https to a valid host name or
// address everywhere, and store links ("market://") on the mobile platform; anything else is
// refused and logged. Headless runs open nothing and only journal what would have opened (the log
// copy shows the scheme and host only).

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/ServiceJournal.hpp"

namespace engine {
namespace {

constexpr const char* SERVICE = "UrlOpener";

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Dotted decimal, four parts of 0 to 255 without leading zeros.
bool IsIpv4Address(std::string_view host) {
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        std::string_view part = host.substr(start, end - start);
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), IsDigit)) return false;
        if (part.size() > 1 && part[0] == '0') return false;
        if (std::stoi(std::string(part)) > 255) return false;
        ++parts;
        start = end + 1;
    }
    return parts == 4;
}

// The number of colon-separated groups of 1 to 4 hex digits, or -1 when that is not what it is.
int HexGroups(std::string_view text) {
    int groups = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(':', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view group = text.substr(start, end - start);
        if (group.empty() || group.size() > 4 || !std::all_of(group.begin(), group.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            }))
            return -1;
        ++groups;
        start = end + 1;
    }
    return groups;
}

// "[...]" of up to eight hex groups and colons (with at most one "::"), the last two groups
// possibly written as a dotted IPv4 address.
bool IsIpv6Literal(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    std::string_view inner = host.substr(1, host.size() - 2);
    int wanted = 8;
    if (inner.find('.') != std::string_view::npos) {
        const std::size_t lastColon = inner.rfind(':');
        if (lastColon == std::string_view::npos || !IsIpv4Address(inner.substr(lastColon + 1))) return false;
        // Keep "::" whole when the address follows it.
        inner = inner.substr(0, lastColon > 0 && inner[lastColon - 1] == ':' ? lastColon + 1 : lastColon);
        wanted = 6;
    }
    const std::size_t gap = inner.find("::");
    if (gap == std::string_view::npos) return HexGroups(inner) == wanted;
    const int left = gap == 0 ? 0 : HexGroups(inner.substr(0, gap));
    const std::string_view tail = inner.substr(gap + 2);
    const int right = tail.empty() ? 0 : HexGroups(tail);
    return left >= 0 && right >= 0 && left + right < wanted;
}

// Letters, digits and inner hyphens in dot-separated labels of up to 63 characters, 253 in all;
// a trailing dot is allowed. Anything else (quotes, "$(...)", a backslash, an encoded byte) is not
// a host, whatever a browser might make of it.
bool IsHostName(std::string_view host) {
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63) return false;
        if (label.front() == '-' || label.back() == '-') return false;
        if (!std::all_of(label.begin(), label.end(), [](char c) { return IsAlnum(c) || c == '-'; }))
            return false;
        start = end + 1;
    }
    // An all-numeric name is an address, and must then be a valid one.
    const bool numeric = std::all_of(host.begin(), host.end(), [](char c) { return IsDigit(c) || c == '.'; });
    return !numeric || IsIpv4Address(host);
}

// Why the authority part ("host" or "host:port") of an https link is refused, or nullopt.
std::optional<std::string> AuthorityRefusal(std::string_view authority) {
    if (authority.empty()) return "it has no host";
    // A link that names a user first shows one host and opens another.
    if (authority.find('@') != std::string_view::npos) return "it has user info before the host";
    std::string_view host = authority;
    std::string_view port;
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return "it has no valid host";
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!port.empty() && port.front() != ':') return "it has no valid host";
        if (!IsIpv6Literal(host)) return "it has no valid host";
    } else {
        const std::size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon);
            host = host.substr(0, colon);
        }
        if (!IsHostName(host)) return "it has no valid host";
    }
    if (!port.empty()) {
        port.remove_prefix(1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit) ||
            std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535)
            return "it has no valid port";
    }
    return std::nullopt;
}

// The reason a URL may not be opened, or nullopt when it may.
std::optional<std::string> Refusal(std::string_view url) {
    if (url.empty()) return "it is empty";
    for (unsigned char c : url) {
        // Whitespace or a control character could split the command line or hide a second target;
        // anything beyond ASCII must arrive percent-encoded.
        if (c <= 0x20 || c == 0x7F) return "it contains whitespace or a control character";
        if (c >= 0x80) return "it contains characters beyond ASCII (they must be percent-encoded)";
        // Browsers read a backslash as a slash, so it could end the host where this check did not.
        if (c == '\\') return "it contains a backslash";
    }
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "it has no scheme";
    std::string scheme = Lower(url.substr(0, colon));
    bool validScheme = std::isalpha(static_cast<unsigned char>(scheme[0])) != 0;
    for (char c : scheme)
        validScheme =
            validScheme && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
    if (!validScheme) return "it has no valid scheme";
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "https") {
        if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') return "it has no host";
        return AuthorityRefusal(rest.substr(2, rest.find_first_of("/?#", 2) - 2));
    }
    if (scheme == "market") {
        if (!Application::isMobilePlatform()) return "store links open only on the mobile platform";
        if (rest.substr(0, 2) != "//" || rest.size() < 3) return "it is not a store page";
        return std::nullopt;
    }
    return "the scheme \"" + scheme + "\" is not allowed";
}

}  // namespace

bool Application::OpenURL(std::string_view url) {
    if (auto reason = Refusal(url)) {
        // The URL itself stays out of the log: a refused link may carry an address or a token.
        ServiceJournal::Record(SERVICE, "Refused", {std::string(url), *reason}, false);
        Log::Warning("Application.OpenURL: refused a link: " + *reason);
        return false;
    }
    ServiceJournal::Record(SERVICE, "OpenURL", {std::string(url)});
    if (isHeadless()) return true;
    std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Error(std::string("Application.OpenURL: the system could not open the link: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
