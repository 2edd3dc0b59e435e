/*
 * Accepts loopback connections on a background thread, reads one HTTP request from each and writes
 * the reply the handler chose. Run passes each connection to Serve, which calls ReadRequest,
 * records the request, runs the handler and then sends the reply or holds the connection open.
 * Waits for a connection or for incoming bytes poll a wake pipe as well, so the destructor can end
 * them with one byte. The mutex guards the greeting and the request list, which the test's thread
 * also uses; the counters and the stop flag are atomic.
 */
#include "tests/engine/net/LoopbackServer.hpp"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace nettest {
namespace {

// A head still unfinished beyond this size, or a declared body over the next limit, drops the
// connection without a reply.
constexpr std::size_t MAX_HEAD_BYTES = 64 * 1024;
constexpr std::size_t MAX_BODY_BYTES = 8 * 1024 * 1024;

// Folds ASCII letters only, independent of locale. Names of different length never match, because
// both ranges have their ends given.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds to port 0, which lets the kernel pick a free port, and reports the choice through the
// reference. The caller owns the returned descriptor.
int BindLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address = Loopback(0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof address;
    // The local address still says port 0 after bind; this reads back the real one.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// The pointer refers into headers, so it lasts only while that list is unchanged.
const std::string* ReceivedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) return &value;
    }
    return nullptr;
}

// The destructor does not run when a constructor throws, so each failure path closes what was
// opened before it.
LoopbackServer::LoopbackServer(Handler handler) : handler(std::move(handler)) {
    listenFd = BindLoopback(port);
    // Listening starts before the constructor returns, so a client can connect at once and wait in
    // the backlog until the thread accepts it.
    if (listen(listenFd, 16) != 0) {
        close(listenFd);
        throw std::runtime_error("listen failed");
    }
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        close(listenFd);
        throw std::runtime_error("pipe failed");
    }
    wakeRead = wake[0];
    wakeWrite = wake[1];
    // Started last, because Run uses the descriptors set above. The handler is called on this
    // thread, so whatever it shares with the test needs its own protection.
    thread = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
    stopping = true;
    const char byte = 'x';
    // The byte is never read out, so the pipe stays readable and every later poll sees it, even
    // when the thread leaves HoldOpen and returns to Run.
    [[maybe_unused]] const auto written = write(wakeWrite, &byte, 1);
    // The descriptors may be closed only after the thread has finished polling them.
    thread.join();
    close(listenFd);
    close(wakeRead);
    close(wakeWrite);
}

void LoopbackServer::SetGreeting(std::string bytes) {
    std::lock_guard lock(mutex);
    greeting = std::move(bytes);
}

std::string LoopbackServer::Url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(pathAndQuery);
}

// Returns a copy, because the server thread may append while the caller looks through the result.
std::vector<ReceivedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

CannedReply LoopbackServer::Echo(const ReceivedRequest& request) {
    // Starting from an explicit array makes a request without headers echo [] rather than null. A
    // list also keeps repeated names and their order.
    nlohmann::ordered_json headers = nlohmann::ordered_json::array();
    for (const auto& [name, value] : request.headers) headers.push_back({name, value});
    nlohmann::ordered_json echo = {
        {"method", request.method}, {"target", request.target}, {"headers", headers}, {"body", request.body}};
    CannedReply reply;
    reply.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    // Replaces invalid UTF-8 rather than throwing on this thread; the tests send valid text.
    reply.body = echo.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return reply;
}

void LoopbackServer::Run() {
    while (!stopping) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before the listener, so stopping wins over a client that is waiting.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int connection = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // Counted before anything is read, so connections that never send a valid request are
        // included.
        ++accepted;
        // A client that stops reading must not wedge the server thread for long.
        timeval sendTimeout{2, 0};
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
        Serve(connection);
        close(connection);
    }
}

void LoopbackServer::Serve(int connection) {
    std::string hello;
    {
        std::lock_guard lock(mutex);
        // Copied under the lock and sent after it is released, since sending can block.
        hello = greeting;
    }
    if (!hello.empty()) {
        SendAll(connection, hello);
        return;
    }

    ReceivedRequest request;
    if (!ReadRequest(connection, request)) return;
    {
        std::lock_guard lock(mutex);
        // Recorded before the handler runs and the reply goes out, so a client that has its answer
        // will find its request in Requests(). The lock is released first, so the handler may call
        // Requests() too.
        requests.push_back(request);
    }
    const CannedReply reply = handler(request);
    if (reply.behaviour == CannedReply::Behaviour::NEVER_ANSWER) {
        HoldOpen(connection);
        return;
    }

    // The framing and Connection lines are added here, so a handler should not put its own into
    // the reply's headers.
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    if (reply.framing == CannedReply::Framing::CHUNKED) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (!SendAll(connection, head)) return;
    if (reply.behaviour == CannedReply::Behaviour::STALL_AFTER_HEADERS) {
        HoldOpen(connection);
        return;
    }

    if (reply.framing == CannedReply::Framing::CONTENT_LENGTH) {
        SendAll(connection, reply.body);
        return;
    }
    constexpr std::size_t CHUNK = 16 * 1024;
    // A body of 40000 bytes goes out as pieces of 16384, 16384 and 7232 bytes, with the sizes
    // written in hex as 4000, 4000 and 1c40. An empty body skips the loop and sends just the
    // closing chunk.
    for (std::size_t at = 0; at < reply.body.size(); at += CHUNK) {
        const std::string_view piece = std::string_view(reply.body).substr(at, CHUNK);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        if (!SendAll(connection, size) || !SendAll(connection, piece) || !SendAll(connection, "\r\n")) return;
    }
    SendAll(connection, "0\r\n\r\n");
}

// Collects bytes until the blank line that ends the head, parses the head once, then waits for the
// declared body. Returns false on malformed input, an early close or a server stop.
bool LoopbackServer::ReadRequest(int connection, ReceivedRequest& request) {
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    char buffer[16 * 1024];
    for (;;) {
        if (headEnd == std::string::npos) {
            // Searches all the data again after each read, so a blank line split between two reads
            // is still found.
            headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string_view head = std::string_view(data).substr(0, headEnd);
                const auto lineEnd = head.find("\r\n");
                const std::string_view requestLine = head.substr(0, lineEnd);
                const auto firstSpace = requestLine.find(' ');
                // If there was no first space, npos + 1 wraps to 0 and this search fails as well,
                // so the check below catches both.
                const auto secondSpace = requestLine.find(' ', firstSpace + 1);
                if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos)
                    return false;
                request.method = std::string(requestLine.substr(0, firstSpace));
                request.target =
                    std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
                // The head was cut before its final blank line, so the last header has no line
                // break after it and a request without headers leaves rest empty.
                std::string_view rest = lineEnd == std::string_view::npos ? "" : head.substr(lineEnd + 2);
                while (!rest.empty()) {
                    const auto end = rest.find("\r\n");
                    const std::string_view line = rest.substr(0, end);
                    rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
                    const auto colon = line.find(':');
                    if (colon == std::string_view::npos) return false;
                    request.headers.emplace_back(std::string(line.substr(0, colon)),
                                                 std::string(Trim(line.substr(colon + 1))));
                }
                if (const std::string* length = request.Header("Content-Length")) {
                    const char* end = length->data() + length->size();
                    const auto parsed = std::from_chars(length->data(), end, bodyLength);
                    // Comparing with the end rejects values such as "12x", which from_chars would
                    // otherwise accept as 12.
                    if (parsed.ec != std::errc() || parsed.ptr != end || bodyLength > MAX_BODY_BYTES)
                        return false;
                }
            } else if (data.size() > MAX_HEAD_BYTES) {
                return false;
            }
        }
        // For "POST / HTTP/1.1" with the single header "Content-Length: 5", the head ends at 34,
        // so 34 + 4 + 5 = 43 bytes are needed. Bytes beyond that are ignored.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength) {
            request.body = data.substr(headEnd + 4, bodyLength);
            return true;
        }

        pollfd fds[2] = {{connection, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents != 0) return false;
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

// Discards whatever the client still sends. Only a close or a receive error adds to the count; a
// server stop does not.
void LoopbackServer::HoldOpen(int connection) {
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            ++closedByClient;
            return;
        }
    }
}

bool LoopbackServer::SendAll(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error instead of a SIGPIPE
        // that would end the test process. One call may take only part of the bytes, hence the
        // loop.
        const ssize_t sent = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        // Running into the send timeout set in Run also ends up here.
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

RefusingPort::RefusingPort() { fd = BindLoopback(port); }

RefusingPort::~RefusingPort() { close(fd); }

}  // namespace nettest
