#include "engine/data/EncryptedStore.hpp"

#include "engine/core/Log.hpp"
#include "engine/data/PlayerPrefs.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

using CipherKey = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

constexpr std::size_t HEX_KEY_LENGTH = crypto_secretbox_KEYBYTES * 2;
// First byte of every sealed value, so the format can change later without guessing.
constexpr unsigned char FORMAT_VERSION = 1;
constexpr std::size_t HEADER_BYTES = 1 + crypto_secretbox_NONCEBYTES;
// Domain of the per-name key derivation; changing it makes every stored value unreadable.
constexpr std::string_view SUBKEY_CONTEXT = "vornhal store value v1:";

struct StoreState {
    bool ready = false;
    CipherKey key{};
};

StoreState& State() {
    static StoreState state;
    return state;
}

std::string ErrnoText() { return std::strerror(errno); }

void Forget(StoreState& s) {
    sodium_memzero(s.key.data(), s.key.size());
    s.ready = false;
}

bool IsZero(const CipherKey& key) { return sodium_is_zero(key.data(), key.size()) == 1; }

bool DecodeHexKey(std::string_view text, CipherKey& out) {
    if (text.size() != HEX_KEY_LENGTH) return false;
    std::size_t length = 0;
    const char* end = nullptr;
    int rc = sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end);
    return rc == 0 && length == out.size() && end == text.data() + text.size();
}

std::string EncodeHexKey(const CipherKey& key) {
    std::array<char, HEX_KEY_LENGTH + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), key.data(), key.size());
    std::string text(hex.data(), HEX_KEY_LENGTH);
    sodium_memzero(hex.data(), hex.size());
    return text;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReadKeyFile(const fs::path& path, CipherKey& out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Log::Error("EncryptedStore: cannot read " + path.string() + ": " + ErrnoText());
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) {
        if (fchmod(fd, S_IRUSR | S_IWUSR) == 0) {
            Log::Warning("EncryptedStore: " + path.string() + " was readable by others; now owner only");
        } else {
            Log::Warning("EncryptedStore: " + path.string() + " is readable by others: " + ErrnoText());
        }
    }
    // A little room past the key for a trailing newline an editor may add.
    std::array<char, HEX_KEY_LENGTH + 8> buffer{};
    std::size_t size = 0;
    while (size < buffer.size()) {
        ssize_t n = read(fd, buffer.data() + size, buffer.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
    }
    close(fd);
    std::string_view text(buffer.data(), size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    bool ok = DecodeHexKey(text, out);
    sodium_memzero(buffer.data(), buffer.size());
    if (!ok) {
        Log::Error("EncryptedStore: " + path.string() + " does not hold a key of " +
                   std::to_string(HEX_KEY_LENGTH) + " hex characters; it is left as it is");
        return false;
    }
    if (IsZero(out)) {
        Log::Error("EncryptedStore: " + path.string() +
                   " holds an all-zero key, which keeps nothing secret; " +
                   "it is refused and left as it is");
        return false;
    }
    return true;
}

// Writes the new key to a private temporary file, then links it into place: a crash never leaves a
// half-written key file, and when two processes race the first link wins and the other reads it.
// `made` tells whether the key in `out` is the one made here.
bool CreateKeyFile(const fs::path& path, CipherKey& out, bool& made) {
    CipherKey fresh;
    randombytes_buf(fresh.data(), fresh.size());
    std::string hex = EncodeHexKey(fresh);
    hex += '\n';

    fs::path temp = path;
    temp += ".new." + std::to_string(getpid());
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const bool created = fd >= 0;
    bool ok = created;
    std::string failure;
    if (!ok) failure = ErrnoText();
    if (ok && !(WriteAll(fd, hex) && fsync(fd) == 0)) {
        ok = false;
        failure = ErrnoText();
    }
    if (created) close(fd);
    sodium_memzero(hex.data(), hex.size());

    bool raced = false;
    if (ok && link(temp.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) {
            raced = true;
        } else {
            ok = false;
            failure = ErrnoText();
        }
    }
    if (created) unlink(temp.c_str());
    if (!ok) {
        sodium_memzero(fresh.data(), fresh.size());
        Log::Error("EncryptedStore: cannot create " + path.string() + ": " + failure);
        return false;
    }
    if (raced) {
        sodium_memzero(fresh.data(), fresh.size());
        return ReadKeyFile(path, out);
    }
    // Make the new name durable too, not only the bytes.
    int dir = open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    out = fresh;
    sodium_memzero(fresh.data(), fresh.size());
    made = true;
    return true;
}

// Each key name gets its own cipher key, so a sealed value only opens under the name it was sealed for.
CipherKey SubKey(std::string_view name) {
    std::string message(SUBKEY_CONTEXT);
    message.append(name);
    CipherKey subKey;
    const CipherKey& master = State().key;
    crypto_generichash(subKey.data(), subKey.size(), reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), master.data(), master.size());
    return subKey;
}

std::string Seal(std::string_view name, std::string_view value) {
    std::vector<unsigned char> sealed(HEADER_BYTES + crypto_secretbox_MACBYTES + value.size());
    sealed[0] = FORMAT_VERSION;
    unsigned char* nonce = sealed.data() + 1;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    CipherKey subKey = SubKey(name);
    crypto_secretbox_easy(sealed.data() + HEADER_BYTES, reinterpret_cast<const unsigned char*>(value.data()),
                          value.size(), nonce, subKey.data());
    sodium_memzero(subKey.data(), subKey.size());

    const int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_encoded_len(sealed.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), variant);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<std::string> Unseal(std::string_view name, std::string_view text) {
    std::vector<unsigned char> sealed(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(sealed.data(), sealed.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (length < HEADER_BYTES + crypto_secretbox_MACBYTES || sealed[0] != FORMAT_VERSION) return std::nullopt;
    const unsigned char* nonce = sealed.data() + 1;
    const unsigned char* box = sealed.data() + HEADER_BYTES;
    std::size_t boxLength = length - HEADER_BYTES;
    std::string value(boxLength - crypto_secretbox_MACBYTES, '\0');
    CipherKey subKey = SubKey(name);
    int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(value.data()), box, boxLength, nonce,
                                        subKey.data());
    sodium_memzero(subKey.data(), subKey.size());
    if (rc != 0) return std::nullopt;
    return value;
}

std::string PrefKey(std::string_view key) { return std::string(EncryptedStore::PREF_PREFIX).append(key); }

constexpr std::string_view KEPT_SUFFIX = ".unreadable";

// "<key>.unreadable" and "<key>.unreadable.<n>" hold kept texts, which never open under their own name.
bool IsKeptCopy(std::string_view prefKey) {
    std::size_t at = prefKey.rfind(KEPT_SUFFIX);
    if (at == std::string_view::npos) return false;
    std::string_view rest = prefKey.substr(at + KEPT_SUFFIX.size());
    if (rest.empty()) return true;
    return rest.size() > 1 && rest[0] == '.' &&
           rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// Keeps an unreadable sealed text beside its key, so that it can still be opened if the key that
// sealed it comes back. The first copy is "<key>.unreadable"; a later, different text goes to
// "<key>.unreadable.2", ".3" and so on, so no copy is ever overwritten, and a text already kept under
// any of them is not kept again (an unreadable value is found again at every start).
// Returns the name the text is kept under, or "" when it already was.
std::string Keep(const std::string& prefKey, const std::string& text) {
    for (int n = 1;; ++n) {
        std::string name = prefKey + std::string(KEPT_SUFFIX);
        if (n > 1) name += "." + std::to_string(n);
        if (!PlayerPrefs::HasKey(name)) {
            PlayerPrefs::SetString(name, text);
            return name;
        }
        if (PlayerPrefs::GetString(name) == text) return {};
    }
}

std::string StoreKey(std::string_view prefKey) {
    return std::string(prefKey.substr(std::string_view(EncryptedStore::PREF_PREFIX).size()));
}

// Every stored value that does not open with the current key, each kept before anything can overwrite
// it. Returns their names, quoted, for the log.
std::vector<std::string> KeepUnreadableValues() {
    std::vector<std::string> names;
    for (const std::string& prefKey : PlayerPrefs::KeysWithPrefix(EncryptedStore::PREF_PREFIX)) {
        if (IsKeptCopy(prefKey)) continue;
        std::string name = StoreKey(prefKey);
        std::string text = PlayerPrefs::GetString(prefKey);
        if (Unseal(name, text)) continue;
        Keep(prefKey, text);
        names.push_back("'" + name + "'");
    }
    return names;
}

std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}

}  // namespace

bool EncryptedStore::Init(const fs::path& dataDirectory) {
    auto& s = State();
    Forget(s);
    if (sodium_init() < 0) {
        Log::Error("EncryptedStore: the cipher library failed to start");
        return false;
    }
    bool made = false;
    fs::path path;
    if (const char* setting = std::getenv(KEY_SETTING); setting && *setting) {
        if (!DecodeHexKey(setting, s.key)) {
            Forget(s);
            Log::Error(std::string("EncryptedStore: ") + KEY_SETTING + " must be " +
                       std::to_string(HEX_KEY_LENGTH) + " hex characters; encrypted values are unavailable");
            return false;
        }
        if (IsZero(s.key)) {
            Forget(s);
            Log::Error(std::string("EncryptedStore: ") + KEY_SETTING +
                       " is all zeros, which keeps nothing secret; encrypted values are unavailable");
            return false;
        }
        s.ready = true;
    } else {
        if (dataDirectory.empty()) {
            Log::Error(std::string("EncryptedStore: no data directory for the key file and no ") +
                       KEY_SETTING);
            return false;
        }
        path = dataDirectory / KEY_FILE_NAME;
        std::error_code ec;
        bool exists = fs::exists(path, ec);
        if (ec) {
            Log::Error("EncryptedStore: cannot check " + path.string() + ": " + ec.message());
            return false;
        }
        s.ready = exists ? ReadKeyFile(path, s.key) : CreateKeyFile(path, s.key, made);
        if (!s.ready) {
            Forget(s);
            return false;
        }
    }

    // A lost or replaced key must not silently cost the values sealed with the old one.
    std::vector<std::string> unreadable = KeepUnreadableValues();
    const bool one = unreadable.size() == 1;
    const std::string count = std::to_string(unreadable.size()) + (one ? " stored value" : " stored values");
    const std::string kept = "; " + std::string(one ? "its sealed text is" : "their sealed texts are") +
                             " kept under the same key plus \"" + std::string(KEPT_SUFFIX) + "\"";
    if (!unreadable.empty() && made) {
        Log::Error("EncryptedStore: made a new key in " + path.string() + ", but " + count +
                   (one ? " was" : " were") + " sealed with another key: " + Join(unreadable) + kept);
    } else if (!unreadable.empty()) {
        Log::Error("EncryptedStore: " + count + (one ? " does" : " do") +
                   " not open with the current key (lost, replaced or damaged): " + Join(unreadable) + kept);
    } else if (made) {
        Log::Info("EncryptedStore: made a new key in " + path.string());
    }
    return true;
}

bool EncryptedStore::IsReady() { return State().ready; }

bool EncryptedStore::Has(std::string_view key) { return PlayerPrefs::HasKey(PrefKey(key)); }

std::optional<std::string> EncryptedStore::Get(std::string_view key) {
    std::string prefKey = PrefKey(key);
    if (!PlayerPrefs::HasKey(prefKey)) return std::nullopt;
    if (!State().ready) {
        Log::Error("EncryptedStore: no key to read '" + std::string(key) + "'");
        return std::nullopt;
    }
    // A value of another type reads as the empty text, which never unseals.
    std::optional<std::string> value = Unseal(key, PlayerPrefs::GetString(prefKey));
    if (!value) {
        Log::Error("EncryptedStore: the value of '" + std::string(key) +
                   "' is unreadable (tampered, damaged or sealed with another key)");
    }
    return value;
}

bool EncryptedStore::Set(std::string_view key, std::string_view value) {
    if (!State().ready) {
        Log::Error("EncryptedStore: no key to store '" + std::string(key) + "'");
        return false;
    }
    std::string prefKey = PrefKey(key);
    if (PlayerPrefs::HasKey(prefKey)) {
        std::string earlier = PlayerPrefs::GetString(prefKey);
        if (!Unseal(key, earlier)) {
            // Init has named the values it kept already; only a newly kept one is news.
            std::string keptAs = Keep(prefKey, earlier);
            if (!keptAs.empty()) {
                Log::Error("EncryptedStore: the earlier value of '" + std::string(key) +
                           "' is unreadable; its sealed text is kept under '" + StoreKey(keptAs) +
                           "' before it is replaced");
            }
        }
    }
    PlayerPrefs::SetString(prefKey, Seal(key, value));
    return true;
}

void EncryptedStore::ResetForTests() { Forget(State()); }

}  // namespace engine
