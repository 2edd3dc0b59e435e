/*
 * Simulates a publisher SDK inside the process, answering advert, configuration, switch,
 * statistics and exit calls from settings read through ServiceConfig. OpenAd puts an advert into
 * `showing`; it leaves through Finish, reached from Complete, CloseEarly or a queued automatic
 * completion, or is dropped by Reset. Finish turns the advert's policy into a result text for the
 * video receiver, while configuration answers travel through the same queue to their own receiver.
 * State is changed before the card listener or a receiver runs, so those callbacks may call back
 * in. Reset loads the settings and clears the run state, which is why the constructor relies on
 * it.
 */
#include "engine/services/SimPublisher.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>

#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/data/ContentValues.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/ServiceConfig.hpp"
#include "engine/services/ServiceJournal.hpp"

namespace engine {
namespace {

void Record(std::string_view call, std::vector<std::string> arguments = {}) {
    ServiceJournal::Record(SimPublisher::SERVICE, call, std::move(arguments));
}

// Frames win over seconds: resultDelayFrames 3 with resultDelay 0.5 waits three frames, and the
// half second counts only when the frame value is 0.
ServiceDelay ResultDelay(const AdPlacementSettings& p) {
    if (p.resultDelayFrames > 0) return ServiceDelay::Frames(p.resultDelayFrames);
    return ServiceDelay::Seconds(p.resultDelay);
}

// Lays one settings entry over `base`. A key that is absent keeps the base value, which is how
// listed placements inherit from "*".
AdPlacementSettings ReadPlacement(const ServiceConfigReader& r, const AdPlacementSettings& base) {
    AdPlacementSettings p = base;
    if (r.Has("kind")) {
        std::string name = r.String("kind", AdKindName(base.kind));
        if (auto kind = ParseAdKind(name))
            p.kind = *kind;
        else
            r.Warn("kind", "should be interstitial, rewarded, banner or native, not \"" + name +
                               "\"; using " + AdKindName(base.kind));
    }
    p.ready = r.Bool("ready", base.ready);
    p.readyAfter = r.Float("readyAfter", base.readyAfter, 0.0f, FLT_MAX);
    // The Has test keeps readyChance unset when neither the entry nor the base gives one. A chance
    // of 1.0 is not the same as no chance, because IsAdReady would still draw a random number for
    // it.
    if (r.Has("readyChance"))
        p.readyChance = r.Float("readyChance", base.readyChance.value_or(1.0f), 0.0f, 1.0f);
    // Three forms are accepted: a boolean decides for all levels, a list names the levels, and
    // null leaves the base rule as it is without a warning.
    const Json& allowed = r.Value("allowed");
    if (allowed.is_boolean()) {
        p.allowed = allowed.get<bool>();
        // The base may carry its own list. With base levels 3 and 5, `true` must open every level,
        // which only an empty list does.
        p.allowedLevels.clear();
    } else if (allowed.is_array()) {
        // Giving a list switches the placement on even if the base had it off.
        p.allowed = true;
        p.allowedLevels.clear();
        for (std::size_t i = 0; i < allowed.size(); ++i) {
            if (values::Read<int> level = values::ReadInt(allowed[i]))
                p.allowedLevels.push_back(*level);
            else
                r.Warn(values::ElementPath("allowed", i), level.problem + "; skipped");
        }
        // An empty list (or one whose every entry was bad) allows nothing rather than everything.
        if (p.allowedLevels.empty()) p.allowed = false;
    } else if (!allowed.is_null()) {
        r.Warn("allowed", "should be true, false or a list of levels; ignored");
    }
    if (r.Has("result")) {
        std::string name = r.String("result", AdResultPolicyName(base.result));
        if (auto policy = ParseAdResultPolicy(name))
            p.result = *policy;
        else
            r.Warn("result",
                   "should be success, failed, notReady, blank, hashParts, malformed or never, not \"" +
                       name + "\"; using " + AdResultPolicyName(base.result));
    }
    p.resultDelay = r.Float("resultDelay", base.resultDelay, 0.0f, 3600.0f);
    p.resultDelayFrames = r.Int("resultDelayFrames", base.resultDelayFrames, 0, 1'000'000);
    p.isPlayAgain = r.Int("isPlayAgain", base.isPlayAgain);
    // No range is given because a negative value has a meaning: ResultText then picks the stage
    // from the advert kind.
    p.rewardStatus = r.Int("rewardStatus", base.rewardStatus);
    return p;
}

}  // namespace

// These spellings are used both in the settings file and as "adType" in the result record.
// ParseAdKind compares against them, so a new kind needs a case here and an entry in its list.
const char* AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::INTERSTITIAL:
            return "interstitial";
        case AdKind::REWARDED:
            return "rewarded";
        case AdKind::BANNER:
            return "banner";
        case AdKind::NATIVE:
            return "native";
    }
    // Reached only by a value outside the enumerators; the caller still gets a valid string.
    return "interstitial";
}

const char* AdResultPolicyName(AdResultPolicy policy) {
    switch (policy) {
        case AdResultPolicy::SUCCESS:
            return "success";
        case AdResultPolicy::FAILED:
            return "failed";
        case AdResultPolicy::NOT_READY:
            return "notReady";
        case AdResultPolicy::BLANK:
            return "blank";
        case AdResultPolicy::HASH_PARTS:
            return "hashParts";
        case AdResultPolicy::MALFORMED:
            return "malformed";
        case AdResultPolicy::NEVER:
            return "never";
    }
    return "success";
}

// The match is exact, including case. An unknown name gives nullopt, and ReadPlacement then warns
// and keeps the base kind.
std::optional<AdKind> ParseAdKind(std::string_view name) {
    for (AdKind k : {AdKind::INTERSTITIAL, AdKind::REWARDED, AdKind::BANNER, AdKind::NATIVE})
        if (name == AdKindName(k)) return k;
    return std::nullopt;
}

// A policy left out of this list could not be chosen from the settings file, even with a name in
// AdResultPolicyName.
std::optional<AdResultPolicy> ParseAdResultPolicy(std::string_view name) {
    for (AdResultPolicy p :
         {AdResultPolicy::SUCCESS, AdResultPolicy::FAILED, AdResultPolicy::NOT_READY, AdResultPolicy::BLANK,
          AdResultPolicy::HASH_PARTS, AdResultPolicy::MALFORMED, AdResultPolicy::NEVER})
        if (name == AdResultPolicyName(p)) return p;
    return std::nullopt;
}

// Without this entry "banner" would use the fallback, whose default kind is interstitial, and
// OpenAd would open it as a modal advert.
SimPublisherSettings::Placements SimPublisherSettings::BuiltInPlacements() {
    AdPlacementSettings banner;
    banner.kind = AdKind::BANNER;
    return {{"banner", banner}};
}

SimPublisherSettings SimPublisherSettings::FromJson(const Json& json) {
    SimPublisherSettings s;
    ServiceConfigReader r(json, "Publisher settings");
    s.channel = r.String("channel", s.channel);
    s.auditSwitch = r.Bool("auditSwitch", s.auditSwitch);
    s.supportsExit = r.Bool("supportsExit", s.supportsExit);
    // The three maps are merged key by key rather than replaced: a file that sets only "Email" in
    // configValues leaves the built-in "cp" at "60".
    for (auto& [k, v] : r.StringMap("customSwitches")) s.customSwitches[k] = v;
    for (auto& [k, v] : r.StringMap("configValues")) s.configValues[k] = v;
    for (auto& [k, v] : r.StringMap("appConfigValues")) s.appConfigValues[k] = v;
    s.answersConfig = r.Bool("answersConfig", s.answersConfig);
    s.configAnswer = r.String("configAnswer", s.configAnswer);
    s.configAnswerFrames = r.Int("configAnswerFrames", s.configAnswerFrames, 1, 1'000'000);
    s.statisticsFile = r.FileName("statisticsFile", s.statisticsFile);

    ServiceConfigReader placements = r.Object("placements");
    // "*" has to be read before the loop, because each listed placement copies `s.fallback` as its
    // base.
    if (placements.Has("*")) s.fallback = ReadPlacement(placements.Object("*"), s.fallback);
    for (const std::string& name : placements.Keys()) {
        if (name == "*") continue;
        // A listed placement starts from "*", except that the built-in banner keeps its kind.
        AdPlacementSettings base = s.fallback;
        // Only the kind is taken from the built-in entry. If "*" sets kind rewarded and readyAfter
        // 10, an empty "banner" entry ends up as a banner with readyAfter 10.
        if (auto it = s.placements.find(name); it != s.placements.end()) base.kind = it->second.kind;
        s.placements[name] = ReadPlacement(placements.Object(name), base);
    }
    return s;
}

SimPublisher::SimPublisher() { Reset(); }

// The queued completion holds `this`, so it is withdrawn before the object goes. An id of 0 means
// that none was queued.
SimPublisher::~SimPublisher() {
    if (showing && showing->autoComplete) ServiceQueue::Cancel(showing->autoComplete);
}

// Open cards are taken down first, so the listener can remove what it drew. An advert dropped this
// way reports no result.
void SimPublisher::Reset() {
    if (showing) {
        // If it stayed queued, Finish would run later and dereference an empty `showing`.
        if (showing->autoComplete) ServiceQueue::Cancel(showing->autoComplete);
        // The card is copied out while `showing` still holds the advert; the state is cleared
        // before the listener is told, so isShowingAdvert already answers false to it.
        SimCard card = *advertCard();
        showing.reset();
        NotifyCard(card, false);
    }
    if (exitDialog) {
        SimCard card = *exitDialog;
        exitDialog.reset();
        NotifyCard(card, false);
    }
    config = SimPublisherSettings::FromJson(ServiceConfig::Load(SERVICE));
    readyOverrides.clear();
    nextResults.clear();
    // readyAfter is measured from this moment, so a Reset starts every placement's waiting time
    // again.
    startTime = Time::unscaledTimeAsDouble();
    // Trade ids begin again at "sim-1" after a Reset.
    tradeCounter = 0;
}

// The reference points into `config`. Do not keep it across Reset, which replaces the settings;
// OpenAd copies them into `showing` for that reason among others.
const AdPlacementSettings& SimPublisher::Placement(std::string_view position) const {
    auto it = config.placements.find(position);
    return it == config.placements.end() ? config.fallback : it->second;
}

// --- Adverts ---

bool SimPublisher::IsAdReady(std::string_view position) {
    Record("IsAdReady", {std::string(position)});
    // A forced value outranks the ready flag, the waiting time and the chance, and uses up no
    // random number.
    if (auto it = readyOverrides.find(position); it != readyOverrides.end()) return it->second;
    const AdPlacementSettings& p = Placement(position);
    if (!p.ready) return false;
    // The small tolerance absorbs rounding in the clock difference: with readyAfter 2, an elapsed
    // time of 1.9999995 already counts as two seconds.
    if (Time::unscaledTimeAsDouble() - startTime + 1e-6 < p.readyAfter) return false;
    // The draw comes last, so a placement refused above leaves the random sequence untouched. With
    // a chance of 0.25, a draw of 0.1 is ready and a draw of 0.6 is not.
    if (p.readyChance) return Random::NextFloat() < *p.readyChance;
    return true;
}

// An empty level list means every level, so `allowed` must be tested first. With levels 3 and 5,
// level 5 passes and level 4 does not.
bool SimPublisher::IsAdBeOpenInLevel(std::string_view position, int level) {
    Record("IsAdBeOpenInLevel", {std::string(position), std::to_string(level)});
    const AdPlacementSettings& p = Placement(position);
    if (!p.allowed) return false;
    return p.allowedLevels.empty() ||
           std::find(p.allowedLevels.begin(), p.allowedLevels.end(), level) != p.allowedLevels.end();
}

// Readiness and level rules are not tested here; a caller that cares asks IsAdReady and
// IsAdBeOpenInLevel first. The result is not delivered during this call, whichever path is taken.
void SimPublisher::OpenAd(std::string_view position) {
    Record("OpenAd", {std::string(position)});
    const AdPlacementSettings& p = Placement(position);
    // Banners and native adverts sit in the layout; the native half never answers for them.
    if (p.kind == AdKind::BANNER || p.kind == AdKind::NATIVE) return;

    AdResultPolicy policy = p.result;
    // A policy queued by SetNextResult replaces the placement's own and is used once. Banners and
    // native adverts have returned by now, so they do not consume one.
    if (!nextResults.empty()) {
        policy = nextResults.front();
        nextResults.pop_front();
    }
    // Leaving before `showing` is set means that the advert never becomes modal and nothing is
    // queued.
    if (policy == AdResultPolicy::NEVER) return;

    if (showing) {
        // A second tap on the same advert changes nothing; another placement cannot open over it.
        if (showing->placement == position) {
            Log::Info("Services: Publisher: advert " + std::string(position) + " is already showing");
            return;
        }
        Log::Info("Services: Publisher: advert " + std::string(position) + " refused while " +
                  showing->placement + " is showing");
        // The refused placement gets a failure record with adResult 1, whatever its policy says.
        // The advert already up is not disturbed.
        PostVideoCallBack(ResultText(std::string(position), p, AdResultPolicy::FAILED),
                          ServiceDelay::NextFrame());
        return;
    }

    // Settings and policy are copied, so a change through settings() while the advert is up does
    // not alter its result.
    showing = ShowingAdvert{std::string(position), p, policy, Time::unscaledTimeAsDouble(), 0};
    // Only a window with someone to draw the card waits for the player.
    if (Application::isHeadless() || !cardListener) {
        // The id is kept so that Complete, CloseEarly or Reset can cancel the wait. Finish
        // delivers directly here because the callback already runs from the queue; posting again
        // would add a frame to the delay.
        showing->autoComplete =
            ServiceQueue::Post(SERVICE, ResultDelay(p), [this] { Finish(Ending::COMPLETED, true); });
    }
    // This comes last because the listener may finish the advert at once. The card is a separate
    // value and stays valid if that clears `showing`.
    NotifyCard(*advertCard(), true);
}

// The area is journaled as one "x,y,width,height" argument, and `showing` is not involved.
void SimPublisher::OpenNativeAd(const Rect& area, std::string_view position) {
    Record("OpenNativeAd",
           {std::string(position), std::to_string(area.x) + "," + std::to_string(area.y) + "," +
                                       std::to_string(area.width) + "," + std::to_string(area.height)});
}

// Only journaled: a modal advert stays up until Complete, CloseEarly, its automatic completion or
// Reset ends it.
void SimPublisher::CloseAd(std::string_view position) { Record("CloseAd", {std::string(position)}); }

void SimPublisher::SetVideoCallBackReceiver(VideoCallBackReceiver receiver) {
    videoReceiver = std::move(receiver);
}

std::string SimPublisher::advertPlacement() const { return showing ? showing->placement : std::string(); }

std::optional<SimCard> SimPublisher::advertCard() const {
    if (!showing) return std::nullopt;
    return SimCard{SimCard::Kind::ADVERT, showing->placement, showing->settings.kind, showing->shownAt};
}

// The check is needed because Finish dereferences `showing` without testing it. The journal entry
// is made before Finish, while the placement name is still there.
void SimPublisher::Complete() {
    if (!showing) {
        Log::Warning("Services: Publisher: Complete with no advert showing");
        return;
    }
    Record("Complete", {showing->placement});
    Finish(Ending::COMPLETED, false);
}

void SimPublisher::CloseEarly() {
    if (!showing) {
        Log::Warning("Services: Publisher: CloseEarly with no advert showing");
        return;
    }
    Record("CloseEarly", {showing->placement});
    Finish(Ending::CLOSED_EARLY, false);
}

// Needs an advert in `showing`. It is moved out and cleared first, so the listener or the receiver
// can open the next advert from inside its callback.
void SimPublisher::Finish(Ending ending, bool deliverNow) {
    ShowingAdvert ad = std::move(*showing);
    SimCard card{SimCard::Kind::ADVERT, ad.placement, ad.settings.kind, ad.shownAt};
    showing.reset();
    // Matters when Complete or CloseEarly comes before the automatic completion: left queued, it
    // would end the next advert or find none.
    if (ad.autoComplete) ServiceQueue::Cancel(ad.autoComplete);

    AdResultPolicy policy = ad.policy;
    // For a rewarded advert the early close overrides any policy, even BLANK. An interstitial
    // keeps the policy it opened with.
    if (ending == Ending::CLOSED_EARLY && ad.settings.kind == AdKind::REWARDED)
        policy = AdResultPolicy::FAILED;
    std::string text = ResultText(ad.placement, ad.settings, policy);
    NotifyCard(card, false);
    if (deliverNow)
        DeliverVideoCallBack(text);
    else
        PostVideoCallBack(std::move(text), ServiceDelay::NextFrame());
}

// Builds the text the receiver gets. A rewarded advert with SUCCESS and rewardStatus -1 gives msg
// "success", adResult 0 and rewardStatus 2; with FAILED it gives "failed", 1 and 0. BLANK and
// HASH_PARTS return early and use no trade number.
std::string SimPublisher::ResultText(const std::string& position, const AdPlacementSettings& p,
                                     AdResultPolicy policy) {
    switch (policy) {
        case AdResultPolicy::BLANK:
            return "";
        case AdResultPolicy::HASH_PARTS:
            return HASH_PARTS_TEXT;
        case AdResultPolicy::NEVER:
            return "";
        default:
            break;
    }
    int adResult = 0;
    int rewardStatus = 0;
    const char* msg = "success";
    if (policy == AdResultPolicy::FAILED) {
        adResult = 1;
        msg = "failed";
    } else if (policy == AdResultPolicy::NOT_READY) {
        adResult = 2;
        msg = "not ready";
    } else {
        // MALFORMED comes here too, so its record is a success until it is cut.
        rewardStatus = p.rewardStatus >= 0 ? p.rewardStatus : (p.kind == AdKind::REWARDED ? 2 : 1);
    }
    // The native half's record: these keys, in this order.
    Json record = Json::object();
    record["palatformName"] = "sim";
    record["msg"] = msg;
    record["adName"] = position;
    record["adType"] = AdKindName(p.kind);
    record["adResult"] = adResult;
    // "code" repeats adResult, so the two agree for each policy.
    record["code"] = adResult;
    record["ecpm"] = 0;
    record["isPlayAgain"] = p.isPlayAgain;
    record["rewardStatus"] = rewardStatus;
    record["tradeId"] = "sim-" + std::to_string(++tradeCounter);
    record["sid"] = "";
    record["openType"] = "";
    record["status"] = "";
    std::string text = json::Dump(record);
    if (policy == AdResultPolicy::MALFORMED) {
        // Cut at the last member: the object never closes, as after a truncated transfer.
        text.resize(text.rfind(','));
    }
    return text;
}

// The callback owns its copy of the text, because the caller's string is gone by the time it runs.
void SimPublisher::PostVideoCallBack(std::string text, ServiceDelay delay) {
    ServiceQueue::Post(SERVICE, delay, [this, text = std::move(text)] { DeliverVideoCallBack(text); });
}

// The text is journaled before the receiver is looked up, so a result that nobody receives still
// leaves a trace.
void SimPublisher::DeliverVideoCallBack(const std::string& text) {
    Record("VideoCallBack", {text});
    if (!videoReceiver) {
        Log::Info("Services: Publisher: no one receives advert results");
        return;
    }
    // A copy: the receiver may replace itself while it runs.
    VideoCallBackReceiver receiver = videoReceiver;
    receiver(text);
}

void SimPublisher::DeliverConfigAnswer(const std::string& text) {
    Record("GetGameConfigCallBack", {text});
    if (!configReceiver) {
        Log::Info("Services: Publisher: no one receives the configuration answer");
        return;
    }
    // Copied for the same reason as the video receiver: a call to SetGameConfigReceiver from
    // inside it must not destroy the running function.
    GameConfigReceiver receiver = configReceiver;
    receiver(text);
}

// Callers update `showing` or `exitDialog` first, so the listener sees the new state. The copy
// lets it replace itself while running.
void SimPublisher::NotifyCard(const SimCard& card, bool shown) {
    if (!cardListener) return;
    CardListener listener = cardListener;
    listener(card, shown);
}

// OpenAd looks at the listener once, to decide whether the advert waits for the player; a later
// change does not alter that decision.
void SimPublisher::SetCardListener(CardListener listener) { cardListener = std::move(listener); }

// --- Core ---

std::string SimPublisher::GetChannel() {
    Record("GetChannel");
    return config.channel;
}

bool SimPublisher::GetAuditSwitch() {
    Record("GetAuditSwitch");
    return config.auditSwitch;
}

// An unknown key gives "", which a caller cannot tell from a switch set to an empty text.
std::string SimPublisher::GetCustomSwitch(std::string_view key) {
    Record("GetCustomSwitch", {std::string(key)});
    auto it = config.customSwitches.find(key);
    return it == config.customSwitches.end() ? std::string() : it->second;
}

// The version is only journaled and does not influence the answer. Each call queues an answer of
// its own.
void SimPublisher::InitGameConfig(int version) {
    Record("InitGameConfig", {std::to_string(version)});
    if (!config.answersConfig) return;
    // The minimum is applied again because settings() lets a test write the field without the
    // reader's range check. The answer text is fixed at the time of the call.
    ServiceQueue::Post(SERVICE, ServiceDelay::Frames(std::max(1, config.configAnswerFrames)),
                       [this, text = config.configAnswer] { DeliverConfigAnswer(text); });
}

// Values are not journaled: "Email" and its like are the publisher's contact data.
std::string SimPublisher::GetConfigValue(std::string_view key) {
    Record("GetConfigValue", {std::string(key)});
    auto it = config.configValues.find(key);
    return it == config.configValues.end() ? std::string() : it->second;
}

// Uses a map of its own, appConfigValues, which is empty unless the settings fill it; a key known
// to GetConfigValue is not found here.
std::string SimPublisher::GetConfigDrasselValue(std::string_view key) {
    Record("GetConfigDrasselValue", {std::string(key)});
    auto it = config.appConfigValues.find(key);
    return it == config.appConfigValues.end() ? std::string() : it->second;
}

// The sentence comes back unchanged; no word is replaced.
std::string SimPublisher::WordFilter(std::string_view sentence) {
    Record("WordFilter", {std::string(sentence)});
    return std::string(sentence);
}

void SimPublisher::OpenPrivacyPolicy() { Record("OpenPrivacyPolicy"); }

void SimPublisher::OpenUserAgreementByWeb() { Record("OpenUserAgreementByWeb"); }

void SimPublisher::GameSystemQuery(std::string_view loginId) {
    Record("GameSystemQuery", {std::string(loginId)});
}

// Five arguments are fixed. goldLog and toolLog follow in that order when set, so a report with
// both has seven.
void SimPublisher::GameSystemReport(const PublisherUserRecord& r) {
    std::vector<std::string> args{r.loginId, std::to_string(r.playerLevel), std::to_string(r.level),
                                  std::to_string(r.gold), r.items};
    if (r.goldLog) args.push_back(*r.goldLog);
    if (r.toolLog) args.push_back(*r.toolLog);
    Record("GameSystemReport", std::move(args));
}

void SimPublisher::SetGameConfigReceiver(GameConfigReceiver receiver) {
    configReceiver = std::move(receiver);
}

// --- Pay ---

bool SimPublisher::IsSupportExit() {
    Record("IsSupportExit");
    return config.supportsExit;
}

void SimPublisher::OpenExitGame() {
    Record("OpenExitGame");
    // A repeated request keeps the first dialog and its shownAt, and the listener is not told
    // twice.
    if (exitDialog) return;
    // The placement and the advert kind mean nothing for this card; the kind is merely a filler
    // value.
    exitDialog = SimCard{SimCard::Kind::EXIT_DIALOG, "", AdKind::INTERSTITIAL, Time::unscaledTimeAsDouble()};
    NotifyCard(*exitDialog, true);
}

void SimPublisher::AnswerExitDialog(bool quit) {
    if (!exitDialog) {
        Log::Warning("Services: Publisher: AnswerExitDialog with no exit dialog showing");
        return;
    }
    Record("AnswerExitDialog", {quit ? "yes" : "no"});
    SimCard card = *exitDialog;
    // Cleared before the listener runs, so it may open the dialog again. Quitting comes after the
    // notification, so the card is taken down first.
    exitDialog.reset();
    NotifyCard(card, false);
    if (quit) GracefulQuit();
}

void SimPublisher::OpenMoreGame() { Record("OpenMoreGame"); }

// --- Statistics ---

void SimPublisher::WriteStatistics(std::string_view call, std::string_view id,
                                   const std::map<std::string, std::string>& values) {
    // Each event is one JSON object. StartLevel("12") writes call "StartLevel", id "12" and an
    // empty "attributes" object, so readers find the same five keys on every line.
    Json line = Json::object();
    line["frame"] = Time::frameCount();
    line["time"] = Time::unscaledTimeAsDouble();
    line["call"] = call;
    line["id"] = id;
    Json attributes = Json::object();
    for (const auto& [k, v] : values) attributes[k] = v;
    line["attributes"] = std::move(attributes);
    ServiceConfig::AppendJsonLine(config.statisticsFile, line);
}

void SimPublisher::TJCustomEvent(std::string_view eventId) {
    Record("TJCustomEvent", {std::string(eventId)});
    WriteStatistics("TJCustomEvent", eventId, {});
}

// The journal gets flat "key=value" texts in key order, while the statistics file keeps the
// attributes as an object.
void SimPublisher::TJCustomEvent(std::string_view eventId,
                                 const std::map<std::string, std::string>& attributes) {
    std::vector<std::string> args{std::string(eventId)};
    for (const auto& [k, v] : attributes) args.push_back(k + "=" + v);
    Record("TJCustomEvent", std::move(args));
    WriteStatistics("TJCustomEvent", eventId, attributes);
}

void SimPublisher::StartLevel(std::string_view level) {
    Record("StartLevel", {std::string(level)});
    WriteStatistics("StartLevel", level, {});
}

// The level becomes the event id and the score an attribute, kept as the text it was given.
void SimPublisher::FinishLevel(std::string_view level, std::string_view score) {
    Record("FinishLevel", {std::string(level), std::string(score)});
    WriteStatistics("FinishLevel", level, {{"score", std::string(score)}});
}

void SimPublisher::FailLevel(std::string_view level, std::string_view score) {
    Record("FailLevel", {std::string(level), std::string(score)});
    WriteStatistics("FailLevel", level, {{"score", std::string(score)}});
}

// --- Tool ---

void SimPublisher::ApplicationExit() {
    Record("ApplicationExit");
    GracefulQuit();
}

void SimPublisher::GracefulQuit() {
    // The frame loop ends after this frame; the preferences must not wait for shutdown to be written.
    PlayerPrefs::Save();
    Application::Quit();
}

// --- Test hooks ---

void SimPublisher::SetReady(std::string_view position, bool ready) {
    Record("SetReady", {std::string(position), ready ? "true" : "false"});
    readyOverrides[std::string(position)] = ready;
}

// One queue serves all placements. After FAILED and then BLANK, the first advert opened fails and
// the second sends an empty text, whichever placements they are.
void SimPublisher::SetNextResult(AdResultPolicy policy) {
    Record("SetNextResult", {AdResultPolicyName(policy)});
    nextResults.push_back(policy);
}

// Needs no showing advert and leaves one untouched. The text is not checked, so broken records can
// be sent on purpose.
void SimPublisher::InjectVideoCallBack(std::string text) {
    Record("InjectVideoCallBack", {text});
    PostVideoCallBack(std::move(text), ServiceDelay::NextFrame());
}

// Works even when answersConfig is false, since only InitGameConfig tests that flag.
void SimPublisher::AnswerConfig(std::string text) {
    Record("AnswerConfig", {text});
    ServiceQueue::Post(SERVICE, ServiceDelay::NextFrame(),
                       [this, text = std::move(text)] { DeliverConfigAnswer(text); });
}

// Changes the settings in memory only; Reset reads them from the configuration again.
void SimPublisher::SetChannel(std::string channel) {
    Record("SetChannel", {channel});
    config.channel = std::move(channel);
}

// Covers everything queued under this service's name, including an advert's automatic completion,
// so such an advert ends here.
int SimPublisher::DeliverPending() { return ServiceQueue::DeliverAllNow(SERVICE); }

}  // namespace engine
