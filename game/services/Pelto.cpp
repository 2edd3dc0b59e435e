/*
 * Connects game code to the five publisher platform services and brings their late answers back to
 * the callbacks waiting for them. The first use of a manager's Instance() goes through
 * FindOrCreateManager, which caches a handle here and runs Init to borrow the platform pointer;
 * without a platform, queries fall back to false, empty or unchanged values. Adverts take the
 * longest path: OpenAd files a callback under its position and pauses the audio, then
 * VideoCallBack parses the record, finds the position by adName and runs what was filed there.
 */
#include "game/services/Pelto.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/audio/AudioListener.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/Json.hpp"
#include "engine/services/Services.hpp"

ENGINE_REGISTER(Pelto::ADManager);
ENGINE_REGISTER(Pelto::CoreManager);
ENGINE_REGISTER(Pelto::PayManager);
ENGINE_REGISTER(Pelto::TjManager);
ENGINE_REGISTER(Pelto::ToolManager);

namespace Pelto {
namespace {

// One cached handle for each manager type. They do not keep a manager alive: after its destruction
// Get() yields null and the next Instance() call looks for or makes another.
engine::Handle<ADManager> adManager;
engine::Handle<CoreManager> coreManager;
engine::Handle<PayManager> payManager;
engine::Handle<TjManager> tjManager;
engine::Handle<ToolManager> toolManager;

// A handle kept from an earlier engine run could name a new object in a reused slot.
ENGINE_STATIC_RESET("game.Pelto", [] {
    adManager.Reset();
    coreManager.Reset();
    payManager.Reset();
    tjManager.Reset();
    toolManager.Reset();
});

// Maps a manager type to its handle above. There is no general definition, so a new manager needs
// its own specialisation here or the program will not build. The reference matters:
// FindOrCreateManager assigns through it to fill the cache.
template <class T>
engine::Handle<T>& InstanceHandle();
template <>
engine::Handle<ADManager>& InstanceHandle<ADManager>() {
    return adManager;
}
template <>
engine::Handle<CoreManager>& InstanceHandle<CoreManager>() {
    return coreManager;
}
template <>
engine::Handle<PayManager>& InstanceHandle<PayManager>() {
    return payManager;
}
template <>
engine::Handle<TjManager>& InstanceHandle<TjManager>() {
    return tjManager;
}
template <>
engine::Handle<ToolManager>& InstanceHandle<ToolManager>() {
    return toolManager;
}

// Also true for empty text. The range from tab to carriage return takes in line feed, vertical tab
// and form feed. Comparing characters directly avoids isspace, which is undefined for negative
// char values such as UTF-8 bytes can give.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Leaves `out` as it was when the key is missing or holds another type, which is how the record's
// defaults survive. The type is tested first because get<std::string>() throws on a mismatch.
void ReadText(const engine::Json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_string())
        out = it->get<std::string>();
    else
        engine::Log::Warning(std::string("ADManager: advert result member ") + key +
                             " is not a text; ignored");
}

// Writes `out` only for a whole number that fits an int. For example 3000000000 is above INT_MAX
// (2147483647), so it is logged and the old value stays; a fraction such as 1.5 passes neither
// type test and ends the same way.
void ReadInt(const engine::Json& object, const char* key, int& out) {
    auto it = object.find(key);
    if (it == object.end()) return;
    // Unsigned has to be tested first, since is_number_integer() is true for unsigned values too.
    // Read as signed, 18446744073709551615 would turn into -1 and pass the range test.
    if (it->is_number_unsigned()) {
        if (it->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)) {
            out = static_cast<int>(it->get<std::uint64_t>());
            return;
        }
    } else if (it->is_number_integer()) {
        const auto value = it->get<std::int64_t>();
        if (value >= INT_MIN && value <= INT_MAX) {
            out = static_cast<int>(value);
            return;
        }
    }
    engine::Log::Warning(std::string("ADManager: advert result member ") + key +
                         " is not a 32-bit whole number; ignored");
}

}  // namespace

// The accessor every manager shares: the live one, else the one in the loaded scenes, else a new one
// on an object of the manager's name; then it is initialised and kept across scene loads.
template <class T>
T* FindOrCreateManager() {
    // The usual path ends on the next line: Init and DontDestroyOnLoad run only when the cached
    // handle is empty, so a live manager is not initialised again.
    engine::Handle<T>& instance = InstanceHandle<T>();
    if (T* live = instance.Get()) return live;
    const std::string name = T::EngineTypeName();
    std::vector<T*> found = engine::GameObject::FindObjectsOfType<T>(true);
    T* manager = nullptr;
    if (found.size() > 1) engine::Log::Error("More than 1!");
    if (!found.empty()) {
        // Of several, the first: making yet another would not help.
        manager = found.front();
    } else {
        engine::Log::Info("Instance Name: " + name);
        // An object of this name may already exist without the component; it is then given one
        // instead of being doubled.
        engine::GameObject* object = engine::GameObject::Find(name);
        if (!object) object = engine::GameObject::Create(name);
        manager = object->AddComponent<T>();
    }
    // Cached before Init, so that an Instance() call made during Init would return this manager
    // and not start a second search.
    instance = manager;
    manager->Init();
    engine::Object::DontDestroyOnLoad(manager->gameObject());
    return manager;
}

// ---------------------------------------------------------------- ADParam

std::optional<ADParam> ADParam::Parse(std::string_view text, std::string* error) {
    std::string why;
    std::optional<engine::Json> json = engine::json::Parse(text, &why);
    if (!json) {
        if (error) *error = why;
        return std::nullopt;
    }
    if (!json->is_object()) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    // Starts from the default values, and each read below overwrites a member only when the JSON
    // holds a usable one.
    ADParam p;
    ReadText(*json, "palatformName", p.palatformName);
    ReadText(*json, "msg", p.msg);
    ReadText(*json, "adName", p.adName);
    ReadText(*json, "adType", p.adType);
    ReadInt(*json, "adResult", p.adResult);
    ReadInt(*json, "code", p.code);
    ReadInt(*json, "ecpm", p.ecpm);
    ReadInt(*json, "isPlayAgain", p.isPlayAgain);
    // Read as a plain int and checked against the enum's range of 0 to 4 before the cast, so that
    // code switching on the status meets named values only. A raw 3 becomes Stage2; 5 or -1
    // becomes NoReward.
    int rewardStatus = 0;
    ReadInt(*json, "rewardStatus", rewardStatus);
    p.rewardStatus = rewardStatus >= 0 && rewardStatus <= 4 ? static_cast<ADRewardStatus>(rewardStatus)
                                                            : ADRewardStatus::NoReward;
    ReadText(*json, "tradeId", p.tradeId);
    ReadText(*json, "sid", p.sid);
    ReadText(*json, "openType", p.openType);
    return p;
}

// A record without adResult keeps the default of 1 and so counts as failed, not as not ready.
int ADParam::GetResult() const {
    if (adResult == 0) return static_cast<int>(ADResult::Success);
    if (adResult == 1) return static_cast<int>(ADResult::Failed);
    return static_cast<int>(ADResult::NotReady);
}

// ---------------------------------------------------------------- ADManager

void ADManager::Reflect(engine::Reflector<ADManager>&) {}

ADManager* ADManager::Instance() { return FindOrCreateManager<ADManager>(); }

// The receiver holds a handle and not `this`, so a result that comes after the manager's
// destruction finds null and is dropped. The platform pointer is borrowed and may be null, which
// is why each use tests it.
void ADManager::Init() {
    platform = engine::Services::Ads();
    if (!platform) return;
    platform->SetVideoCallBackReceiver([self = engine::Handle<ADManager>(this)](const std::string& text) {
        if (ADManager* m = self.Get()) m->VideoCallBack(text);
    });
}

// Takes the receiver off only while the service is still the one Init registered with. The stored
// pointer is compared before it is used, so a service that was replaced or removed meanwhile is
// not called through it.
void ADManager::OnDestroy() {
    if (platform && platform == engine::Services::Ads()) platform->SetVideoCallBackReceiver(nullptr);
}

// The callback is filed before the platform is asked to open, so the result can find it however
// soon it arrives. Without a callback the audio is left alone, since no result would be awaited to
// resume it.
void ADManager::OpenAd(std::string_view positionName, ADCallback callback, AdStartCallback onShow) {
    engine::Log::Info("ADManger OpenAd : " + std::string(positionName));
    if (!IsAdReady(positionName) && positionName != "banner") {
        // Runs before OpenAd returns and with a null record, so a callback must look at the result
        // code before it reads the record.
        callback(static_cast<int>(ADResult::NotReady), nullptr);
        return;
    }
    if (callback) {
        // With a second advert pending the audio is already paused, so the state noted for the
        // first is not overwritten.
        if (!engine::AudioListener::pause()) {
            audioPausedBeforeAd = false;
            engine::AudioListener::SetPause(true);
        }
        // Appended, not assigned: a second request for the same position keeps the first one's
        // callback.
        callFunDt[std::string(positionName)].push_back(std::move(callback));
    }
    if (onShow) callOnShowFunDt[std::string(positionName)] = std::move(onShow);
    if (platform) platform->OpenAd(positionName);
}

// The sim decides readiness on every build, so that a developer build can test "not ready" too.
bool ADManager::IsAdReady(std::string_view positionName) {
    return platform && platform->IsAdReady(positionName);
}

bool ADManager::IsAdBeOpenInLevel(std::string_view positionName, int level) {
    return platform && platform->IsAdBeOpenInLevel(positionName, level);
}

// Ends a wait begun by OpenYsAdWhenReady as well as closing the advert itself; otherwise the
// native advert would still open once its position became ready. Result callbacks filed by OpenAd
// stay in their table.
void ADManager::CloseAd(std::string_view positionName) {
    engine::Log::Info("ADManger CloseAd : " + std::string(positionName));
    if (auto it = ysEnumDics.find(positionName); it != ysEnumDics.end()) {
        // Copied out because erasing the entry invalidates the iterator. An empty id means
        // StartCoroutine has not returned yet, so there is no routine id to stop.
        const engine::RoutineId wait = it->second;
        ysEnumDics.erase(it);
        if (wait) StopCoroutine(wait);
    }
    if (platform) platform->CloseAd(positionName);
}

// Allows one wait for each position; a repeated call is refused with a warning until the first
// wait ends or CloseAd removes it.
void ADManager::OpenYsAdWhenReady(const engine::Rect& area, std::string_view positionName) {
    if (ysEnumDics.contains(positionName)) {
        engine::Log::Warning("Don't open same positionName repeated!");
        return;
    }
    const std::string name(positionName);
    // Entered first: a position that is ready now ends the wait inside StartCoroutine.
    ysEnumDics[name] = engine::RoutineId{};
    const engine::RoutineId id = StartCoroutine(WaitUntilReady(area, name));
    // Looked up again because the routine may have finished inside StartCoroutine and erased its
    // entry. Writing the id regardless would bring the entry back, and every later call for that
    // position would be refused as a repeat.
    if (auto it = ysEnumDics.find(name); it != ysEnumDics.end()) {
        if (id)
            it->second = id;
        else
            ysEnumDics.erase(it);  // refused: nothing waits
    }
}

// The parameters are taken by value because the routine outlives the call that started it; a view
// or reference could dangle after the first wait.
engine::Routine ADManager::WaitUntilReady(engine::Rect area, std::string positionName) {
    while (!IsAdReady(positionName)) co_await engine::WaitForSeconds{READY_POLL_SECONDS};
    engine::Log::Info("ExecuteWhenAdReady callback");
    // Erased before the advert opens: the wait is over, so the position can be asked for again and
    // CloseAd has no finished routine to stop.
    ysEnumDics.erase(positionName);
    if (platform) platform->OpenNativeAd(area, positionName);
}

void ADManager::RestoreAudio() {
    engine::AudioListener::SetPause(audioPausedBeforeAd.value_or(false));
    audioPausedBeforeAd.reset();
}

// Checks the text in order of cost: length, then the count of '#', then the JSON parse. Each
// rejection leaves the filed callbacks in place, because without a readable record there is no
// telling which position it answers.
void ADManager::VideoCallBack(const std::string& text) {
    // The raw record is for developer builds; it carries the network's trade ids.
    engine::Log::Info("ADManager param = " + (engine::Application::isEditor()
                                                  ? text
                                                  : "(" + std::to_string(text.size()) + " characters)"));
    const bool blank = IsBlank(text);
    // A blank text skips the parse and goes on with this record, whose result is 1 (failed).
    ADParam param = ADParam::Default();
    if (!blank) {
        // An unreadable result reaches no callback, but the audio an advert paused must come back.
        if (text.size() > MAX_RESULT_LENGTH) {
            engine::Log::Error("ADManager: an advert result of " + std::to_string(text.size()) +
                               " characters was ignored");
            // Only a filed callback makes OpenAd pause the audio. With none pending, any pause
            // belongs to other code and must stay.
            if (!callFunDt.empty()) RestoreAudio();
            return;
        }
        // Counts separators, not parts: five '#' delimit six parts and are refused, while four
        // delimit five and go on to the parser. A '#' inside a JSON string counts as well.
        if (std::count(text.begin(), text.end(), '#') >= 5) {
            engine::Log::Warning("ADManager: an advert result of more than five '#' parts was ignored");
            if (!callFunDt.empty()) RestoreAudio();
            return;
        }
        std::string error;
        std::optional<ADParam> parsed = ADParam::Parse(text, &error);
        if (!parsed) {
            engine::Log::Error("ADManager: an unreadable advert result was ignored: " + error);
            if (!callFunDt.empty()) RestoreAudio();
            return;
        }
        param = std::move(*parsed);
    }
    const int result = param.GetResult();
    // The record's adName must equal the position name given to OpenAd. A result nobody filed a
    // callback for ends here and does not touch the audio.
    auto it = callFunDt.find(param.adName);
    if (it == callFunDt.end()) return;
    // Out of the table before any runs: a callback may open the same position again.
    std::vector<ADCallback> callbacks = std::move(it->second);
    callFunDt.erase(it);
    // Comes before the callbacks because one of them may open another advert and pause the audio
    // again; restoring afterwards would let sound run under that advert.
    RestoreAudio();
    for (const ADCallback& callback : callbacks) {
        // Tested for each callback in turn, since an earlier one may have destroyed a later one's
        // owner.
        if (callback.IsStale()) {
            engine::Log::Info("ADManager: the object waiting for " + param.adName + " is gone");
            continue;
        }
        // The record is a local of this method: a callback may read it during the call but must
        // copy what it wants to keep.
        callback(result, &param);
    }
}

// ---------------------------------------------------------------- CoreManager

void CoreManager::Reflect(engine::Reflector<CoreManager>&) {}

CoreManager* CoreManager::Instance() { return FindOrCreateManager<CoreManager>(); }

// Registers in the same way as the advert manager: through a handle, so a configuration answer
// after destruction goes nowhere.
void CoreManager::Init() {
    platform = engine::Services::Core();
    if (!platform) return;
    platform->SetGameConfigReceiver([self = engine::Handle<CoreManager>(this)](const std::string& text) {
        if (CoreManager* m = self.Get()) m->GetGameConfigCallBack(text);
    });
}

void CoreManager::OnDestroy() {
    // The same guard as in ADManager::OnDestroy: compare with the current service first, then
    // clear.
    if (platform && platform == engine::Services::Core()) platform->SetGameConfigReceiver(nullptr);
}

std::string CoreManager::GetChannel() { return platform ? platform->GetChannel() : std::string(); }

// Without a platform this is false, which a caller cannot tell from a switch that is off.
bool CoreManager::GetAuditSwitch() { return platform && platform->GetAuditSwitch(); }

std::string CoreManager::GetCustomSwitch(std::string_view key) {
    return platform ? platform->GetCustomSwitch(key) : std::string();
}

void CoreManager::InitGameConfig(int version) {
    if (platform) platform->InitGameConfig(version);
}

void CoreManager::SetOnNewConfigFectched(GameConfigCallback callback) {
    getGameConfigCallFun = std::move(callback);
}

std::string CoreManager::GetConfigValue(std::string_view key) {
    return platform ? platform->GetConfigValue(key) : std::string();
}

std::string CoreManager::getConfigDrasselValue(std::string_view key) {
    return platform ? platform->GetConfigDrasselValue(key) : std::string();
}

// Without a platform the sentence comes back unfiltered, not empty as with the text queries above,
// so the player's words are not lost.
std::string CoreManager::wordFilter(std::string_view sentence) {
    return platform ? platform->WordFilter(sentence) : std::string(sentence);
}

void CoreManager::OpenPrivacyPolicy() {
    if (platform) platform->OpenPrivacyPolicy();
}

void CoreManager::OpenUserAgreementByWeb() {
    if (platform) platform->OpenUserAgreementByWeb();
}

void CoreManager::gameSystemQuery(std::string_view loginId, GameSystemCallback callback) {
    // One slot for all queries: a second call replaces the callback of the first, whatever its
    // loginId.
    gameSystemCallFun["login"] = std::move(callback);
    if (platform) platform->GameSystemQuery(loginId);
}

// Sends the same record as the longer overload, with both logs empty.
void CoreManager::gameSystemReport(std::string_view loginId, int playerLevel, int level, int gold,
                                   std::string_view items, GameSystemCallback callback) {
    gameSystemCallFun["report"] = std::move(callback);
    if (platform)
        platform->GameSystemReport(
            {std::string(loginId), playerLevel, level, gold, std::string(items), {}, {}});
}

void CoreManager::gameSystemReport(std::string_view loginId, int playerLevel, int level, int gold,
                                   std::string_view items, std::string_view goldLog, std::string_view toolLog,
                                   GameSystemCallback callback) {
    // Shares the "report" slot with the shorter overload, so a call to either replaces the other's
    // callback.
    gameSystemCallFun["report"] = std::move(callback);
    if (platform)
        platform->GameSystemReport({std::string(loginId), playerLevel, level, gold, std::string(items),
                                    std::string(goldLog), std::string(toolLog)});
}

void CoreManager::GetGameConfigCallBack(const std::string& text) {
    // Out first: the callback may register the next one.
    GameConfigCallback callback = std::move(getGameConfigCallFun);
    // A moved-from std::function has an unspecified content, so the slot is emptied explicitly;
    // this clears the owner tie too.
    getGameConfigCallFun = nullptr;
    if (callback.IsStale()) return;
    // An empty callback needs no test of its own, because the call operator does nothing then. The
    // comparison is exact: "0" gives true, while "00" or an empty answer gives false.
    callback(text == "0");
}

// ---------------------------------------------------------------- PayManager

void PayManager::Reflect(engine::Reflector<PayManager>&) {}

PayManager* PayManager::Instance() { return FindOrCreateManager<PayManager>(); }

// Nothing comes back from this service to the manager, so there is no receiver to set and no
// OnDestroy to clear one.
void PayManager::Init() { platform = engine::Services::Pay(); }

// False without a platform, so a caller that asks first does not count on a dialog OpenExitGame
// could not show.
bool PayManager::IsSupportExit() { return platform && platform->IsSupportExit(); }

void PayManager::OpenExitGame() {
    if (platform) platform->OpenExitGame();
}

void PayManager::OpenMoreGame() {
    if (platform) platform->OpenMoreGame();
}

// ---------------------------------------------------------------- TjManager

void TjManager::Reflect(engine::Reflector<TjManager>&) {}

TjManager* TjManager::Instance() { return FindOrCreateManager<TjManager>(); }

void TjManager::Init() { platform = engine::Services::Statistics(); }

// Like the other statistics calls, this drops the event when no platform exists; nothing is queued
// for later.
void TjManager::TJCustomEvent(std::string_view eventId) {
    if (platform) platform->TJCustomEvent(eventId);
}

void TjManager::TJCustomEvent(std::string_view eventId,
                              const std::map<std::string, std::string>& attributes) {
    if (platform) platform->TJCustomEvent(eventId, attributes);
}

void TjManager::StartLevel(std::string_view level) {
    if (platform) platform->StartLevel(level);
}

void TjManager::FinishLevel(std::string_view level, std::string_view score) {
    if (platform) platform->FinishLevel(level, score);
}

void TjManager::FailLevel(std::string_view level, std::string_view score) {
    if (platform) platform->FailLevel(level, score);
}

// ---------------------------------------------------------------- ToolManager

void ToolManager::Reflect(engine::Reflector<ToolManager>&) {}

ToolManager* ToolManager::Instance() { return FindOrCreateManager<ToolManager>(); }

void ToolManager::Init() { platform = engine::Services::Tool(); }

// Does nothing without a platform, so the application then keeps running.
void ToolManager::ApplicationExit() {
    if (platform) platform->ApplicationExit();
}

}  // namespace Pelto
