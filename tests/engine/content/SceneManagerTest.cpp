// Scene requests: the last one wins, the ones it replaces finish as cancelled, and a scene that
// cannot be read never replaces the active one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/SceneManager.hpp"
#include "engine/core/Core.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Runs scene requests against fixture scenes and checks which scene ends up active and how each
// replaced or failed load reports its end. Each test starts with First active and a listener that
// records every later activation in a list. Requests only take effect as frames are stepped, so
// the tests control the order by choosing how many frames run between calls.
class SceneManagerTest : public testsupport::EngineTest {
protected:
    SceneManagerTest() {
        // Set in the constructor so that the folder is already known when SetUp runs.
        options.contentDir = std::string(VORNHAL_SOURCE_DIR) + "/tests/engine/content/fixtures";
    }
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
        // Added after First has loaded, so the list starts empty. The callback captures this
        // fixture, so it must be removed before the fixture goes away.
        listener = SceneManager::AddSceneLoadedListener([this](Scene& s) { activated.push_back(s.name()); });
    }
    void TearDown() override {
        SceneManager::RemoveSceneLoadedListener(listener);
        EngineTest::TearDown();
    }

    // Scene names in the order they became active, which also exposes a scene that was active only
    // briefly.
    std::vector<std::string> activated;
    int listener = 0;
};

// DIRECT goes through LoadScene. The other two go through LoadSceneAsync, and HELD also forbids
// activation until the test allows it.
enum class Request { DIRECT, BACKGROUND, HELD };

}  // namespace

TEST_F(SceneManagerTest, TheLastRequestWinsAndTheOnesItReplacesFinishCancelled) {
    struct Case {
        const char* label;
        std::vector<std::pair<Request, const char*>> requests;
        int framesBetween;  // frames run after each request but the last
    };
    const Case cases[] = {
        {"two direct loads in one frame", {{Request::DIRECT, "Second"}, {Request::DIRECT, "Third"}}, 0},
        {"background, then direct", {{Request::BACKGROUND, "Second"}, {Request::DIRECT, "Third"}}, 0},
        {"held background, then direct", {{Request::HELD, "Second"}, {Request::DIRECT, "Third"}}, 5},
        {"direct, then background", {{Request::DIRECT, "Second"}, {Request::BACKGROUND, "Third"}}, 0},
        {"two background loads", {{Request::BACKGROUND, "Second"}, {Request::BACKGROUND, "Third"}}, 1},
        {"held background, then background", {{Request::HELD, "Second"}, {Request::BACKGROUND, "Third"}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Puts every case back on First. The listener hears this load too, so the list is cleared
        // only afterwards.
        ASSERT_TRUE(SceneManager::LoadSceneNow("First"));
        activated.clear();
        std::vector<std::shared_ptr<SceneLoadOperation>> ops;
        for (std::size_t i = 0; i < c.requests.size(); ++i) {
            auto [kind, scene] = c.requests[i];
            if (kind == Request::DIRECT) {
                ASSERT_TRUE(SceneManager::LoadScene(scene));
                // LoadScene hands back no operation, so a null keeps the positions in ops in step
                // with the requests.
                ops.push_back(nullptr);
            } else {
                auto op = SceneManager::LoadSceneAsync(scene);
                ASSERT_TRUE(op);
                // Set before any frame runs, so a held load has no chance to activate first.
                op->allowSceneActivation = kind != Request::HELD;
                ops.push_back(op);
            }
            // With zero frames both requests fall in the same frame. With five, a held load has
            // time to get as far as it can before it is replaced.
            if (i + 1 < c.requests.size()) Step(c.framesBetween);
        }
        // Whatever the replaced loads were waiting for, none of them takes over later.
        for (auto& op : ops)
            if (op) op->allowSceneActivation = true;
        Step(8);
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Third");
        // Exactly one entry is allowed: "Second" followed by "Third" would mean that the replaced
        // scene took over for a while. For a replaced direct load, which has no operation to ask,
        // this is the check that counts.
        EXPECT_EQ(activated, (std::vector<std::string>{"Third"}));
        EXPECT_NE(GameObject::Find("Thirdling"), nullptr);
        for (std::size_t i = 0; i + 1 < ops.size(); ++i) {
            if (!ops[i]) continue;
            EXPECT_TRUE(ops[i]->isDone()) << "a replaced load never stays pending";
            EXPECT_TRUE(ops[i]->cancelled());
            EXPECT_FALSE(ops[i]->failed());
        }
        // Null when the last request was a direct one.
        if (ops.back()) {
            EXPECT_TRUE(ops.back()->isDone());
            EXPECT_FALSE(ops.back()->cancelled());
            EXPECT_FLOAT_EQ(ops.back()->progress(), 1.0f);
        }
    }
}

TEST_F(SceneManagerTest, AReplacedLoadIsCancelledAtOnce) {
    auto held = SceneManager::LoadSceneAsync("Second");
    ASSERT_TRUE(held);
    held->allowSceneActivation = false;
    Step(4);
    // A load that is not allowed to activate stops at 0.9, with only the activation left to do.
    ASSERT_FLOAT_EQ(held->progress(), 0.9f);
    ASSERT_FALSE(held->isDone());
    // No frame runs between this call and the next checks, so the cancelling has to happen inside
    // the call itself.
    ASSERT_TRUE(SceneManager::LoadScene("Third"));
    EXPECT_TRUE(held->isDone()) << "a routine waiting on it goes on next frame";
    EXPECT_TRUE(held->cancelled());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First")
        << "the new scene still waits for the frame's end";
    Step(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Third");
}

TEST_F(SceneManagerTest, AnUnreadableSceneIsRefusedAndTheActiveOneStays) {
    for (const char* scene : {"Garbled", "NotAnObject"}) {
        SCOPED_TRACE(scene);
        log->Clear();
        activated.clear();
        // The direct call reports the bad scene at once through its result, while the background
        // call below hands out an operation that fails some frames later.
        EXPECT_FALSE(SceneManager::LoadScene(scene));

        auto op = SceneManager::LoadSceneAsync(scene);
        ASSERT_TRUE(op) << "the file exists; reading it is a later frame's work";
        Step(4);
        EXPECT_TRUE(op->isDone()) << "nothing waits on a failed load for ever";
        EXPECT_TRUE(op->failed());
        // Failed and cancelled are separate outcomes: this load was not replaced by another, so it
        // must not count as cancelled.
        EXPECT_FALSE(op->cancelled());
        EXPECT_NE(op->error().find(scene), std::string::npos) << op->error();
        EXPECT_TRUE(log->Contains(LogLevel::Error, std::string("Scene '") + scene + "'"));
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
        EXPECT_NE(GameObject::Find("Old"), nullptr) << "the current scene is kept";
        EXPECT_EQ(GameObject::Find("Lost"), nullptr);
        // The listener must not hear about a scene that failed to load.
        EXPECT_TRUE(activated.empty());
    }
    // Nothing is left stuck: the next load goes through.
    auto next = SceneManager::LoadSceneAsync("Third");
    ASSERT_TRUE(next);
    Step(4);
    EXPECT_TRUE(next->isDone());
    EXPECT_FALSE(next->failed());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Third");
}
