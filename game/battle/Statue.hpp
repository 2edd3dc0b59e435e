#pragma once
// A side's base at its end of the field: a unit that never moves, pays its side a trickle of gold,
// carries the campaign's statue upgrades (more health, more income) and is the usual win
// condition. It takes no status effects. When it dies it leaves its side and stays on the field;
// the battle end hands it to the "StatueDeath" effect, which shows its fall.
//
// The player's upgrade levels count for every statue, the computer's included; only the "+N"
// pop-up of the income is the player's alone.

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
    // The income pop-up starts this far right of the top centre of the collider.
    static constexpr float INCOME_POP_UP_OFFSET_X = 0.3f;

    // Gold of one income payment: floor((base + per level x "statue_income") x period).
    int GetPassiveIncomeAmount() const;
    // Where the income pop-up starts: the top centre of the collider, 0.3 to the right.
    engine::Vector3 GetIncomePopUpPosition() const;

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

    // Per physics step: the income, on the first step more than one period after the last payment.
    void FixedUpdate() override;
    // Per frame: the health bar (hidden once dead).
    void Update() override;
};
