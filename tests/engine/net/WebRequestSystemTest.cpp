// Web requests inside a running engine: the frame loop drives them, and shutting the engine down
// stops them. No test here calls PollAll itself.

#include "engine/core/Core.hpp"
#include "engine/net/WebRequest.hpp"
#include "tests/engine/net/LoopbackServer.hpp"
#include "tests/support/TestSupport.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;
using nettest::CannedReply;
using nettest::LoopbackServer;
using nettest::ReceivedRequest;

namespace {

// A safety net so that a request the loop never finishes fails the test instead of hanging it.
constexpr auto SAFETY_DEADLINE = 20s;

class Fetcher : public Behaviour {
    ENGINE_TYPE(Fetcher, Behaviour)

public:
    std::string body;
    WebResult result = WebResult::PENDING;
    bool resumed = false;

    static void Reflect(Reflector<Fetcher>&) {}
};

CannedReply Silent(const ReceivedRequest&) {
    CannedReply reply;
    reply.behaviour = CannedReply::Behaviour::NEVER_ANSWER;
    return reply;
}

CannedReply Hello(const ReceivedRequest& request) {
    CannedReply reply;
    reply.body = "hello " + request.target;
    return reply;
}

class WebRequestSystemTest : public testsupport::EngineTest {
protected:
    // Runs frames of the engine, with a little real time between them for the server's thread.
    bool StepUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + SAFETY_DEADLINE;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step(1);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

// Leaves this process exactly `spare` free descriptors (by lowering its limit and taking the rest)
// while it lives.
class DescriptorLimit {
public:
    explicit DescriptorLimit(int spare) {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(HighestOpenDescriptor() + 1 + spare);
        applied = lowered.rlim_cur <= saved.rlim_max && setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        if (!applied) return;
        for (int fd = dup(0); fd >= 0; fd = dup(0)) held.push_back(fd);
        for (int i = 0; i < spare && !held.empty(); ++i) {
            close(held.back());
            held.pop_back();
        }
    }
    ~DescriptorLimit() {
        for (int fd : held) close(fd);
        setrlimit(RLIMIT_NOFILE, &saved);
    }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

    bool ok() const { return applied; }

private:
    static int HighestOpenDescriptor() {
        int highest = 2;
        for (int fd = 0; fd < 4096; ++fd)
            if (fcntl(fd, F_GETFD) != -1) highest = fd;
        return highest;
    }

    rlimit saved{};
    bool applied = false;
    std::vector<int> held;
};

}  // namespace

TEST_F(WebRequestSystemTest, RoutineAwaitingARequestResumesWithItsReply) {
    LoopbackServer server(&Hello);
    auto* fetcher = GameObject::Create("Fetcher")->AddComponent<Fetcher>();
    fetcher->StartCoroutine([](Fetcher* self, std::string url) -> Routine {
        auto request = WebRequest::Get(url);
        co_await request;
        self->resumed = true;
        self->result = request->result();
        self->body = request->body();
    }(fetcher, server.Url("/news")));

    ASSERT_TRUE(StepUntil([&] { return fetcher->resumed; })) << "the routine never resumed";
    EXPECT_EQ(fetcher->result, WebResult::REPLY);
    EXPECT_EQ(fetcher->body, "hello /news");
}

TEST_F(WebRequestSystemTest, CallbacksAndTimeoutsRunFromTheFrameLoop) {
    LoopbackServer answering(&Hello);
    LoopbackServer silent(&Silent);
    WebRequestOptions quick;
    quick.totalTimeout = 200ms;
    auto answered = WebRequest::Get(answering.Url("/a"));
    auto held = WebRequest::Get(silent.Url("/b"), {}, quick);
    std::vector<WebResult> seen;
    answered->SetOnComplete([&](WebRequest& done) { seen.push_back(done.result()); });
    held->SetOnComplete([&](WebRequest& done) { seen.push_back(done.result()); });

    ASSERT_TRUE(StepUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(answered->result(), WebResult::REPLY);
    EXPECT_EQ(held->result(), WebResult::TIMED_OUT) << held->error();
}

TEST_F(WebRequestSystemTest, EngineShutdownCancelsTransfersAndTheNextRunCanStartAgain) {
    LoopbackServer silent(&Silent);
    auto held = WebRequest::Get(silent.Url("/held"));
    int callbacks = 0;
    held->SetOnComplete([&](WebRequest&) { ++callbacks; });
    ASSERT_TRUE(StepUntil([&] { return silent.Requests().size() == 1; }));

    Engine::Shutdown();
    EXPECT_EQ(held->result(), WebResult::CANCELLED);
    // The client closing its end is what shows the transfer really stopped.
    const auto deadline = std::chrono::steady_clock::now() + SAFETY_DEADLINE;
    while (silent.ConnectionsClosedByClient() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(silent.ConnectionsClosedByClient(), 1);
    EXPECT_EQ(callbacks, 0);

    Engine::Init(options);
    LoopbackServer answering(&Hello);
    auto next = WebRequest::Get(answering.Url("/again"));
    ASSERT_TRUE(StepUntil([&] { return next->isDone(); }));
    EXPECT_EQ(next->result(), WebResult::REPLY) << next->error();
}

TEST_F(WebRequestSystemTest, ManyRequestsAtOnceTakeTurnsInsteadOfRunningOutOfDescriptors) {
    LoopbackServer server(&Hello);
    // The sanitizers' first look at each type in a frame needs a pipe; let them have it now.
    Step(1);
    // Far fewer descriptors than requests (the server takes one per connection it accepts, the
    // sanitizers a few of their own): they can only all succeed if few are open at a time.
    DescriptorLimit limit(WebRequest::MAX_CONCURRENT_TRANSFERS + 16);
    if (!limit.ok()) GTEST_SKIP() << "cannot lower the descriptor limit here";
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 60; ++i) requests.push_back(WebRequest::Get(server.Url("/" + std::to_string(i))));

    ASSERT_TRUE(StepUntil([&] {
        for (const auto& r : requests)
            if (!r->isDone()) return false;
        return true;
    }));
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i]->result(), WebResult::REPLY) << requests[i]->error();
        EXPECT_EQ(requests[i]->body(), "hello /" + std::to_string(i));
    }
}

TEST_F(WebRequestSystemTest, NoDescriptorLeftIsReportedAsSuchAndNotAsAnUnreachableHost) {
    LoopbackServer server(&Hello);
    // The client's own handles exist after this, and the sanitizers have seen every type in a frame
    // (their first look needs a pipe).
    auto warmUp = WebRequest::Get(server.Url("/warm-up"));
    ASSERT_TRUE(StepUntil([&] { return warmUp->isDone(); }));
    ASSERT_EQ(warmUp->result(), WebResult::REPLY) << warmUp->error();

    std::shared_ptr<WebRequest> starved;
    {
        DescriptorLimit limit(0);
        if (!limit.ok()) GTEST_SKIP() << "cannot lower the descriptor limit here";
        starved = WebRequest::Get(server.Url("/starved"));
        ASSERT_TRUE(StepUntil([&] { return starved->isDone(); }));
    }
    EXPECT_EQ(starved->result(), WebResult::FAILED);
    EXPECT_NE(starved->error().find("file descriptors"), std::string::npos) << starved->error();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "failed: failed (no file descriptors left"));

    auto after = WebRequest::Get(server.Url("/after"));
    ASSERT_TRUE(StepUntil([&] { return after->isDone(); }));
    EXPECT_EQ(after->result(), WebResult::REPLY) << after->error();
}
