/*
 * Checks what the analytics wrapper hands to the service behind it. The fixture starts the engine
 * with a simulated analytics service; each test calls a static report function and then reads the
 * recorded events, the service journal or the log. An event is recorded when it has a name and the
 * service accepts it, while refused sends leave a log line instead. The last test runs without the
 * fixture, so that the service pointer is null.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimAnalytics.hpp"
#include "game/services/VornhalAnalytics.hpp"
#include "tests/support/TestSupport.hpp"

using Parameters = engine::AnalyticsParameters;

namespace {

class VornhalAnalyticsTest : public testsupport::EngineTest {
protected:
    static const std::vector<engine::AnalyticsEvent>& Sent() {
        return engine::Services::SimulatedAnalytics()->events();
    }
};

TEST_F(VornhalAnalyticsTest, EachOverloadSendsItsNameAndParameters) {
    VornhalAnalytics::ReportEvent("Play Classic");
    VornhalAnalytics::ReportEvent("Level Completed", "CgkIlevel_completed");
    // An increment of 0 is still a parameter and has to arrive, unlike the calls above, which
    // carry no increment and so send an empty set.
    VornhalAnalytics::ReportEvent("Gems", "CgkIgems", 0);
    VornhalAnalytics::ReportEvent("Gems Spent", "", 35);
    VornhalAnalytics::ReportEvent("Purchase Skin", {{"skin", std::string("GoldMiner")}, {"cost", 100}}, "id");

    struct Expected {
        const char* name;
        Parameters parameters;
    };
    const Expected expected[] = {
        {"Play Classic", {}},
        {"Level Completed", {}},
        {"Gems", {{"increment", 0}}},
        {"Gems Spent", {{"increment", 35}}},
        {"Purchase Skin", {{"skin", std::string("GoldMiner")}, {"cost", 100}}},
    };
    // Asserted rather than expected, because the loop indexes Sent() by the length of the expected
    // list.
    ASSERT_EQ(Sent().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(Sent()[i].name, expected[i].name);
        EXPECT_EQ(Sent()[i].parameters, expected[i].parameters);
    }
}

TEST_F(VornhalAnalyticsTest, CallsWithOnlyAGameServicesIdentifierSendNothing) {
    VornhalAnalytics::ReportEvent(std::nullopt);
    VornhalAnalytics::ReportEvent(std::nullopt, "CgkIunits_built");
    VornhalAnalytics::ReportEvent(std::nullopt, "CgkIgold_mined", 5);
    VornhalAnalytics::ReportEvent(std::nullopt, Parameters{{"increment", 2}}, "CgkIstuns");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(engine::ServiceJournal::Count("Analytics", "CustomEvent"), 0);
}

TEST_F(VornhalAnalyticsTest, FailedSendIsLoggedWithTheResultName) {
    // The simulator answers with this result, so it has to be set before the event is reported.
    engine::Services::SimulatedAnalytics()->settings().result = engine::AnalyticsResult::TOO_MANY_REQUESTS;
    VornhalAnalytics::ReportEvent("Gems", "", 10);
    EXPECT_TRUE(log->Contains("Analytics fail: Gems - TooManyRequests"));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(VornhalAnalyticsTest, EventOutsideTheServiceLimitsIsRefusedAndLogged) {
    // A name of 101 characters is refused. The log check leaves out the long name and matches the
    // end of the line.
    VornhalAnalytics::ReportEvent(std::string(101, 'x'));
    EXPECT_TRUE(log->Contains(" - InvalidData"));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(VornhalAnalyticsTest, TransactionsAreNotSent) {
    VornhalAnalytics::ReportTransaction("sku_gems_1", "sim-1", 0.99, "USD");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(engine::ServiceJournal::Count("Analytics", "CustomEvent"), 0);
}

TEST_F(VornhalAnalyticsTest, NothingGoesToGameServices) {
    VornhalAnalytics::ReportEvent("Gems", "CgkIgems", 10);
    VornhalAnalytics::ReportEvent(std::nullopt, "CgkIunits_built", 1);
    EXPECT_TRUE(engine::ServiceJournal::Entries("GameServices").empty());
}

TEST(VornhalAnalyticsWithoutEngineTest, SendsNothingAndDoesNotFail) {
    // A plain TEST does not set up the engine fixture; this makes sure that no service is left
    // over from elsewhere.
    ASSERT_EQ(engine::Services::Analytics(), nullptr);
    VornhalAnalytics::ReportEvent("Play Classic");
}

}  // namespace
