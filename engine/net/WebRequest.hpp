#pragma once
// HTTP GET and POST on one thread: transfers advance only in PollAll, which the engine calls once
// a frame, so results (and completion callbacks) arrive on a later frame, never inside Get or Post.
// https always verifies the peer and the host name, redirects are never followed, and every
// transfer has a connect timeout, a total timeout and a cap on the reply body. At most
// MAX_CONCURRENT_TRANSFERS are open at once; later requests wait their turn, and their timeouts
// start when they do. The log names a request by its scheme and host only. Main thread only.

#include "engine/core/AsyncOperation.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Name and value pairs, sent in order. Values are never logged: they may carry tokens.
using WebHeaders = std::vector<std::pair<std::string, std::string>>;

struct WebRequestOptions {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds totalTimeout{30'000};
    // Larger replies abort the transfer with TOO_LARGE.
    std::size_t maxBodyBytes = 1024 * 1024;
    // A PEM file of the certificates to trust instead of the system's (a private service, or a test
    // server); empty trusts the system's. Peer and host are verified either way.
    std::string trustedCertificatesFile;
    // What the log calls the request in place of its scheme and host, for a service whose address is
    // itself kept out of the log; the transport's own failure text, which can name the host, is left
    // out then too. Empty: scheme and host.
    std::string logName;
};

enum class WebResult {
    PENDING,
    REPLY,            // an HTTP reply of any status
    CANNOT_CONNECT,   // the host could not be resolved or reached
    REFUSED,          // the host refused the connection
    TIMED_OUT,        // the connect or total timeout ran out
    TLS_FAILURE,      // handshake failed or the certificate did not verify
    TOO_LARGE,        // the reply body went over maxBodyBytes
    CANCELLED,        // Cancel, Shutdown or the last owner let go
    INVALID_REQUEST,  // a malformed URL, a scheme other than http(s) or a malformed header; never sent
    FAILED,  // any other transport failure (connection reset, malformed reply, no descriptor left, ...)
};

const char* WebResultName(WebResult result);

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
public:
    using Callback = std::function<void(WebRequest&)>;

    // Each open transfer holds a socket; the rest wait, oldest first.
    static constexpr int MAX_CONCURRENT_TRANSFERS = 8;

    static std::shared_ptr<WebRequest> Get(const std::string& url, const WebHeaders& headers = {},
                                           const WebRequestOptions& options = {});
    // The body goes out byte for byte; pass its Content-Type among the headers.
    static std::shared_ptr<WebRequest> Post(const std::string& url, const std::string& body,
                                            const WebHeaders& headers = {},
                                            const WebRequestOptions& options = {});

    // Advances every live transfer without blocking, then runs the callbacks of those that finished.
    static void PollAll();
    // Cancels every live transfer and releases the HTTP library; a later Get or Post starts it again.
    static void Shutdown();

    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool isDone() const override;
    WebResult result() const;
    // True for an HTTP reply, whatever its status; false while pending and for transport failures.
    bool hasStatus() const;
    int status() const;
    const std::string& body() const;
    // Why a transport failure happened; empty for a reply.
    const std::string& error() const;

    // Called once from PollAll when the request finishes (also when set after it finished).
    // Not called for a cancelled request.
    void SetOnComplete(Callback callback);
    // Stops the transfer at once: the request is done with CANCELLED and its callback is dropped.
    void Cancel();

private:
    struct Impl;

    explicit WebRequest(std::unique_ptr<Impl> impl);
    static std::shared_ptr<WebRequest> Start(std::unique_ptr<Impl> impl, const WebHeaders& headers);

    std::unique_ptr<Impl> impl;
};

}  // namespace engine
