#pragma once
// Game services, simulated. Sign-in succeeds, fails or never answers as configured; reports succeed
// only for a signed-in player on an active platform; the screens are journaled only.

#include <optional>
#include <string_view>

#include "engine/data/Json.hpp"
#include "engine/services/GameServices.hpp"

namespace engine {

enum class AuthResult { SUCCESS, FAIL, NEVER };

const char* AuthResultName(AuthResult result);

struct SimGameServicesSettings {
    // Missing from the settings: active on the mobile platform only.
    bool active = false;
    AuthResult authResult = AuthResult::SUCCESS;
    // Real seconds before the sign-in answer and before a report's answer.
    float authDelay = 1.0f;
    bool reportsSucceed = true;
    float reportDelay = 0.2f;

    static SimGameServicesSettings FromJson(const Json& config);
};

class SimGameServices final : public IGameServices {
public:
    static constexpr const char* SERVICE = "GameServices";

    SimGameServices();

    bool IsActive() override;
    void Authenticate(ResultCallback callback) override;
    bool IsAuthenticated() override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    void ReportProgress(std::string_view achievementId, double progress, ResultCallback callback) override;
    void ReportScore(std::int64_t score, std::string_view leaderboardId, ResultCallback callback) override;

    // Tests may change the settings.
    SimGameServicesSettings& settings() { return config; }
    // Delivers every pending answer now, ignoring the delays. Returns how many ran.
    int DeliverPending();
    // Reads the configuration again and signs the player out.
    void Reset();

private:
    void Answer(const char* call, float delay, bool success, ResultCallback callback);

    SimGameServicesSettings config;
    bool authenticated = false;
};

}  // namespace engine
