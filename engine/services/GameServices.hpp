#pragma once
// The platform's game services: sign-in, achievement and score reports, and their screens. Answers
// arrive on a later frame through the callbacks.

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {

class IGameServices {
public:
    using ResultCallback = std::function<void(bool success)>;

    virtual ~IGameServices() = default;
    // Whether a game-services platform exists on this device.
    virtual bool IsActive() = 0;
    // Signs the local player in; the callback (may be empty) hears whether it worked.
    virtual void Authenticate(ResultCallback callback) = 0;
    virtual bool IsAuthenticated() = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
    // Progress in percent (100 unlocks).
    virtual void ReportProgress(std::string_view achievementId, double progress, ResultCallback callback) = 0;
    virtual void ReportScore(std::int64_t score, std::string_view leaderboardId, ResultCallback callback) = 0;
};

}  // namespace engine
