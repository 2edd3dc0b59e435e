// Simulated remote settings: the start-up update, typed reads with defaults, hot reload, listeners.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/services/ServiceConfig.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimRemoteSettings.hpp"
#include "tests/engine/services/ServicesTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Checks the simulated remote settings through the SimRemoteSettings object that Services hands
// out. Tests put values in with Set or write an override file, then read them back through the
// typed getters. The fixture's listener counts notifications in updates. Notifications are
// delivered while frames run, so a test has to Step or StepSeconds before it expects that count to
// change.
class RemoteSettingsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sim = Services::SimulatedRemoteSettings();
        ASSERT_NE(sim, nullptr);
        sim->AddUpdatedListener([this] { ++updates; });
    }

    void WriteOverride(const std::string& text) {
        servicestest::WriteFile(ServiceConfig::OverridePath("RemoteSettings"), text);
    }

    SimRemoteSettings* sim = nullptr;
    int updates = 0;
};

}  // namespace

TEST_F(RemoteSettingsTest, UpdatedFiresOnceAfterTheStartDelay) {
    // The shipped delay is half a second of real time.
    Time::SetTimeScale(0.0f);
    // Scaled time stands still here, so the delay must count unscaled time: 0.45 s is just short
    // of it and 0.55 s just past it. The further 5 s show that the start-up update does not
    // repeat.
    StepSeconds(0.45f);
    EXPECT_EQ(updates, 0);
    StepSeconds(0.1f);
    EXPECT_EQ(updates, 1);
    StepSeconds(5.0f);
    EXPECT_EQ(updates, 1);
}

TEST_F(RemoteSettingsTest, TypedGettersFallBackOnMissingAndMistypedKeys) {
    sim->Set("count", 5);
    sim->Set("ratio", 2.5f);
    sim->Set("flag", true);
    sim->Set("link", "https://x");
    struct IntCase {
        const char* key;
        int expected;
    };
    // The default 7 equals none of the stored values, so a returned 7 means the fallback was
    // taken: 2.5 is not truncated to 2 and true does not become 1.
    for (IntCase c : {IntCase{"count", 5}, {"ratio", 7}, {"flag", 7}, {"link", 7}, {"missing", 7}}) {
        EXPECT_EQ(sim->GetInt(c.key, 7), c.expected) << c.key;
    }
    EXPECT_EQ(sim->GetFloat("count", 0.0f), 5.0f) << "whole numbers read as floats";
    EXPECT_EQ(sim->GetFloat("ratio", 0.0f), 2.5f);
    EXPECT_EQ(sim->GetFloat("link", 1.5f), 1.5f);
    EXPECT_TRUE(sim->GetBool("flag", false));
    EXPECT_FALSE(sim->GetBool("count", false));
    EXPECT_TRUE(sim->GetBool("missing", true));
    EXPECT_EQ(sim->GetString("link", "None"), "https://x");
    EXPECT_EQ(sim->GetString("flag", "None"), "None");
    EXPECT_EQ(sim->GetString("missing", "None"), "None");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"link\" holds a text, not a whole number"));

    sim->Remove("count");
    EXPECT_FALSE(sim->HasKey("count"));
    EXPECT_EQ(sim->GetInt("count", 2), 2);
}

TEST_F(RemoteSettingsTest, ValuesFromTheSettingsFileKeepTheirTypesAndRangesAreChecked) {
    WriteOverride(R"({"values": {"big": 10000000000, "n": 3, "x": 3.0, "list": [1], "name": "a"}})");
    // The file has to be in place before the reset, which makes the services read it. sim is not
    // fetched again, so the object must survive the reset.
    Services::ResetForTests();
    EXPECT_EQ(sim->GetInt("n", 0), 3);
    EXPECT_EQ(sim->GetInt("x", 0), 0) << "3.0 is a float";
    EXPECT_EQ(sim->GetInt("big", -1), -1) << "beyond the int range";
    EXPECT_FALSE(sim->HasKey("list"));
    EXPECT_EQ(sim->GetString("name", ""), "a");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "values.list"));
}

// Numbers from the file are read with the shared value readers: a whole number beyond 64 bits is
// refused when the file is read, and a getter refuses a number its type cannot hold.
TEST_F(RemoteSettingsTest, NumbersThatDoNotFitAreLoggedAndReadAsTheDefault) {
    // The values sit around the limits: huge is 2^64 - 1, above the signed 64-bit maximum
    // 9223372036854775807; low is exactly the 64-bit minimum and is kept; far is above the largest
    // float; edge, as a double, is slightly above that float but rounds to it and is accepted.
    WriteOverride(R"({"values": {"huge": 18446744073709551615, "big": 10000000000, "far": 1e39,
                                 "edge": 3.4028235e38, "low": -9223372036854775808}})");
    Services::ResetForTests();
    EXPECT_FALSE(sim->HasKey("huge"));
    EXPECT_TRUE(log->Contains(
        LogLevel::Warning,
        "values.huge\" expected a whole number that fits a 64-bit int, found 18446744073709551615"));
    EXPECT_EQ(sim->GetFloat("huge", 1.5f), 1.5f);
    struct Case {
        const char* key;
        bool asInt;
        double expected;
        const char* warning;  // part of the warning, "" for none
    };
    const Case cases[] = {
        {"big", true, -1, "\"big\" expected a whole number that fits an int, found 10000000000"},
        {"big", false, 1e10, ""},
        {"low", true, -1, "that fits an int, found -9223372036854775808"},
        {"low", false, -9223372036854775808.0, ""},
        {"far", false, -1, "\"far\" expected a number that fits a float, found 1e+39"},
        {"edge", false, 3.4028234663852886e38, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.asInt ? " as an int" : " as a float"));
        // big and low are read first as an int, with a warning, and then as a float, without one.
        // Unless the log is emptied, the first warning would fail the second check.
        log->Clear();
        // Mixing int and float in the conditional gives float, so an int result passes through
        // float before becoming double. The expected value is rounded the same way in the
        // comparison.
        const double got = c.asInt ? sim->GetInt(c.key, -1) : sim->GetFloat(c.key, -1.0f);
        EXPECT_EQ(got, static_cast<double>(static_cast<float>(c.expected)));
        if (*c.warning)
            EXPECT_TRUE(log->Contains(LogLevel::Warning, c.warning))
                << "expected a warning with: " << c.warning;
        else
            EXPECT_FALSE(log->Contains(LogLevel::Warning, c.key));
    }
}

TEST_F(RemoteSettingsTest, ChangedFileIsReloadedWithinASecondAndFiresUpdated) {
    StepSeconds(1.0f);
    ASSERT_EQ(updates, 1);
    WriteOverride(R"({"values": {"isChristmas": true}})");
    StepSeconds(1.1f);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(sim->GetBool("isChristmas", false));

    WriteOverride(R"({"values": {"isChristmas": false, "extra": 1}})");
    StepSeconds(1.1f);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(sim->GetBool("isChristmas", true));

    StepSeconds(3.0f);
    EXPECT_EQ(updates, 3) << "an unchanged file fires nothing";
}

TEST_F(RemoteSettingsTest, ReloadAndFireUpdatedAnswerOnTheNextFrame) {
    StepSeconds(1.0f);
    ASSERT_EQ(updates, 1);
    sim->Set("temporary", 1);
    // The values are replaced inside Reload itself, before any frame runs, while the listeners
    // hear of it a frame later.
    sim->Reload();
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(sim->HasKey("temporary")) << "reload reads the files again";
    Step(1);
    EXPECT_EQ(updates, 2);
    sim->FireUpdated();
    EXPECT_EQ(updates, 2);
    Step(1);
    EXPECT_EQ(updates, 3);
}

TEST_F(RemoteSettingsTest, ListenersRunInOrderAndMayRemoveThemselvesDuringTheNotification) {
    std::vector<std::string> calls;
    IRemoteSettings::ListenerId selfRemoving = 0;
    sim->AddUpdatedListener([&] { calls.push_back("A"); });
    // The lambda holds selfRemoving by reference because the id exists only once
    // AddUpdatedListener has returned. It goes on using its captures after removing itself, so the
    // notification must keep the callable alive until it returns.
    selfRemoving = sim->AddUpdatedListener([&] {
        calls.push_back("B");
        sim->RemoveUpdatedListener(selfRemoving);
        sim->AddUpdatedListener([&] { calls.push_back("late"); });
    });
    sim->AddUpdatedListener([&] { calls.push_back("C"); });
    sim->FireUpdated();
    Step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "C"}));
    calls.clear();
    sim->FireUpdated();
    Step(1);
    // B is gone and adds no second "late"; the first one, skipped in the round that added it, now
    // runs behind C.
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "C", "late"}));
}

TEST_F(RemoteSettingsTest, ListenerRemovedByAnEarlierOneDuringTheNotificationIsNotCalled) {
    std::vector<std::string> calls;
    IRemoteSettings::ListenerId later = 0;
    sim->AddUpdatedListener([&] {
        calls.push_back("remover");
        sim->RemoveUpdatedListener(later);
    });
    // later is still 0 when the remover is registered, but it is read by reference during the
    // notification, when it holds this id. The removal must take effect within the running round,
    // so walking a plain copy of the list would not be enough.
    later = sim->AddUpdatedListener([&] { calls.push_back("removed"); });
    sim->FireUpdated();
    Step(1);
    EXPECT_EQ(calls, std::vector<std::string>{"remover"});
}
