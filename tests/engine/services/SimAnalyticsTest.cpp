// Simulated analytics: the limits that give InvalidData, the configured results, and where sent
// events go.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimAnalytics.hpp"
#include "tests/engine/services/ServicesTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Tests adjust settings() in place, send events and compare what each call returns with what is
// kept: the events in memory, the journal entries and the JSON lines file.
class AnalyticsTest : public testsupport::EngineTest {
protected:
    // The base set-up runs first because the service is taken from Services after it. A failed
    // ASSERT here keeps gtest from running the test body with a null pointer.
    void SetUp() override {
        EngineTest::SetUp();
        sim = Services::SimulatedAnalytics();
        ASSERT_NE(sim, nullptr);
    }

    // The keys p0, p1 and so on are distinct, so the map really holds count entries. Equal keys
    // would collapse into one.
    static AnalyticsParameters Parameters(int count) {
        AnalyticsParameters p;
        for (int i = 0; i < count; ++i) p["p" + std::to_string(i)] = i;
        return p;
    }

    // Repeats the piece as a whole, so a two-byte character repeated 100 times gives 200 bytes but
    // 100 characters.
    static std::string Repeat(const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    }

    SimAnalytics* sim = nullptr;
};

}  // namespace

TEST_F(AnalyticsTest, NameLengthAndParameterCountLimitsGiveInvalidData) {
    struct Case {
        const char* what;
        std::string name;
        int parameters;
        AnalyticsResult expected;
    };
    // Each upper limit is tried on both sides: 100 and 101 characters, 10 and 11 parameters. The
    // bytes C3 A9 are one character in UTF-8, so the 200-byte name passes and shows that the limit
    // counts characters and not bytes.
    const Case cases[] = {
        {"empty name", "", 0, AnalyticsResult::INVALID_DATA},
        {"one character", "a", 0, AnalyticsResult::OK},
        {"100 characters", Repeat("a", 100), 0, AnalyticsResult::OK},
        {"101 characters", Repeat("a", 101), 0, AnalyticsResult::INVALID_DATA},
        {"100 two-byte characters", Repeat("\xC3\xA9", 100), 0, AnalyticsResult::OK},
        {"101 two-byte characters", Repeat("\xC3\xA9", 101), 0, AnalyticsResult::INVALID_DATA},
        {"10 parameters", "Gems", 10, AnalyticsResult::OK},
        {"11 parameters", "Gems", 11, AnalyticsResult::INVALID_DATA},
    };
    // The events pile up across the cases, so the expected size is a running total. It ends at 4,
    // for the four rows that give OK.
    std::size_t expectedStored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sim->CustomEvent(c.name, Parameters(c.parameters)), c.expected);
        if (c.expected == AnalyticsResult::OK) ++expectedStored;
        EXPECT_EQ(sim->events().size(), expectedStored) << "only sent events are kept";
    }
    // Refused calls are journaled too, so the journal counts all eight rows while four events are
    // stored.
    EXPECT_EQ(ServiceJournal::Count("Analytics", "CustomEvent"), static_cast<int>(std::size(cases)));
}

TEST_F(AnalyticsTest, FixedResultAnswersEveryValidCall) {
    // Changed in place, the setting applies from the next call without a reset.
    sim->settings().result = AnalyticsResult::DISABLED;
    EXPECT_EQ(sim->CustomEvent("Level Completed"), AnalyticsResult::DISABLED);
    EXPECT_EQ(sim->CustomEvent("Level Completed"), AnalyticsResult::DISABLED);
    EXPECT_EQ(sim->CustomEvent(""), AnalyticsResult::INVALID_DATA) << "the limits come first";
    // An event counts as sent just when the answer is OK, so neither the disabled nor the invalid
    // calls left one.
    EXPECT_TRUE(sim->events().empty());
}

TEST_F(AnalyticsTest, FailEveryNthCountsOnlyCallsThatPassTheLimits) {
    sim->settings().failEvery = 3;
    sim->settings().failResult = AnalyticsResult::TOO_MANY_REQUESTS;
    std::vector<AnalyticsResult> got;
    for (int i = 0; i < 6; ++i) {
        got.push_back(sim->CustomEvent("Gems", {{"increment", i}}));
        // An invalid call is slipped in after the second valid one. If it counted, it would use up
        // the third turn, and the call with i == 2 would be answered OK instead of failing.
        if (i == 1) {
            EXPECT_EQ(sim->CustomEvent(""), AnalyticsResult::INVALID_DATA);
        }
    }
    using R = AnalyticsResult;
    // The third and sixth valid calls fail, so four of the six events are stored.
    EXPECT_EQ(got, (std::vector<R>{R::OK, R::OK, R::TOO_MANY_REQUESTS, R::OK, R::OK, R::TOO_MANY_REQUESTS}));
    EXPECT_EQ(sim->events().size(), 4u);
}

TEST_F(AnalyticsTest, SentEventsGoToMemoryAndTheJsonLinesFileWithTheirTypes) {
    sim->CustomEvent("Purchase Skin", {{"skin", std::string("X")}, {"cost", 100}});
    sim->CustomEvent("Level Completed");
    ASSERT_EQ(sim->events().size(), 2u);
    // std::get throws if the value is held as another type, so this checks the type along with the
    // number.
    EXPECT_EQ(std::get<int>(sim->events()[0].parameters.at("cost")), 100);

    // The file is read while the service is still running, so each line has to be on disk by the
    // time CustomEvent returns.
    auto lines = servicestest::ReadLines(dataDir->path() / "services" / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    Json first = Json::parse(lines[0]);
    EXPECT_EQ(first["name"], "Purchase Skin");
    EXPECT_EQ(first["parameters"]["skin"], "X");
    EXPECT_EQ(first["parameters"]["cost"], 100);
    Json second = Json::parse(lines[1]);
    // An event without parameters still writes an empty object, so readers of the file can rely on
    // the key.
    EXPECT_TRUE(second["parameters"].is_object());
    EXPECT_TRUE(second["parameters"].empty());
}

TEST_F(AnalyticsTest, ResultNamesAreTheServicesOwn) {
    using R = AnalyticsResult;
    // Settings files use these spellings as well, as "SizeLimitReached" does in the next test, so
    // changing one also changes what a settings file may contain.
    const std::pair<R, const char*> names[] = {
        {R::OK, "Ok"},
        {R::NOT_INITIALIZED, "NotInitialized"},
        {R::DISABLED, "Disabled"},
        {R::INVALID_DATA, "InvalidData"},
        {R::TOO_MANY_REQUESTS, "TooManyRequests"},
        {R::SIZE_LIMIT_REACHED, "SizeLimitReached"},
        {R::UNSUPPORTED_PLATFORM, "UnsupportedPlatform"},
    };
    for (auto [result, name] : names) EXPECT_STREQ(AnalyticsResultName(result), name);
}

TEST_F(AnalyticsTest, ResultsAreReadFromTheSettingsByName) {
    // "Nope" is not a result name, so failResult keeps its default and a warning names the key.
    // The valid values beside it are still taken.
    SimAnalyticsSettings s = SimAnalyticsSettings::FromJson(
        Json::parse(R"({"result": "SizeLimitReached", "failEvery": 2, "failResult": "Nope"})"));
    EXPECT_EQ(s.result, AnalyticsResult::SIZE_LIMIT_REACHED);
    EXPECT_EQ(s.failEvery, 2);
    EXPECT_EQ(s.failResult, AnalyticsResult::TOO_MANY_REQUESTS);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"failResult\""));
}
