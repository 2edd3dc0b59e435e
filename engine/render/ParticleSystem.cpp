/*
 * Keeps a list of live particles and turns it into quads. Simulate ages and moves the list, then
 * works out how many particles are due and passes that number to Emit, which calls SpawnOne until
 * the cap is reached. Draw and bounds only read the list, and apply the object's transform at that
 * point when the simulation space is LOCAL. Changing simulationSpace while particles live
 * therefore reinterprets their stored positions. Settings are read through finite checks and
 * clamps where they are used, so bad values do not reach the particles' motion or size.
 */
#include "engine/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/RenderBatch.hpp"
#include "engine/render/RenderSystem.hpp"

namespace engine {
namespace {

constexpr float GRAVITY = 9.81f;
// Upper bound on maxParticles, whatever value the field holds.
constexpr int PARTICLE_LIMIT = 100000;

// A soft round dot for systems without a sprite.
const Texture* DefaultDot() {
    // Built on the first call and shared by the systems that need it.
    static const std::shared_ptr<Texture> dot = [] {
        constexpr int N = 32;
        std::vector<std::uint8_t> px(N * N * 4);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                // Texel centres are mapped to -1..1, so the dot is symmetric about the middle of
                // the image.
                const float dx = (static_cast<float>(x) + 0.5f) / N * 2.0f - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / N * 2.0f - 1.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                // The dot is opaque up to d = 0.6 and fades out at d = 1. At d = 0.8, a is 0.5 and
                // the squared falloff stores an alpha of 64.
                const float a = Mathf::Clamp01((1.0f - d) * 2.5f);
                const std::size_t i = static_cast<std::size_t>(y * N + x) * 4;
                // The colour stays white even where alpha is 0, so bilinear filtering does not
                // bleed a dark rim into the edge.
                px[i] = px[i + 1] = px[i + 2] = 255;
                px[i + 3] = static_cast<std::uint8_t>(a * a * 255.0f + 0.5f);
            }
        return Texture::Create(N, N, std::move(px), FilterMode::BILINEAR);
    }();
    return dot.get();
}

float SafePositive(float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; }

}  // namespace

ENGINE_REGISTER(ParticleSystem);

// Only the settings are listed; the live particles, the play state, the clock and the emission
// remainder are left out.
void ParticleSystem::Reflect(Reflector<ParticleSystem>& r) {
    r.field("playOnAwake", &ParticleSystem::playOnAwake);
    r.field("looping", &ParticleSystem::looping);
    r.field("duration", &ParticleSystem::duration);
    r.field("startLifetime", &ParticleSystem::startLifetime);
    r.field("startSpeedMin", &ParticleSystem::startSpeedMin);
    r.field("startSpeedMax", &ParticleSystem::startSpeedMax);
    r.field("startSize", &ParticleSystem::startSize);
    r.field("startColor", &ParticleSystem::startColor);
    r.field("gravityModifier", &ParticleSystem::gravityModifier);
    r.field("emission", &ParticleSystem::emission);
    r.field("rateOverTime", &ParticleSystem::rateOverTime);
    r.field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    r.field("lifetimeStartColor", &ParticleSystem::lifetimeStartColor);
    r.field("lifetimeEndColor", &ParticleSystem::lifetimeEndColor);
    r.field("shape", &ParticleSystem::shape);
    r.field("shapeRadius", &ParticleSystem::shapeRadius);
    r.field("shapeAngle", &ParticleSystem::shapeAngle);
    r.field("simulationSpace", &ParticleSystem::simulationSpace);
    r.field("maxParticles", &ParticleSystem::maxParticles);
    r.field("sprite", &ParticleSystem::sprite);
    r.field("blendMode", &ParticleSystem::blendMode);
}

void ParticleSystem::OnRendererEnable() {
    if (RenderSystem* rs = RenderSystem::instance()) rs->RegisterParticles(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnRendererDisable() {
    // A pooled effect comes back clean.
    Stop();
    Clear();
    if (RenderSystem* rs = RenderSystem::instance()) rs->UnregisterParticles(this);
}

void ParticleSystem::Play() {
    // Calling Play on a playing system does not restart its clock. Particles left from an earlier
    // run stay alive in either case.
    if (playing) return;
    playing = true;
    playTime = 0.0f;
    emitDebt = 0.0f;
}

void ParticleSystem::Stop() { playing = false; }

void ParticleSystem::Clear() { live.clear(); }

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // Lowering maxParticles below the current count removes nothing; it only blocks new particles
    // until enough have expired.
    const int cap = std::clamp(maxParticles, 0, PARTICLE_LIMIT);
    const Affine2D toWorld = transform()->localToWorld();
    for (int i = 0; i < count && static_cast<int>(live.size()) < cap; ++i) SpawnOne(toWorld);
}

void ParticleSystem::SpawnOne(const Affine2D& toWorld) {
    Vector2 pos, dir;
    const float radius = std::isfinite(shapeRadius) ? std::max(0.0f, shapeRadius) : 0.0f;
    if (shape == ParticleShape::CIRCLE) {
        const float angle = Random::Range(0.0f, 2.0f * PI);
        // The square root spreads points evenly over the area. A draw of 0.25 gives half the
        // radius, and that inner disc is a quarter of the circle; without the root, points would
        // crowd the centre.
        const float r = radius * std::sqrt(Random::value());
        dir = {std::cos(angle), std::sin(angle)};
        pos = dir * r;
    } else {
        const float half = std::isfinite(shapeAngle) ? Mathf::Clamp(shapeAngle, 0.0f, 90.0f) : 0.0f;
        const float a = Random::Range(-half, half) * Deg2Rad;
        pos = {Random::Range(-radius, radius), 0.0f};
        // An angle of 0 points along local +y, and positive angles lean towards -x.
        dir = {-std::sin(a), std::cos(a)};
    }
    const float lo = std::isfinite(startSpeedMin) ? startSpeedMin : 0.0f;
    const float hi = std::isfinite(startSpeedMax) ? startSpeedMax : lo;
    // The two speeds may be set in either order. A non-finite maximum falls back to the minimum.
    const float speed = Random::Range(std::min(lo, hi), std::max(lo, hi));
    Particle p;
    if (simulationSpace == SimulationSpace::WORLD) {
        p.position = toWorld.Apply(Vector3(pos.x, pos.y, 0.0f));
        // Normalising after the transform keeps the object's scale out of the speed. In LOCAL
        // space the scale does apply, because positions go through the matrix when drawn.
        p.velocity = toWorld.ApplyVector(dir).normalized() * speed;
    } else {
        p.position = Vector3(pos.x, pos.y, 0.0f);
        p.velocity = dir * speed;
    }
    // The lifetime must stay above zero because ColorOf divides by it.
    p.lifetime = SafePositive(startLifetime, 0.001f);
    p.size = std::isfinite(startSize) ? std::max(0.0f, startSize) : 0.0f;
    p.color = startColor;
    live.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // The negated comparison also rejects NaN, which would otherwise spread into the ages and
    // positions.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Vector2 g{0.0f, -GRAVITY * (std::isfinite(gravityModifier) ? gravityModifier : 0.0f)};
    // Gravity points down in the world, so for local particles it is converted to the object's
    // axes; otherwise it would turn with the object.
    if (simulationSpace == SimulationSpace::LOCAL && g.y != 0.0f)
        g = transform()->worldToLocal().ApplyVector(g);
    // Survivors are moved forward in place, which keeps their order and so the order they are
    // drawn in. New particles are added after this loop and do not age until the next step.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < live.size(); ++i) {
        Particle p = live[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += g * dt;
        p.position += Vector3(p.velocity.x * dt, p.velocity.y * dt, 0.0f);
        live[kept++] = p;
    }
    live.resize(kept);

    if (!playing) return;
    const float before = playTime;
    playTime += dt;
    float emitting = dt;
    const float length = SafePositive(duration, 0.0f);
    if (!looping) {
        // Only the part of the step inside the duration emits. With duration 5, a step from 4.9 to
        // 5.2 emits for 0.1 seconds and then stops playing. A duration that is not positive and
        // finite emits nothing.
        emitting = std::max(0.0f, std::min(playTime, length) - before);
        if (playTime >= length) playing = false;
    }
    if (emission && std::isfinite(rateOverTime) && rateOverTime > 0.0f && emitting > 0.0f) {
        // The fraction carries over between steps. At 10 per second and steps of 0.016, each adds
        // 0.16; the seventh reaches 1.12, emits one and keeps 0.12. Whole particles that do not
        // fit under the cap are dropped, not owed.
        emitDebt += rateOverTime * emitting;
        const float whole = std::floor(emitDebt);
        emitDebt -= whole;
        const int cap = std::clamp(maxParticles, 0, PARTICLE_LIMIT);
        Emit(std::min(cap, Mathf::SaturatingToInt(whole)));
    }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    if (!colorOverLifetime) return p.color;
    return p.color * Color::Lerp(lifetimeStartColor, lifetimeEndColor, p.age / p.lifetime);
}

Bounds ParticleSystem::bounds() const {
    if (live.empty()) return Renderer::bounds();
    const bool local = simulationSpace == SimulationSpace::LOCAL;
    const Affine2D m = local ? transform()->localToWorld() : Affine2D{};
    const float z = transform()->position().z;
    Vector2 lo{0, 0}, hi{0, 0};
    // The first particle sets the box; starting from the zero values would always stretch it to
    // the world origin.
    bool first = true;
    for (const Particle& p : live) {
        const Vector3 w = local ? m.Apply(p.position) : p.position;
        const float h = 0.5f * p.size;
        if (first) {
            lo = {w.x - h, w.y - h};
            hi = {w.x + h, w.y + h};
            first = false;
        } else {
            lo = {std::min(lo.x, w.x - h), std::min(lo.y, w.y - h)};
            hi = {std::max(hi.x, w.x + h), std::max(hi.y, w.y + h)};
        }
    }
    Bounds b;
    b.SetMinMax({lo.x, lo.y, z}, {hi.x, hi.y, z});
    return b;
}

void ParticleSystem::Draw(RenderBatch& batch) {
    if (live.empty()) return;
    const Texture* tex = sprite && sprite->texture() ? sprite->texture().get() : DefaultDot();
    // Uses the same test as the texture above, so the default dot is drawn whole and never with a
    // sprite's region.
    const Rect uv = sprite && sprite->texture() ? sprite->uvRect() : Rect{0, 0, 1, 1};
    const bool local = simulationSpace == SimulationSpace::LOCAL;
    const Affine2D m = local ? transform()->localToWorld() : Affine2D{};
    for (const Particle& p : live) {
        const Vector3 w = local ? m.Apply(p.position) : p.position;
        const float h = 0.5f * p.size;
        if (h <= 0.0f) continue;
        const Color c = ApplyMaterial(ColorOf(p));
        if (c.a <= 0.0f) continue;
        // The size is added after the transform, so squares stay upright and ignore the object's
        // rotation and scale. The corners run from bottom-left through bottom-right, the order
        // AddQuad assigns texture coordinates in.
        Vector2 corners[4] = {{w.x - h, w.y - h}, {w.x + h, w.y - h}, {w.x + h, w.y + h}, {w.x - h, w.y + h}};
        batch.AddQuad(tex, corners, uv, c, blendMode);
    }
}

}  // namespace engine
