// Application::OpenURL: the scheme allow-list, refused characters, and what a headless run records.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Core.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

class UrlOpenerTest : public testsupport::EngineTest {
protected:
    void SetPlatform(RuntimePlatform platform) {
        Application::Configure(platform, false, true, Application::dataPath(), Application::contentPath());
    }
};

}  // namespace

TEST_F(UrlOpenerTest, OnlyHttpsEverywhereAndStoreLinksOnMobileAreOpened) {
    struct Case {
        const char* url;
        bool onDesktop;
        bool onMobile;
    };
    const Case cases[] = {
        {"https://example.com/privacy", true, true},
        {"HTTPS://example.com/", true, true},
        {"https://example.com/a?b=c%20d#e", true, true},
        {"market://details?id=com.example.game", false, true},
        {"http://example.com/", false, false},
        {"javascript:alert(1)", false, false},
        {"JavaScript:alert(1)", false, false},
        {"file:///etc/passwd", false, false},
        {"mailto:player@example.com", false, false},
        {"intent://scan/#Intent;scheme=zxing;end", false, false},
        {"data:text/html,hi", false, false},
        {"example.com", false, false},
        {"//example.com", false, false},
        {"", false, false},
        {"https:", false, false},
        {"https://", false, false},
        {"https:///path", false, false},
        {"https://exa mple.com/", false, false},
        {" https://example.com/", false, false},
        {"https://example.com/\n", false, false},
        {"https://example.com/\tx", false, false},
        {"https://example.com/\x7f", false, false},
        {"https://example.com/caf\xC3\xA9", false, false},
        {"market://details?id=a b", false, false},
    };
    for (RuntimePlatform platform : {RuntimePlatform::DESKTOP, RuntimePlatform::ANDROID}) {
        SetPlatform(platform);
        bool mobile = platform != RuntimePlatform::DESKTOP;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mobile ? "mobile: " : "desktop: ") + c.url);
            bool expected = mobile ? c.onMobile : c.onDesktop;
            int opened = ServiceJournal::Count("UrlOpener", "OpenURL");
            EXPECT_EQ(Application::OpenURL(c.url), expected);
            EXPECT_EQ(ServiceJournal::Count("UrlOpener", "OpenURL"), opened + (expected ? 1 : 0));
            if (expected) {
                EXPECT_EQ(ServiceJournal::Last("UrlOpener", "OpenURL")->arguments[0], c.url);
            }
        }
    }
}

TEST_F(UrlOpenerTest, RefusalIsLoggedWithItsReasonButWithoutTheUrl) {
    EXPECT_FALSE(Application::OpenURL("mailto:player@example.com"));
    EXPECT_TRUE(
        log->Contains(LogLevel::Warning, "OpenURL: refused a link: the scheme \"mailto\" is not allowed"));
    EXPECT_FALSE(log->Contains("player@example.com"));
    EXPECT_FALSE(Application::OpenURL("https://example.com/?token=s3cret value"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "whitespace or a control character"));
    EXPECT_FALSE(log->Contains("s3cret"));
    auto refused = ServiceJournal::Calls("UrlOpener", "Refused");
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].arguments[0], "mailto:player@example.com") << "tests can still read it";
}

TEST_F(UrlOpenerTest, StoreLinkOnDesktopSaysWhy) {
    EXPECT_FALSE(Application::OpenURL("market://details?id=com.example.game"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "store links open only on the mobile platform"));
}
