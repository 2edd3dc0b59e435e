/*
 * Brings up the shared services when the menu scene starts and then serves its buttons. The order
 * in Start matters: the shop data is loaded before the free chest can be added to it, and the
 * chest check precedes the rate menu's Init. Buttons that lead to another scene go through the
 * private Load, which hands over to LoadingScreen. Sound changes go through the stored settings,
 * from which TransitionToSoundSnapshot takes its snapshot.
 */
#include "game/frontend/MainMenu.hpp"

#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/content/Template.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/MenuMusic.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/frontend/AwardedChestPopup.hpp"
#include "game/frontend/LanguageSelectMenu.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/progression/LootBoxData.hpp"
#include "game/progression/ShopData.hpp"
#include "game/progression/SoundSettingsData.hpp"
#include "game/services/GoogleAnalyticsVornhal.hpp"
#include "game/services/GooglePlayManager.hpp"
#include "game/services/RateMenu.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(MainMenu);

void MainMenu::Reflect(engine::Reflector<MainMenu>& r) {
    r.field("googleAnalyticsPrefab", &MainMenu::googleAnalyticsPrefab);
    r.field("musicToggle", &MainMenu::musicToggle);
    r.field("rateMenu", &MainMenu::rateMenu);
    r.field("languageSelectMenu", &MainMenu::languageSelectMenu);
    r.field("audioMixer", &MainMenu::audioMixer);
    r.field("areYouSureForTournamentMenu", &MainMenu::areYouSureForTournamentMenu);
    r.method("PlayButton", &MainMenu::PlayButton);
    r.method("PlayMenuButton", &MainMenu::PlayMenuButton);
    r.method("PlayTournamentButton", &MainMenu::PlayTournamentButton);
    r.method("EncylopediaButton", &MainMenu::EncylopediaButton);
    r.method("AchievementsButton", &MainMenu::AchievementsButton);
    r.method("LeaderboardsButton", &MainMenu::LeaderboardsButton);
    r.method("StoreButton", &MainMenu::StoreButton);
    r.method("SkinButton", &MainMenu::SkinButton);
    r.method("OpenChestMenu", &MainMenu::OpenChestMenu);
    r.method("CreditsButton", &MainMenu::CreditsButton);
    r.method("MusicToggle", &MainMenu::MusicToggle);
}

void MainMenu::GiveLongTermUserFreeChestOnce() {
    if (engine::PlayerPrefs::HasKey(FREE_CHEST_KEY)) return;
    // Marked and saved before the launch count is looked at, so the question is settled for good
    // on the first visit. A count of 2 gives nothing, then or later; 3 gives one chest; a missing
    // count reads as 0.
    engine::PlayerPrefs::SetInt(FREE_CHEST_KEY, 1);
    engine::PlayerPrefs::Save();
    if (engine::PlayerPrefs::GetInt(TIMES_OPENED_KEY, 0) > 2) {
        ShopData::GiveItem(ShopData::Item::BASIC_LOOT_BOX, 1, false);
        engine::Log::Info("Give longer term users a free chest");
    }
}

void MainMenu::TransitionToSoundSnapshot(const std::shared_ptr<engine::AudioMixer>& configured) {
    std::shared_ptr<engine::AudioMixer> mixer = configured ? configured : engine::AudioDevice::mixer();
    if (!mixer) return;
    const std::string name = SoundSettingsData::GetAudioMixerSnapshotName();
    engine::AudioMixerSnapshot* snapshot = mixer->FindSnapshot(name);
    if (!snapshot) {
        engine::Log::ErrorOnce("The audio mixer has no snapshot " + name);
        return;
    }
    snapshot->TransitionTo(SNAPSHOT_SECONDS);
}

void MainMenu::DestroyMenuMusic() {
    if (MenuMusic* music = MenuMusic::instance.Get()) engine::Object::DestroyImmediate(music->gameObject());
}

void MainMenu::Start() {
    AssetCache::InitWeaponsAndArmorSprites();
    // The panel has no Start of its own, so its cards exist only through this call.
    if (LanguageSelectMenu* languages = languageSelectMenu.Get()) languages->Load();
    // Makes the overlay ahead of the first scene change; with no load pending it hides itself in
    // its next LateUpdate. A missing template throws here, and the rest of Start does not run.
    LoadingScreen::Init();
    // The screen is kept awake by the platform layer on phones; a desktop window never sleeps.
    ShopData::Load();
    GooglePlayManager::Init();
    SoundManager::Init();
    if (engine::GameObject* panel = areYouSureForTournamentMenu.Get()) panel->SetActive(false);
    RateMenu* rate = rateMenu.Get();
    if (rate) rate->gameObject()->SetActive(false);
    engine::Application::SetTargetFrameRate(60);
    engine::Time::SetTimeScale(1.0f);
    // The instance check keeps a return to the menu from making a second logger.
    if (!GoogleAnalyticsVornhal::instance && googleAnalyticsPrefab)
        engine::Instantiate(googleAnalyticsPrefab);
    TransitionToSoundSnapshot(audioMixer);
    // Set without notifying, otherwise the toggle's handler could write the setting straight back
    // and start another transition.
    if (engine::Toggle* toggle = musicToggle.Get())
        toggle->SetIsOnWithoutNotify(SoundSettingsData::IsMusicEnabled());
    GiveLongTermUserFreeChestOnce();
    // After the free-chest check, so that it reads the launches before this one.
    if (rate) rate->Init();
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->GetAllAudio();
}

void MainMenu::Update() {
    if (!engine::Application::isEditor()) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::S)) LootBoxData::AwardStars(3);
    // Goes to the scene directly, without the overlay and without noting previousLevel.
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) engine::SceneManager::LoadScene("Debug");
    if (engine::Input::GetKeyDown(engine::KeyCode::SPACE)) AwardedChestPopup::AwardedChest(false);
}

void MainMenu::Load(const char* scene) {
    // The false has no effect, as LoadLevel sets it to true. The name is copied into LoadLevel's
    // string, so the routine does not depend on the pointer in later frames.
    StartCoroutine(LoadingScreen::LoadLevel(scene, false, LoadingScreen::MINIMUM_LOADING_TIME));
}

void MainMenu::PlayButton() { Load("CampaignMenu"); }
void MainMenu::PlayMenuButton() { Load("PlayMenu"); }

void MainMenu::PlayTournamentButton() {
    // Only a stored 1 lets the player straight in; a missing key reads as 0 and opens the
    // confirmation panel. Without that panel the press does nothing.
    if (engine::PlayerPrefs::GetInt(SEEN_TUTORIAL_KEY, 0) == 1) {
        Load("Tournament");
    } else if (engine::GameObject* panel = areYouSureForTournamentMenu.Get()) {
        panel->SetActive(true);
    }
}

void MainMenu::EncylopediaButton() { Load("GameGuide"); }
void MainMenu::AchievementsButton() { Load("Achievements"); }
void MainMenu::LeaderboardsButton() { GooglePlayManager::ShowLeaderboards(); }

// The shop screen is not built yet: its tab flags are set once it exists; until then every shop
// button opens the one minimal "Shop" scene.
void MainMenu::StoreButton() {
    // Only the ways into the shop end the menu music; the other handlers leave it alone.
    DestroyMenuMusic();
    Load("Shop");
}
void MainMenu::SkinButton() {
    DestroyMenuMusic();
    Load("Shop");
}
void MainMenu::OpenChestMenu() {
    DestroyMenuMusic();
    Load("Shop");
}

void MainMenu::CreditsButton() { Load("Credits"); }

void MainMenu::MusicToggle() {
    // Stored first, because the transition below picks its snapshot from the settings.
    if (engine::Toggle* toggle = musicToggle.Get()) SoundSettingsData::SetMusicEnabled(toggle->isOn);
    TransitionToSoundSnapshot(audioMixer);
}
