// Application::OpenURL: the one way the game opens a link. Only https everywhere, and store links
// ("market://") on the mobile platform; anything else is refused and logged. Headless runs open
// nothing and only journal what would have opened.

#include <SDL.h>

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

// The reason a URL may not be opened, or nullopt when it may.
std::optional<std::string> Refusal(std::string_view url) {
    if (url.empty()) return "it is empty";
    for (unsigned char c : url) {
        // Whitespace or a control character could split the command line or hide a second target;
        // anything beyond ASCII must arrive percent-encoded.
        if (c <= 0x20 || c == 0x7F) return "it contains whitespace or a control character";
        if (c >= 0x80) return "it contains characters beyond ASCII (they must be percent-encoded)";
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
        return std::nullopt;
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
