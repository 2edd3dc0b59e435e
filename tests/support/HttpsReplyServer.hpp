#pragma once
// A scripted HTTPS server on 127.0.0.1 with a freshly made self-signed certificate, for tests of
// code that talks to an outside service. The system's openssl tool makes the certificate and a small
// Python server (https_reply_server.py) answers; no verifying client trusts it unless told to trust
// CertificatePath(). Replies are set per path prefix; every request is recorded.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace testsupport {

class HttpsReplyServer {
public:
    struct Reply {
        enum class Action {
            ANSWER,
            NEVER,  // read the request, then say nothing until the client hangs up
            CLOSE,  // close the connection without an answer
        };
        Action action = Action::ANSWER;
        int status = 200;
        std::string body;  // any bytes
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;
    };

    struct Request {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
        std::string body;

        // The first header of that name (any case); nullptr when absent.
        const std::string* Header(std::string_view name) const;
    };

    HttpsReplyServer();
    ~HttpsReplyServer();
    HttpsReplyServer(const HttpsReplyServer&) = delete;
    HttpsReplyServer& operator=(const HttpsReplyServer&) = delete;

    // Empty when the server is listening; otherwise why it could not start.
    const std::string& Problem() const { return problem; }
    // "https://127.0.0.1:<port>".
    std::string BaseUrl() const;
    std::string CertificatePath() const { return directory + "/cert.pem"; }

    // Requests whose path starts with `pathPrefix` get `reply` (the longest prefix wins); any other
    // gets 404.
    void SetReply(const std::string& pathPrefix, const Reply& reply);

    std::vector<Request> Requests() const;
    // Connections held by a NEVER reply that the client closed.
    int ClosedByClient() const;

private:
    bool Launch();
    void WriteReplies() const;
    std::vector<std::string> RecordedLines() const;

    std::string directory;
    std::string problem;
    std::vector<std::pair<std::string, Reply>> replies;
    pid_t pid = -1;
    int port = 0;
};

}  // namespace testsupport
