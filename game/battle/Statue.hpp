#pragma once
// A side's base at its end of the field: a unit that never moves, carries the campaign's statue
// upgrades and is the usual win condition. It takes no status effects. When it dies it leaves its
// side and stays on the field; the battle end shows its fall.
//
// The statue's income, MainStatue (crowns, sash) and StatueDeath come with the statue upgrades;
// until then a statue pays nothing.

#include "engine/core/Core.hpp"
#include "game/battle/Unit.hpp"

namespace engine {
class Animator;
class Renderer;
}  // namespace engine

class Statue : public Unit {
    ENGINE_TYPE(Statue, Unit)

public:
    // ---------------------------------------------------------------- fields, in declaration order
    engine::Handle<engine::Renderer> renderer;
    float passiveIncomePerSecond = 1.0f;
    float passiveIncomeUpgradePerLevel = 1.0f;
    float passiveIncomeAwardPeriod = 5.0f;
    float lastPassiveIncomeTime = 0.0f;
    float statueHealthUpgradePercentagePerLevel = 1.0f;
    bool isPassiveIncomeEnabled = true;
    engine::Handle<engine::Animator> towerPowerAnimator;

    // The health bar sits this far above the top of the picture.
    static constexpr float HEALTH_BAR_HEIGHT = 0.65f;

    // ---------------------------------------------------------------- unit overrides
    void Init(Team* team) override;
    void CreateHealthBar() override;
    void Poison(int amount) override;
    void Burn() override;
    void Slow() override;
    void Freeze() override;
    void Kill(bool isHeadShot = false, int dir = 0, bool isSpearHeadShot = false) override;
    bool CanBePushed() override { return false; }

    // Sets maxHealth and health (the level's statue health).
    void SetHealth(int newHealth);

    static void Reflect(engine::Reflector<Statue>& r);

    // Per physics step: nothing yet (the income comes with the statue upgrades).
    void FixedUpdate() override;
    // Per frame: the health bar (hidden once dead).
    void Update() override;
};
