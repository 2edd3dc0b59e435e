#pragma once
// The main menu: the first interactive scene, where the process finishes its start-up (shared
// tables, the loading overlay, the shop store, game-services sign-in, frame rate and sound, the
// one-time free loot box for long-standing players), and whose buttons lead everywhere else.
// The back key belongs to the publisher bridge's exit panel; the developer keys (S, Escape,
// Space) act only in developer mode.

#include <memory>

#include "engine/core/Core.hpp"

namespace engine {
class AudioMixer;
class Template;
class Toggle;
}  // namespace engine

class LanguageSelectMenu;
class RateMenu;

class MainMenu : public engine::Behaviour {
    ENGINE_TYPE(MainMenu, engine::Behaviour)

public:
    static constexpr const char* FREE_CHEST_KEY = "HasAttemptedToGiveLongTermUserFreeChest";
    static constexpr const char* TIMES_OPENED_KEY = "NumberTimesOpenedApp";
    static constexpr const char* SEEN_TUTORIAL_KEY = "hasSeenTheTutorial";
    static constexpr float SNAPSHOT_SECONDS = 0.5f;

    std::shared_ptr<engine::Template> googleAnalyticsPrefab;
    engine::Handle<engine::Toggle> musicToggle;
    engine::Handle<RateMenu> rateMenu;
    engine::Handle<LanguageSelectMenu> languageSelectMenu;
    std::shared_ptr<engine::AudioMixer> audioMixer;  // null: the engine's mixer
    engine::Handle<engine::GameObject> areYouSureForTournamentMenu;

    void PlayButton();
    void PlayMenuButton();
    void PlayTournamentButton();
    void EncylopediaButton();
    void AchievementsButton();
    void LeaderboardsButton();
    void StoreButton();
    void SkinButton();
    void OpenChestMenu();
    void CreditsButton();
    void MusicToggle();

    // Once per installation: a long-standing player (opened the game more than twice before this
    // version) gets one basic loot box. The key is written before the test.
    static void GiveLongTermUserFreeChestOnce();
    // Moves the mixer to the snapshot of the sound settings.
    static void TransitionToSoundSnapshot(const std::shared_ptr<engine::AudioMixer>& mixer);
    // Destroys the menu music at once, when there is one.
    static void DestroyMenuMusic();

    static void Reflect(engine::Reflector<MainMenu>& r);

protected:
    void Start() override;
    void Update() override;

private:
    void Load(const char* scene);
};
