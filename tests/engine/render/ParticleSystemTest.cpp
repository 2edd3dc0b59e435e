// The CPU particle system: explicit emission, lifetimes, emission while playing only,
// limits, gravity, colour over life, and repeatable runs.

#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderBatch.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

// Runs particle systems by stepping the engine, then reads the live count, the particle list or
// the drawn vertices. Particles come from Emit, which works even while stopped, or from
// rateOverTime, which counts only while playing. The tests pick lifetimes against the stepped
// time: a short one shows particles dying, a long one makes the live count equal the number
// emitted. Random shapes are checked by bounds over many samples, and exact motion by settings
// that leave nothing to chance.
class ParticleSystemTest : public RenderTest {
protected:
    // By default the system is stopped with a rate of zero, so Emit is the only source of
    // particles. The half-second lifetime is what the timing in several tests relies on.
    ParticleSystem* Make(bool playOnAwake = false, float rate = 0.0f) {
        auto* go = GameObject::Create("particles");
        go->SetActive(false);  // set the fields before OnEnable plays it
        auto* p = go->AddComponent<ParticleSystem>();
        p->playOnAwake = playOnAwake;
        p->rateOverTime = rate;
        p->startLifetime = 0.5f;
        go->SetActive(true);
        return p;
    }
};

// Lets a test read the geometry a system hands to the batch.
class ParticleProbe : public ParticleSystem {
public:
    using ParticleSystem::Draw;
};

}  // namespace

TEST_F(ParticleSystemTest, EmitGivesThatManyParticlesAndTheyDieAfterTheirLifetime) {
    ParticleSystem* p = Make();
    EXPECT_FALSE(p->isPlaying());
    p->Emit(7);
    EXPECT_EQ(p->particleCount(), 7);
    // 0.4 seconds is short of the 0.5 second lifetime; the next 0.2 carries the total past it.
    StepSeconds(0.4f);
    EXPECT_EQ(p->particleCount(), 7);
    StepSeconds(0.2f);
    EXPECT_EQ(p->particleCount(), 0);
    // Zero and negative counts are accepted and add nothing.
    p->Emit(0);
    p->Emit(-3);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, NoneAreEmittedWhileStopped) {
    ParticleSystem* p = Make(false, 100.0f);
    StepSeconds(1.0f);
    EXPECT_EQ(p->particleCount(), 0);

    p->Play();
    EXPECT_TRUE(p->isPlaying());
    // 100 a second for 0.3 seconds gives 30, and none has reached its 0.5 second lifetime yet. The
    // tolerance allows for a particle falling on either side of a frame.
    StepSeconds(0.3f);
    EXPECT_NEAR(p->particleCount(), 30, 1);

    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    const int before = p->particleCount();
    Step(1);
    EXPECT_LE(p->particleCount(), before);  // the live ones carry on and none are added
    // Longer than one lifetime, so even the last particle emitted before Stop has died.
    StepSeconds(0.6f);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsWhenEnabledAndDisablingClears) {
    ParticleSystem* p = Make(true, 60.0f);
    EXPECT_TRUE(p->isPlaying());
    Step(10);
    EXPECT_GT(p->particleCount(), 0);
    p->gameObject()->SetActive(false);
    // Disabling drops the live particles at once, whereas Stop lets them live out their time.
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isPlaying());
    p->gameObject()->SetActive(true);  // a pooled effect plays again
    EXPECT_TRUE(p->isPlaying());
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsAfterItsDuration) {
    ParticleSystem* p = Make(false, 60.0f);
    p->looping = false;
    p->duration = 0.25f;
    // Outlasts the second stepped below, so the count is everything ever emitted. Without the stop
    // at 0.25 seconds it would be near 60.
    p->startLifetime = 5.0f;
    p->Play();
    StepSeconds(1.0f);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_NEAR(p->particleCount(), 15, 1);  // 60 a second for a quarter of a second
}

TEST_F(ParticleSystemTest, MaxParticlesCapsBothEmitAndTheRate) {
    ParticleSystem* p = Make(false, 1000.0f);
    p->maxParticles = 20;
    // Keeps the first 20 alive throughout, so no place comes free for the rate to fill.
    p->startLifetime = 10.0f;
    p->Emit(50);
    EXPECT_EQ(p->particleCount(), 20);
    p->Play();
    Step(30);
    EXPECT_EQ(p->particleCount(), 20);
    // A negative limit acts as zero. The list is cleared first so that the count shows only what
    // the new Emit adds.
    p->maxParticles = -5;
    p->Clear();
    p->Emit(3);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ParticlesMoveWithSpeedAndGravityOnScaledTime) {
    ParticleSystem* p = Make();
    p->shape = ParticleShape::CONE;
    // With no angle, no radius and equal speed limits, the particle starts exactly at the emitter
    // and its velocity is known.
    p->shapeAngle = 0.0f;
    p->shapeRadius = 0.0f;
    p->startSpeedMin = p->startSpeedMax = 2.0f;
    p->gravityModifier = 1.0f;
    p->startLifetime = 10.0f;
    p->simulationSpace = SimulationSpace::WORLD;
    p->transform()->SetPosition({3, 1, 0});
    p->Emit(1);
    const auto& start = p->particles()[0];
    EXPECT_FLOAT_EQ(start.position.x, 3.0f);
    EXPECT_FLOAT_EQ(start.velocity.y, 2.0f);  // straight up the local y axis
    StepSeconds(0.5f);
    const auto& later = p->particles()[0];
    // Gravity takes 9.81 x 0.5 = 4.905 from the starting 2, leaving about -2.9. The tolerance
    // covers time advancing in whole frames.
    EXPECT_NEAR(later.velocity.y, 2.0f - 9.81f * 0.5f, 0.05f);
    EXPECT_NEAR(later.position.x, 3.0f, 1e-4f);
    // Paused time moves nothing.
    Time::SetTimeScale(0.0f);
    // Held by value, since a reference into the list would compare the particle with itself.
    const Vector3 frozen = p->particles()[0].position;
    Step(10);
    EXPECT_EQ(p->particles()[0].position, frozen);
    // The time scale is static, so it is put back to normal speed.
    Time::SetTimeScale(1.0f);
}

TEST_F(ParticleSystemTest, ShapesPutParticlesWhereTheyShould) {
    ParticleSystem* p = Make();
    p->shape = ParticleShape::CIRCLE;
    p->shapeRadius = 2.0f;
    p->startSpeedMin = 1.0f;
    p->startSpeedMax = 3.0f;
    // Many samples make a stray position or speed likely to show; the small margins are for float
    // rounding.
    p->Emit(200);
    for (const auto& q : p->particles()) {
        EXPECT_LE(Vector2(q.position.x, q.position.y).magnitude(), 2.0f + 1e-4f);
        EXPECT_GE(q.velocity.magnitude(), 1.0f - 1e-4f);
        EXPECT_LE(q.velocity.magnitude(), 3.0f + 1e-4f);
    }
    p->Clear();
    p->shape = ParticleShape::CONE;
    p->shapeAngle = 30.0f;
    p->Emit(200);
    for (const auto& q : p->particles()) {
        // The radius is still 2 here, so the cone's particles may spread sideways but must all
        // start on the line y = 0.
        EXPECT_NEAR(q.position.y, 0.0f, 1e-5f);
        // Swapping the arguments and negating x measures from the y axis: (0, 1) gives 0 and (-1,
        // 1) gives 45 degrees. The cone angle limits the lean to either side.
        const float angle = std::atan2(-q.velocity.x, q.velocity.y) * Rad2Deg;  // from straight up
        EXPECT_LE(std::fabs(angle), 30.0f + 1e-3f);
    }
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    auto run = [&] {
        // Seeded before the system exists, so both runs start from the same random state.
        Random::InitState(99);
        ParticleSystem* p = Make(true, 40.0f);
        p->shape = ParticleShape::CIRCLE;
        p->startSpeedMin = 0.5f;
        p->startSpeedMax = 4.0f;
        StepSeconds(0.25f);
        std::vector<Vector3> out;
        for (const auto& q : p->particles()) out.push_back(q.position);
        // Removed at once so that the first system is not still playing, and perhaps using random
        // numbers, during the second run. The positions have already been copied out.
        Object::DestroyImmediate(p->gameObject());
        return out;
    };
    const auto a = run();
    const auto b = run();
    // Two empty lists would also compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST_F(ParticleSystemTest, ColourOverLifetimeFadesTheQuads) {
    // Make adds a plain ParticleSystem, so the probe repeats its inactive set-up here.
    auto* go = GameObject::Create("probe");
    go->SetActive(false);
    auto* p = go->AddComponent<ParticleProbe>();
    p->playOnAwake = false;
    go->SetActive(true);
    p->startLifetime = 1.0f;
    p->startSize = 0.5f;
    p->startColor = Color(1, 0, 0, 1);
    p->colorOverLifetime = true;
    p->lifetimeStartColor = Color(1, 1, 1, 1);
    p->lifetimeEndColor = Color(1, 1, 1, 0);
    p->Emit(1);
    RenderBatch batch;
    batch.Begin(nullptr, Affine2D{}, nullptr);
    p->Draw(batch);
    ASSERT_EQ(batch.vertices().size(), 4u);
    EXPECT_EQ(batch.vertices()[0].a, 255);
    EXPECT_EQ(batch.vertices()[0].r, 255);
    // The lifetime colour multiplies the start colour: white times red stays red, where replacing
    // it would give green 255.
    EXPECT_EQ(batch.vertices()[0].g, 0);
    // Vertices 0 and 2 are opposite corners, so their x distance is the particle's size.
    EXPECT_NEAR(batch.vertices()[2].x - batch.vertices()[0].x, 0.5f, 1e-5f);
    StepSeconds(0.75f);
    batch.Begin(nullptr, Affine2D{}, nullptr);
    p->Draw(batch);
    ASSERT_EQ(batch.vertices().size(), 4u);
    // Three quarters through its life the alpha is 0.25 x 255, about 64.
    EXPECT_NEAR(batch.vertices()[0].a, 64, 3);
}
