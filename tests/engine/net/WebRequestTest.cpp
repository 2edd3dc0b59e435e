#include "engine/net/WebRequest.hpp"

#include "engine/core/Log.hpp"
#include "tests/engine/net/LoopbackServer.hpp"
#include "tests/engine/net/SelfSignedTlsServer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;
using nettest::CannedReply;
using nettest::LoopbackServer;
using nettest::ReceivedRequest;

namespace {

// A safety net so that a broken client fails the test instead of hanging it; not a speed goal.
constexpr auto SAFETY_DEADLINE = 60s;

// Drives the client the way the engine does, one PollAll per "frame".
bool PollUntil(const std::function<bool()>& condition) {
    // The steady clock never jumps, so a change of system time cannot cut the wait short or
    // stretch it.
    const auto deadline = std::chrono::steady_clock::now() + SAFETY_DEADLINE;
    // The condition is tested before polling, so a condition that already holds returns true
    // without another PollAll. Several tests rely on this: what they check straight after the wait
    // was done by the same PollAll that made the condition true, not by a later one.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebRequest::PollAll();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool PollUntilDone(const WebRequest& request) {
    return PollUntil([&] { return request.isDone(); });
}

// Sets only the status line and the body. Framing, extra headers and behaviour keep the
// CannedReply defaults, and tests that need something else change them on the returned value.
CannedReply Reply(int status, std::string reason, std::string body) {
    CannedReply reply;
    reply.status = status;
    reply.reason = std::move(reason);
    reply.body = std::move(body);
    return reply;
}

CannedReply Silent(const ReceivedRequest&) {
    CannedReply reply;
    reply.behaviour = CannedReply::Behaviour::NEVER_ANSWER;
    return reply;
}

// Returns the value of the first header with this name, or nullopt if there is none. A header sent
// with an empty value gives an engaged optional holding "", which is how the X-Empty check tells
// "sent empty" from "dropped".
std::optional<std::string> EchoedHeader(const nlohmann::ordered_json& echo, std::string_view name) {
    for (const auto& pair : echo["headers"]) {
        const std::string key = pair[0].get<std::string>();
        // Header names are case-insensitive in HTTP, so a client may send "x-session" for
        // "X-Session". The four-iterator form of std::equal also compares lengths, so "X-Id" does
        // not match "X-Identity". The casts are needed because std::tolower is undefined for
        // negative char values, which non-ASCII bytes can have.
        const bool same = std::equal(key.begin(), key.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
        if (same) return pair[1].get<std::string>();
    }
    return std::nullopt;
}

// Every outcome other than a reply looks the same from outside apart from its kind and error text.
void ExpectNoReply(const WebRequest& request, WebResult kind) {
    EXPECT_TRUE(request.isDone());
    EXPECT_EQ(request.result(), kind) << WebResultName(request.result()) << ": " << request.error();
    // No status may show even if one was received. In the case that stalls after the headers, the
    // server's reply carries status 200, yet the request must still report 0 and no status. In the
    // same way, a body that was cut off must read as empty, not as a partial text.
    EXPECT_FALSE(request.hasStatus());
    EXPECT_EQ(request.status(), 0);
    EXPECT_TRUE(request.body().empty());
    EXPECT_FALSE(request.error().empty());
}

class WebRequestTest : public ::testing::Test {
protected:
    // gtest calls this before the fixture's members are destroyed, so the log capture, and the
    // server in CancelTest, still exist while the client shuts down. Without it, a transfer left
    // over from a failed test would be polled by the next one.
    void TearDown() override { WebRequest::Shutdown(); }

    // gtest builds a new fixture for each test, so the capture is per test. Within a test the
    // lines pile up, which is why loops that check for absent text call Clear first.
    LogCapture log;
};

// ---- Replies -----------------------------------------------------------------------------------

TEST_F(WebRequestTest, JsonPostArrivesIntactAndTheEchoComesBack) {
    LoopbackServer server(&LoopbackServer::Echo);
    // ordered_json keeps insertion order, while plain nlohmann::json sorts its keys and would give
    // authtoken, count, email, name. The key order check below only means something with the
    // ordered type.
    nlohmann::ordered_json payload;
    payload["authtoken"] = "t0k3n";
    payload["email"] = "zoe@example.com";
    payload["name"] = "Zoë \"quoted\" 游戏";
    payload["count"] = 3;
    const std::string body = payload.dump();
    const WebHeaders headers = {{"Content-Type", "application/json; charset=utf-8"},
                                {"X-Session", "abc 123; q=\"x\", ü"},
                                {"X-Empty", ""}};

    auto request = WebRequest::Post(server.Url("/reward/add"), body, headers);
    ASSERT_TRUE(PollUntilDone(*request));
    ASSERT_EQ(request->result(), WebResult::REPLY) << request->error();
    EXPECT_TRUE(request->hasStatus());
    EXPECT_EQ(request->status(), 200);
    EXPECT_TRUE(request->error().empty());

    // With exceptions turned off, bad JSON gives a discarded value, so the failure message can
    // print the raw body instead of ending the test with a parse error.
    const auto echo = nlohmann::ordered_json::parse(request->body(), nullptr, false);
    ASSERT_FALSE(echo.is_discarded()) << request->body();
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["target"], "/reward/add");
    // An ASSERT, because the parse that follows does throw on bad input; a damaged body stops here
    // with a readable difference.
    ASSERT_EQ(echo["body"].get<std::string>(), body);

    const auto received = nlohmann::ordered_json::parse(echo["body"].get<std::string>());
    EXPECT_EQ(received["name"].get<std::string>(), "Zoë \"quoted\" 游戏");
    std::vector<std::string> keys;
    for (const auto& item : received.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"authtoken", "email", "name", "count"}));

    EXPECT_EQ(EchoedHeader(echo, "Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(EchoedHeader(echo, "X-Session"), "abc 123; q=\"x\", ü");
    EXPECT_EQ(EchoedHeader(echo, "X-Empty"), "");
    // Content-Length counts bytes, not characters: in UTF-8 the "ë" takes two bytes and the two
    // Chinese characters take six. body.size() is that same byte count.
    EXPECT_EQ(EchoedHeader(echo, "Content-Length"), std::to_string(body.size()));
}

TEST_F(WebRequestTest, PostBodiesArriveByteForByte) {
    std::string large;
    // Grows to at least 1,572,864 bytes, one and a half MiB. That is more than the one MiB default
    // cap on reply bodies, so this case also shows that the cap does not apply to what is sent.
    for (int i = 0; large.size() < 1536 * 1024; ++i)
        large += "{\"line\":" + std::to_string(i) + ",\"text\":\"Zoë\"}\n";
    struct Case {
        const char* name;
        std::string body;
        WebHeaders headers;
    };
    // The NUL case passes an explicit length of 3, because building the string from the literal
    // alone would stop at the NUL and test only "a". The last case gives no headers at all, which
    // the Content-Type check below uses to pick its branch.
    const Case cases[] = {
        {"empty", "", {{"Content-Type", "text/plain"}}},
        {"embedded NUL", std::string("a\0b", 3), {{"Content-Type", "application/octet-stream"}}},
        {"large", large, {{"Content-Type", "application/x-ndjson"}}},
        {"no content type given", "plain", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so the request count below must be exactly 1 and a repeated
        // send would show up.
        LoopbackServer server([](const ReceivedRequest&) { return Reply(201, "Created", "stored"); });
        auto request = WebRequest::Post(server.Url("/store"), c.body, c.headers);
        ASSERT_TRUE(PollUntilDone(*request));
        ASSERT_EQ(request->result(), WebResult::REPLY) << request->error();
        EXPECT_EQ(request->status(), 201);
        EXPECT_EQ(request->body(), "stored");

        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].body, c.body);
        // A body held back for a 100-continue stalls against servers that never send one.
        EXPECT_EQ(requests[0].Header("Expect"), nullptr);
        const std::string* type = requests[0].Header("Content-Type");
        // With no headers given, the client must not add a Content-Type of its own. The failure
        // message may dereference the pointer because gtest evaluates the streamed text only when
        // the check fails, and then the pointer is not null.
        if (c.headers.empty()) {
            // The body is not a form, so nothing may claim it is.
            EXPECT_EQ(type, nullptr) << *type;
        } else {
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(*type, c.headers[0].second);
        }
    }
}

TEST_F(WebRequestTest, GetSendsItsHeadersAndQueryAndReturnsTheText) {
    LoopbackServer server([](const ReceivedRequest&) { return Reply(200, "OK", "Zoë 游戏 ✓\n"); });
    auto request =
        WebRequest::Get(server.Url("/settings?lang=zh&v=2"), {{"Accept", "text/plain"}, {"X-Id", "7"}});
    ASSERT_TRUE(PollUntilDone(*request));
    ASSERT_EQ(request->result(), WebResult::REPLY) << request->error();
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->body(), "Zoë 游戏 ✓\n");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The target is compared with its query, so neither dropping nor re-encoding "?lang=zh&v=2"
    // would pass.
    EXPECT_EQ(requests[0].target, "/settings?lang=zh&v=2");
    EXPECT_TRUE(requests[0].body.empty());
    ASSERT_NE(requests[0].Header("X-Id"), nullptr);
    EXPECT_EQ(*requests[0].Header("X-Id"), "7");
    ASSERT_NE(requests[0].Header("Accept"), nullptr);
    EXPECT_EQ(*requests[0].Header("Accept"), "text/plain");
}

// The result says whether a reply arrived, not whether the server was pleased: 404 and 500 are
// REPLY with an empty error text, just like 200. Callers have to look at status() to tell them
// apart. The 204 case has an empty body because HTTP allows none with that status.
TEST_F(WebRequestTest, AnyStatusIsAReplyWithItsBody) {
    struct Case {
        int status;
        const char* reason;
        std::string body;
    };
    const Case cases[] = {
        {404, "Not Found", "<html>missing</html>"}, {500, "Internal Server Error", "{\"error\":\"e\"}"},
        {429, "Too Many Requests", "slow down"},    {204, "No Content", ""},
        {418, "I'm a teapot", "short and stout"},   {599, "Odd", "unusual but fine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        LoopbackServer server([&c](const ReceivedRequest&) { return Reply(c.status, c.reason, c.body); });
        auto request =
            WebRequest::Post(server.Url("/reward/add"), "{}", {{"Content-Type", "application/json"}});
        ASSERT_TRUE(PollUntilDone(*request));
        EXPECT_EQ(request->result(), WebResult::REPLY) << request->error();
        EXPECT_TRUE(request->hasStatus());
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(request->body(), c.body);
        EXPECT_TRUE(request->error().empty());
        // The log is not cleared between cases, but each case has its own status number, so a line
        // such as "-> 404" can only come from its own request.
        EXPECT_TRUE(log.Contains(LogLevel::Info, "-> " + std::to_string(c.status)));
    }
}

TEST_F(WebRequestTest, RedirectIsReportedAndNotFollowed) {
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        // Declared before the redirecting server because that server's handler refers to it;
        // locals are destroyed in reverse order, so the target outlives the handler.
        LoopbackServer target([](const ReceivedRequest&) { return Reply(200, "OK", "followed"); });
        LoopbackServer redirecting([status, &target](const ReceivedRequest&) {
            CannedReply reply = Reply(status, "Moved", "see elsewhere");
            reply.headers = {{"Location", target.Url("/elsewhere")}};
            return reply;
        });
        auto request = WebRequest::Get(redirecting.Url("/old"));
        ASSERT_TRUE(PollUntilDone(*request));
        ASSERT_EQ(request->result(), WebResult::REPLY) << request->error();
        EXPECT_EQ(request->status(), status);
        EXPECT_EQ(request->body(), "see elsewhere");
        EXPECT_EQ(redirecting.Requests().size(), 1u);
        // Counts connections instead of requests, so even a client that connected to the target
        // and sent nothing would fail.
        EXPECT_EQ(target.ConnectionsAccepted(), 0) << "the redirect target was fetched";
    }
}

TEST_F(WebRequestTest, SeveralTransfersAdvanceTogetherAndKeepTheirOwnResults) {
    LoopbackServer server(
        [](const ReceivedRequest& received) { return Reply(200, "OK", "for " + received.target); });
    std::vector<std::shared_ptr<WebRequest>> requests;
    // All five are started before the first poll, so they are in flight together. Each reply names
    // its own target, for example "for /item/3", so results handed to the wrong request would be
    // noticed.
    for (int i = 0; i < 5; ++i) requests.push_back(WebRequest::Get(server.Url("/item/" + std::to_string(i))));
    ASSERT_TRUE(PollUntil([&] {
        return std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->isDone(); });
    }));
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(requests[i]->result(), WebResult::REPLY) << requests[i]->error();
        EXPECT_EQ(requests[i]->body(), "for /item/" + std::to_string(i));
    }
}

// ---- Transport failures ------------------------------------------------------------------------

TEST_F(WebRequestTest, ServerThatStopsTalkingTimesOut) {
    struct Case {
        const char* name;
        CannedReply::Behaviour behaviour;
    };
    // The two cases stop at different points: one before the status line, the other once the
    // client already has its headers. The total timeout must cover both, so receiving headers may
    // not end or suspend it.
    const Case cases[] = {
        {"never answers", CannedReply::Behaviour::NEVER_ANSWER},
        {"stalls after the headers", CannedReply::Behaviour::STALL_AFTER_HEADERS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&c](const ReceivedRequest&) {
            CannedReply reply = Reply(200, "OK", "never sent");
            reply.behaviour = c.behaviour;
            return reply;
        });
        WebRequestOptions options;
        // Far below the 60 second safety deadline, so it is the client's own timeout that ends the
        // wait.
        options.totalTimeout = 300ms;
        auto request = WebRequest::Get(server.Url("/slow"), {}, options);
        ASSERT_TRUE(PollUntilDone(*request));
        ExpectNoReply(*request, WebResult::TIMED_OUT);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "timed out"));
    }
}

TEST_F(WebRequestTest, RefusedConnectionIsATransportFailure) {
    nettest::RefusingPort port;
    const std::string url = "http://127.0.0.1:" + std::to_string(port.Port()) + "/reward/add";
    auto request = WebRequest::Post(url, "{}", {{"Content-Type", "application/json"}});
    ASSERT_TRUE(PollUntilDone(*request));
    ExpectNoReply(*request, WebResult::REFUSED);
    // The expected text has " failed" directly after the host, so it also proves that the port and
    // the path are left out of the line.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "POST http://127.0.0.1 failed: connection refused"));
}

TEST_F(WebRequestTest, ALogNameTakesThePlaceOfTheHostInEveryLine) {
    LoopbackServer server([](const ReceivedRequest&) { return Reply(200, "OK", "{}"); });
    nettest::RefusingPort port;
    WebRequestOptions named;
    named.logName = "reward service";
    auto answered =
        WebRequest::Post(server.Url("/reward/add"), "{}", {{"Content-Type", "application/json"}}, named);
    ASSERT_TRUE(PollUntilDone(*answered));
    EXPECT_EQ(answered->status(), 200);
    auto refused = WebRequest::Post("http://127.0.0.1:" + std::to_string(port.Port()) + "/reward/add", "{}",
                                    {{"Content-Type", "application/json"}}, named);
    ASSERT_TRUE(PollUntilDone(*refused));
    ExpectNoReply(*refused, WebResult::REFUSED);

    EXPECT_TRUE(log.Contains(LogLevel::Info, "web request: POST reward service -> 200"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "web request: POST reward service failed: connection refused"));
    // The two checks above only prove that the right lines exist. This loop makes sure that no
    // other captured line, such as one carrying error detail, still gives the address.
    for (const LogLine& line : log.Lines())
        EXPECT_EQ(line.text.find("127.0.0.1"), std::string::npos) << line.text;
}

TEST_F(WebRequestTest, ReplyBodyOverTheCapAbortsAsTooLarge) {
    constexpr std::size_t MIB = 1024 * 1024;
    struct Case {
        const char* name;
        // Zero is a real cap that allows only an empty body, so "use the default" needs a separate
        // value, and the optional supplies it.
        std::optional<std::size_t> cap;  // none: the default
        std::size_t bodySize;
        CannedReply::Framing framing;
        WebResult expected;
    };
    // The cap is inclusive: with a cap of 64, a body of 64 bytes is a reply and one of 65 is
    // TOO_LARGE. Both framings are tried because they reach the limit differently: Content-Length
    // gives the size before the body starts, while a chunked body has no announced total and must
    // be counted as it arrives.
    const Case cases[] = {
        {"exactly the cap, announced", 64, 64, CannedReply::Framing::CONTENT_LENGTH, WebResult::REPLY},
        {"exactly the cap, chunked", 64, 64, CannedReply::Framing::CHUNKED, WebResult::REPLY},
        {"one over, announced", 64, 65, CannedReply::Framing::CONTENT_LENGTH, WebResult::TOO_LARGE},
        {"one over, chunked", 64, 65, CannedReply::Framing::CHUNKED, WebResult::TOO_LARGE},
        {"zero cap, empty body", 0, 0, CannedReply::Framing::CONTENT_LENGTH, WebResult::REPLY},
        {"zero cap, one byte", 0, 1, CannedReply::Framing::CHUNKED, WebResult::TOO_LARGE},
        {"default cap, one MiB", std::nullopt, MIB, CannedReply::Framing::CHUNKED, WebResult::REPLY},
        {"default cap, one over, announced", std::nullopt, MIB + 1, CannedReply::Framing::CONTENT_LENGTH,
         WebResult::TOO_LARGE},
        {"default cap, far over, chunked", std::nullopt, 3 * MIB, CannedReply::Framing::CHUNKED,
         WebResult::TOO_LARGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&c](const ReceivedRequest&) {
            CannedReply reply = Reply(200, "OK", std::string(c.bodySize, 'z'));
            reply.framing = c.framing;
            return reply;
        });
        WebRequestOptions options;
        if (c.cap) options.maxBodyBytes = *c.cap;
        auto request = WebRequest::Get(server.Url("/big"), {}, options);
        ASSERT_TRUE(PollUntilDone(*request));
        if (c.expected == WebResult::REPLY) {
            ASSERT_EQ(request->result(), WebResult::REPLY) << request->error();
            EXPECT_EQ(request->body().size(), c.bodySize);
        } else {
            // This also requires an empty body, so the bytes that did fit under the cap must not
            // be handed out as if they were the reply.
            ExpectNoReply(*request, WebResult::TOO_LARGE);
        }
    }
}

TEST_F(WebRequestTest, HttpsHandshakeWithAPlainServerIsATlsFailure) {
    LoopbackServer server(&LoopbackServer::Echo);
    // Plain HTTP text where a TLS client expects a server hello, so the handshake cannot complete.
    // It has to be set before the request starts. The failure must be reported as TLS_FAILURE, not
    // as a refused connection or a timeout.
    server.SetGreeting("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    auto request = WebRequest::Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/secure");
    ASSERT_TRUE(PollUntilDone(*request));
    ExpectNoReply(*request, WebResult::TLS_FAILURE);
}

TEST_F(WebRequestTest, UntrustedCertificateIsRefused) {
    nettest::SelfSignedTlsServer server;
    // If the test server could not be set up, there is nothing to learn about the client, so the
    // test is skipped with the reason. GTEST_SKIP returns from the current function, so it has to
    // stand in the test body itself.
    if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
    auto request = WebRequest::Post(server.Url("/reward/add"), "{}", {{"Content-Type", "application/json"}});
    ASSERT_TRUE(PollUntilDone(*request));
    ExpectNoReply(*request, WebResult::TLS_FAILURE);
}

TEST_F(WebRequestTest, TrustedCertificatesFileTakesThePlaceOfTheSystemsTrust) {
    nettest::SelfSignedTlsServer server;
    if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
    // No request goes to this server. It only supplies a second valid certificate that the first
    // server does not use.
    nettest::SelfSignedTlsServer stranger;
    if (!stranger.Problem().empty()) GTEST_SKIP() << stranger.Problem();

    WebRequestOptions trustsServer;
    trustsServer.trustedCertificatesFile = server.CertificatePath();
    auto trusted = WebRequest::Get(server.Url("/"), {}, trustsServer);
    ASSERT_TRUE(PollUntilDone(*trusted));
    EXPECT_EQ(trusted->result(), WebResult::REPLY) << trusted->error();
    EXPECT_EQ(trusted->status(), 200);

    // Another certificate for the same address proves nothing about this server.
    WebRequestOptions trustsStranger;
    trustsStranger.trustedCertificatesFile = stranger.CertificatePath();
    auto refused = WebRequest::Get(server.Url("/"), {}, trustsStranger);
    ASSERT_TRUE(PollUntilDone(*refused));
    ExpectNoReply(*refused, WebResult::TLS_FAILURE);

    // A trust file that does not exist must stop the handshake. It is reported as TLS_FAILURE, not
    // INVALID_REQUEST, and it must never let the connection through unverified.
    WebRequestOptions missingFile;
    missingFile.trustedCertificatesFile = server.CertificatePath() + ".missing";
    auto unverifiable = WebRequest::Get(server.Url("/"), {}, missingFile);
    ASSERT_TRUE(PollUntilDone(*unverifiable));
    ExpectNoReply(*unverifiable, WebResult::TLS_FAILURE);
}

// ---- Refused before sending --------------------------------------------------------------------

TEST_F(WebRequestTest, MalformedRequestsAreRefusedAndNeverSent) {
    // A working server stands behind the good URL and behind several of the bad ones, so a request
    // that slipped past the checks would be counted at the end of the test.
    LoopbackServer server(&LoopbackServer::Echo);
    const std::string good = server.Url("/x");
    const std::string port = std::to_string(server.Port());
    WebRequestOptions zeroConnect;
    zeroConnect.connectTimeout = 0ms;
    WebRequestOptions negativeTotal;
    negativeTotal.totalTimeout = -5ms;
    struct Case {
        const char* name;
        std::string url;
        WebHeaders headers;
        WebRequestOptions options;
        const char* logged;
    };
    // Headers are numbered from 1 in the log: with "A" valid and "X:Y" not, the message says
    // "header 2". A bad name is given by position only, while a valid name with a bad value is
    // quoted, without the value. The NUL in the URL is added as std::string(1, '\0') because a
    // plain literal would end there. For malformed URLs the log gives at most the scheme.
    const Case cases[] = {
        {"ftp scheme", "ftp://127.0.0.1:" + port + "/x", {}, {}, "scheme \"ftp\" is not allowed"},
        {"file scheme", "file:///etc/passwd", {}, {}, "scheme \"file\" is not allowed"},
        {"no scheme", "127.0.0.1:" + port + "/x", {}, {}, "refused: "},
        {"not a URL", "not a url at all", {}, {}, "malformed URL"},
        {"empty URL", "", {}, {}, "malformed URL"},
        {"line break in the URL", good + "\r\nX-Injected: 1", {}, {}, "malformed URL"},
        {"NUL in the URL", good + std::string(1, '\0') + "evil", {}, {}, "malformed URL"},
        {"malformed URL with a query",
         "http://bad host/x?token=SECRET",
         {},
         {},
         "POST (malformed http URL) refused"},
        {"malformed URL with user info and a slash in its password",
         "http://player:SEC/RET@bad host/x",
         {},
         {},
         "POST (malformed http URL) refused"},
        {"user info with no scheme", "player:SECRET@example.com/x", {}, {}, "POST (malformed URL) refused"},
        {"CRLF in a header value",
         good,
         {{"X-Token", "a\r\nX-Injected: 1"}},
         {},
         "\"X-Token\" has a control"},
        {"bare LF in a header value", good, {{"X-Token", "a\nb"}}, {}, "\"X-Token\" has a control"},
        {"NUL in a header value",
         good,
         {{"X-Token", std::string("a\0b", 3)}},
         {},
         "\"X-Token\" has a control"},
        {"space in a header name", good, {{"Bad Name", "v"}}, {}, "header 1 has an invalid name"},
        {"colon in a header name", good, {{"A", "1"}, {"X:Y", "v"}}, {}, "header 2 has an invalid name"},
        {"empty header name", good, {{"", "v"}}, {}, "header 1 has an invalid name"},
        {"zero connect timeout", good, {}, zeroConnect, "connect timeout must be positive"},
        {"negative total timeout", good, {}, negativeTotal, "total timeout must be positive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the expected text and the forbidden texts must be judged against this case's lines
        // alone.
        log.Clear();
        auto request = WebRequest::Post(c.url, "{}", c.headers, c.options);
        EXPECT_FALSE(request->isDone()) << "results arrive only through PollAll";
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
        EXPECT_FALSE(log.Contains("X-Injected")) << "bad input was echoed into the log";
        EXPECT_FALSE(log.Contains("SECRET")) << "a query or a password reached the log";
        // Needed beside the SECRET check because the password "SEC/RET" does not contain that
        // word. A client that took the host to end at the first slash would log "player:SEC/" or
        // similar.
        EXPECT_FALSE(log.Contains("SEC/")) << "user info reached the log";
        ASSERT_TRUE(PollUntilDone(*request));
        ExpectNoReply(*request, WebResult::INVALID_REQUEST);
    }
    // Checked after the loop, once each request has been polled to its end, so a connection made
    // late would count as well.
    EXPECT_EQ(server.ConnectionsAccepted(), 0);
}

// ---- Cancelling --------------------------------------------------------------------------------

class CancelTest : public WebRequestTest {
protected:
    // Starts a request on the silent server and drives it until the server holds its connection.
    std::shared_ptr<WebRequest> StartHeldRequest() {
        // Waiting until the server has the request matters: cancelling sooner would test a
        // transfer that had not connected yet, which is a separate test. The checks are EXPECT
        // because ASSERT macros need a function returning void. The count must reach exactly 1, so
        // a test can use this helper only once.
        auto request = WebRequest::Get(server.Url("/held"));
        request->SetOnComplete([this](WebRequest&) { ++callbacks; });
        EXPECT_TRUE(PollUntil([&] { return server.Requests().size() == 1; }));
        EXPECT_FALSE(request->isDone());
        return request;
    }

    // The client closing its end is what tells the server the transfer was really stopped.
    void ExpectConnectionClosed() {
        // Keeps calling PollAll while it waits, so any cleanup the client does during polling can
        // still happen.
        EXPECT_TRUE(PollUntil([&] { return server.ConnectionsClosedByClient() == 1; }));
    }

    LoopbackServer server{&Silent};
    int callbacks = 0;
};

TEST_F(CancelTest, CancelStopsTheTransferAtOnceWithoutACallback) {
    auto request = StartHeldRequest();
    request->Cancel();
    // Checked with no PollAll in between. Unlike other outcomes, a cancellation is final by the
    // time Cancel returns.
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebResult::CANCELLED);
    EXPECT_FALSE(request->hasStatus());
    ExpectConnectionClosed();
    // Extra frames give a callback that was wrongly queued the chance to run, and a late event the
    // chance to overwrite the result.
    for (int frame = 0; frame < 10; ++frame) WebRequest::PollAll();
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(request->result(), WebResult::CANCELLED);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "GET http://127.0.0.1 cancelled"));
}

TEST_F(CancelTest, CancelBeforeTheFirstPollNeverConnects) {
    // Does not use StartHeldRequest, because that helper polls and would open the connection.
    auto request = WebRequest::Get(server.Url("/held"));
    request->SetOnComplete([this](WebRequest&) { ++callbacks; });
    request->Cancel();
    EXPECT_EQ(request->result(), WebResult::CANCELLED);
    // A finished request has no transfer left to make a connection later.
    for (int frame = 0; frame < 50; ++frame) {
        WebRequest::PollAll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(server.ConnectionsAccepted(), 0);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(CancelTest, DroppingTheLastReferenceCancelsTheTransfer) {
    auto request = StartHeldRequest();
    // The request can no longer be asked for its result, so the closed connection, the untouched
    // counter and the log line are the evidence. It also means the client may not hold an owning
    // reference to a waiting request, or this reset would not be the last one.
    request.reset();
    ExpectConnectionClosed();
    for (int frame = 0; frame < 10; ++frame) WebRequest::PollAll();
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "GET http://127.0.0.1 cancelled"));
}

TEST_F(CancelTest, ShutdownCancelsLiveTransfersAndTheClientStartsAgainAfterwards) {
    auto request = StartHeldRequest();
    // The test still owns the request, so it must stay readable after Shutdown. TearDown calls
    // Shutdown again at the end, so the client has to accept repeated calls with new requests in
    // between.
    WebRequest::Shutdown();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebResult::CANCELLED);
    ExpectConnectionClosed();
    EXPECT_EQ(callbacks, 0);

    // A second server is needed because the fixture's own never answers.
    LoopbackServer echo(&LoopbackServer::Echo);
    auto next = WebRequest::Get(echo.Url("/after"));
    ASSERT_TRUE(PollUntilDone(*next));
    EXPECT_EQ(next->result(), WebResult::REPLY) << next->error();
}

// ---- Callbacks ---------------------------------------------------------------------------------

TEST_F(WebRequestTest, CallbackRunsOnceFromPollAllWithTheFinishedRequest) {
    LoopbackServer server([](const ReceivedRequest&) { return Reply(202, "Accepted", "queued"); });
    auto request = WebRequest::Get(server.Url("/job"));
    int calls = 0;
    int seenStatus = 0;
    std::string seenBody;
    request->SetOnComplete([&](WebRequest& done) {
        ++calls;
        seenStatus = done.status();
        seenBody = done.body();
    });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(PollUntilDone(*request));
    // No poll happens between the request being done and this check, so the callback must run in
    // the same PollAll that finishes the request.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenStatus, 202);
    EXPECT_EQ(seenBody, "queued");
    for (int frame = 0; frame < 5; ++frame) WebRequest::PollAll();
    EXPECT_EQ(calls, 1);

    // Set after the result is in: still delivered, but by the next PollAll, not by the setter.
    int lateCalls = 0;
    // Adds 1 for a call with the right status and 100 for any other, so a sum of 1 proves exactly
    // one correct call; two calls would give 2.
    request->SetOnComplete([&](WebRequest& done) { lateCalls += done.status() == 202 ? 1 : 100; });
    EXPECT_EQ(lateCalls, 0);
    WebRequest::PollAll();
    EXPECT_EQ(lateCalls, 1);
    WebRequest::PollAll();
    EXPECT_EQ(lateCalls, 1);
}

TEST_F(WebRequestTest, FailuresAlsoArriveOnlyThroughPollAll) {
    nettest::RefusingPort port;
    // One request fails on the network and the other is refused for its scheme before sending.
    // Both must look unfinished until polled, so callers can set a callback after Get returns
    // without missing an early failure.
    auto refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(port.Port()) + "/");
    auto invalid = WebRequest::Get("gopher://127.0.0.1/");
    std::vector<WebResult> seen;
    refused->SetOnComplete([&](WebRequest& done) { seen.push_back(done.result()); });
    invalid->SetOnComplete([&](WebRequest& done) { seen.push_back(done.result()); });
    EXPECT_FALSE(refused->isDone());
    EXPECT_FALSE(invalid->isDone());
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(PollUntil([&] { return refused->isDone() && invalid->isDone(); }));
    ASSERT_EQ(seen.size(), 2u);
    // Looks for each result anywhere in the list, because the order in which the two requests
    // finish is not fixed.
    EXPECT_NE(std::find(seen.begin(), seen.end(), WebResult::REFUSED), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), WebResult::INVALID_REQUEST), seen.end());
}

TEST_F(WebRequestTest, ThrowingCallbackIsLoggedAndOthersStillRun) {
    LoopbackServer server([](const ReceivedRequest& received) { return Reply(200, "OK", received.target); });
    auto first = WebRequest::Get(server.Url("/first"));
    auto second = WebRequest::Get(server.Url("/second"));
    int ran = 0;
    // Both callbacks throw, so whichever runs first, the other has to run after a throw. If an
    // exception escaped PollAll, it would pass through PollUntil and end the test.
    first->SetOnComplete([&](WebRequest&) {
        ++ran;
        throw std::runtime_error("handler broke");
    });
    second->SetOnComplete([&](WebRequest&) {
        ++ran;
        throw std::runtime_error("handler broke");
    });
    ASSERT_TRUE(PollUntil([&] { return ran == 2; }));
    EXPECT_EQ(log.Count("threw: handler broke"), 2);
    // An error in the handler must not change the outcome of the transfer.
    EXPECT_EQ(first->result(), WebResult::REPLY);
    EXPECT_EQ(second->result(), WebResult::REPLY);
}

TEST_F(WebRequestTest, CallbackMayStartTheNextRequestAndDropItsOwn) {
    LoopbackServer server([](const ReceivedRequest& received) { return Reply(200, "OK", received.target); });
    std::shared_ptr<WebRequest> first = WebRequest::Get(server.Url("/first"));
    std::shared_ptr<WebRequest> second;
    std::string secondBody;
    first->SetOnComplete([&](WebRequest& done) {
        EXPECT_EQ(done.body(), "/first");
        // Starts a request from inside PollAll, so the client must cope with its set of requests
        // changing while it delivers results.
        second = WebRequest::Get(server.Url("/second"));
        second->SetOnComplete([&](WebRequest& next) { secondBody = next.body(); });
        first.reset();  // the request stays alive until its callback returns
    });
    // Waits for the second body, since first is null by then and cannot be asked. The server
    // replies with the target, so a finished second request always leaves this string non-empty.
    ASSERT_TRUE(PollUntil([&] { return !secondBody.empty(); }));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(secondBody, "/second");
}

// ---- Logging -----------------------------------------------------------------------------------

TEST_F(WebRequestTest, LogsNameTheUrlWithoutSecretsForEveryOutcome) {
    // Each entry marks a different way to leak: the query, a header, either body, the password,
    // the player's address, the fragment and the path.
    const std::string secrets[] = {"SECRET_QUERY", "SECRET_HEADER",   "SECRET_BODY", "SECRET_PASSWORD",
                                   "zoe@example",  "SECRET_FRAGMENT", "/players/"};
    const std::string body = "{\"authtoken\":\"SECRET_BODY\",\"email\":\"zoe@example.com\"}";
    const WebHeaders headers = {{"Content-Type", "application/json"},
                                {"Authorization", "Bearer SECRET_HEADER"}};
    // The path names the player too: only the scheme and the host may reach the log.
    const std::string tail =
        "/players/zoe@example.com/reward?token=SECRET_QUERY&email=zoe%40example.com#SECRET_FRAGMENT";

    // The reply repeats the body's secret, so logging an error reply's text would be caught too.
    LoopbackServer answering([](const ReceivedRequest&) { return Reply(500, "Oops", "SECRET_BODY echoed"); });
    LoopbackServer silent(&Silent);
    nettest::RefusingPort refusing;
    const std::string refusedBase = "http://127.0.0.1:" + std::to_string(refusing.Port());
    WebRequestOptions quick;
    quick.totalTimeout = 200ms;

    struct Case {
        const char* name;
        std::string base;
        WebHeaders headers;
        WebRequestOptions options;
        bool cancel;
        const char* outcome;
    };
    // The last case puts the line break in a header that also holds a secret, so the refusal
    // message has to explain the problem without quoting the value.
    const Case cases[] = {
        {"reply", answering.Url(""), headers, {}, false, " -> 500"},
        {"refused", refusedBase, headers, {}, false, " failed: connection refused"},
        {"timed out", silent.Url(""), headers, quick, false, " failed: timed out"},
        {"cancelled", silent.Url(""), headers, {}, true, " cancelled"},
        {"refused before sending",
         answering.Url(""),
         {{"X-Token", "SECRET_HEADER\r\nX: y"}},
         {},
         false,
         " refused: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        std::string url = c.base + tail;
        // User info in the URL is a password too.
        url.insert(url.find("//") + 2, "player:SECRET_PASSWORD@");
        auto request = WebRequest::Post(url, body, c.headers, c.options);
        if (c.cancel) {
            // The silent server is shared with the timed-out case, so its count does not start at
            // zero here. Reading it after Post is fine, because nothing is sent before the first
            // poll.
            const auto heldBefore = silent.Requests().size();
            ASSERT_TRUE(PollUntil([&] { return silent.Requests().size() == heldBefore + 1; }));
            request->Cancel();
        }
        ASSERT_TRUE(PollUntilDone(*request));
        EXPECT_TRUE(log.Contains("POST http://127.0.0.1" + std::string(c.outcome)));
        for (const auto& line : log.Lines()) {
            for (const auto& secret : secrets)
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        }
    }
}

}  // namespace
