/*
 * Keeps a bounded, in-memory list of the calls made to the services and logs each one with private
 * data masked. Record writes the log line from a masked copy and then stores the call with its
 * original arguments, which the query methods search. Masking goes argument by argument: text that
 * parses as JSON is masked by key and value, other text passes through the URL, credential and
 * e-mail passes in turn. Text taken from the entries has not been masked, so it must go through
 * MaskForLog before it is printed.
 */
#include "engine/services/ServiceJournal.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/data/Json.hpp"

namespace engine {
namespace {

// Entries stand in the order they were recorded, oldest first; trimming and Last depend on that.
std::vector<ServiceCall>& Journal() {
    static std::vector<ServiceCall> entries;
    return entries;
}

// Unlike the <cctype> functions, these tests ignore the locale and accept negative char values.
// Bytes outside ASCII are neither letters nor digits, so they separate words.
bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
char ToLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsNameChar(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '_' || c == '-' || c == '.'; }
bool IsLocalPartChar(char c) {
    return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool IsDomainChar(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '-' || c == '.'; }
bool IsSchemeChar(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.'; }

// Words that mark a name as holding a credential, also when glued together ("authToken",
// "api_key", "X-Auth-Token", "ACCESS_TOKEN", "authtoken").
bool IsCredentialWord(std::string_view word) {
    static constexpr std::string_view WORDS[] = {
        "token",         "tokens",     "key",         "keys",        "apikey",       "password",
        "passwords",     "passwd",     "pwd",         "pass",        "passcode",     "passphrase",
        "secret",        "secrets",    "auth",        "authtoken",   "authkey",      "oauth",
        "authorization", "credential", "credentials", "accesstoken", "refreshtoken", "sessiontoken",
        "secretkey",     "privatekey", "bearer"};
    for (std::string_view w : WORDS)
        if (word == w) return true;
    return false;
}

// Splits at anything but letters and digits and at camel-case humps: "APIKey" is "api" and "key".
bool IsCredentialName(std::string_view name) {
    std::string word;
    // Tests the word collected so far and starts a new one. Separators in a row give an empty
    // word, which matches nothing.
    auto flush = [&word]() {
        bool hit = IsCredentialWord(word);
        word.clear();
        return hit;
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!IsAsciiAlpha(c) && !IsAsciiDigit(c)) {
            if (flush()) return true;
            continue;
        }
        const bool hump = i > 0 && IsAsciiUpper(c) &&
                          (IsAsciiLower(name[i - 1]) ||
                           (IsAsciiUpper(name[i - 1]) && i + 1 < name.size() && IsAsciiLower(name[i + 1])));
        if (hump && flush()) return true;
        word += ToLower(c);
    }
    // The last word has no separator after it, so it is tested here.
    return flush();
}

// A whole argument that is only a name, as a key passed before its value.
bool IsBareCredentialName(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsNameChar) && IsCredentialName(text);
}

// Scheme and host only: a path, a query or user info may carry a token or an address.
std::string UrlForLog(std::string_view url) {
    const std::size_t colon = url.find(':');
    std::string out(url.substr(0, colon));
    out += ':';
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return out;
    // The search starts behind the two slashes. If no delimiter follows, npos - 2 is still far
    // beyond the end and substr cuts it to the rest of the text.
    std::string_view authority = rest.substr(2, rest.find_first_of("/?#\\", 2) - 2);
    // "user:pw@host:8080" becomes "host:8080" here and "host" once the port is cut.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    // A bracketed IPv6 host contains colons, so it is cut after the bracket instead of at the
    // first colon. Without a closing bracket npos + 1 wraps to 0 and the host is left out.
    if (!authority.empty() && authority[0] == '[') {
        authority = authority.substr(0, authority.find(']') + 1);
    } else if (const std::size_t port = authority.find(':'); port != std::string_view::npos) {
        authority = authority.substr(0, port);
    }
    return out + "//" + std::string(authority);
}

// Replaces every URL inside the text ("scheme://..." up to a space or a quote) by its scheme and
// host.
std::string MaskUrls(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t sep = text.find("://"); sep != std::string_view::npos; sep = text.find("://", sep + 3)) {
        // Walks back over the scheme, but not into text that has already been copied.
        std::size_t start = sep;
        while (start > copied && IsSchemeChar(text[start - 1])) --start;
        if (start == sep || !IsAsciiAlpha(text[start])) continue;
        std::size_t end = sep + 3;
        // The cast keeps bytes above 0x7f, negative where char is signed, from ending the URL
        // early.
        while (end < text.size() && static_cast<unsigned char>(text[end]) > 0x20 && text[end] != '"' &&
               text[end] != '\'' && text[end] != '>')
            ++end;
        out.append(text.substr(copied, start - copied));
        out += UrlForLog(text.substr(start, end - start));
        copied = end;
        // The loop adds 3 before searching again, so the search resumes exactly at the end of this
        // URL.
        sep = end - 3;
    }
    out.append(text.substr(copied));
    return out;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// "name=value" and "name: value" where the name is credential-like (also quoted, as in JSON that
// did not parse): the value, up to its closing quote or else to the next '&', ';', ',' or line
// end, becomes ***.
std::string MaskCredentialPairs(std::string_view text) {
    // In "password=abc&x=1" the sign is at 8 and the value runs from 9 to 12. The output receives
    // "password=" and "***", copying resumes at 12, and the result is "password=***&x=1".
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=' && text[i] != ':') continue;
        std::size_t nameEnd = i;
        // Steps over the closing quote of a quoted name, as in "token": "abc".
        if (nameEnd > copied && IsQuote(text[nameEnd - 1])) --nameEnd;
        std::size_t nameStart = nameEnd;
        while (nameStart > copied && IsNameChar(text[nameStart - 1])) --nameStart;
        if (nameStart == nameEnd || !IsCredentialName(text.substr(nameStart, nameEnd - nameStart))) continue;
        std::size_t valueStart = i + 1;
        while (valueStart < text.size() && text[valueStart] == ' ') ++valueStart;
        std::size_t valueEnd = valueStart;
        if (valueStart < text.size() && IsQuote(text[valueStart])) {
            const char quote = text[valueStart++];
            // The opening quote is copied with the name and the closing one with the rest, so both
            // stay around the ***. If the closing quote is missing, everything to the end is
            // masked.
            valueEnd = std::min(text.find(quote, valueStart), text.size());
        } else {
            while (valueEnd < text.size() &&
                   std::string_view("&;,\r\n").find(text[valueEnd]) == std::string_view::npos)
                ++valueEnd;
        }
        if (valueEnd == valueStart) continue;
        out.append(text.substr(copied, valueStart - copied));
        out += "***";
        copied = valueEnd;
        // The loop's increment then lands on the first character after the value, so signs inside
        // the value are not examined.
        i = valueEnd > 0 ? valueEnd - 1 : 0;
    }
    out.append(text.substr(copied));
    return out;
}

// "jane.doe@example.com" (also with the @ percent-encoded) becomes "j***@example.com".
std::string MaskEmailAddresses(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t atLength = 0;
        if (text[i] == '@') {
            atLength = 1;
        } else if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '4' && text[i + 2] == '0') {
            atLength = 3;
        }
        if (atLength == 0) {
            ++i;
            continue;
        }
        std::size_t localStart = i;
        while (localStart > copied && IsLocalPartChar(text[localStart - 1])) --localStart;
        std::size_t domainEnd = i + atLength;
        while (domainEnd < text.size() && IsDomainChar(text[domainEnd])) ++domainEnd;
        // A full stop or hyphen that ends a sentence is not part of the domain and stays in the
        // text.
        while (domainEnd > i + atLength && (text[domainEnd - 1] == '.' || text[domainEnd - 1] == '-'))
            --domainEnd;
        std::string_view domain = text.substr(i + atLength, domainEnd - i - atLength);
        const std::size_t lastDot = domain.rfind('.');
        // Needs something before the sign and a last dot that is not the first character, with at
        // least two letters after it. For "b.com" 5 - 1 is 4 and passes; for "b.c" 3 - 1 is 2 and
        // does not.
        const bool isAddress = localStart < i && lastDot != std::string_view::npos && lastDot > 0 &&
                               domain.size() - lastDot > 2 &&
                               std::all_of(domain.begin() + static_cast<std::ptrdiff_t>(lastDot) + 1,
                                           domain.end(), IsAsciiAlpha);
        if (!isAddress) {
            i += atLength;
            continue;
        }
        out.append(text.substr(copied, localStart - copied));
        out += text[localStart];
        out += "***";
        // Copies the sign as it was written, so an encoded %40 stays encoded.
        out.append(text.substr(i, domainEnd - i));
        copied = domainEnd;
        i = domainEnd;
    }
    out.append(text.substr(copied));
    return out;
}

// Declared ahead because MaskText and MaskJson call each other: a string inside JSON may itself
// hold JSON.
std::string MaskText(std::string_view text);

void MaskJson(Json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Whatever stands under a credential name is replaced whole, objects and lists
            // included. Null stays, which shows that no value was set.
            if (IsCredentialName(it.key()) && !it->is_null())
                *it = "***";
            else
                MaskJson(*it);
        }
    } else if (value.is_array()) {
        for (Json& item : value) MaskJson(item);
    } else if (value.is_string()) {
        value = MaskText(value.get<std::string>());
    }
}

std::string MaskText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (text[first] == '{' || text[first] == '[')) {
        // Parsed text is written out again by Dump, so its spacing in the log can differ from the
        // argument. Text that only looks like JSON falls through to the plain passes.
        if (auto parsed = json::Parse(text)) {
            MaskJson(*parsed);
            return json::Dump(*parsed);
        }
    }
    // URLs are shortened first, so the other two passes meet only their scheme and host.
    return MaskEmailAddresses(MaskCredentialPairs(MaskUrls(text)));
}

}  // namespace

// Gives one entry per argument in the same order: "Set", "authToken", "abc" becomes "Set",
// "authToken", "***". The preceding name is tested in its original form, and an empty value stays
// visibly empty.
std::vector<std::string> ServiceJournal::MaskForLog(const std::vector<std::string>& arguments) {
    std::vector<std::string> out;
    out.reserve(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A credential's name passed on its own is followed by its value ("Set", "authToken", ...).
        if (i > 0 && IsBareCredentialName(arguments[i - 1]) && !arguments[i].empty())
            out.emplace_back("***");
        else
            out.push_back(MaskText(arguments[i]));
    }
    return out;
}

// With logArguments false the log line holds only the service and call, but the entry still keeps
// the arguments.
void ServiceJournal::Record(std::string_view service, std::string_view call,
                            std::vector<std::string> arguments, bool logArguments) {
    std::string line = "Services: " + std::string(service) + "." + std::string(call);
    if (logArguments && !arguments.empty()) {
        const std::vector<std::string> masked = MaskForLog(arguments);
        line += "(";
        for (std::size_t i = 0; i < masked.size(); ++i) {
            if (i > 0) line += ", ";
            line += masked[i];
        }
        line += ")";
    }
    Log::Info(line);

    auto& entries = Journal();
    // Dropping the oldest tenth at once means the remaining entries are shifted once in many
    // records instead of at each one. A capacity of 1000 would lose 100.
    if (entries.size() >= CAPACITY) entries.erase(entries.begin(), entries.begin() + CAPACITY / 10);
    // The arguments are moved away here, so the log line has to be built before this.
    entries.push_back({std::string(service), std::string(call), std::move(arguments), Time::frameCount()});
}

// This is the live list, not a copy: a later Record or Clear changes it and can invalidate
// iterators. The filtered queries return copies.
const std::vector<ServiceCall>& ServiceJournal::Entries() { return Journal(); }

std::vector<ServiceCall> ServiceJournal::Entries(std::string_view service) {
    std::vector<ServiceCall> out;
    for (const ServiceCall& c : Journal())
        if (c.service == service) out.push_back(c);
    return out;
}

std::vector<ServiceCall> ServiceJournal::Calls(std::string_view service, std::string_view call) {
    std::vector<ServiceCall> out;
    for (const ServiceCall& c : Journal())
        if (c.service == service && c.call == call) out.push_back(c);
    return out;
}

// Calls already dropped to make room are not counted.
int ServiceJournal::Count(std::string_view service, std::string_view call) {
    int n = 0;
    for (const ServiceCall& c : Journal())
        if (c.service == service && c.call == call) ++n;
    return n;
}

// Searches from the newest entry backwards and returns a copy, which stays valid when the journal
// changes.
std::optional<ServiceCall> ServiceJournal::Last(std::string_view service, std::string_view call) {
    const auto& entries = Journal();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->service == service && it->call == call) return *it;
    return std::nullopt;
}

void ServiceJournal::Clear() { Journal().clear(); }

}  // namespace engine
