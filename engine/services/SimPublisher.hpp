#pragma once
// The publisher's native SDK, simulated: adverts by placement with readiness and result policies,
// statistics events, server configuration values, switches, the channel, the exit dialog and the quit.
// Everything it answers arrives through the service queue on a later frame; every call is journaled.
//
// An advert that opens is modal from the frame of the call: `isShowingAdvert` is true until it ends.
// When the UI layer has registered a card listener and the run has a window, the card waits for the
// player (Complete or CloseEarly); otherwise it completes by itself after the placement's delay.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Json.hpp"
#include "engine/services/PublisherPlatform.hpp"
#include "engine/services/ServiceQueue.hpp"

namespace engine {

enum class AdKind { INTERSTITIAL, REWARDED, BANNER, NATIVE };

// What a finished advert reports. SUCCESS, FAILED and NOT_READY send the result record with adResult
// 0, 1 and 2; BLANK sends ""; HASH_PARTS sends a text of six "#"-separated parts; MALFORMED sends a
// cut-off record; NEVER sends nothing at all (and shows no card).
enum class AdResultPolicy { SUCCESS, FAILED, NOT_READY, BLANK, HASH_PARTS, MALFORMED, NEVER };

const char* AdKindName(AdKind kind);
const char* AdResultPolicyName(AdResultPolicy policy);
std::optional<AdKind> ParseAdKind(std::string_view name);
std::optional<AdResultPolicy> ParseAdResultPolicy(std::string_view name);

struct AdPlacementSettings {
    AdKind kind = AdKind::INTERSTITIAL;
    // Readiness: all of these must hold. readyAfter counts real seconds from the simulation's start;
    // readyChance, when set, draws engine::Random once per readiness test.
    bool ready = true;
    float readyAfter = 0.0f;
    std::optional<float> readyChance;
    // Whether the publisher's rules allow the placement, and at which levels (empty: every level).
    bool allowed = true;
    std::vector<int> allowedLevels;
    AdResultPolicy result = AdResultPolicy::SUCCESS;
    // How long an advert that completes by itself stays up: frames when above 0, else real seconds.
    float resultDelay = 0.5f;
    int resultDelayFrames = 0;
    int isPlayAgain = 1;
    // The reward stage reported on success; below 0: 2 for rewarded adverts, 1 for interstitials.
    int rewardStatus = -1;
};

struct SimPublisherSettings {
    using Placements = std::map<std::string, AdPlacementSettings, std::less<>>;
    // Known without any settings file: "banner" is a banner.
    static Placements BuiltInPlacements();

    std::string channel = "sim";
    bool auditSwitch = false;
    bool supportsExit = false;
    std::map<std::string, std::string, std::less<>> customSwitches{{"vlogo", "1"}};
    std::map<std::string, std::string, std::less<>> configValues{{"cp", "60"}, {"Email", ""}};
    std::map<std::string, std::string, std::less<>> appConfigValues;
    // InitGameConfig answers `configAnswer` after `configAnswerFrames` frames (at least 1), unless
    // answersConfig is false.
    bool answersConfig = true;
    std::string configAnswer = "0";
    int configAnswerFrames = 1;
    // The "*" entry: used for unlisted placements, and the base every listed placement starts from.
    AdPlacementSettings fallback;
    Placements placements = BuiltInPlacements();
    // JSON-lines file of statistics events, in the data directory's services folder.
    std::string statisticsFile = "statistics.jsonl";

    // Reads the settings; what is missing keeps the built-in value above, what is wrong is logged.
    static SimPublisherSettings FromJson(const Json& config);
};

// A modal overlay the UI layer draws for the simulation.
struct SimCard {
    enum class Kind { ADVERT, EXIT_DIALOG };
    Kind kind = Kind::ADVERT;
    std::string placement;  // adverts only
    AdKind adKind = AdKind::INTERSTITIAL;
    double shownAt = 0.0;  // unscaled time
};

class SimPublisher final : public IAdPlatform,
                           public ICorePlatform,
                           public IPayPlatform,
                           public ITjPlatform,
                           public IToolPlatform {
public:
    static constexpr const char* SERVICE = "Publisher";
    // The text of the HASH_PARTS policy.
    static constexpr const char* HASH_PARTS_TEXT = "a#b#c#d#e#f";

    // Called when a card appears (shown true) and when it goes away (shown false).
    using CardListener = std::function<void(const SimCard& card, bool shown)>;

    SimPublisher();
    ~SimPublisher() override;
    SimPublisher(const SimPublisher&) = delete;
    SimPublisher& operator=(const SimPublisher&) = delete;

    // Adverts.
    bool IsAdReady(std::string_view position) override;
    bool IsAdBeOpenInLevel(std::string_view position, int level) override;
    void OpenAd(std::string_view position) override;
    void OpenNativeAd(const Rect& area, std::string_view position) override;
    void CloseAd(std::string_view position) override;
    void SetVideoCallBackReceiver(VideoCallBackReceiver receiver) override;

    // Channel, switches, configuration.
    std::string GetChannel() override;
    bool GetAuditSwitch() override;
    std::string GetCustomSwitch(std::string_view key) override;
    void InitGameConfig(int version) override;
    std::string GetConfigValue(std::string_view key) override;
    std::string GetConfigDrasselValue(std::string_view key) override;
    std::string WordFilter(std::string_view sentence) override;
    void OpenPrivacyPolicy() override;
    void OpenUserAgreementByWeb() override;
    void GameSystemQuery(std::string_view loginId) override;
    void GameSystemReport(const PublisherUserRecord& record) override;
    void SetGameConfigReceiver(GameConfigReceiver receiver) override;

    // Exit dialog and more-games page.
    bool IsSupportExit() override;
    void OpenExitGame() override;
    void OpenMoreGame() override;

    // Statistics.
    void TJCustomEvent(std::string_view eventId) override;
    void TJCustomEvent(std::string_view eventId,
                       const std::map<std::string, std::string>& attributes) override;
    void StartLevel(std::string_view level) override;
    void FinishLevel(std::string_view level, std::string_view score) override;
    void FailLevel(std::string_view level, std::string_view score) override;

    void ApplicationExit() override;

    // The advert card. Complete and CloseEarly finish the showing advert; its result arrives next frame.
    // Closing a rewarded advert early reports a failure without reward; an interstitial closed early
    // counts as shown.
    bool isShowingAdvert() const { return showing.has_value(); }
    // The showing advert's placement, or "".
    std::string advertPlacement() const;
    std::optional<SimCard> advertCard() const;
    void Complete();
    void CloseEarly();

    // The exit dialog: a yes ends the application gracefully.
    bool isShowingExitDialog() const { return exitDialog.has_value(); }
    std::optional<SimCard> exitDialogCard() const { return exitDialog; }
    void AnswerExitDialog(bool quit);

    // Registered by the UI layer; an empty function unregisters.
    void SetCardListener(CardListener listener);

    // Settings, as read from the configuration; tests may change them.
    SimPublisherSettings& settings() { return config; }
    const AdPlacementSettings& Placement(std::string_view position) const;

    // Test hooks.
    // Forces the readiness of a placement until Reset.
    void SetReady(std::string_view position, bool ready);
    // The next adverts to open use these policies, in order, instead of their placement's.
    void SetNextResult(AdResultPolicy policy);
    // Sends an arbitrary result text to the facade next frame.
    void InjectVideoCallBack(std::string text);
    // Sends a configuration answer next frame.
    void AnswerConfig(std::string text);
    void SetChannel(std::string channel);
    // Delivers every pending answer of this service now, ignoring the delays. Returns how many ran.
    int DeliverPending();

    // Reads the configuration again and forgets all state and test overrides. Receivers and the card
    // listener stay registered: they belong to the game.
    void Reset();

private:
    struct ShowingAdvert {
        std::string placement;
        AdPlacementSettings settings;
        AdResultPolicy policy = AdResultPolicy::SUCCESS;
        double shownAt = 0.0;
        ServiceQueue::Id autoComplete = 0;
    };
    enum class Ending { COMPLETED, CLOSED_EARLY };

    void Finish(Ending ending, bool deliverNow);
    std::string ResultText(const std::string& position, const AdPlacementSettings& placement,
                           AdResultPolicy policy);
    void PostVideoCallBack(std::string text, ServiceDelay delay);
    void DeliverVideoCallBack(const std::string& text);
    void DeliverConfigAnswer(const std::string& text);
    void WriteStatistics(std::string_view call, std::string_view id,
                         const std::map<std::string, std::string>& values);
    void NotifyCard(const SimCard& card, bool shown);
    void GracefulQuit();

    SimPublisherSettings config;
    std::map<std::string, bool, std::less<>> readyOverrides;
    std::deque<AdResultPolicy> nextResults;
    std::optional<ShowingAdvert> showing;
    std::optional<SimCard> exitDialog;
    VideoCallBackReceiver videoReceiver;
    GameConfigReceiver configReceiver;
    CardListener cardListener;
    double startTime = 0.0;
    std::uint64_t tradeCounter = 0;
};

}  // namespace engine
