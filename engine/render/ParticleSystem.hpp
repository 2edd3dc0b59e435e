#pragma once
// A simple CPU particle system. While playing it emits rateOverTime particles a second (when
// emission is on), for `duration` seconds or forever when looping; Emit(n) adds n at once
// whether playing or not. Each particle starts at a point of the shape (a circle: anywhere in
// it, moving outward; a cone: on its base, moving up the local y axis within `shapeAngle`
// degrees), with the start lifetime, a speed drawn from [startSpeedMin, startSpeedMax], the
// start size and colour; gravity (9.81 downward times gravityModifier) pulls it, and colour
// over lifetime multiplies its colour from lifetimeStartColor to lifetimeEndColor. It draws
// its sprite (a soft dot without one) as a square of its size.
//
// It advances on scaled time in the animation phase; every random draw goes through
// engine::Random, so a seeded run is repeatable. Stop ends emission and lets the live
// particles finish; Clear removes them.

#include <memory>
#include <vector>

#include "engine/core/Transform.hpp"
#include "engine/render/RenderTypes.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

ENGINE_ENUM(ParticleShape, CIRCLE, CONE)
ENGINE_ENUM(SimulationSpace, LOCAL, WORLD)

class ParticleSystem : public Renderer {
    ENGINE_TYPE(ParticleSystem, Renderer)

public:
    struct Particle {
        Vector3 position;  // world or local, by simulation space
        Vector2 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.1f;
        Color color;
    };

    bool playOnAwake = true;
    bool looping = true;
    float duration = 5.0f;
    float startLifetime = 1.0f;
    float startSpeedMin = 1.0f;
    float startSpeedMax = 1.0f;
    float startSize = 0.1f;
    Color startColor = Color::white();
    float gravityModifier = 0.0f;
    bool emission = true;
    float rateOverTime = 10.0f;
    bool colorOverLifetime = false;
    Color lifetimeStartColor = Color::white();
    Color lifetimeEndColor{1.0f, 1.0f, 1.0f, 0.0f};
    ParticleShape shape = ParticleShape::CONE;
    float shapeRadius = 0.1f;
    float shapeAngle = 25.0f;
    SimulationSpace simulationSpace = SimulationSpace::LOCAL;
    int maxParticles = 1000;
    std::shared_ptr<Sprite> sprite;
    BlendMode blendMode = BlendMode::ALPHA;

    void Play();
    void Stop();
    void Clear();
    // Adds particles now (up to maxParticles), playing or not.
    void Emit(int count);
    // Advances by `dt` seconds: ages, moves and removes particles, and emits while playing.
    void Simulate(float dt);

    bool isPlaying() const { return playing; }
    int particleCount() const { return static_cast<int>(live.size()); }
    const std::vector<Particle>& particles() const { return live; }
    // Seconds since Play.
    float time() const { return playTime; }

    Bounds bounds() const override;

    static void Reflect(Reflector<ParticleSystem>& r);

protected:
    void OnRendererEnable() override;
    void OnRendererDisable() override;
    void Draw(RenderBatch& batch) override;

private:
    void SpawnOne(const Affine2D& toWorld);
    Color ColorOf(const Particle& p) const;

    std::vector<Particle> live;
    bool playing = false;
    float playTime = 0.0f;
    float emitDebt = 0.0f;
};

}  // namespace engine
