/*
 * Downloads a quest picture from a local HTTPS server and checks when it may replace the icon and
 * show the panel. SetUp builds a panel that hides itself, an icon with a known sprite and a
 * separate component to run the coroutine. Each test sets the server's replies first, then calls
 * Download, which steps the engine until the coroutine ends. A good picture changes the icon and
 * opens the panel, while a refused one leaves both as they were and writes the reason to the log.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/Image.hpp"
#include "game/services/GooglePlayQuest.hpp"
#include "tests/support/HttpsReplyServer.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::HttpsReplyServer;

namespace {

// A 2 x 1 picture: a red pixel and a green one.
std::string TinyPng() {
    const std::string hex =
        "89504e470d0a1a0a0000000d4948445200000002000000010806000000f4227f8a0000000e49444154789c63f8cfc0f0"
        "1f040110f803fd4e95c16f0000000049454e44ae426082";
    std::string bytes;
    // Two hex digits make one byte, so "ff" becomes 255. The text must have an even number of
    // digits.
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// An empty component that only hosts coroutines, because the hidden panel cannot serve as the
// host.
class Runner : public engine::Behaviour {
    ENGINE_TYPE(Runner, engine::Behaviour)
};

class GooglePlayQuestTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        quest = engine::GameObject::CreateUI("Quest");
        panel = quest->AddComponent<GooglePlayQuest>();
        engine::GameObject* iconObject = engine::GameObject::CreateUI("Icon");
        iconObject->transform()->SetParent(quest->transform(), false);
        icon = iconObject->AddComponent<engine::Image>();
        // The old sprite differs from the downloaded one in size, 4 x 4 against 2 x 1, and has an
        // off-centre pivot. A pivot carried over can thus be told from a default one.
        icon->sprite =
            engine::Sprite::Create(engine::Texture::CreateSolid(4, 4, {0, 0, 255, 255}), {0.25f, 0.75f});
        panel->displayIcon = icon;
        runner = engine::GameObject::Create("Runner")->AddComponent<Runner>();
        Step();
    }

    // Runs the download on another component (the panel hides itself) until it is over.
    bool Download(const std::string& url) {
        // The result says only that the coroutine ended within the time limit. A refused download
        // also returns true, so callers check the log and the icon for the outcome.
        bool over = false;
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine's frame, while captures would die with the temporary lambda at the
        // first suspension.
        runner->StartCoroutine([](GooglePlayQuest* p, std::string u, bool* done) -> engine::Routine {
            co_await p->LoadQuestImage(std::move(u));
            *done = true;
        }(panel, url, &over));
        // The limit uses the real clock because the transfer runs in real time, whatever the
        // engine's own time does. The short sleep keeps the loop from spinning while the reply is
        // on its way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!over && std::chrono::steady_clock::now() < deadline) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return over;
    }

    // Without this the test server's certificate is refused, so it must be called before a
    // download that is meant to succeed.
    void Trust(const HttpsReplyServer& server) {
        GooglePlayQuest::downloadOptions.trustedCertificatesFile = server.CertificatePath();
    }

    engine::GameObject* quest = nullptr;
    GooglePlayQuest* panel = nullptr;
    engine::Image* icon = nullptr;
    Runner* runner = nullptr;
};

TEST_F(GooglePlayQuestTest, APngReplyBecomesTheIconWithItsPivotAndShowsThePanel) {
    HttpsReplyServer server;
    // A machine on which the server cannot be set up skips the test instead of failing it.
    if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
    Trust(server);
    HttpsReplyServer::Reply png;
    png.body = TinyPng();
    png.contentType = "image/png";
    server.SetReply("/quest.png", png);

    ASSERT_FALSE(quest->activeSelf());
    ASSERT_TRUE(Download(server.BaseUrl() + "/quest.png"));
    ASSERT_TRUE(icon->sprite);
    EXPECT_EQ(icon->sprite->texture()->width(), 2);
    EXPECT_EQ(icon->sprite->texture()->height(), 1);
    EXPECT_EQ(icon->sprite->pivot().x, 0.25f);
    EXPECT_EQ(icon->sprite->pivot().y, 0.75f);
    EXPECT_TRUE(quest->activeSelf());
    // The line reports False because it is written before the panel is switched on.
    EXPECT_TRUE(log->Contains("Quest texture downloaded; panel active: False"));
}

TEST_F(GooglePlayQuestTest, AnythingButAGoodPngOverHttpsChangesNothing) {
    HttpsReplyServer server;
    if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
    Trust(server);
    HttpsReplyServer::Reply missing;
    missing.status = 404;
    // The body is a good picture, so the status alone has to cause the refusal.
    missing.body = TinyPng();
    server.SetReply("/missing", missing);
    HttpsReplyServer::Reply html;
    html.body = "<html><body>not here</body></html>";
    html.contentType = "text/html";
    server.SetReply("/html", html);
    HttpsReplyServer::Reply broken;
    // Thirty bytes keep the eight-byte PNG signature but cut off the picture. The reply passes as
    // a PNG and fails later, with a different message from the HTML page.
    broken.body = TinyPng().substr(0, 30);
    server.SetReply("/broken", broken);
    HttpsReplyServer::Reply huge;
    // A good picture followed by padding as long as the limit exceeds that limit by the picture's
    // own size. Only the length is wrong.
    huge.body = TinyPng() + std::string(GooglePlayQuest::MAX_IMAGE_BYTES, '\0');
    server.SetReply("/huge", huge);

    struct Case {
        std::string url;
        const char* logged;
    };
    const Case cases[] = {
        {"http://127.0.0.1:1/quest.png", "only https links are allowed"},
        {"file:///etc/passwd", "only https links are allowed"},
        {server.BaseUrl() + "/missing", "status 404"},
        {server.BaseUrl() + "/html", "not a PNG image"},
        {server.BaseUrl() + "/broken", "Quest image not shown: "},
        {server.BaseUrl() + "/huge", "reply too large"},
    };
    // Sprites are compared by pointer, so even an equal copy put in its place would be noticed.
    const std::shared_ptr<engine::Sprite> before = icon->sprite;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log->Clear();
        ASSERT_TRUE(Download(c.url));
        EXPECT_TRUE(log->Contains(c.logged));
        EXPECT_EQ(icon->sprite, before);
        EXPECT_FALSE(quest->activeSelf());
    }
    // The two refused links never reached any server.
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(GooglePlayQuestTest, AServerWithoutATrustedCertificateIsRefused) {
    HttpsReplyServer server;
    if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
    // The reply is a good picture and Trust is left out, so the certificate is the only reason for
    // the refusal.
    HttpsReplyServer::Reply png;
    png.body = TinyPng();
    server.SetReply("/quest.png", png);
    ASSERT_TRUE(Download(server.BaseUrl() + "/quest.png"));
    EXPECT_TRUE(log->Contains("Quest image not downloaded: TLS failure"));
    EXPECT_FALSE(quest->activeSelf());
}

}  // namespace
