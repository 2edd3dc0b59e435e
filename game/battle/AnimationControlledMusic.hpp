#pragma once
// A comic panel whose animation waits for its music: the panel's clip starts once the
// background music's clip is ready, and the animation starts the music through an event.

#include <string>

#include "engine/core/Core.hpp"

namespace engine {
class AudioSource;
class LegacyAnimation;
}  // namespace engine

class AnimationControlledMusic : public engine::Behaviour {
    ENGINE_TYPE(AnimationControlledMusic, engine::Behaviour)

public:
    static constexpr const char* ANIMATION_STATE = "ComicSinglePanelAnimation";

    engine::Handle<engine::AudioSource> backgroundAudio;
    engine::Handle<engine::LegacyAnimation> ourAnim;  // its object's clip player, taken when it starts
    std::string anim = ANIMATION_STATE;               // the clip it plays
    bool hasPlayed = false;

    // Animation event: starts the background music.
    void PlayBackground();

    static void Reflect(engine::Reflector<AnimationControlledMusic>& r);

protected:
    void Start() override;
    void Update() override;
};
