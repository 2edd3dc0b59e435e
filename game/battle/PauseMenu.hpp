#pragma once
// The pause menu on the battle HUD. Its visibility alone drives the time scale: 0 while it
// shows (held there every frame), 1 when it hides. It shows the music and sound switches as
// stored and only the current mode's buttons, and asks for the "pause" interstitial each time.
// Resume, restart and main menu are bindings in content (show and hide panels, Game.Restart,
// Game.MainMenu).

#include <memory>

#include "engine/core/Core.hpp"

namespace engine {
class AudioMixer;
class Toggle;
}  // namespace engine

class PauseMenu : public engine::Behaviour {
    ENGINE_TYPE(PauseMenu, engine::Behaviour)

public:
    static constexpr float SNAPSHOT_TRANSITION_SECONDS = 0.5f;

    engine::Handle<engine::Toggle> toggleMusic;
    engine::Handle<engine::Toggle> toggleSound;
    std::shared_ptr<engine::AudioMixer> audioMixer;  // null: the engine's mixer
    engine::Handle<engine::GameObject> campaignMenu;
    engine::Handle<engine::GameObject> tournamentMenu;
    engine::Handle<engine::GameObject> vudazizEridoMenu;
    engine::Handle<engine::GameObject> areyouSure;

    // The toggles' change handlers: store the setting and move the mixer to its snapshot.
    void MusicToggle();
    void SoundToggle();

    static void Reflect(engine::Reflector<PauseMenu>& r);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void TransitionToSettingsSnapshot();
};
