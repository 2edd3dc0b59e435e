// The small effect components: their static instances, the blood splash's life and the spinner.

#include "engine/render/ParticleSystem.hpp"
#include "game/units/Blood.hpp"
#include "game/units/ExplosionScorch.hpp"
#include "game/units/GroundSlam.hpp"
#include "game/units/GutSpinner.hpp"
#include "game/units/StoneParticleSystem.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Puts each effect component on a bare object built by Make, advances the engine with Step or
// StepSeconds, and reads the component's public state. The static instance references are shared
// by every object of a type, so the first test depends on the order in which its objects start and
// are destroyed.
class BattleEffectsTest : public testsupport::EngineTest {};

template <class T>
T* Make(const char* name, bool withParticles) {
    auto* go = GameObject::Create(name);
    // The ParticleSystem goes on before T, so it is already there when T looks for one on its own
    // object.
    if (withParticles) go->AddComponent<ParticleSystem>();
    return go->AddComponent<T>();
}

TEST_F(BattleEffectsTest, InstancesTakeTheLastStartedAndClearWhenThatOneIsDestroyed) {
    auto* first = Make<StoneParticleSystem>("Stones1", true);
    Step(1);
    EXPECT_EQ(StoneParticleSystem::instance.Get(), first);
    EXPECT_EQ(first->particleSystem.Get(), first->GetComponent<ParticleSystem>());
    auto* second = Make<StoneParticleSystem>("Stones2", true);
    Step(1);
    EXPECT_EQ(StoneParticleSystem::instance.Get(), second);
    // Destroying any of them clears the reference, even one that started earlier.
    Object::Destroy(first->gameObject());
    Step(1);
    EXPECT_FALSE(StoneParticleSystem::instance);

    auto* slam = Make<GroundSlam>("Slam", true);
    auto* scorch = Make<ExplosionScorch>("Scorch", false);
    Step(1);
    EXPECT_EQ(GroundSlam::instance.Get(), slam);
    EXPECT_EQ(ExplosionScorch::instance.Get(), scorch);
    Object::Destroy(slam->gameObject());
    Object::Destroy(scorch->gameObject());
    Step(1);
    EXPECT_FALSE(GroundSlam::instance);
    EXPECT_FALSE(ExplosionScorch::instance);
}

TEST_F(BattleEffectsTest, BloodGoesBackToItsPoolFourSecondsAfterEachEnable) {
    auto* blood = Make<Blood>("Blood", false);
    // 3.9 s and 0.2 s more bracket the four-second mark; each margin of 0.1 s is five steps wide,
    // so rounding to frames cannot decide the result.
    StepSeconds(3.9f, 0.02f);
    EXPECT_TRUE(blood->gameObject()->activeSelf());
    StepSeconds(0.2f, 0.02f);
    EXPECT_FALSE(blood->gameObject()->activeSelf());
    blood->gameObject()->SetActive(true);  // taken from the pool again
    StepSeconds(3.9f, 0.02f);
    EXPECT_TRUE(blood->gameObject()->activeSelf());
    StepSeconds(0.2f, 0.02f);
    EXPECT_FALSE(blood->gameObject()->activeSelf());
}

TEST_F(BattleEffectsTest, TheSpinnerTurnsAboutTheVerticalAxisOnly) {
    auto* spinner = Make<GutSpinner>("Guts", false);
    spinner->transform()->SetLocalRotation(30.0f);
    spinner->turnSpeed = 90.0f;
    // A step of zero length lets the spinner start without turning, so Angle() still holds its
    // starting value while the rotation of 30 is already gone.
    Step(1, 0.0f);
    EXPECT_FLOAT_EQ(spinner->transform()->localRotation(), 0.0f);
    const float start = spinner->Angle();
    EXPECT_GE(start, 0.0f);
    EXPECT_LT(start, 10.0f);
    Step(10, 0.1f);
    EXPECT_NEAR(spinner->Angle(), start + 90.0f, 1e-3f);
    // The turn shows as horizontal scale: from a start of 5, cos 95° is about -0.087, nearly
    // edge-on and mirrored.
    EXPECT_NEAR(spinner->transform()->localScale().x, std::cos((start + 90.0f) * Deg2Rad), 1e-4f);
}

}  // namespace
