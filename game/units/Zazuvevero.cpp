/*
 * Drives a melee unit with ordinary swings and a lunge. Init sets the stats for the side, then
 * creates the AI. JumpAttack starts a lunge animation; while IsInJumpAttack holds, FixedUpdate
 * pushes the unit forward and Hit deals jumpAttackDamage instead of attackDamage. Two flags carry
 * state between them: hasHit blocks a second blow until it is cleared, and hasJumpAttackHit ends
 * the forced running drag once a blow has landed. IsRageActive is consulted for damage, swing
 * speed, drag and particles, but for now it returns false.
 */
#include "game/units/Zazuvevero.hpp"

#include <algorithm>
#include <cmath>

#include "game/battle/Game.hpp"
#include "game/battle/Team.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/SkinData.hpp"
#include "game/units/ZazuveveroAi.hpp"

ENGINE_REGISTER(Zazuvevero);

using engine::Time;
using engine::Vector2;
using engine::Mathf::Sign;

void Zazuvevero::Reflect(engine::Reflector<Zazuvevero>& r) {
    r.field("jumpAttackDamage", &Zazuvevero::jumpAttackDamage);
    r.field("jumpAttackAnimations", &Zazuvevero::jumpAttackAnimations);
    r.field("zazuveveroDamagePercentagePerLevel", &Zazuvevero::zazuveveroDamagePercentagePerLevel);
    r.field("zazuveveroSpeedPercentagePerLevel", &Zazuvevero::zazuveveroSpeedPercentagePerLevel);
    r.field("zazuveveroHealthPercentagePerLevel", &Zazuvevero::zazuveveroHealthPercentagePerLevel);
    r.field("swordUpgrades", &Zazuvevero::swordUpgrades);
    r.field("helmetUpgrades", &Zazuvevero::helmetUpgrades);
    r.field("rageParticleEffect", &Zazuvevero::rageParticleEffect);
    r.field("rageRunningDragDecrease", &Zazuvevero::rageRunningDragDecrease);
}

bool Zazuvevero::IsRageActive() const {
    // The battle spells come later; until then no side casts rage.
    return false;
}

// ---------------------------------------------------------------- life cycle

void Zazuvevero::Init(Team* newTeam) {
    // The first Init saves the base stats and later ones restore them before Unit::Init runs, so a
    // reused unit starts from unupgraded values on either side.
    if (!hasCapturedOriginals) {
        originalRunningDrag = runningDrag;
        originalAttackDamage = attackDamage;
        originalJumpAttackDamage = jumpAttackDamage;
        originalMaxHealth = maxHealth;
        hasCapturedOriginals = true;
    } else {
        runningDrag = originalRunningDrag;
        attackDamage = originalAttackDamage;
        jumpAttackDamage = originalJumpAttackDamage;
        maxHealth = originalMaxHealth;
    }

    Unit::Init(newTeam);

    Game* game = Game::instance.Get();
    if (newTeam && game && newTeam == game->friendlyTeam.get()) {
        const auto speed =
            static_cast<float>(CampaignData::GetUpgradeLevel(CampaignData::U_ZAZUVEVERO_SPEED));
        const auto sword =
            static_cast<float>(CampaignData::GetUpgradeLevel(CampaignData::U_ZAZUVEVERO_SWORD));
        // Health and running speed share one upgrade level. At 0.1 per level, level 2 turns a
        // maximum of 200 into 240; health is then set to the new maximum so that the unit starts
        // full.
        maxHealth = originalMaxHealth * (1.0f + zazuveveroHealthPercentagePerLevel * speed);
        health = maxHealth;
        runningDrag = originalRunningDrag - originalRunningDrag * zazuveveroSpeedPercentagePerLevel * speed;
        // Damage is rounded down to a whole number: 25 with 0.1 per level at level 1 is 27.5 and
        // becomes 27.
        attackDamage = std::floor(originalAttackDamage +
                                  originalAttackDamage * zazuveveroDamagePercentagePerLevel * sword);
        jumpAttackDamage = std::floor(originalJumpAttackDamage +
                                      originalJumpAttackDamage * zazuveveroDamagePercentagePerLevel * sword);
    }
    ai = std::make_unique<ZazuveveroAi>(this);
}

void Zazuvevero::Kill(bool isHeadShot, int dir, bool isSpearHeadShot) {
    Unit::Kill(isHeadShot, dir, isSpearHeadShot);
    if (auto* effect = rageParticleEffect.Get()) effect->SetActive(false);
}

// ---------------------------------------------------------------- the lunge

bool Zazuvevero::IsInJumpAttack() const {
    auto* e = GetCurrentEntry(0);
    if (!e || e->IsEmptyAnimation()) return false;
    if (std::find(jumpAttackAnimations.begin(), jumpAttackAnimations.end(), e->GetAnimation().GetName()) ==
        jumpAttackAnimations.end())
        return false;
    // Only the part before JUMP_ATTACK_END counts as the lunge; after it the push stops and a blow
    // deals ordinary damage.
    return e->GetAnimationTime() < JUMP_ATTACK_END * e->GetAnimationEnd();
}

void Zazuvevero::JumpAttack() {
    if (!CanAttack()) return;
    const float now = Time::time();
    const bool playerControlled = IsPlayerControlled();
    // The computer waits out the cooldown, while a unit steered by the player skips it. CanAttack
    // applies to both.
    if (!(now - lastJumpAttack > JUMP_ATTACK_COOLDOWN || playerControlled)) return;
    if (playerControlled) AchievementsData::Unlock(AchievementsData::AchievementType::SWORD_JUMP);
    hasJumpAttackHit = false;
    // Played directly so that a lunge always starts from its beginning.
    if (auto* state = GetAnimationState(); state && !jumpAttackAnimations.empty())
        if (auto* entry = state->SetAnimation(0, RandomEntry(jumpAttackAnimations), false))
            entry->timeScale = 1.0f;
    lastJumpAttack = now;
    // Reopens Hit, so the lunge can land a blow even if the previous attack already did.
    hasHit = false;
}

void Zazuvevero::FixedUpdate() {
    if (auto* effect = rageParticleEffect.Get()) {
        const bool rage = IsRageActive();
        if (effect->activeSelf() != rage) effect->SetActive(rage);
        if (rage) Game::SetRenderLayer(effect, gameObject());
    }
    if (IsInJumpAttack()) {
        auto* body = rigidbody2d.Get();
        if (body) {
            // Running drag is forced only until a blow lands. The push itself goes on in the
            // facing direction to the end of the lunge window.
            if (!hasJumpAttackHit) body->drag = runningDrag;
            body->AddForce(Vector2(runPower * Sign(directionFacing), 0.0f));
        }
    }
    Unit::FixedUpdate();
}

// ---------------------------------------------------------------- swings and blows

void Zazuvevero::Attack() {
    if (!CanAttack()) return;
    Unit::Attack();
    if (IsRageActive())
        if (auto* state = GetAnimationState())
            if (auto* e = state->GetCurrent(0)) e->timeScale = RAGE_ATTACK_SPEED_INCREASE;
}

void Zazuvevero::Hit() {
    // A repeated call before the flag is cleared does nothing, so one attack cannot deal its
    // damage twice.
    if (hasHit) return;
    hasJumpAttackHit = true;
    // Only the player's rage sharpens the blade; the computer's swings faster but not harder.
    const float factor = (IsFriendly() && IsRageActive()) ? RAGE_DAMAGE_INCREASE : 1.0f;
    HitWithDamage(factor * (IsInJumpAttack() ? jumpAttackDamage : attackDamage));
    hasHit = true;
}

void Zazuvevero::UpdateDrag() {
    auto* body = rigidbody2d.Get();
    if (!body) return;
    const float sinceRun = Time::time() - lastRunCommand;
    float drag;
    // The cases stand in order of priority: a fall overrides a stun, and a stun overrides running
    // or stopping.
    if (IsFalling()) {
        auto* e = GetCurrentEntry(0);
        // A falling unit slides freely for the first 0.8 seconds of its animation and then brakes
        // with a drag of 4. With no track entry it brakes at once.
        drag = (e && e->GetAnimationTime() < 0.8f) ? 0.0f : 4.0f;
    } else if (IsStunned()) {
        drag = runningDrag;
    } else if (sinceRun < 0.1f) {
        if (IsBlocking() && blockingDrag != 0.0f)
            drag = runningDrag;
        else
            // A decrease larger than the drag itself must not push the unit along.
            drag = IsRageActive() ? std::max(0.0f, runningDrag - rageRunningDragDecrease) : runningDrag;
    } else {
        drag = sinceRun > 1.0f ? staticDrag : stoppingDrag;
    }
    body->drag = drag;
}

// The parameter is ignored. A listed swing counts as an attack for its first 0.8, so in a 2 second
// animation it stops counting at 1.6 seconds. The lunge is tested first because it has its own
// limit.
bool Zazuvevero::IsAttacking(bool /*checkIfCloseToFinishing*/) {
    if (IsInJumpAttack()) return true;
    auto* e = GetCurrentEntry(0);
    if (!e || e->IsEmptyAnimation()) return false;
    const std::string& name = e->GetAnimation().GetName();
    auto listed = [&name](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    if (!listed(attackAnimations) && !listed(attackAnimationsSecondLine) &&
        !listed(attackWhileBlockingAnimations))
        return false;
    return e->GetAnimationTime() < 0.8f * e->GetAnimationEnd();
}

bool Zazuvevero::IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() {
    auto* e = GetCurrentEntry(0);
    if (!GetSkeleton() || !e || e->IsEmptyAnimation()) return false;
    // The push follows directionFacing, so turning in mid-lunge would reverse it; the direction
    // stays locked for the whole window.
    if (IsInJumpAttack()) return true;
    return Unit::IsAtEndOfAttackAnimationAndSoCanNotChangeDirections();
}

// ---------------------------------------------------------------- attachments

void Zazuvevero::SetSlotsFromCampaignData(engine::rig::Skeleton& skeleton) {
    std::shared_ptr<Vornhal::Skin> current = GetCurrentSkin();
    if (!current || current == SkinData::None()) return;
    using SkinableUnit = Vornhal::Skin::SkinableUnit;
    const std::string& name = current->name();
    const int speed = CampaignData::GetUpgradeLevel(CampaignData::U_ZAZUVEVERO_SPEED);
    const int sword = CampaignData::GetUpgradeLevel(CampaignData::U_ZAZUVEVERO_SWORD);
    // The helmet follows the speed level, which also raises health, and the weapon follows the
    // sword level. Without an attachment the slot is not touched.
    if (auto helm = SkinData::GetAttachment(SkinableUnit::ZAZUVEVERO, name, SLOT_HELMET, speed))
        SetSlot(skeleton, SLOT_HELMET, *helm);
    if (auto weapon = SkinData::GetAttachment(SkinableUnit::ZAZUVEVERO, name, SLOT_WEAPON, sword))
        SetSlot(skeleton, SLOT_WEAPON, *weapon);
}

void Zazuvevero::SetSlotsForSkinSelect(engine::SkeletonGraphic& skeleton,
                                       const std::shared_ptr<Vornhal::Skin>& s, int level) {
    // One level sets both slots here; the campaign's levels are not read.
    if (!s) return;
    using SkinableUnit = Vornhal::Skin::SkinableUnit;
    if (auto helm = SkinData::GetAttachment(SkinableUnit::ZAZUVEVERO, s->name(), SLOT_HELMET, level))
        SetSlot(skeleton, SLOT_HELMET, *helm);
    if (auto weapon = SkinData::GetAttachment(SkinableUnit::ZAZUVEVERO, s->name(), SLOT_WEAPON, level))
        SetSlot(skeleton, SLOT_WEAPON, *weapon);
}
