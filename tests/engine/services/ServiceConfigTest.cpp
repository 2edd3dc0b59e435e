// Service settings: content defaults, the override in the data directory, and bad files.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/Core.hpp"
#include "engine/services/ServiceConfig.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimAnalytics.hpp"
#include "engine/services/SimPublisher.hpp"
#include "tests/engine/services/ServicesTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Fixture for settings that come from two places: content defaults and an override file in the
// data directory. A test writes the override first and then calls Services::ResetForTests(),
// because the assertions read the settings the services hold after that reset.
class ServiceConfigTest : public testsupport::EngineTest {
protected:
    // "Publisher" ends up at services/Publisher.json under the data directory. WriteFile replaces
    // an earlier file of that name, so loops can write one override after another.
    void WriteOverride(const std::string& service, const std::string& text) {
        servicestest::WriteFile(dataDir->path() / "services" / (service + ".json"), text);
    }
    // Asks Services on each call instead of keeping the pointer, so tests can go on using it after
    // a reset. The result is dereferenced unchecked, so a simulated publisher has to exist.
    SimPublisher& Publisher() { return *Services::SimulatedPublisher(); }
};

// An engine whose content folder has no Services settings at all.
class MissingContentTest : public testsupport::EngineTest {
protected:
    // The folder is set in the constructor because gtest constructs the fixture before it calls
    // SetUp, so the option is in place when set-up runs.
    MissingContentTest() : emptyContent(std::make_unique<testsupport::TempDir>()) {
        options.contentDir = emptyContent->path().string();
    }
    // options.contentDir holds just the path as text, so this member is what keeps the TempDir
    // object alive during the test.
    std::unique_ptr<testsupport::TempDir> emptyContent;
};

}  // namespace

TEST_F(ServiceConfigTest, OverrideInTheDataDirectoryWinsKeyByKeyOverTheContentDefaults) {
    // The keys sit at three depths: a top-level text, one entry of configValues and one field of a
    // placement. That shows the merge going down into nested objects.
    WriteOverride("Publisher", R"({"channel": "vivo_2", "configValues": {"cp": "30"},
                                   "placements": {"box_mfzs": {"readyAfter": 9}}})");
    Services::ResetForTests();
    EXPECT_EQ(Publisher().GetChannel(), "vivo_2");
    EXPECT_EQ(Publisher().GetConfigValue("cp"), "30");
    EXPECT_EQ(Publisher().GetConfigValue("Email"), "") << "untouched keys keep the content value";
    // The two fields checked here come from different files: readyAfter from the override, kind
    // from the content default. No reset follows, so the reference stays usable.
    const AdPlacementSettings& box = Publisher().Placement("box_mfzs");
    EXPECT_EQ(box.readyAfter, 9.0f);
    EXPECT_EQ(box.kind, AdKind::REWARDED) << "nested objects merge too";
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Services:"));
}

TEST_F(ServiceConfigTest, BrokenOverrideIsLoggedByNameAndTheDefaultsAreUsed) {
    // The texts fail at different stages: a missing closing brace, a valid array where an object
    // is needed, and a well-formed object that is too long. The padding alone has MAX_FILE_BYTES
    // characters, so the text around it pushes the file over the limit. Each text carries "x" as
    // channel, which would show up in GetChannel() if a rejected file were used in part.
    const std::pair<const char*, std::string> broken[] = {
        {"not JSON", "{\"channel\": \"x\""},
        {"not an object", "[\"channel\", \"x\"]"},
        {"too large",
         "{\"channel\": \"x\", \"pad\": \"" + std::string(ServiceConfig::MAX_FILE_BYTES, 'a') + "\"}"},
    };
    for (const auto& [what, text] : broken) {
        SCOPED_TRACE(what);
        // Each case writes to the same path, so an error left from the previous case would
        // otherwise satisfy the check below.
        log->Clear();
        WriteOverride("Publisher", text);
        Services::ResetForTests();
        EXPECT_TRUE(log->Contains(LogLevel::Error, ServiceConfig::OverridePath("Publisher").string()));
        EXPECT_EQ(Publisher().GetChannel(), "sim");
        EXPECT_EQ(Publisher().Placement("box_mfzs").kind, AdKind::REWARDED) << "content defaults still apply";
    }
}

TEST_F(ServiceConfigTest, MistypedValueIsLoggedByKeyAndKeepsTheDefault) {
    // One value has the wrong type and the other is a number out of range. Both must be reported
    // by key, and neither may spoil the rest of the settings.
    WriteOverride("Publisher", R"({"channel": 5, "configAnswerFrames": 0})");
    Services::ResetForTests();
    EXPECT_EQ(Publisher().GetChannel(), "sim");
    EXPECT_EQ(Publisher().settings().configAnswerFrames, 1);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"channel\" should be a text"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"configAnswerFrames\""));
}

TEST_F(ServiceConfigTest, NullInTheOverrideRemovesADefault) {
    // A null acts on the merge: it takes the content entry away instead of storing a null as the
    // switch value.
    WriteOverride("Publisher", R"({"customSwitches": {"vlogo": null}})");
    Services::ResetForTests();
    // The built-in value comes back, as when the content file lacks it.
    EXPECT_EQ(Publisher().GetCustomSwitch("vlogo"), "1");
    // Emptying the map in memory takes the built-in entry away too. The switch then reads as empty
    // text, which shows that the "1" above came from this map.
    Publisher().settings().customSwitches.clear();
    EXPECT_EQ(Publisher().GetCustomSwitch("vlogo"), "");
}

TEST_F(ServiceConfigTest, EveryShippedSettingsFileReadsWithoutComplaint) {
    // The log is not cleared first, so complaints made while the fixture started the engine count
    // in the two checks after the loop.
    for (const char* service : {"Publisher", "GameServices", "Store", "RemoteSettings", "Analytics"}) {
        SCOPED_TRACE(service);
        // Checked apart from Load so that an absent file fails under its service's name.
        EXPECT_TRUE(std::filesystem::exists(ServiceConfig::DefaultsPath(service)));
        Json settings = ServiceConfig::Load(service);
        EXPECT_TRUE(settings.is_object());
    }
    EXPECT_FALSE(log->Contains(LogLevel::Warning, "Services:"));
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Services:"));
}

TEST_F(ServiceConfigTest, ResetForTestsClearsTheJournalAndPendingAnswers) {
    std::vector<std::string> results;
    Publisher().SetVideoCallBackReceiver([&](const std::string& t) { results.push_back(t); });
    // The injected text is queued for a later frame, so the reset below has a pending answer to
    // drop.
    Publisher().InjectVideoCallBack("x");
    // Without an entry here, the empty journal after the reset would prove nothing.
    ASSERT_FALSE(ServiceJournal::Entries().empty());
    Services::ResetForTests();
    EXPECT_TRUE(ServiceJournal::Entries().empty());
    // An injected text arrives after one frame, as "y" does below, so two frames are enough to
    // expose an answer that outlived the reset.
    Step(2);
    EXPECT_TRUE(results.empty()) << "the pending answer was dropped";
    Publisher().InjectVideoCallBack("y");
    Step(1);
    EXPECT_EQ(results, std::vector<std::string>{"y"}) << "the receiver stayed registered";
}

TEST_F(MissingContentTest, MissingDefaultsAreLoggedByNameAndTheBuiltInDefaultsUsed) {
    // The test has called no service yet, so these errors come from the engine's start with the
    // empty content folder.
    EXPECT_TRUE(log->Contains(LogLevel::Error, ServiceConfig::DefaultsPath("Publisher").string()));
    EXPECT_TRUE(log->Contains(LogLevel::Error, ServiceConfig::DefaultsPath("Analytics").string()));
    SimPublisher& p = *Services::SimulatedPublisher();
    // These are the same answers the shipped Publisher file gives in the publisher tests, so the
    // built-in values have to be kept in step with it.
    EXPECT_EQ(p.GetChannel(), "sim");
    EXPECT_EQ(p.GetConfigValue("cp"), "60");
    EXPECT_EQ(p.GetCustomSwitch("vlogo"), "1");
    EXPECT_EQ(p.Placement("banner").kind, AdKind::BANNER);
    EXPECT_EQ(Services::SimulatedAnalytics()->CustomEvent("Gems"), AnalyticsResult::OK);
}

TEST_F(ServiceConfigTest, EventFilesTakePlainFileNamesOnlyAndNeverWriteOutsideTheServicesFolder) {
    // A real folder gives the absolute name a target that could be written to, so a file would
    // appear there if the name were accepted.
    testsupport::TempDir outside;
    const std::string absolute = (outside.path() / "escaped.jsonl").string();
    // Seen from the services folder, "../escaped.jsonl" would land in the data directory and
    // "../../escaped.jsonl" in its parent, which are the places examined after the loop. The
    // backslash form is refused as well, although it is a separator on some platforms and an
    // ordinary character on others.
    const std::string badNames[] = {absolute,
                                    "../escaped.jsonl",
                                    "../../escaped.jsonl",
                                    "sub/escaped.jsonl",
                                    "..\\escaped.jsonl",
                                    "..",
                                    ".",
                                    ""};
    for (const std::string& bad : badNames) {
        SCOPED_TRACE("name: " + bad);
        log->Clear();
        Json override = Json::object();
        override["eventsFile"] = bad;
        WriteOverride("Analytics", json::Dump(override));
        // Starts from a new object so that the Publisher override does not also carry the
        // Analytics key.
        override = Json::object();
        override["statisticsFile"] = bad;
        WriteOverride("Publisher", json::Dump(override));
        Services::ResetForTests();

        EXPECT_EQ(Services::SimulatedAnalytics()->settings().eventsFile, "analytics.jsonl");
        EXPECT_EQ(Publisher().settings().statisticsFile, "statistics.jsonl");
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"eventsFile\" should be a plain file name"));
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"statisticsFile\" should be a plain file name"));
        // Each service sends one event per bad name, so an accepted name would have a chance to
        // create its file.
        Services::SimulatedAnalytics()->CustomEvent("Gems");
        Publisher().StartLevel("1");
    }
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "escaped.jsonl"));
    EXPECT_FALSE(std::filesystem::exists(dataDir->path() / "escaped.jsonl"));
    EXPECT_FALSE(std::filesystem::exists(dataDir->path().parent_path() / "escaped.jsonl"));
    // The events went to the default files instead, one line per round. Eight names give eight
    // lines in each file, which also shows that a reset does not empty them.
    EXPECT_EQ(servicestest::ReadLines(dataDir->path() / "services" / "analytics.jsonl").size(),
              std::size(badNames));
    EXPECT_EQ(servicestest::ReadLines(dataDir->path() / "services" / "statistics.jsonl").size(),
              std::size(badNames));
}

TEST_F(ServiceConfigTest, AnEventFileNameSetInCodeIsCheckedWhenWritten) {
    // Setting the name in code bypasses the check made when settings are read from JSON, so the
    // name has to be checked again at the time of writing.
    Services::SimulatedAnalytics()->settings().eventsFile = "../escaped.jsonl";
    Services::SimulatedAnalytics()->CustomEvent("Gems");
    // A repeat with the same refused name, to show that the message is not logged for each event.
    Services::SimulatedAnalytics()->CustomEvent("Gems");
    EXPECT_FALSE(std::filesystem::exists(dataDir->path() / "escaped.jsonl"));
    EXPECT_EQ(log->Count("refused to write events to \"../escaped.jsonl\""), 1) << "said once per file";

    // A refusal does not stop later writing. The new file gets one line because the two refused
    // events are not carried over to it.
    Services::SimulatedAnalytics()->settings().eventsFile = "renamed.jsonl";
    Services::SimulatedAnalytics()->CustomEvent("Gems");
    EXPECT_EQ(servicestest::ReadLines(dataDir->path() / "services" / "renamed.jsonl").size(), 1u);
}
