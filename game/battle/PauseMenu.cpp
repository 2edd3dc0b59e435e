/*
 * Freezes the battle while the menu is enabled and passes the player's sound choices on to the
 * mixer. OnEnable brings the switches and panels in line with the stored settings and the current
 * level. After that each toggle handler stores its new value first and then moves the mixer, since
 * the snapshot name is worked out from the stored settings.
 */
#include "game/battle/PauseMenu.hpp"

#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/battle/Level.hpp"
#include "game/progression/SoundSettingsData.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(PauseMenu);

void PauseMenu::Reflect(engine::Reflector<PauseMenu>& r) {
    r.field("toggleMusic", &PauseMenu::toggleMusic);
    r.field("toggleSound", &PauseMenu::toggleSound);
    r.field("audioMixer", &PauseMenu::audioMixer);
    r.field("campaignMenu", &PauseMenu::campaignMenu);
    r.field("tournamentMenu", &PauseMenu::tournamentMenu);
    r.field("vudazizEridoMenu", &PauseMenu::vudazizEridoMenu);
    r.field("areyouSure", &PauseMenu::areyouSure);
    r.method("MusicToggle", &PauseMenu::MusicToggle);
    r.method("SoundToggle", &PauseMenu::SoundToggle);
}

void PauseMenu::OnEnable() {
    engine::Time::SetTimeScale(0.0f);
    // Set without notifying, because the change handlers would store the setting again and start a
    // mixer transition just from opening the menu.
    if (engine::Toggle* music = toggleMusic.Get())
        music->SetIsOnWithoutNotify(SoundSettingsData::IsMusicEnabled());
    // Shown as stored, so that a press after a restart with effects off turns them on.
    if (engine::Toggle* sound = toggleSound.Get())
        sound->SetIsOnWithoutNotify(SoundSettingsData::IsSoundEnabled());
    // Without a level the three mode panels keep whatever state they had.
    if (Level* level = Level::instance.Get()) {
        const Level::GAME_TYPE type = level->GetGameType();
        if (engine::GameObject* o = campaignMenu.Get()) o->SetActive(type == Level::GAME_TYPE::CAMPAIGN);
        if (engine::GameObject* o = tournamentMenu.Get()) o->SetActive(type == Level::GAME_TYPE::TOURNAMENT);
        if (engine::GameObject* o = vudazizEridoMenu.Get())
            o->SetActive(type == Level::GAME_TYPE::VUDAZIZ_ERIDO);
    }
    // A confirmation left open when the menu last hid must not greet the player on the next pause.
    if (engine::GameObject* o = areyouSure.Get()) o->SetActive(false);
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->OnShowAdPlaque("pause", 1);
}

// Nothing else may start time again behind the menu.
void PauseMenu::Update() { engine::Time::SetTimeScale(0.0f); }

// Goes back to 1 and not to the scale in force before the pause, so any other speed is lost.
void PauseMenu::OnDisable() { engine::Time::SetTimeScale(1.0f); }

void PauseMenu::MusicToggle() {
    engine::Toggle* music = toggleMusic.Get();
    if (!music) return;
    // Reads the toggle's state instead of flipping the stored one, so the toggle must already hold
    // its new value when this runs.
    SoundSettingsData::SetMusicEnabled(music->isOn);
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->GetAllAudio();
    TransitionToSettingsSnapshot();
}

void PauseMenu::SoundToggle() {
    engine::Toggle* sound = toggleSound.Get();
    if (!sound) return;
    SoundSettingsData::SetEffectsEnabled(sound->isOn);
    TransitionToSettingsSnapshot();
}

void PauseMenu::TransitionToSettingsSnapshot() {
    std::shared_ptr<engine::AudioMixer> mixer = audioMixer ? audioMixer : engine::AudioDevice::mixer();
    if (!mixer) return;
    const std::string name = SoundSettingsData::GetAudioMixerSnapshotName();
    engine::AudioMixerSnapshot* snapshot = mixer->FindSnapshot(name);
    if (!snapshot) {
        // The setting is already stored at this point; only the audible change is missing, and it
        // is reported once instead of at every press.
        engine::Log::ErrorOnce("The audio mixer has no snapshot " + name);
        return;
    }
    snapshot->TransitionTo(SNAPSHOT_TRANSITION_SECONDS);
}
