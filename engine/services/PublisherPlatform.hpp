#pragma once
// The publisher's native SDK as the game's facade sees it: five platform interfaces, one per facade
// manager. The native half answers on the main thread, on a later frame, through the receivers the
// facade registers (an advert result text, a configuration answer text).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.hpp"

namespace engine {

class IAdPlatform {
public:
    // Receives the advert result record (JSON text) of a finished advert.
    using VideoCallBackReceiver = std::function<void(const std::string& text)>;

    virtual ~IAdPlatform() = default;
    virtual bool IsAdReady(std::string_view position) = 0;
    // Whether the publisher's rules allow this position at this level.
    virtual bool IsAdBeOpenInLevel(std::string_view position, int level) = 0;
    virtual void OpenAd(std::string_view position) = 0;
    // Opens a native advert in `area` (screen coordinates).
    virtual void OpenNativeAd(const Rect& area, std::string_view position) = 0;
    virtual void CloseAd(std::string_view position) = 0;
    // An empty function unregisters. The facade must unregister before the object it captured dies.
    virtual void SetVideoCallBackReceiver(VideoCallBackReceiver receiver) = 0;
};

// The user record the publisher keeps for its own game-record service.
struct PublisherUserRecord {
    std::string loginId;
    int playerLevel = 0;
    int level = 0;
    int gold = 0;
    std::string items;
    std::optional<std::string> goldLog;
    std::optional<std::string> toolLog;
};

class ICorePlatform {
public:
    // Receives the configuration answer: "0" means a usable configuration.
    using GameConfigReceiver = std::function<void(const std::string& text)>;

    virtual ~ICorePlatform() = default;
    virtual std::string GetChannel() = 0;
    virtual bool GetAuditSwitch() = 0;
    virtual std::string GetCustomSwitch(std::string_view key) = 0;
    // Asks for the server configuration; the answer reaches the receiver later.
    virtual void InitGameConfig(int version) = 0;
    virtual std::string GetConfigValue(std::string_view key) = 0;
    // A value of the publisher's fixed application configuration.
    virtual std::string GetConfigDrasselValue(std::string_view key) = 0;
    virtual std::string WordFilter(std::string_view sentence) = 0;
    virtual void OpenPrivacyPolicy() = 0;
    virtual void OpenUserAgreementByWeb() = 0;
    virtual void GameSystemQuery(std::string_view loginId) = 0;
    virtual void GameSystemReport(const PublisherUserRecord& record) = 0;
    virtual void SetGameConfigReceiver(GameConfigReceiver receiver) = 0;
};

class IPayPlatform {
public:
    virtual ~IPayPlatform() = default;
    // Whether the publisher offers its own exit dialog.
    virtual bool IsSupportExit() = 0;
    virtual void OpenExitGame() = 0;
    virtual void OpenMoreGame() = 0;
};

// Statistics events.
class ITjPlatform {
public:
    virtual ~ITjPlatform() = default;
    virtual void TJCustomEvent(std::string_view eventId) = 0;
    virtual void TJCustomEvent(std::string_view eventId,
                               const std::map<std::string, std::string>& attributes) = 0;
    virtual void StartLevel(std::string_view level) = 0;
    virtual void FinishLevel(std::string_view level, std::string_view score) = 0;
    virtual void FailLevel(std::string_view level, std::string_view score) = 0;
};

class IToolPlatform {
public:
    virtual ~IToolPlatform() = default;
    // Ends the application gracefully (preferences are saved first).
    virtual void ApplicationExit() = 0;
};

}  // namespace engine
