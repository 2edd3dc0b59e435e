#pragma once
// Starts its object's audio source part-way through its clip.

#include "engine/core/Core.hpp"

class AudioSourcePlaybackOffset : public engine::Behaviour {
    ENGINE_TYPE(AudioSourcePlaybackOffset, engine::Behaviour)

public:
    float offset = 0.0f;  // seconds

    static void Reflect(engine::Reflector<AudioSourcePlaybackOffset>& r);

protected:
    void Start() override;
};
