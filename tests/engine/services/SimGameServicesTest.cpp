// Simulated game services: who is active, the sign-in answers, and reports that depend on them.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/ServiceQueue.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimGameServices.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Tests sign in, send reports and step real time until the answers arrive through callbacks. The
// platform option and settings() decide whether the service is active and how it answers.
class GameServicesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sim = Services::SimulatedGameServices();
        // Ends the set-up with a clear failure if the engine runs without the simulated service.
        ASSERT_NE(sim, nullptr);
    }

    // Signs in with the given settings and returns the answer, if one came within five seconds.
    std::optional<bool> SignIn() {
        // Empty until the callback runs, which keeps "no answer" apart from an answer of false.
        std::optional<bool> answer;
        // The callback refers to a local variable, so a configured delay has to stay below the
        // five seconds stepped here. Otherwise it could run after this method has returned.
        sim->Authenticate([&](bool ok) { answer = ok; });
        EXPECT_FALSE(answer.has_value()) << "never inside the call";
        StepSeconds(5.0f);
        return answer;
    }

    SimGameServices* sim = nullptr;
};

class MobileGameServicesTest : public GameServicesTest {
protected:
    // Set in the constructor so that the option is in place before SetUp. It is what makes the
    // service active by default in this fixture.
    MobileGameServicesTest() { options.touch = true; }
};

}  // namespace

TEST_F(GameServicesTest, InactiveOnDesktopByDefaultAndSignInFails) {
    EXPECT_FALSE(sim->IsActive());
    // An inactive service still answers, with false, so a waiting caller is not left hanging.
    EXPECT_EQ(SignIn(), std::optional<bool>(false));
    EXPECT_FALSE(sim->IsAuthenticated());
}

TEST_F(MobileGameServicesTest, ActiveOnTheMobilePlatformByDefault) { EXPECT_TRUE(sim->IsActive()); }

TEST_F(GameServicesTest, ActiveSettingOverridesThePlatform) {
    // An explicit value wins over the desktop default. Without the key the platform decides, which
    // gives false in this fixture.
    EXPECT_TRUE(SimGameServicesSettings::FromJson(Json::parse(R"({"active": true})")).active);
    EXPECT_FALSE(SimGameServicesSettings::FromJson(Json::parse(R"({})")).active);
}

TEST_F(GameServicesTest, SignInAnswersAsConfiguredAfterItsDelay) {
    struct Case {
        AuthResult result;
        std::optional<bool> answer;
        bool authenticated;
    };
    // NEVER differs from FAIL in the answer: the callback does not run at all. Both leave the
    // player signed out.
    const Case cases[] = {
        {AuthResult::SUCCESS, true, true},
        {AuthResult::FAIL, false, false},
        {AuthResult::NEVER, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AuthResultName(c.result));
        // Removes the sign-in left by the case before. Without it the SUCCESS row would still
        // count as authenticated in the FAIL row.
        sim->Reset();
        sim->settings().active = true;
        sim->settings().authResult = c.result;
        EXPECT_EQ(SignIn(), c.answer);
        EXPECT_EQ(sim->IsAuthenticated(), c.authenticated);
    }
}

TEST_F(GameServicesTest, SignInDelayIsRealTime) {
    sim->settings().active = true;
    sim->settings().authDelay = 1.0f;
    // Game time is stopped, so the answer after 0.9 + 0.2 = 1.1 seconds can come just from real
    // time passing the one-second delay.
    Time::SetTimeScale(0.0f);
    std::optional<bool> answer;
    sim->Authenticate([&](bool ok) { answer = ok; });
    StepSeconds(0.9f);
    EXPECT_FALSE(answer.has_value());
    StepSeconds(0.2f);
    EXPECT_EQ(answer, std::optional<bool>(true));
}

TEST_F(GameServicesTest, ReportsSucceedOnlyForASignedInPlayer) {
    sim->settings().active = true;
    std::vector<bool> answers;
    // Shared by all the reports, so the vector shows the answers in the order they arrive.
    auto keep = [&](bool ok) { answers.push_back(ok); };
    // No sign-in has happened yet. The reports are accepted and answered with false after the
    // usual delay instead of being refused inside the call.
    sim->ReportProgress("ach_first_win", 100.0, keep);
    sim->ReportScore(12, "nights_survived", keep);
    Step(1);
    EXPECT_TRUE(answers.empty()) << "answers wait for the report delay";
    StepSeconds(1.0f);
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));

    // The reports below depend on this sign-in, so the test stops here if it fails.
    ASSERT_EQ(SignIn(), std::optional<bool>(true));
    answers.clear();
    sim->ReportProgress("ach_first_win", 100.0, keep);
    sim->ReportScore(12, "nights_survived", keep);
    StepSeconds(1.0f);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));

    // The player is still signed in, so this setting alone turns the next answer to false.
    sim->settings().reportsSucceed = false;
    answers.clear();
    sim->ReportScore(13, "nights_survived", keep);
    StepSeconds(1.0f);
    EXPECT_EQ(answers, std::vector<bool>{false});

    // The journal holds all three score reports, including the two that were answered with false.
    auto scores = ServiceJournal::Calls("GameServices", "ReportScore");
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[2].arguments, (std::vector<std::string>{"13", "nights_survived"}));
    // The progress of 100.0 is recorded as "100", without a decimal part.
    EXPECT_EQ(ServiceJournal::Last("GameServices", "ReportProgress")->arguments,
              (std::vector<std::string>{"ach_first_win", "100"}));
}

TEST_F(GameServicesTest, ScreensAreJournaledOnly) {
    sim->ShowAchievementsUI();
    sim->ShowLeaderboardUI();
    sim->ShowLeaderboardUI();
    EXPECT_EQ(ServiceJournal::Count("GameServices", "ShowAchievementsUI"), 1);
    EXPECT_EQ(ServiceJournal::Count("GameServices", "ShowLeaderboardUI"), 2);
    // A queued answer would still be counted here, since no frame has been stepped since the
    // calls.
    EXPECT_EQ(ServiceQueue::pendingCount("GameServices"), 0u) << "nothing answers a screen";
}
