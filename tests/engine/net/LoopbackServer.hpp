#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the web request tests. It serves one connection at a
// time on its own thread, records every request it read, and answers with what the test's handler
// returns (or deliberately does not answer).

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace nettest {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ReceivedRequest {
    std::string method;
    std::string target;
    HeaderList headers;  // in the order received
    std::string body;

    // The first header of that name (any case); nullptr when absent.
    const std::string* Header(std::string_view name) const;
};

struct CannedReply {
    enum class Framing { CONTENT_LENGTH, CHUNKED };
    enum class Behaviour {
        ANSWER,
        NEVER_ANSWER,         // read the request, then say nothing until the client hangs up
        STALL_AFTER_HEADERS,  // send the status line and headers, then nothing
    };

    int status = 200;
    std::string reason = "OK";
    HeaderList headers;
    std::string body;
    Framing framing = Framing::CONTENT_LENGTH;
    Behaviour behaviour = Behaviour::ANSWER;
};

class LoopbackServer {
public:
    using Handler = std::function<CannedReply(const ReceivedRequest&)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Bytes written as soon as a connection is accepted, before anything is read; the connection
    // then closes. Lets a test talk nonsense to a client expecting a TLS handshake.
    void SetGreeting(std::string bytes);

    int Port() const { return port; }
    std::string Url(std::string_view pathAndQuery) const;

    std::vector<ReceivedRequest> Requests() const;
    int ConnectionsAccepted() const { return accepted.load(); }
    // Connections held open by the server (no answer yet) that the client closed.
    int ConnectionsClosedByClient() const { return closedByClient.load(); }

    // Replies with a JSON object describing the request: method, target, headers (as a list of
    // [name, value] pairs) and the body as received.
    static CannedReply Echo(const ReceivedRequest& request);

private:
    void Run();
    void Serve(int connection);
    bool ReadRequest(int connection, ReceivedRequest& request);
    // Waits until the client closes the connection or the server stops.
    void HoldOpen(int connection);
    bool SendAll(int connection, std::string_view bytes);

    Handler handler;
    int listenFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    int port = 0;
    std::atomic<int> accepted{0};
    std::atomic<int> closedByClient{0};
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<ReceivedRequest> requests;
    std::string greeting;
    std::thread thread;
};

// A loopback port bound but not listening: connecting to it is refused, and no other program can
// take the port while this lives.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Port() const { return port; }

private:
    int fd = -1;
    int port = 0;
};

}  // namespace nettest
