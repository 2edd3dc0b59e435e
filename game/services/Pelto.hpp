#pragma once
// The game's half of the publisher's SDK: five process-wide managers, each a component on an object
// of its own name that is kept across scene loads, each forwarding to its platform implementation
// (the engine's publisher service). Only the publisher bridge and the exit panel call them.
//
// The native half answers on the main thread on a later frame: advert results through
// ADManager::VideoCallBack, configuration answers through CoreManager::GetGameConfigCallBack. A
// callback may outlive the object that asked (a scene can change while an advert shows), so a
// callback can be tied to an owner and is dropped once that owner is gone.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Core.hpp"

namespace engine {
class IAdPlatform;
class ICorePlatform;
class IPayPlatform;
class ITjPlatform;
class IToolPlatform;
}  // namespace engine

namespace Pelto {

// A callback that can be tied to an owner: it does not run once the owner is destroyed.
template <class... Args>
class Callback {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}  // NOLINT: "no callback"
    template <class F>
    requires(std::is_invocable_v<F&, Args...> && !std::is_same_v<std::decay_t<F>, Callback> &&
             !std::is_same_v<std::decay_t<F>, std::nullptr_t>) Callback(F function)
        : fn(std::move(function)) {}  // NOLINT: lambdas convert like functions
    // Tied to `owner` (none when it is null).
    template <class F>
    requires std::is_invocable_v<F&, Args...> Callback(engine::Object* owner, F function)
        : fn(std::move(function)), owner(owner), hasOwner(owner != nullptr) {}
    // A member of a live object: the (owner, member) form.
    template <class T>
    Callback(T* owner, void (T::*member)(Args...))
        : Callback(owner, [target = engine::Handle<T>(owner), member](Args... args) {
              if (T* t = target.Get()) (t->*member)(args...);
          }) {}

    explicit operator bool() const { return static_cast<bool>(fn); }
    // Tied to an owner that is gone.
    bool IsStale() const { return hasOwner && !owner; }
    // Runs it unless it is empty or stale; returns whether it ran.
    bool operator()(Args... args) const {
        if (!fn || IsStale()) return false;
        fn(args...);
        return true;
    }

private:
    std::function<void(Args...)> fn;
    engine::Handle<engine::Object> owner;
    bool hasOwner = false;
};

enum class ADResult : int { NotReady = -1, Success = 0, Failed = 1 };

enum class ADRewardStatus : int { NoReward = 0, Plaque = 1, Stage1 = 2, Stage2 = 3, Stage3 = 4 };

// The advert result record, as the native half sends it (a JSON object with these keys).
struct ADParam {
    std::string palatformName;
    std::string msg;
    std::string adName;
    std::string adType;
    int adResult = 1;
    int code = 0;
    int ecpm = 0;
    int isPlayAgain = 1;
    ADRewardStatus rewardStatus = ADRewardStatus::NoReward;
    std::string tradeId;
    std::string sid;
    std::string openType;

    // The record of a blank result: every text empty, a failure, no play again.
    static ADParam Default() { return {}; }
    // A JSON object; a missing or mistyped member keeps the default record's value. Nothing when the
    // text is not a JSON object (the reason in *error). Never throws.
    static std::optional<ADParam> Parse(std::string_view text, std::string* error = nullptr);

    // 0 success, 1 failed, -1 for any other raw value.
    int GetResult() const;
    bool GetIsPlayAgain() const { return isPlayAgain == 0; }
};

class ADManager : public engine::Behaviour {
    ENGINE_TYPE(ADManager, engine::Behaviour)

public:
    // Result and record; the record is absent when the position was not ready.
    using ADCallback = Callback<int, const ADParam*>;
    // Whether play is enabled, and the position name.
    using AdStartCallback = Callback<bool, const std::string&>;

    // Longer result texts are not read: the native half's records are a few hundred bytes.
    static constexpr std::size_t MAX_RESULT_LENGTH = 64 * 1024;
    static constexpr float READY_POLL_SECONDS = 1.0f;

    static ADManager* Instance();

    // Pending result callbacks by position; two for one position both run on its one result.
    std::map<std::string, std::vector<ADCallback>, std::less<>> callFunDt;
    std::map<std::string, AdStartCallback, std::less<>> callOnShowFunDt;
    // Running wait-until-ready routines by position.
    std::map<std::string, engine::RoutineId, std::less<>> ysEnumDics;

    // A position that is not ready (other than "banner", which always goes through) answers -1 at
    // once. Otherwise a result callback pauses the audio until its result arrives.
    void OpenAd(std::string_view positionName, ADCallback callback = {}, AdStartCallback onShow = {});
    bool IsAdReady(std::string_view positionName);
    bool IsAdBeOpenInLevel(std::string_view positionName, int level);
    void CloseAd(std::string_view positionName);
    // Opens the native advert in `area` once the position is ready, testing now and then every second.
    void OpenYsAdWhenReady(const engine::Rect& area, std::string_view positionName);

    // The native half's advert result.
    void VideoCallBack(const std::string& text);

    static void Reflect(engine::Reflector<ADManager>& r);

protected:
    void OnDestroy() override;

private:
    template <class T>
    friend T* FindOrCreateManager();
    void Init();
    engine::Routine WaitUntilReady(engine::Rect area, std::string positionName);
    // Puts the audio back as it was before an advert paused it.
    void RestoreAudio();

    engine::IAdPlatform* platform = nullptr;
    // The pause state before the first pending advert paused the audio.
    std::optional<bool> audioPausedBeforeAd;
};

class CoreManager : public engine::Behaviour {
    ENGINE_TYPE(CoreManager, engine::Behaviour)

public:
    // True when the configuration answer is usable.
    using GameConfigCallback = Callback<bool>;
    // The user-record service's answer text.
    using GameSystemCallback = Callback<const std::string&>;

    static CoreManager* Instance();

    // At most one; cleared once it has run.
    GameConfigCallback getGameConfigCallFun;
    // User-record callbacks under "login" and "report".
    std::map<std::string, GameSystemCallback, std::less<>> gameSystemCallFun;

    std::string GetChannel();
    bool GetAuditSwitch();
    std::string GetCustomSwitch(std::string_view key);
    void InitGameConfig(int version);
    // Replaces the stored callback.
    void SetOnNewConfigFectched(GameConfigCallback callback);
    std::string GetConfigValue(std::string_view key);
    std::string getConfigDrasselValue(std::string_view key);
    std::string wordFilter(std::string_view sentence);
    void OpenPrivacyPolicy();
    void OpenUserAgreementByWeb();
    void gameSystemQuery(std::string_view loginId, GameSystemCallback callback);
    void gameSystemReport(std::string_view loginId, int playerLevel, int level, int gold,
                          std::string_view items, GameSystemCallback callback);
    void gameSystemReport(std::string_view loginId, int playerLevel, int level, int gold,
                          std::string_view items, std::string_view goldLog, std::string_view toolLog,
                          GameSystemCallback callback);

    // The native half's configuration answer: "0" means usable.
    void GetGameConfigCallBack(const std::string& text);

    static void Reflect(engine::Reflector<CoreManager>& r);

protected:
    void OnDestroy() override;

private:
    template <class T>
    friend T* FindOrCreateManager();
    void Init();

    engine::ICorePlatform* platform = nullptr;
};

class PayManager : public engine::Behaviour {
    ENGINE_TYPE(PayManager, engine::Behaviour)

public:
    static PayManager* Instance();

    // Whether the publisher offers its own exit dialog.
    bool IsSupportExit();
    void OpenExitGame();
    void OpenMoreGame();

    static void Reflect(engine::Reflector<PayManager>& r);

private:
    template <class T>
    friend T* FindOrCreateManager();
    void Init();

    engine::IPayPlatform* platform = nullptr;
};

// Statistics events.
class TjManager : public engine::Behaviour {
    ENGINE_TYPE(TjManager, engine::Behaviour)

public:
    static TjManager* Instance();

    void TJCustomEvent(std::string_view eventId);
    void TJCustomEvent(std::string_view eventId, const std::map<std::string, std::string>& attributes);
    void StartLevel(std::string_view level);
    void FinishLevel(std::string_view level, std::string_view score);
    void FailLevel(std::string_view level, std::string_view score);

    static void Reflect(engine::Reflector<TjManager>& r);

private:
    template <class T>
    friend T* FindOrCreateManager();
    void Init();

    engine::ITjPlatform* platform = nullptr;
};

class ToolManager : public engine::Behaviour {
    ENGINE_TYPE(ToolManager, engine::Behaviour)

public:
    static ToolManager* Instance();

    // Ends the application (gracefully: preferences are saved first).
    void ApplicationExit();

    static void Reflect(engine::Reflector<ToolManager>& r);

private:
    template <class T>
    friend T* FindOrCreateManager();
    void Init();

    engine::IToolPlatform* platform = nullptr;
};

}  // namespace Pelto
