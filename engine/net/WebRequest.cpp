#include "engine/net/WebRequest.hpp"

#include "engine/core/Log.hpp"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <string_view>

namespace engine {
namespace {

constexpr std::size_t MAX_LOGGED_URL = 200;

bool IsTokenChar(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Tabs are legal inside a value; any other control byte (above all CR and LF, which would let a
// value start a header of its own) is refused.
bool IsValueChar(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool HasHeader(const WebHeaders& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return SameName(h.first, name); });
}

// Cuts text for the log at its first control character (what follows one is not a URL any more)
// and at a sane length.
std::string Trimmed(std::string_view text) {
    const auto control = std::find_if(text.begin(), text.end(), [](char c) {
        return !IsValueChar(static_cast<unsigned char>(c)) || c == '\t';
    });
    std::string out(text.substr(0, static_cast<std::size_t>(control - text.begin())));
    if (out.size() > MAX_LOGGED_URL) {
        std::size_t cut = MAX_LOGGED_URL;
        // Never split a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out = out.substr(0, cut) + "...";
    }
    return out;
}

// What the log says of a URL that cannot be parsed: its scheme at most, when it is followed by
// "://" (in "name:password@host" the name is no scheme). Anything after it may be user info, a
// path or a query that only looks broken, and may carry an address or a token.
std::string MalformedUrlForLog(std::string_view url) {
    const std::size_t colon = url.find("://");
    const bool hasScheme =
        colon != std::string_view::npos && colon > 0 && colon <= 16 &&
        std::isalpha(static_cast<unsigned char>(url[0])) != 0 &&
        std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
        });
    return hasScheme ? "(malformed " + std::string(url.substr(0, colon)) + " URL)" : "(malformed URL)";
}

class UrlParts {
public:
    UrlParts() : handle(curl_url()) {}
    ~UrlParts() { curl_url_cleanup(handle); }
    UrlParts(const UrlParts&) = delete;
    UrlParts& operator=(const UrlParts&) = delete;

    // Any scheme parses, so that a wrong one is reported as such rather than as a malformed URL.
    CURLUcode Parse(const std::string& url) {
        if (handle == nullptr) return CURLUE_OUT_OF_MEMORY;
        if (url.find('\0') != std::string::npos) return CURLUE_MALFORMED_INPUT;
        return curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
    }

    std::string Part(CURLUPart part) const {
        char* value = nullptr;
        std::string out;
        if (curl_url_get(handle, part, &value, 0) == CURLUE_OK && value != nullptr) out = value;
        curl_free(value);
        return out;
    }

private:
    CURLU* handle;
};

// Scheme and host only: a path, a query or user info may carry a token or a player's address.
std::string LoggedUrl(const std::string& url) {
    UrlParts parts;
    if (parts.Parse(url) != CURLUE_OK) return MalformedUrlForLog(url);
    const std::string host = parts.Part(CURLUPART_HOST);
    if (host.empty()) return MalformedUrlForLog(url);
    return Trimmed(parts.Part(CURLUPART_SCHEME) + "://" + host);
}

bool IsTlsError(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return true;
        default:
            return false;
    }
}

}  // namespace

const char* WebResultName(WebResult result) {
    switch (result) {
        case WebResult::PENDING:
            return "pending";
        case WebResult::REPLY:
            return "reply";
        case WebResult::CANNOT_CONNECT:
            return "could not connect";
        case WebResult::REFUSED:
            return "connection refused";
        case WebResult::TIMED_OUT:
            return "timed out";
        case WebResult::TLS_FAILURE:
            return "TLS failure";
        case WebResult::TOO_LARGE:
            return "reply too large";
        case WebResult::CANCELLED:
            return "cancelled";
        case WebResult::INVALID_REQUEST:
            return "invalid request";
        case WebResult::FAILED:
            return "failed";
    }
    return "failed";
}

struct WebRequest::Impl {
    struct Registry {
        bool globalReady = false;
        CURLM* multi = nullptr;
        // Requests that have not finished yet; an owner's destructor takes its request out.
        std::vector<Impl*> live;
        // Set up and waiting, oldest first, for one of the MAX_CONCURRENT_TRANSFERS slots.
        std::vector<Impl*> waiting;
        int transferring = 0;
        // Requests whose callback was set after they finished.
        std::vector<std::weak_ptr<WebRequest>> lateCallbacks;
    };

    WebRequest* owner = nullptr;
    std::string method;
    std::string url;
    std::string loggedUrl;
    bool isPost = false;
    std::string requestBody;
    WebRequestOptions options;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The body so far; it becomes `body` only when the whole reply is in.
    std::string received;
    bool overCap = false;
    bool outOfMemory = false;
    int descriptorErrno = 0;  // EMFILE or ENFILE when a socket could not be made
    bool inMulti = false;

    // A request refused before it was sent keeps its reason here until PollAll delivers it.
    std::string rejection;
    WebResult rejectAs = WebResult::INVALID_REQUEST;

    WebResult result = WebResult::PENDING;
    int status = 0;
    std::string body;
    std::string error;
    Callback callback;

    // Never destroyed, so that requests held by other statics can still clean up at exit.
    static Registry& State() {
        static Registry* registry = new Registry();
        return *registry;
    }

    static bool EnsureStarted() {
        Registry& s = State();
        if (!s.globalReady) {
            if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
            s.globalReady = true;
        }
        if (s.multi == nullptr) s.multi = curl_multi_init();
        return s.multi != nullptr;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t bytes = size * count;
        if (bytes > self->options.maxBodyBytes - self->received.size()) {
            self->overCap = true;
            return 0;  // anything short of `bytes` aborts the transfer
        }
        try {
            self->received.append(data, bytes);
        } catch (const std::exception&) {
            self->outOfMemory = true;
            return 0;
        }
        return bytes;
    }

    // The library's own socket call, except that running out of descriptors is remembered: the
    // library would report it as a host it could not connect to.
    static curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
        auto* self = static_cast<Impl*>(user);
        const curl_socket_t fd =
            ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd == CURL_SOCKET_BAD && (errno == EMFILE || errno == ENFILE)) self->descriptorErrno = errno;
        return fd;
    }

    std::string Describe() const { return method + " " + loggedUrl; }

    std::string Validate(const WebHeaders& headers) const {
        UrlParts parts;
        const CURLUcode parsed = parts.Parse(url);
        if (parsed != CURLUE_OK) return std::string("malformed URL (") + curl_url_strerror(parsed) + ")";
        const std::string scheme = parts.Part(CURLUPART_SCHEME);
        if (scheme != "http" && scheme != "https") {
            return "scheme \"" + scheme + "\" is not allowed, only http and https";
        }
        if (options.connectTimeout.count() <= 0) return "the connect timeout must be positive";
        if (options.totalTimeout.count() <= 0) return "the total timeout must be positive";
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const auto& [name, value] = headers[i];
            const bool nameOk = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
                return IsTokenChar(static_cast<unsigned char>(c));
            });
            // A bad name is not echoed: it may be a value passed in the wrong place.
            if (!nameOk) return "header " + std::to_string(i + 1) + " has an invalid name";
            const bool valueOk = std::all_of(value.begin(), value.end(), [](char c) {
                return IsValueChar(static_cast<unsigned char>(c));
            });
            if (!valueOk) return "header \"" + name + "\" has a control character in its value";
        }
        return {};
    }

    bool AppendHeader(const std::string& line) {
        curl_slist* grown = curl_slist_append(headerList, line.c_str());
        if (grown == nullptr) return false;
        headerList = grown;
        return true;
    }

    // Returns why the transfer could not be set up; empty when it was added to the multi handle.
    std::string Begin(const WebHeaders& headers) {
        if (!EnsureStarted()) return "the HTTP library could not start";
        easy = curl_easy_init();
        if (easy == nullptr) return "could not create a transfer";

        for (const auto& [name, value] : headers) {
            // "Name;" is how the library sends a header with an empty value ("Name:" would remove it).
            if (!AppendHeader(value.empty() ? name + ";" : name + ": " + value)) return "out of memory";
        }
        if (isPost) {
            // Without these the library would label the body as a form and hold large bodies back
            // waiting for a 100-continue.
            if (!HasHeader(headers, "Content-Type") && !AppendHeader("Content-Type:")) return "out of memory";
            if (!HasHeader(headers, "Expect") && !AppendHeader("Expect:")) return "out of memory";
        }

        const auto bodyCap = static_cast<curl_off_t>(
            std::min<std::size_t>(options.maxBodyBytes, std::numeric_limits<curl_off_t>::max()));
        CURLcode rc = CURLE_OK;
        auto check = [&rc](CURLcode code) {
            if (rc == CURLE_OK) rc = code;
        };
        check(curl_easy_setopt(easy, CURLOPT_URL, url.c_str()));
        check(curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(this)));
        check(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer));
        check(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
#if LIBCURL_VERSION_NUM >= 0x075500
        check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
        check(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
#else
        check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)));
        check(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS,
                               static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)));
#endif
        check(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
        check(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
        check(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
        if (!options.trustedCertificatesFile.empty()) {
            check(curl_easy_setopt(easy, CURLOPT_CAINFO, options.trustedCertificatesFile.c_str()));
            // Only that file: the system's folder of certificates would widen the trust again.
            check(curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<char*>(nullptr)));
        }
        check(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                               static_cast<long>(options.connectTimeout.count())));
        check(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count())));
        check(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody));
        check(curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(this)));
        check(curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Impl::OpenSocket));
        check(curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, static_cast<void*>(this)));
        // Stops early when the announced length is already over the cap (0 would mean no limit;
        // the write callback covers that case and replies without a length).
        if (bodyCap > 0) check(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, bodyCap));
        if (headerList != nullptr) check(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList));
        if (isPost) {
            check(curl_easy_setopt(easy, CURLOPT_POST, 1L));
            check(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                   static_cast<curl_off_t>(requestBody.size())));
            check(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, requestBody.data()));
        } else {
            check(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
        }
        if (rc != CURLE_OK) {
            return std::string("the HTTP library refused an option (") + curl_easy_strerror(rc) + ")";
        }
        State().waiting.push_back(this);
        return {};
    }

    // Hands waiting transfers to the library while slots are free. Each open transfer holds a
    // socket, so an unbounded number of them would run the process out of descriptors.
    static void StartWaiting() {
        Registry& s = State();
        while (s.transferring < MAX_CONCURRENT_TRANSFERS && !s.waiting.empty() && s.multi != nullptr) {
            Impl* r = s.waiting.front();
            s.waiting.erase(s.waiting.begin());
            const CURLMcode added = curl_multi_add_handle(s.multi, r->easy);
            if (added != CURLM_OK) {
                // Delivered by the next PollAll, like any request refused before it was sent.
                r->rejectAs = WebResult::FAILED;
                r->rejection =
                    std::string("could not queue the transfer (") + curl_multi_strerror(added) + ")";
                Log::Error("web request: " + r->Describe() + " refused: " + r->rejection);
                continue;
            }
            r->inMulti = true;
            ++s.transferring;
        }
    }

    void ReleaseTransfer() {
        Registry& s = State();
        s.waiting.erase(std::remove(s.waiting.begin(), s.waiting.end(), this), s.waiting.end());
        if (easy != nullptr) {
            if (inMulti && s.multi != nullptr) curl_multi_remove_handle(s.multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (inMulti) --s.transferring;
        inMulti = false;
        curl_slist_free_all(headerList);
        headerList = nullptr;
    }

    void LeaveLive() {
        auto& live = State().live;
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }

    void Fail(WebResult kind, std::string why) {
        result = kind;
        status = 0;
        received.clear();
        received.shrink_to_fit();
        error = std::move(why);
    }

    void Finish(CURLcode code) {
        long responseCode = 0;
        long osErrno = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode);
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        const std::string detail =
            errorBuffer[0] != '\0' ? std::string(errorBuffer) : curl_easy_strerror(code);
        ReleaseTransfer();
        LeaveLive();

        if (code == CURLE_OK) {
            result = WebResult::REPLY;
            status = static_cast<int>(responseCode);
            body = std::move(received);
            Log::Info("web request: " + Describe() + " -> " + std::to_string(status) + " (" +
                      std::to_string(body.size()) + " bytes)");
            return;
        }
        if (overCap || code == CURLE_FILESIZE_EXCEEDED) {
            Fail(WebResult::TOO_LARGE,
                 "the reply body is over the limit of " + std::to_string(options.maxBodyBytes) + " bytes");
        } else if (outOfMemory) {
            Fail(WebResult::FAILED, "out of memory while receiving the reply");
        } else if (descriptorErrno != 0 || osErrno == EMFILE || osErrno == ENFILE) {
            const int cause = descriptorErrno != 0 ? descriptorErrno : static_cast<int>(osErrno);
            Fail(WebResult::FAILED, std::string("no file descriptors left: ") + std::strerror(cause));
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            Fail(WebResult::TIMED_OUT, detail);
        } else if (code == CURLE_COULDNT_CONNECT && osErrno == ECONNREFUSED) {
            Fail(WebResult::REFUSED, detail);
        } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                   code == CURLE_COULDNT_RESOLVE_PROXY) {
            Fail(WebResult::CANNOT_CONNECT, detail);
        } else if (IsTlsError(code)) {
            Fail(WebResult::TLS_FAILURE, detail);
        } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT) {
            Fail(WebResult::INVALID_REQUEST, detail);
        } else {
            Fail(WebResult::FAILED, detail);
        }
        Log::Warning("web request: " + Describe() + " failed: " + WebResultName(result) +
                     (options.logName.empty() ? " (" + error + ")" : std::string()));
    }

    void DeliverRejection() {
        ReleaseTransfer();
        LeaveLive();
        Fail(rejectAs, rejection);
    }

    // Stops a pending request without calling its callback. The callback is handed back, to die at
    // the end of the caller's statement: it may hold the last reference to whatever owns this
    // request, so it must not be destroyed while this object is still being changed.
    Callback Abandon() {
        ReleaseTransfer();
        LeaveLive();
        Fail(WebResult::CANCELLED, "cancelled");
        Log::Info("web request: " + Describe() + " cancelled");
        return std::move(callback);
    }

    void RunCallback() {
        if (result == WebResult::CANCELLED || !callback) return;
        Callback run = std::move(callback);
        callback = nullptr;
        try {
            run(*owner);
        } catch (const std::exception& e) {
            Log::Error("web request: completion callback of " + Describe() + " threw: " + e.what());
        } catch (...) {
            Log::Error("web request: completion callback of " + Describe() + " threw");
        }
    }
};

WebRequest::WebRequest(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

WebRequest::~WebRequest() {
    if (impl->result == WebResult::PENDING) impl->Abandon();
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, const WebHeaders& headers,
                                            const WebRequestOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->method = "GET";
    impl->url = url;
    impl->options = options;
    return Start(std::move(impl), headers);
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, const std::string& body,
                                             const WebHeaders& headers, const WebRequestOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->method = "POST";
    impl->url = url;
    impl->isPost = true;
    impl->requestBody = body;
    impl->options = options;
    return Start(std::move(impl), headers);
}

std::shared_ptr<WebRequest> WebRequest::Start(std::unique_ptr<Impl> impl, const WebHeaders& headers) {
    std::shared_ptr<WebRequest> request(new WebRequest(std::move(impl)));
    Impl& r = *request->impl;
    r.owner = request.get();
    r.loggedUrl = r.options.logName.empty() ? LoggedUrl(r.url) : Trimmed(r.options.logName);
    Impl::State().live.push_back(&r);

    std::string problem = r.Validate(headers);
    if (problem.empty()) {
        r.rejectAs = WebResult::FAILED;
        problem = r.Begin(headers);
    }
    if (!problem.empty()) {
        r.ReleaseTransfer();
        r.rejection = problem;
        Log::Error("web request: " + r.Describe() + " refused: " + problem);
    }
    Impl::StartWaiting();
    return request;
}

void WebRequest::PollAll() {
    Impl::Registry& s = Impl::State();
    std::vector<std::weak_ptr<WebRequest>> finished;

    std::vector<std::weak_ptr<WebRequest>> rejected;
    for (Impl* r : s.live) {
        if (!r->rejection.empty()) rejected.push_back(r->owner->weak_from_this());
    }
    for (auto& weak : rejected) {
        auto request = weak.lock();
        if (!request || request->impl->result != WebResult::PENDING) continue;
        request->impl->DeliverRejection();
        finished.push_back(weak);
    }

    Impl::StartWaiting();
    if (s.multi != nullptr) {
        int running = 0;
        const CURLMcode performed = curl_multi_perform(s.multi, &running);
        if (performed != CURLM_OK) {
            Log::Error(std::string("web request: transfers could not advance: ") +
                       curl_multi_strerror(performed));
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(s.multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The message dies with its handle: copy what is needed first.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            char* privateData = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &privateData);
            auto* r = static_cast<Impl*>(static_cast<void*>(privateData));
            if (r == nullptr) continue;
            r->Finish(code);
            finished.push_back(r->owner->weak_from_this());
        }
    }

    for (auto& weak : s.lateCallbacks) finished.push_back(std::move(weak));
    s.lateCallbacks.clear();

    // Callbacks last, each on a request kept alive for the call: they may start, drop or cancel
    // other requests, or shut the client down.
    for (auto& weak : finished) {
        if (auto request = weak.lock()) request->impl->RunCallback();
    }
}

void WebRequest::Shutdown() {
    Impl::Registry& s = Impl::State();
    // One at a time: dropping a callback may destroy other requests, which leave the list themselves.
    while (!s.live.empty()) s.live.back()->Abandon();
    s.lateCallbacks.clear();
    if (s.multi != nullptr) {
        curl_multi_cleanup(s.multi);
        s.multi = nullptr;
    }
    if (s.globalReady) {
        curl_global_cleanup();
        s.globalReady = false;
    }
}

bool WebRequest::isDone() const { return impl->result != WebResult::PENDING; }

WebResult WebRequest::result() const { return impl->result; }

bool WebRequest::hasStatus() const { return impl->result == WebResult::REPLY; }

int WebRequest::status() const { return impl->status; }

const std::string& WebRequest::body() const { return impl->body; }

const std::string& WebRequest::error() const { return impl->error; }

void WebRequest::SetOnComplete(Callback onComplete) {
    if (impl->result == WebResult::CANCELLED) return;
    impl->callback = std::move(onComplete);
    if (isDone() && impl->callback) Impl::State().lateCallbacks.push_back(weak_from_this());
}

void WebRequest::Cancel() {
    if (isDone()) return;
    impl->Abandon();
}

}  // namespace engine
