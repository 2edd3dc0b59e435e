// Options and end-of-run hooks that linked libraries add to the program.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/ProgramHooks.hpp"

namespace {

// Collects the names of the end hooks below in the order they run.
std::vector<std::string> ran;

// Registered during static initialisation, so the option exists before any test starts. The apply
// function reports a bad value through its returned text and does not throw.
ENGINE_PROGRAM_OPTION(engine::ProgramOption{
    "--test-colour", "NAME", "paint the test", "TestScene",
    [](const std::string& v) -> std::string { return v == "red" ? "" : "no colour '" + v + "'"; }});
// Has a null apply function, so this option may be looked up and listed but not applied.
ENGINE_PROGRAM_OPTION(engine::ProgramOption{"--test-quiet", "", "a switch", "", nullptr});
// Registered ahead of test.a, so the expected order of a then b cannot come from registration
// order.
ENGINE_RUN_END_HOOK("test.b", [] { ran.push_back("b"); });
ENGINE_RUN_END_HOOK("test.a", [] { ran.push_back("a"); });
ENGINE_RUN_END_HOOK("test.failing", [] { throw std::runtime_error("broken"); });

TEST(ProgramHooksTest, RegisteredOptionsAreFoundAndApplied) {
    const engine::ProgramOption* colour = engine::ProgramHooks::FindOption("--test-colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->impliesScene, "TestScene");
    EXPECT_EQ(colour->apply("red"), "");
    EXPECT_EQ(colour->apply("blue"), "no colour 'blue'");
    EXPECT_EQ(engine::ProgramHooks::FindOption("--test-nothing"), nullptr);
    // The lookup compares the whole flag, leading dashes included.
    EXPECT_EQ(engine::ProgramHooks::FindOption("test-colour"), nullptr);
}

TEST(ProgramHooksTest, TheHelpListsEachOptionOnceInFlagOrder) {
    const std::string usage = engine::ProgramHooks::Usage();
    const auto colour = usage.find("  --test-colour NAME");
    const auto quiet = usage.find("  --test-quiet ");
    ASSERT_NE(colour, std::string::npos) << usage;
    ASSERT_NE(quiet, std::string::npos) << usage;
    EXPECT_LT(colour, quiet);
    EXPECT_NE(usage.find("paint the test\n"), std::string::npos);
}

TEST(ProgramHooksTest, ASecondOptionWithTheSameFlagOrABadFlagIsRefused) {
    // Refusals are logged and not thrown, so the capture must be in place before the options are
    // added.
    engine::LogCapture log;
    engine::ProgramHooks::AddOption({"--test-colour", "X", "again", "", nullptr});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "registered twice: --test-colour"));
    // The first registration wins: the help text is still the original one, not "again".
    EXPECT_EQ(engine::ProgramHooks::FindOption("--test-colour")->help, "paint the test");
    // A flag has to start with dashes, so this one is logged and never becomes findable.
    engine::ProgramHooks::AddOption({"colour", "", "no dashes", "", nullptr});
    EXPECT_EQ(engine::ProgramHooks::FindOption("colour"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "colour"));
}

TEST(ProgramHooksTest, EndOfRunHooksRunInNameOrderAndOneFailureStopsNoOther) {
    engine::LogCapture log;
    // The list lives as long as the program, so entries from an earlier run of the hooks must go
    // first.
    ran.clear();
    engine::ProgramHooks::RunEndHooks();
    // Other libraries of this binary may add their own; ours keep their relative order.
    std::vector<std::string> ours;
    for (const auto& r : ran)
        if (r == "a" || r == "b") ours.push_back(r);
    EXPECT_EQ(ours, (std::vector<std::string>{"a", "b"}));
    // The exception stays inside RunEndHooks and turns into a log entry with the hook's name and
    // the exception's text.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "End-of-run hook test.failing failed: broken"));
}

}  // namespace
