/*
 * Connects the game to the publisher's Pelto services for adverts, exit and agreement pages,
 * statistics, configuration and channel checks. One instance survives scene loads; Awake marks and
 * destroys later copies. Start sends the opening events, asks the server for the interstitial
 * period "cp" and starts a repeating timer that ends in OnShowAdPlaque. On channels accepted by
 * the GetChannel without arguments, the start banner, interstitials and native adverts are not
 * opened, and a rewarded advert pays out without a video.
 */
#include "game/services/TamseyManager.hpp"

#include <charconv>
#include <map>

#include "engine/audio/AudioSource.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/progression/SoundSettingsData.hpp"
#include "game/services/RateMenu.hpp"

ENGINE_REGISTER(TamseyManager);

engine::Handle<TamseyManager> TamseyManager::instance;

// A handle kept from an earlier engine run could name a new object in a reused slot.
ENGINE_STATIC_RESET("game.TamseyManager", [] { TamseyManager::instance.Reset(); });

namespace {

constexpr float MESSAGE_CLOSE_SECONDS = 0.5f;

// A whole number as the publisher writes it ("30", " 30 ", "-5"); 0 for anything else.
int ParseWholeNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return 0;
    const auto last = text.find_last_not_of(" \t\r\n");
    // Both positions are inclusive, hence the + 1: " 30 " has first 1 and last 2, which cuts out
    // the two characters "30".
    std::string_view digits = text.substr(first, last - first + 1);
    // std::from_chars accepts a minus sign but no plus sign, so "+30" would otherwise be refused.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used up: "30s" stops at the "s" and gives 0, and a number too large
    // for int reports an error and gives 0 too.
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// The one action of the button: setting the buttons up again must not stack their actions.
void OnClick(engine::GameObject* object, std::function<void()> action) {
    engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
    // A missing object and an object without a button are both accepted, so callers may leave out
    // widgets they do not have.
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

}  // namespace

void TamseyManager::Reflect(engine::Reflector<TamseyManager>& r) {
    // HideTip, StartGetNewUser, SetNewUser and ShowPlaque are also named as strings in the Invoke
    // calls below, so a rename has to cover both places.
    r.field("m_mainHT", &TamseyManager::m_mainHT);
    r.field("m_tip", &TamseyManager::m_tip);
    r.field("m_exitPanel", &TamseyManager::m_exitPanel);
    r.field("cpTime", &TamseyManager::cpTime);
    r.field("nameArray", &TamseyManager::nameArray);
    r.method("HideTip", &TamseyManager::HideTip);
    r.method("StartGetNewUser", &TamseyManager::StartGetNewUser);
    r.method("SetNewUser", &TamseyManager::SetNewUser);
    r.method("ShowPlaque", &TamseyManager::ShowPlaque);
    r.method("GetAllAudio", &TamseyManager::GetAllAudio);
    r.method("OnHidePelto", &TamseyManager::OnHidePelto);
    r.method("OnShowPelto", &TamseyManager::OnShowPelto);
}

// The duplicate mark is what Start and Update test, so a copy waiting for its destruction sends no
// events, starts no timer and does not answer the back key.
void TamseyManager::Awake() {
    if (instance && instance.Get() != this) {
        // One bridge per process: the copy in a later scene goes away.
        isDuplicate = true;
        engine::Object::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::Object::DontDestroyOnLoad(gameObject());
}

void TamseyManager::Start() {
    if (isDuplicate) return;
    OnTjCustom("app_loading_show");
    OnTjCustom("app_home_show");
    Invoke("StartGetNewUser", NEW_USER_SECONDS);
    // The answer may come before or after the timer is started in the next step; either way
    // StartPlaqueTimer cancels the old timer first, so one remains.
    GetServerConfig("cp", ConfigAction(this, &TamseyManager::SetPlaquePeriod));
    StartPlaqueTimer();
    if (!GetChannel()) Pelto::ADManager::Instance()->OpenAd(BANNER_POSITION);
}

void TamseyManager::Update() {
    if (isDuplicate || !engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) return;
    if (RateMenu::TookBackKeyThisFrame()) return;  // one screen per back-key press
    Pelto::PayManager* pay = Pelto::PayManager::Instance();
    // The publisher's exit dialog goes first where it is supported; otherwise the game's own panel
    // opens, and without a panel the press does nothing.
    if (pay->IsSupportExit())
        pay->OpenExitGame();
    else if (engine::GameObject* panel = m_exitPanel.Get())
        panel->SetActive(true);
}

// ---------------------------------------------------------------- new user and interstitials

void TamseyManager::StartGetNewUser() {
    // From here on OnShowAdPlaque lets interstitials through. The value is saved, so later
    // launches are not held back for NEW_USER_SECONDS again.
    engine::PlayerPrefs::SetInt(NEW_USER_KEY, 0);
    engine::PlayerPrefs::Save();
    Invoke("SetNewUser", SET_NEW_USER_SECONDS);
}

void TamseyManager::SetNewUser() {
    engine::PlayerPrefs::SetInt(NEW_USER_KEY, 0);
    engine::PlayerPrefs::Save();
    engine::Log::Error("已经不是新用户");
}

void TamseyManager::StartPlaqueTimer() {
    // The period is a reflected field and may arrive as 0 or less from content, which cannot drive
    // a repeating timer.
    if (cpTime <= 0) {
        engine::Log::Warning("TamseyManager: cpTime " + std::to_string(cpTime) + " is no period; using " +
                             std::to_string(DEFAULT_CP_TIME));
        cpTime = DEFAULT_CP_TIME;
    }
    // Registered once: an answer that came first must not leave a second timer running.
    CancelInvoke("ShowPlaque");
    // The first interstitial attempt comes one full period after this call: a cpTime of 60 means
    // 60, 120, 180 seconds. Restarting the timer also restarts that wait.
    InvokeRepeating("ShowPlaque", static_cast<float>(cpTime), static_cast<float>(cpTime));
}

// An empty answer keeps the current period silently; "0", "-5" or "30s" keep it with a warning.
// "45" replaces it and begins a new wait of 45 seconds from now.
void TamseyManager::SetPlaquePeriod(const std::string& text) {
    if (text.empty()) return;
    const int period = ParseWholeNumber(text);
    if (period <= 0) {
        engine::Log::Warning("TamseyManager: cp \"" + text + "\" is no period in seconds; keeping " +
                             std::to_string(cpTime));
        return;
    }
    cpTime = period;
    StartPlaqueTimer();
}

void TamseyManager::ShowPlaque() {
    OnShowAdPlaque(AUTO_PLAQUE_POSITION, 1);
    engine::Log::Error("ShowPlaque");
}

void TamseyManager::OnShowAdPlaque(std::string_view position, int level, std::nullptr_t) {
    if (GetChannel()) return;
    Pelto::ADManager* ads = Pelto::ADManager::Instance();
    // The publisher can hold back a position by level; the caller passes the level, and the timer
    // passes 1.
    if (!ads->IsAdBeOpenInLevel(position, level)) return;
    // A missing key reads as 1, which blocks interstitials on a fresh install until
    // StartGetNewUser has written 0.
    if (engine::PlayerPrefs::GetInt(NEW_USER_KEY, 1) != 0) return;
    ads->OpenAd(position);
}

void TamseyManager::OnShowAdPlaqueNoOppo(std::string_view position, int level) {
    if (GetChannel("oppo")) {
        engine::Log::Info("oppo插屏页面打开主动弹出");
        return;
    }
    OnShowAdPlaque(position, level);
}

// The counterpart of OnShowAdPlaqueNoOppo: for a given channel just one of the two goes on to
// OnShowAdPlaque, whose own conditions still apply.
void TamseyManager::OnShowAdPlaqueOppo(std::string_view position, int level) {
    if (GetChannel("oppo")) OnShowAdPlaque(position, level);
}

// ---------------------------------------------------------------- rewarded adverts

bool TamseyManager::CheckAdReady(std::string_view position) {
    return Pelto::ADManager::Instance()->IsAdReady(position);
}

// The reward is run in one of two places: at once on the channels without adverts, or in the
// advert's callback after a result of Success. When no video is ready the player gets a tip and
// the reward is not run.
void TamseyManager::OnShowAd(std::string_view position, Reward reward) {
    if (GetChannel()) {
        if (reward.IsStale()) engine::Log::Info("TamseyManager: the reward's owner is gone");
        reward();
        return;
    }
    Pelto::ADManager* ads = Pelto::ADManager::Instance();
    if (!ads->IsAdReady(position)) {
        ShowTip(NO_VIDEO_TIP);
        return;
    }
    // Sent before the video opens, so it counts adverts that were ready when asked for, not videos
    // watched to the end.
    OnTjCustom("ad_video_ready", "ad_pos", position);
    // The callback can run after this call has returned, when the characters behind the view may
    // be gone, so it keeps its own copy.
    const std::string name(position);
    ads->OpenAd(
        position,
        Pelto::ADManager::ADCallback(this, [this, name, reward](int result, const Pelto::ADParam* param) {
            if (result == static_cast<int>(Pelto::ADResult::Success) && reward) {
                // The reward returns false when its owner no longer exists, for example after a
                // scene change during the video; that is only logged.
                if (!reward())
                    engine::Log::Info("TamseyManager: the reward for " + name + " has no owner any more");
                // The callback may come without a parameter object, so it is tested before it is
                // read.
                if (param && param->GetIsPlayAgain()) ShowTip(PLAY_AGAIN_TIP);
                return;
            }
            ShowTip(VIDEO_FAILED_TIP);
        }));
}

// ---------------------------------------------------------------- tips and audio

void TamseyManager::ShowTip(std::string_view text) {
    if (!m_tip) return;
    engine::Log::Error(text);
    m_tip->SetText(std::string(text));
    m_tip->gameObject()->SetActive(true);
    // Not cancelled: an earlier tip's timer hides a later tip early, and at time scale 0 the tip
    // stays until time runs again.
    Invoke("HideTip", TIP_SECONDS);
}

void TamseyManager::HideTip() {
    // The text is tested again because it may have been destroyed between ShowTip and the timer.
    if (m_tip) m_tip->gameObject()->SetActive(false);
}

void TamseyManager::GetAllAudio() {
    // The music setting decides for every source found, whatever it plays. Mute is written in both
    // directions, so a call after music is turned on again restores the sound; a source created
    // later keeps its own state until the next call.
    const bool mute = !SoundSettingsData::IsMusicEnabled();
    for (engine::AudioSource* source : engine::GameObject::FindObjectsOfType<engine::AudioSource>(true))
        source->mute = mute;
}

// ---------------------------------------------------------------- statistics and configuration

void TamseyManager::OnTjCustom(std::string_view eventId) {
    Pelto::TjManager::Instance()->TJCustomEvent(eventId);
}

void TamseyManager::OnTjCustom(std::string_view eventId, std::string_view key, std::string_view value) {
    Pelto::TjManager::Instance()->TJCustomEvent(eventId, {{std::string(key), std::string(value)}});
}

// Level numbers go out as decimal text in all three level events, so start, failure and win of
// level 7 all carry "7".
void TamseyManager::OnTjStartLevel(int level) {
    Pelto::TjManager::Instance()->StartLevel(std::to_string(level));
}

void TamseyManager::OnTjLevelFail(int level) {
    Pelto::TjManager::Instance()->FailLevel(std::to_string(level), "");
}

void TamseyManager::OnTjStartWin(int level) {
    Pelto::TjManager::Instance()->FinishLevel(std::to_string(level), "");
}

void TamseyManager::GetServerConfig(std::string_view key, ConfigAction action) {
    Pelto::CoreManager* core = Pelto::CoreManager::Instance();
    // The callback is set before the request is made, so that an answer arriving at once still
    // finds it. It owns a copy of the key, and an unusable configuration leaves the action
    // uncalled, which for "cp" means the period stays as it was.
    core->SetOnNewConfigFectched(
        Pelto::CoreManager::GameConfigCallback(this, [key = std::string(key), action](bool usable) {
            if (!usable) return;
            action(Pelto::CoreManager::Instance()->GetConfigValue(key));
        }));
    core->InitGameConfig(1);
}

bool TamseyManager::GetChannel() {
    const std::string channel = Pelto::CoreManager::Instance()->GetChannel();
    // The whole name must match here, while the overload with a text looks for a part of the name:
    // "oppo" would also match a channel called "oppo2".
    return channel == "sucai" || channel == "common";
}

bool TamseyManager::GetChannel(std::string_view text) {
    return Pelto::CoreManager::Instance()->GetChannel().find(text) != std::string::npos;
}

bool TamseyManager::GetAuditSwitch() { return Pelto::CoreManager::Instance()->GetAuditSwitch(); }

std::string TamseyManager::GetBadWord(std::string_view sentence) {
    return Pelto::CoreManager::Instance()->wordFilter(sentence);
}

// Reads the configuration value stored under "Email"; OnShowBtnByChanel puts it into the contact
// line.
std::string TamseyManager::GetCompany() { return Pelto::CoreManager::Instance()->GetConfigValue("Email"); }

// ---------------------------------------------------------------- native adverts and channel buttons

engine::Rect TamseyManager::ScreenRectOf(engine::RectTransform* area) const {
    // Without an area the result is an empty rectangle, and the native advert is still requested
    // with it.
    if (!area) return {};
    // The bridge's canvas is a screen overlay: world corners are screen points.
    engine::Vector3 corners[4];
    area->GetWorldCorners(corners);
    // Corners 0 and 2 lie diagonally opposite, so their difference is the size: (100, 50) and
    // (400, 250) give x 100, y 50, width 300 and height 200.
    return {corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

void TamseyManager::OnHidePelto() {
    if (engine::RectTransform* area = m_mainHT.Get()) area->gameObject()->SetActive(false);
    // Closing does not depend on the channel or on the area being there, unlike opening in
    // OnShowPelto.
    Pelto::ADManager::Instance()->CloseAd(NATIVE_POSITION);
}

void TamseyManager::OnShowPelto() {
    if (GetChannel()) return;
    engine::RectTransform* area = m_mainHT.Get();
    if (area) area->gameObject()->SetActive(true);
    Pelto::ADManager::Instance()->OpenYsAdWhenReady(ScreenRectOf(area), NATIVE_POSITION);
}

void TamseyManager::OnShowMSG(engine::RectTransform* area, std::string_view) {
    if (GetChannel()) return;
    if (area) area->gameObject()->SetActive(true);
    Pelto::ADManager::Instance()->OpenYsAdWhenReady(ScreenRectOf(area), MESSAGE_POSITION);
}

void TamseyManager::OnHideMSG(engine::RectTransform* area, std::string_view) {
    if (area) area->gameObject()->SetActive(false);
    Pelto::ADManager::Instance()->OpenAd(BANNER_POSITION);
    // The coroutine belongs to the bridge and not to the area just hidden; it closes the message
    // advert half a second after the banner was requested.
    StartCoroutine(CloseMessageAdLater());
}

engine::Routine TamseyManager::CloseMessageAdLater() {
    co_await engine::WaitForSeconds{MESSAGE_CLOSE_SECONDS};
    Pelto::ADManager::Instance()->CloseAd(MESSAGE_POSITION);
}

void TamseyManager::CheckVideoImage(engine::GameObject* videoIcon) {
    // Only the exact answer "0" hides the icon; any other value shows it.
    SetActive(videoIcon, Pelto::CoreManager::Instance()->GetCustomSwitch("vlogo") != "0");
}

void TamseyManager::CheckAdReady(std::string_view position, engine::GameObject* button,
                                 engine::GameObject* videoIcon) {
    CheckVideoImage(videoIcon);
    // On the channels where OnShowAd pays out without a video the button has to show even with no
    // advert ready. The state is taken once, at this call, and OnShowAd checks readiness again on
    // the click.
    SetActive(button, CheckAdReady(position) || GetChannel());
}

void TamseyManager::OnShowBtnByChanel(engine::GameObject* moreGameBtn, engine::GameObject* yhBtn,
                                      engine::GameObject* ysBtn, engine::Text* oppoText,
                                      engine::Text* fkEmailText) {
    const bool showsContact = GetChannel("vivo") || GetChannel("oppo");
    if (fkEmailText) {
        std::string line = CONTACT_TEXT;
        const auto slot = line.find("{0}");
        // The three characters "{0}" are replaced by the configured contact; a text without them
        // is shown unchanged.
        if (slot != std::string::npos) line.replace(slot, 3, GetCompany());
        fkEmailText->SetText(line);
        fkEmailText->gameObject()->SetActive(showsContact);
    }
    if (oppoText) oppoText->gameObject()->SetActive(showsContact);
    // Only channels with "oppo" in their name show this button, while the contact texts also
    // appear on "vivo".
    SetActive(moreGameBtn, GetChannel("oppo"));
    // The click actions capture nothing, so they do not depend on the bridge or the widgets passed
    // in.
    OnClick(moreGameBtn, [] { Pelto::PayManager::Instance()->OpenMoreGame(); });
    OnClick(yhBtn, [] { Pelto::CoreManager::Instance()->OpenUserAgreementByWeb(); });
    OnClick(ysBtn, [] { Pelto::CoreManager::Instance()->OpenPrivacyPolicy(); });
}
