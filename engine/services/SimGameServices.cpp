/*
 * Simulates sign-in and the reporting of achievements and scores. Calls are journaled at once;
 * their answers go through ServiceQueue and are journaled again on delivery. Authenticate settles
 * its outcome when called, while a report is judged in Answer's callback, by the settings and
 * signed-in flag of that moment. The queued callbacks capture this, so they must leave the queue
 * before the object is destroyed.
 */
#include "engine/services/SimGameServices.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>

#include "engine/core/Application.hpp"
#include "engine/services/ServiceConfig.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/ServiceQueue.hpp"

namespace engine {
namespace {

void Record(std::string_view call, std::vector<std::string> arguments = {}) {
    ServiceJournal::Record(SimGameServices::SERVICE, call, std::move(arguments));
}

// The stream's default of six significant digits applies: 33.3333333 is journaled as 33.3333, and
// 100.0 as 100.
std::string NumberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

const char* AuthResultName(AuthResult result) {
    switch (result) {
        case AuthResult::SUCCESS:
            return "success";
        case AuthResult::FAIL:
            return "fail";
        case AuthResult::NEVER:
            return "never";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "success";
}

SimGameServicesSettings SimGameServicesSettings::FromJson(const Json& json) {
    SimGameServicesSettings s;
    ServiceConfigReader r(json, "GameServices settings");
    s.active = r.Bool("active", Application::isMobilePlatform());
    if (r.Has("authResult")) {
        std::string name = r.String("authResult", AuthResultName(s.authResult));
        bool known = false;
        for (AuthResult a : {AuthResult::SUCCESS, AuthResult::FAIL, AuthResult::NEVER}) {
            if (name == AuthResultName(a)) {
                s.authResult = a;
                known = true;
            }
        }
        // For an unknown name s.authResult still holds its default, which is the success the
        // warning announces.
        if (!known)
            r.Warn("authResult", "should be success, fail or never, not \"" + name + "\"; using success");
    }
    s.authDelay = r.Float("authDelay", s.authDelay, 0.0f, 3600.0f);
    s.reportsSucceed = r.Bool("reportsSucceed", s.reportsSucceed);
    s.reportDelay = r.Float("reportDelay", s.reportDelay, 0.0f, 3600.0f);
    return s;
}

SimGameServices::SimGameServices() { Reset(); }

// Leaves the queue alone, so a sign-in answer still pending would set authenticated again
// afterwards. Services::ResetForTests empties the queue first for that reason.
void SimGameServices::Reset() {
    config = SimGameServicesSettings::FromJson(ServiceConfig::Load(SERVICE));
    authenticated = false;
}

bool SimGameServices::IsActive() {
    Record("IsActive");
    return config.active;
}

void SimGameServices::Authenticate(ResultCallback callback) {
    Record("Authenticate");
    // Without a platform there is nobody to sign in to.
    AuthResult result = config.active ? config.authResult : AuthResult::FAIL;
    // Nothing is posted for NEVER: the callback is dropped without running and authenticated keeps
    // its value. On an inactive platform the result is FAIL instead, so an answer does come.
    if (result == AuthResult::NEVER) return;
    bool success = result == AuthResult::SUCCESS;
    ServiceQueue::Post(SERVICE, ServiceDelay::Seconds(config.authDelay),
                       [this, success, callback = std::move(callback)] {
                           // Set before the callback runs, so IsAuthenticated called from inside
                           // it gives the new state. A failed answer also ends an earlier sign-in.
                           authenticated = success;
                           Record("AuthenticateAnswer", {success ? "success" : "fail"});
                           if (callback) callback(success);
                       });
}

bool SimGameServices::IsAuthenticated() {
    Record("IsAuthenticated");
    return authenticated;
}

void SimGameServices::ShowAchievementsUI() { Record("ShowAchievementsUI"); }

void SimGameServices::ShowLeaderboardUI() { Record("ShowLeaderboardUI"); }

void SimGameServices::ReportProgress(std::string_view achievementId, double progress,
                                     ResultCallback callback) {
    Record("ReportProgress", {std::string(achievementId), NumberText(progress)});
    // A NaN or infinite progress is still answered after the usual delay, but as a failure.
    bool valid = std::isfinite(progress);
    Answer("ReportProgressAnswer", config.reportDelay, valid, std::move(callback));
}

void SimGameServices::ReportScore(std::int64_t score, std::string_view leaderboardId,
                                  ResultCallback callback) {
    Record("ReportScore", {std::to_string(score), std::string(leaderboardId)});
    Answer("ReportScoreAnswer", config.reportDelay, true, std::move(callback));
}

// A report reaches the platform only for a signed-in player; the outcome is decided when it arrives.
void SimGameServices::Answer(const char* call, float delay, bool valid, ResultCallback callback) {
    // With the default delays, a sign-in requested at 10.0 is answered at about 11.0. A report
    // made at 10.5 arrives at about 10.7 and fails; one made at 10.9 arrives at about 11.1 and can
    // succeed. The lambda keeps call as a bare pointer, so callers must pass text that outlives
    // the wait, such as a string literal.
    ServiceQueue::Post(SERVICE, ServiceDelay::Seconds(delay),
                       [this, call, valid, callback = std::move(callback)] {
                           bool success = valid && config.active && authenticated && config.reportsSucceed;
                           Record(call, {success ? "success" : "fail"});
                           if (callback) callback(success);
                       });
}

// Reports sent from the callbacks run here stay queued for a later delivery.
int SimGameServices::DeliverPending() { return ServiceQueue::DeliverAllNow(SERVICE); }

}  // namespace engine
