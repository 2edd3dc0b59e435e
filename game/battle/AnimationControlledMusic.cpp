/*
 * Polls every frame until the music clip has loaded, plays the panel's animation once and then
 * idles.
 */
#include "game/battle/AnimationControlledMusic.hpp"

#include "engine/anim/LegacyAnimation.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(AnimationControlledMusic);

void AnimationControlledMusic::Reflect(engine::Reflector<AnimationControlledMusic>& r) {
    r.field("backgroundAudio", &AnimationControlledMusic::backgroundAudio);
    // Registered by name, since the animation event has to find it that way.
    r.method("PlayBackground", &AnimationControlledMusic::PlayBackground);
}

void AnimationControlledMusic::Start() {
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->GetAllAudio();
    ourAnim = GetComponent<engine::LegacyAnimation>();
    // Overwrites any clip name set before the start.
    anim = ANIMATION_STATE;
}

void AnimationControlledMusic::Update() {
    if (hasPlayed) return;
    engine::LegacyAnimation* player = ourAnim.Get();
    engine::AudioSource* music = backgroundAudio.Get();
    // Anything missing, or a player still busy, only means another try next frame, because
    // hasPlayed stays false.
    if (!player || !music || !music->clip || player->isPlaying()) return;
    if (music->clip->loadState() != engine::AudioDataLoadState::LOADED) return;
    player->Play(anim);
    hasPlayed = true;
}

void AnimationControlledMusic::PlayBackground() {
    if (engine::AudioSource* music = backgroundAudio.Get()) music->Play();
}
