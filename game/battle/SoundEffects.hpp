#pragma once
// Clip lists set in content, each clip with its own volume, played as one-shots outside the
// pooled sound player.

#include <memory>
#include <vector>

#include "engine/core/Core.hpp"

namespace engine {
class AudioClip;
}  // namespace engine

class SoundEffects : public engine::Behaviour {
    ENGINE_TYPE(SoundEffects, engine::Behaviour)

public:
    struct SoundEffect {
        ENGINE_RECORD_NAMED(SoundEffect, "SoundEffects.SoundEffect")

    public:
        std::shared_ptr<engine::AudioClip> clip;
        float volume = 1.0f;

        static void Reflect(engine::Reflector<SoundEffect>& r);
    };

    // One record chosen at random, played at `position` at the record's own volume; nothing for
    // an empty list or, with onlyIfOnScreen, a position outside the camera's width (edges count
    // as inside). `volumeModifier` is not applied: each record carries its volume.
    static void PlayRandomSound(const std::vector<SoundEffect>& sounds, engine::Vector3 position,
                                float volumeModifier, bool onlyIfOnScreen);

    static void Reflect(engine::Reflector<SoundEffects>& r);
};
