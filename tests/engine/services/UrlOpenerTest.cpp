// Application::OpenURL: the scheme allow-list, refused characters, and what a headless run records.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Core.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Checks which links Application::OpenURL accepts and what trace an attempt leaves. The return
// value says whether the link was accepted, and the service journal gets an OpenURL or a Refused
// entry with the full link for tests to read. The log holds less: a refusal gives its reason, and
// an accepted link just its scheme and host. SetPlatform changes the platform in the shared
// Application state, because the answer for store links depends on it.
class UrlOpenerTest : public testsupport::EngineTest {
protected:
    // Passes the current paths back in, since Configure takes them together with the platform.
    void SetPlatform(RuntimePlatform platform) {
        Application::Configure(platform, false, true, Application::dataPath(), Application::contentPath());
    }
};

}  // namespace

TEST_F(UrlOpenerTest, OnlyHttpsEverywhereAndStoreLinksOnMobileAreOpened) {
    struct Case {
        std::string url;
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
        // The host must be a host name or an address, and the only one in the link.
        {"https://example.com:8443/x", true, true},
        {"https://example.com./", true, true},
        {"https://xn--bcher-kva.example/", true, true},
        {"https://127.0.0.1/", true, true},
        {"https://[::1]/", true, true},
        {"https://[2001:db8::7]:8443/a", true, true},
        {"https://[::ffff:192.0.2.1]/", true, true},
        {"https://$(id)", false, false},
        {"https://`id`.example.com/", false, false},
        {"https://evil.com\\@example.com/", false, false},
        {"https://example.com/a\\b", false, false},
        {"https://player:pw@example.com/", false, false},
        {"https://example.com@evil.com/", false, false},
        {"https://exa_mple.com/", false, false},
        {"https://-example.com/", false, false},
        {"https://example-.com/", false, false},
        {"https://a..example.com/", false, false},
        {"https://ex%61mple.com/", false, false},
        {"https://example.com:/", false, false},
        {"https://example.com:0/", false, false},
        {"https://example.com:65536/", false, false},
        {"https://example.com:80x/", false, false},
        {"https://256.1.1.1/", false, false},
        {"https://1.2.3/", false, false},
        {"https://[::1/", false, false},
        {"https://[1::2::3]/", false, false},
        {"https://[::g]/", false, false},
        {"https://" + std::string(64, 'a') + ".com/", false, false},
    };
    for (RuntimePlatform platform : {RuntimePlatform::DESKTOP, RuntimePlatform::ANDROID}) {
        SetPlatform(platform);
        bool mobile = platform != RuntimePlatform::DESKTOP;
        for (const Case& c : cases) {
            SCOPED_TRACE((mobile ? "mobile: " : "desktop: ") + c.url);
            bool expected = mobile ? c.onMobile : c.onDesktop;
            // The journal keeps growing over the rows, so the check is on the increase: 1 for an
            // accepted link, 0 for a refused one.
            int opened = ServiceJournal::Count("UrlOpener", "OpenURL");
            EXPECT_EQ(Application::OpenURL(c.url), expected);
            EXPECT_EQ(ServiceJournal::Count("UrlOpener", "OpenURL"), opened + (expected ? 1 : 0));
            // After a refusal the last OpenURL entry would belong to an earlier row, so it is
            // compared for accepted links only.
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
    // The space in the query gets this link refused. The message names the cause in general terms,
    // since quoting the link would put the token in the log.
    EXPECT_FALSE(Application::OpenURL("https://example.com/?token=s3cret value"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "whitespace or a control character"));
    EXPECT_FALSE(log->Contains("s3cret"));
    auto refused = ServiceJournal::Calls("UrlOpener", "Refused");
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].arguments[0], "mailto:player@example.com") << "tests can still read it";
}

TEST_F(UrlOpenerTest, StoreLinkOnDesktopSaysWhy) {
    // No SetPlatform call precedes this, so the test relies on the fixture starting on the
    // desktop; the table above accepts the same link on Android.
    EXPECT_FALSE(Application::OpenURL("market://details?id=com.example.game"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "store links open only on the mobile platform"));
}

TEST_F(UrlOpenerTest, AcceptedLinkIsLoggedByItsSchemeAndHostOnly) {
    // The name occurs plain in the path and as zoe%40 in the query, so one search for "zoe" covers
    // both. The "@" comes after the host and therefore does not count as user info.
    const std::string url =
        "https://example.com/reset/zoe@example.com?token=s3cret&email=zoe%40example.com#x";
    EXPECT_TRUE(Application::OpenURL(url));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Services: UrlOpener.OpenURL(https://example.com)"));
    for (const LogLine& line : log->Lines()) {
        EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("zoe"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("/reset"), std::string::npos) << line.text;
    }
    EXPECT_EQ(ServiceJournal::Last("UrlOpener", "OpenURL")->arguments[0], url) << "tests can still read it";
}

TEST_F(UrlOpenerTest, RefusedHostSaysWhy) {
    // The second link has both a backslash and an "@", and the backslash is the reason expected,
    // so that check has to win over the one for user info.
    const std::pair<const char*, const char*> cases[] = {
        {"https://$(id)", "it has no valid host"},
        {"https://evil.com\\@example.com/", "it contains a backslash"},
        {"https://player@example.com/", "it has user info before the host"},
        {"https://example.com:99999/", "it has no valid port"},
    };
    for (const auto& [url, reason] : cases) {
        SCOPED_TRACE(url);
        // Without this, a reason logged for an earlier row could satisfy a later one.
        log->Clear();
        EXPECT_FALSE(Application::OpenURL(url));
        EXPECT_TRUE(log->Contains(LogLevel::Warning, std::string("refused a link: ") + reason));
    }
}
