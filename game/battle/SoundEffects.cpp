/*
 * Picks one record at random and plays it as a one-shot, after turning away empty lists and, on
 * request, positions beside the camera's view. No state is kept between calls.
 */
#include "game/battle/SoundEffects.hpp"

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/render/Camera.hpp"
#include "game/battle/Game.hpp"

ENGINE_REGISTER(SoundEffects);

void SoundEffects::SoundEffect::Reflect(engine::Reflector<SoundEffect>& r) {
    r.field("clip", &SoundEffect::clip);
    r.field("volume", &SoundEffect::volume);
}

void SoundEffects::Reflect(engine::Reflector<SoundEffects>& /*r*/) {}

void SoundEffects::PlayRandomSound(const std::vector<SoundEffect>& sounds, engine::Vector3 position,
                                   float /*volumeModifier*/, bool onlyIfOnScreen) {
    if (sounds.empty()) return;
    if (onlyIfOnScreen) {
        engine::Camera* camera = engine::Camera::main();
        if (!camera) return;
        const float cameraX = camera->transform()->position().x;
        const float halfWidth = Game::ScreenWidth() / 2.0f;
        // Only x is tested, so height never silences a sound. With the camera at 10 and a width of
        // 8, positions from 6 to 14 are heard.
        if (position.x < cameraX - halfWidth || position.x > cameraX + halfWidth) return;
    }
    const SoundEffect& chosen =
        sounds[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(sounds.size())))];
    // A record without a clip can still be drawn, and that call is then silent.
    if (chosen.clip) engine::AudioSource::PlayClipAtPoint(chosen.clip, position, chosen.volume);
}
