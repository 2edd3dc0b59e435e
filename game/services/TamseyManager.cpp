#include "game/services/TamseyManager.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/progression/SoundSettingsData.hpp"

ENGINE_REGISTER(TamseyManager);

engine::Handle<TamseyManager> TamseyManager::instance;

// A handle kept from an earlier engine run could name a new object in a reused slot.
ENGINE_STATIC_RESET("game.TamseyManager", [] { TamseyManager::instance.Reset(); });

void TamseyManager::Reflect(engine::Reflector<TamseyManager>& r) {
    r.field("m_mainHT", &TamseyManager::m_mainHT);
    r.field("m_tip", &TamseyManager::m_tip);
    r.field("m_exitPanel", &TamseyManager::m_exitPanel);
    r.field("cpTime", &TamseyManager::cpTime);
    r.field("nameArray", &TamseyManager::nameArray);
    r.method("HideTip", &TamseyManager::HideTip);
    r.method("StartGetNewUser", &TamseyManager::StartGetNewUser);
    r.method("SetNewUser", &TamseyManager::SetNewUser);
    r.method("GetAllAudio", &TamseyManager::GetAllAudio);
}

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
    Invoke("StartGetNewUser", 5.0f);
}

void TamseyManager::StartGetNewUser() {
    engine::PlayerPrefs::SetInt(NEW_USER_KEY, 0);
    engine::PlayerPrefs::Save();
    Invoke("SetNewUser", 60.0f);
}

void TamseyManager::SetNewUser() {
    engine::PlayerPrefs::SetInt(NEW_USER_KEY, 0);
    engine::PlayerPrefs::Save();
    engine::Log::Error("已经不是新用户");
}

bool TamseyManager::GetChannel() {
    engine::ICorePlatform* core = engine::Services::Core();
    if (!core) return false;
    const std::string channel = core->GetChannel();
    return channel == "sucai" || channel == "common";
}

void TamseyManager::OnTjCustom(std::string_view eventId) {
    if (engine::ITjPlatform* statistics = engine::Services::Statistics()) statistics->TJCustomEvent(eventId);
}

void TamseyManager::OnShowAdPlaque(std::string_view position, int level) {
    if (GetChannel()) return;
    engine::IAdPlatform* ads = engine::Services::Ads();
    if (!ads || !ads->IsAdBeOpenInLevel(position, level)) return;
    if (engine::PlayerPrefs::GetInt(NEW_USER_KEY, 1) != 0) return;
    // As the facade opens an advert without a result callback: a position that is not ready opens
    // nothing (the banner always goes through).
    engine::Log::Info("ADManger OpenAd : " + std::string(position));
    if (position != "banner" && !ads->IsAdReady(position)) return;
    ads->OpenAd(position);
}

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
    if (m_tip) m_tip->gameObject()->SetActive(false);
}

void TamseyManager::GetAllAudio() {
    const bool mute = !SoundSettingsData::IsMusicEnabled();
    for (engine::AudioSource* source : engine::GameObject::FindObjectsOfType<engine::AudioSource>(true))
        source->mute = mute;
}
