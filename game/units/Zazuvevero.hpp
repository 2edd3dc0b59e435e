#pragma once
// The swordsman. Besides the base unit's swings it lunges: a jump attack with its own animation,
// its own damage and a 10 s cooldown, which its AI starts when it is about to meet its target and
// the player starts from the control panel without any cooldown. The campaign's sword and speed
// upgrades raise its damage, health and running speed on the player's side; its team's rage
// speeds its swings, lowers its running drag and, for the player only, raises its damage.
//
// Least real for now: the battle spells do not exist yet, so no side's rage is ever active and
// the rage particles stay hidden.

#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/battle/Unit.hpp"

class Zazuvevero : public Unit {
    ENGINE_TYPE(Zazuvevero, Unit)

public:
    // ---------------------------------------------------------------- fields, in declaration order
    float jumpAttackDamage = 0.0f;
    std::vector<std::string> jumpAttackAnimations;
    bool hasJumpAttackHit = false;
    float zazuveveroDamagePercentagePerLevel = 0.3f;
    float zazuveveroSpeedPercentagePerLevel = 0.05f;
    float zazuveveroHealthPercentagePerLevel = 0.2f;
    float originalRunningDrag = 0.0f;
    float originalAttackDamage = 0.0f;
    float originalJumpAttackDamage = 0.0f;
    float originalMaxHealth = 0.0f;
    std::vector<std::string> swordUpgrades;   // the attachments come from the skins
    std::vector<std::string> helmetUpgrades;  // the attachments come from the skins
    float lastJumpAttack = 0.0f;              // scaled game time; kept across pooled lives
    engine::Handle<engine::GameObject> rageParticleEffect;
    float rageRunningDragDecrease = 0.0f;

    static constexpr float JUMP_ATTACK_COOLDOWN = 10.0f;
    // The jump lasts, and pushes, while its animation is below this share of its end.
    static constexpr float JUMP_ATTACK_END = 0.8f;
    // The rage spell's factors, used while a side's rage is active.
    static constexpr float RAGE_DAMAGE_INCREASE = 1.2f;
    static constexpr float RAGE_ATTACK_SPEED_INCREASE = 1.5f;

    // Starts a lunge if the unit may attack and the cooldown has passed (the player's unit never
    // waits for it).
    void JumpAttack();
    bool IsInJumpAttack() const;
    // Whether the unit's own side has its rage in force.
    bool IsRageActive() const;

    // ---------------------------------------------------------------- unit overrides
    void Init(Team* team) override;
    // The lunge's drag and push, then the base step.
    void FixedUpdate() override;
    void UpdateDrag() override;
    void Attack() override;
    void Hit() override;
    void Kill(bool isHeadShot = false, int dir = 0, bool isSpearHeadShot = false) override;
    bool IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() override;
    // The argument is not read: an attack lasts until 0.8 of its animation, a lunge likewise.
    bool IsAttacking(bool checkIfCloseToFinishing) override;
    void SetSlotsFromCampaignData(engine::rig::Skeleton& skeleton) override;
    void SetSlotsForSkinSelect(engine::SkeletonGraphic& skeleton, const std::shared_ptr<Vornhal::Skin>& skin,
                               int level) override;

    static void Reflect(engine::Reflector<Zazuvevero>& r);

private:
    // The original values are captured once, at the first Init of this object.
    bool hasCapturedOriginals = false;
};
