// The service journal: what it keeps for tests, and what its copy in the log may show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/services/Analytics.hpp"
#include "engine/services/PublisherPlatform.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimRemoteSettings.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Tests record calls, directly or through the services, and compare the two places where a call
// appears. The journal keeps the arguments as given, while the Info line in the log holds a masked
// copy.
class ServiceJournalTest : public testsupport::EngineTest {};

// One row of the masking table: the arguments handed to Record and the text expected right after
// "Services: Test.Call", parentheses included.
struct MaskCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* logged;
};

}  // namespace

TEST_F(ServiceJournalTest, LogCopyMasksAddressesCredentialsAndUrlsButTheJournalKeepsThem) {
    const MaskCase cases[] = {
        {"plain values pass", {"Level3", "250", "yes"}, "(Level3, 250, yes)"},
        {"an e-mail address", {"jane.doe@example.com"}, "(j***@example.com)"},
        {"an address inside text",
         {"from zoe+games@mail.example.org today"},
         "(from z***@mail.example.org today)"},
        {"a percent-encoded address", {"email=zoe%40example.com"}, "(email=z***%40example.com)"},
        {"an at sign that is no address", {"@home", "3 @ 4", "a@b"}, "(@home, 3 @ 4, a@b)"},
        {"a credential pair", {"authToken=abc123", "level=4"}, "(authToken=***, level=4)"},
        {"pairs in a query string", {"user=7&api_key=K1&x=2"}, "(user=7&api_key=***&x=2)"},
        {"a header-like pair", {"Authorization: Bearer abc"}, "(Authorization: ***)"},
        {"a quoted pair", {"{\"password\": \"p w\", broken"}, "({\"password\": \"***\", broken)"},
        {"a credential name then its value", {"sessionToken", "s3cr3t"}, "(sessionToken, ***)"},
        {"names that only look alike",
         {"monkey=1", "keymaster=2", "author=3"},
         "(monkey=1, keymaster=2, author=3)"},
        {"JSON members",
         {R"({"email":"zoe@example.com","secret":42,"nested":{"refresh_token":"r"},"n":[1,"x@example.net"]})"},
         R"(({"email":"z***@example.com","secret":"***","nested":{"refresh_token":"***"},"n":[1,"x***@example.net"]}))"},
        {"a URL",
         {"https://player:pw@example.com:8443/u/zoe@example.com?token=abc#f"},
         "(https://example.com)"},
        {"a URL inside text", {"see https://example.com/a?key=1 now"}, "(see https://example.com now)"},
        {"a store link", {"market://details?id=com.example.game"}, "(market://details)"},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves just this row's output in the log, which also makes the last line the right one
        // to print on failure.
        log->Clear();
        ServiceJournal::Record("Test", "Call", c.arguments);
        // The expected text runs to the closing parenthesis, so anything left over after a masked
        // value would break the match.
        EXPECT_TRUE(log->Contains(LogLevel::Info, std::string("Services: Test.Call") + c.logged))
            << (log->Lines().empty() ? std::string("nothing logged") : log->Lines().back().text);
        // The optional has to hold a call before the next check dereferences it.
        ASSERT_TRUE(ServiceJournal::Last("Test", "Call").has_value());
        EXPECT_EQ(ServiceJournal::Last("Test", "Call")->arguments, c.arguments)
            << "tests read the real values";
    }
}

TEST_F(ServiceJournalTest, ArgumentsKeptOutOfTheLogStayOut) {
    // The false argument withholds the arguments from the log altogether instead of masking them.
    // The call's name is still logged.
    ServiceJournal::Record("Test", "Quiet", {"zoe@example.com"}, false);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Services: Test.Quiet"));
    EXPECT_FALSE(log->Contains("zoe"));
}

TEST_F(ServiceJournalTest, ServiceCallsWithAddressesAndTokensLogThemMasked) {
    // These calls put arguments into the log in different shapes: a bare text, key=value pairs, a
    // JSON object, and a key followed by its value. Masking has to work on each of them.
    Services::Core()->GameSystemQuery("zoe.player@example.com");
    Services::Statistics()->TJCustomEvent("share",
                                          {{"email", "zoe.player@example.com"}, {"authToken", "T0K"}});
    Services::Analytics()->CustomEvent("signup", {{"email", std::string("zoe.player@example.com")}});
    Services::SimulatedRemoteSettings()->Set("apiKey", std::string_view("K3Y"));

    EXPECT_TRUE(log->Contains("Publisher.GameSystemQuery(z***@example.com)"));
    // The attributes come out sorted by name, so authToken precedes email although it was passed
    // second.
    EXPECT_TRUE(log->Contains("Publisher.TJCustomEvent(share, authToken=***, email=z***@example.com)"));
    // The call's result is recorded as a last argument after the parameters.
    EXPECT_TRUE(log->Contains("Analytics.CustomEvent(signup, {\"email\":\"z***@example.com\"}, Ok)"));
    EXPECT_TRUE(log->Contains("RemoteSettings.Set(apiKey, ***)"));
    // Looks through the whole log, since a line other than the four expected ones could also
    // repeat a private value.
    for (const LogLine& line : log->Lines()) {
        EXPECT_EQ(line.text.find("zoe.player@"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("T0K"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("K3Y"), std::string::npos) << line.text;
    }
    // The masking did not touch the journal entry, even for a call made through a service.
    EXPECT_EQ(ServiceJournal::Last("Publisher", "GameSystemQuery")->arguments[0], "zoe.player@example.com");
}
