/*
 * Runs the archer: its bow on animation track 1, its body on track 0, its aim bone and the arrows
 * it launches. Attack starts a frozen draw, the DrawBow calls raise drawPower, and LateUpdate
 * poses the skeleton to match. ReleaseAttack then plays the shot and Hit spawns one arrow, or
 * UnDrawBow cancels. The flags hasReleased and hasShot carry that sequence between the methods,
 * while track 1 itself tells whether an attack is under way.
 */
#include "game/units/Archer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/physics/Physics2D.hpp"
#include "game/battle/ArcherControls.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Hud.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/UserInterface.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/SkinData.hpp"
#include "game/units/ArcherAi.hpp"
#include "game/units/Arrow.hpp"

ENGINE_REGISTER(Archer);

using engine::Time;
using engine::Vector2;
using engine::Vector3;
using engine::Mathf::Sign;
using MIXER_GROUP = SoundManager::MIXER_GROUP;

namespace {

// The entry of an upgrade list at a level; levels past the end keep the last entry.
const std::string& AtLevel(const std::vector<std::string>& list, int level) {
    // Static so that the returned reference stays valid after the call.
    static const std::string none;
    if (list.empty()) return none;
    const std::size_t last = list.size() - 1;
    // With three entries, level 5 gives index 2 and level -1 gives index 0. Negative levels are
    // caught before the cast, which would turn them into huge numbers and pick the last entry.
    return list[level <= 0 ? 0 : std::min(static_cast<std::size_t>(level), last)];
}

}  // namespace

void Archer::Reflect(engine::Reflector<Archer>& r) {
    r.field("hipOffset", &Archer::hipOffset);
    r.field("walkPower", &Archer::walkPower);
    r.field("castleArcherAttackDamage", &Archer::castleArcherAttackDamage);
    r.field("castleArcherUpgradePercentagePerLevel", &Archer::castleArcherUpgradePercentagePerLevel);
    r.field("archerDamageUpgradePercentagePerLevel", &Archer::archerDamageUpgradePercentagePerLevel);
    r.field("range", &Archer::range);
    r.field("castleArcherRange", &Archer::castleArcherRange);
    r.field("castleArcherQuiverUpgrades", &Archer::castleArcherQuiverUpgrades);
    r.field("castleArcherHelmentUpgrades", &Archer::castleArcherHelmentUpgrades);
    r.field("quiverUpgrades", &Archer::quiverUpgrades);
}

void Archer::Init(Team* newTeam) {
    // Cleared first: the base Init dresses the unit, and a pooled castle archer's flag must not
    // put its castle helmet on an ordinary archer's new life.
    isCastleArcher = false;
    Unit::Init(newTeam);
    // Each life gets a new ArcherAi, so nothing the old one held carries over when the unit is
    // reused.
    ai = std::make_unique<ArcherAi>(this);
}

// ---------------------------------------------------------------- the bow

void Archer::PlayBow(const std::string& animation, float timeScale, float trackTime) {
    auto* state = GetAnimationState();
    if (!state || animation.empty()) return;
    // Set directly rather than through PlayAnimation: the same animation restarts at a new time.
    if (auto* entry = state->SetAnimation(1, animation, false)) {
        entry->timeScale = timeScale;
        // Zero leaves the entry at its start; a positive time skips into the animation, as release
        // and cancel do.
        if (trackTime > 0.0f) entry->SetTrackTime(trackTime);
    }
}

// Starts a draw unless one of the attack animations still occupies track 1, so a new draw has to
// wait until the last shot or cancel has played out.
void Archer::Attack() {
    if (IsAttacking(false) || IsStunned() || IsDead() || attackAnimations.empty()) return;
    SoundManager::PlayRandomSound("DrawBow", Position(), 1.0f, true, 200, MIXER_GROUP::DUCK2);
    // Both flags down means drawing; released but not shot means an arrow is due; both up means
    // the arrow has gone or the draw was cancelled.
    hasReleased = false;
    hasShot = false;
    drawAnimation = RandomEntry(attackAnimations);
    // Frozen: the pose follows drawPower after each frame instead.
    PlayBow(drawAnimation, 0.0f, 0.0f);
    drawPower = 0.0f;
}

// The first call only starts the draw; later ones close a fifth of the gap to `power`. Asking for
// 1 gives 0.2, 0.36, then 0.488, so the speed depends on the number of calls, not on time. After a
// release, calls do nothing until the attack animation leaves the track.
void Archer::DrawBow(float power) {
    const bool attacking = IsAttacking(false);
    if (!attacking || hasReleased) {
        if (!attacking) Attack();
        return;
    }
    drawPower = engine::Mathf::Lerp(drawPower, power, 0.2f);
    shouldDrawBow = true;
}

// Like DrawBow, but closes only 6% of the gap per call below half power. Asking for 1 takes twelve
// calls to pass 0.5, after which the steps grow to 20%.
void Archer::DrawBowGradually(float power) {
    const bool attacking = IsAttacking(false);
    if (!attacking || hasReleased) {
        if (!attacking) Attack();
        return;
    }
    drawPower = engine::Mathf::Lerp(drawPower, power, drawPower < 0.5f ? 0.06f : 0.2f);
    shouldDrawBow = true;
}

void Archer::SetArcherDrawBack(float /*drawPower*/) { shouldDrawBow = true; }

// Lets go of the string, or cancels when the draw is too weak. No arrow appears here: Hit spawns
// it, and drawPower is kept until then because SpawnArrow passes it on.
void Archer::ReleaseAttack() {
    if (hasReleased) return;
    if (drawPower < MIN_RELEASE_POWER) {
        UnDrawBow();
        return;
    }
    SoundManager::PlayRandomSound("ShootBow", Position(), 1.0f, true, 200, MIXER_GROUP::DUCK2);
    float timeScale = 1.0f;
    if (IsPlayerControlled()) {
        auto s = GetCurrentSkin();
        if (s && s->hasUserControlledSpeedAndAttackSpeed) timeScale = USER_CONTROLLED_ATTACK_SPEED;
    }
    // The frozen draw is dropped and an attack animation, perhaps a different one, starts at its
    // release point. The looping hold is queued behind it, which is what ends the attack for
    // IsAttacking.
    if (auto* state = GetAnimationState()) {
        state->ClearTrack(1);
        PlayBow(RandomEntry(attackAnimations), timeScale, RELEASE_TIME);
        state->AddAnimation(1, HOLD_ANIMATION, true, 0.0f);
    }
    // UpdateAim measures its half-second pause from here.
    timeReleased = Time::time();
    hasReleased = true;
    // Remembered now so that turning round before Hit does not turn the arrow.
    directionToShootArrow = directionFacing;
}

// Also works between release and Hit, in which case the pending arrow is lost. Once the arrow has
// gone there is nothing to cancel.
void Archer::UnDrawBow() {
    if (!IsAttacking(false) || (hasReleased && hasShot)) return;
    PlayBow(drawAnimation.empty() ? RandomEntry(attackAnimations) : drawAnimation, 1.0f, CANCEL_TIME);
    if (auto* state = GetAnimationState()) state->AddAnimation(1, HOLD_ANIMATION, true, 0.0f);
    // Raising both flags makes Hit ignore this attack.
    hasReleased = true;
    hasShot = true;
    drawPower = 0.0f;
}

// Stores the aim as an elevation for either facing. An angle of 30 stays 30 when facing right but
// becomes -30 when facing left, where the same rotation points the bow downwards.
void Archer::Aim(float angle) { targetAim = directionFacing == 1.0f ? angle : -angle; }

// Fires once per release: a second call, or one during the draw or after a cancel, does nothing.
void Archer::Hit() {
    if (!hasReleased || hasShot) return;
    hasShot = true;
    SpawnArrow();
}

// Reads the track rather than a flag, so clearing track 1 ends an attack at once. The argument
// makes no difference.
bool Archer::IsAttacking(bool /*checkIfCloseToFinishing*/) { return TrackPlaysOneOf(1, attackAnimations); }

// ---------------------------------------------------------------- the arrow

int Archer::GetAttackDamage() {
    // Only friendly archers gain from campaign upgrades, each kind with its own level and factor.
    // Base 10, factor 0.25 and level 3 give 10 + 7.5 = 17.5, floored to 17.
    float result;
    if (!IsFriendly()) {
        result = std::floor(isCastleArcher ? static_cast<float>(castleArcherAttackDamage) : attackDamage);
    } else {
        const float base = isCastleArcher ? static_cast<float>(castleArcherAttackDamage) : attackDamage;
        const float factor =
            isCastleArcher ? castleArcherUpgradePercentagePerLevel : archerDamageUpgradePercentagePerLevel;
        const auto level = static_cast<float>(CampaignData::GetUpgradeLevel(
            isCastleArcher ? CampaignData::U_CASTLE_ARCHER : CampaignData::U_REVODARE_ARROW));
        result = std::floor(base + factor * base * level);
    }
    // The tournament's bowman avatar (x TOURNAMENT_AVATAR_DAMAGE) comes with the tournament store.
    return engine::Mathf::RoundToInt(result);
}

Arrow* Archer::SpawnArrow() {
    engine::GameObject* object = AssetCache::GetEffect("Arrow");
    Arrow* arrow = object->GetComponent<Arrow>();
    if (!arrow) throw std::runtime_error("The effect Effects/Arrow has no Arrow component");
    arrow->damage = static_cast<float>(GetAttackDamage());
    arrow->team = team;
    // The archer's own y, not the height of the bow, from which the arrow may start below.
    arrow->launchY = Position().y;

    if (isCastleArcher) {
        arrow->hasEffect = true;
        engine::GameObject* flame = AssetCache::GetEffect("ArrowFlame");
        Arrow::SetEffectEmission(flame, true);
        // Parented first, then reset, so that the flame sits exactly on the arrow whatever
        // transform it came with.
        engine::Transform* t = flame->transform();
        t->SetParent(object->transform(), false);
        t->SetLocalPosition(Vector3{});
        t->SetLocalScale(Vector3::one());
        t->SetLocalRotation(0.0f);
        arrow->ArrowEffect = flame;
    }

    // Stays at the unit's position when the skeleton or the arrow bone is missing.
    Vector3 from = Position();
    if (auto* sa = skeletonAnimation.Get())
        if (engine::rig::Skeleton* sk = sa->skeleton())
            if (const engine::rig::Bone* bone = sk->FindBone(ARROW_BONE))
                from = sa->SkeletonToWorld(bone->GetWorldPosition());
    object->transform()->SetPosition(from);

    // Scatter is a share of the aim, up to 10% either way: an aim of 40 degrees flies between 36
    // and 44, while a level shot has none.
    const float angle = currentAim * (0.9f + 0.2f * engine::Random::NextFloat()) * engine::Deg2Rad;
    const Vector2 direction(directionToShootArrow * std::cos(angle), std::sin(angle));
    arrow->Init(direction, drawPower, this);

    if (IsPlayerControlled())
        if (Hud* hud = Hud::instance.Get())
            if (ArcherControls* controls = hud->archerControls.Get()) controls->arrow = object;
    if (team) team->lastProjectileLaunchTime = Time::time();
    return arrow;
}

// ---------------------------------------------------------------- movement

void Archer::Run(float x, float y, bool shouldFaceDirection) {
    // Each axis is limited separately: with walkPower 0.5, a run of (1, -0.2) becomes (0.5, -0.2).
    if (IsDrawing()) {
        x = engine::Mathf::Clamp(x, -walkPower, walkPower);
        y = engine::Mathf::Clamp(y, -walkPower, walkPower);
    }
    Unit::Run(x, y, shouldFaceDirection);
}

// ---------------------------------------------------------------- frame

void Archer::Update() {
    if (!UserInterface::instance) return;
    auto* state = GetAnimationState();
    if (EndOfGameAnimationUpdate()) {
        if (state) state->ClearTrack(1);
        return;
    }
    // Clearing the bow track also breaks off a draw, since IsAttacking looks there.
    if (state && (IsDead() || IsStunned())) state->ClearTrack(1);
    UpdateHealthBar();

    const float now = Time::time();
    const Vector2 velocity = Velocity();
    const float speed = velocity.magnitude();
    const bool drawing = IsDrawing();
    // Turns only when really moving on a recent order; a drawing archer keeps its facing and may
    // walk backwards.
    if (speed > 0.2f && now - lastRunCommand < 0.5f && !drawing) directionFacing = intendedRunDirection;

    if (auto* sk = GetSkeleton()) sk->SetFlipX(directionFacing == -1.0f);
    // Computed from originalScale each time, so the scaling by depth does not build up over
    // frames.
    if (auto* sa = skeletonAnimation.Get())
        sa->transform()->SetLocalScale(originalScale * Game::BattlefieldScale(Position().y));
    if (auto* renderer = skeletonRenderer.Get()) Game::SetRenderLayer(renderer->gameObject(), nullptr);

    if (CanRun()) {
        // Walking backwards while the bow points the other way.
        const char* walk = directionFacing != Sign(velocity.x) ? WALK_BACKWARDS_ANIMATION : WALK_ANIMATION;
        if (IsRunning()) {
            // Ordered to run but hardly moving, so it stands instead of running on the spot.
            if (speed < 0.1f)
                PlayAnimation(RandomEntry(standAnimations), true, 1.0f, 0, false);
            else
                PlayAnimation(drawing ? walk : RUN_ANIMATION, true, runModifier, 0, false);
        } else if (speed > 0.15f && now - lastRunCommand < 0.5f) {
            // Still sliding after a recent order. The random start time keeps archers in a group
            // from stepping in unison.
            if (drawing)
                PlayAnimation(walk, true, runModifier, 0, false);
            else if (auto* e = PlayAnimation(RUN_ANIMATION, true, runModifier, 0, false))
                e->SetTrackTime(engine::Random::NextFloat());
        } else if (!IsInUnitSelectAnimation()) {
            if (IsBlocking() && !standWhileBlockingAnimations.empty())
                PlayAnimation(RandomEntry(standWhileBlockingAnimations), true, 1.0f, 0, false);
            else
                PlayAnimation(RandomEntry(standAnimations), true, 1.0f, 0, false);
        }
    }
    // Also covers the case where CanRun is false, so the body track is not left empty.
    if (state && !state->PeekCurrent(0)) PlayAnimation(RandomEntry(standAnimations), true, 1.0f, 0, false);

    KeepOnBattlefield();
    if (auto* body = rigidbody2d.Get()) {
        const float sinceRun = now - lastRunCommand;
        // At 0.05 s after the last run order the running drag applies, at 0.5 s the stopping drag,
        // at 2 s the static one.
        body->drag = sinceRun < 0.1f ? runningDrag : (sinceRun > 1.0f ? staticDrag : stoppingDrag);
    }
    ApplyLifeSteal();
}

// Poses the bow by hand on top of the frame's animation. UpdateAim comes last because applying the
// draw pose could overwrite the aim bone.
void Archer::LateUpdate() {
    auto* state = GetAnimationState();
    engine::rig::Skeleton* sk = GetSkeleton();
    if (!state || !sk) return;
    if (!IsAttacking(false)) {
        PlayAnimation(HOLD_ANIMATION, true, 1.0f, 1, false);
    } else if (!hasReleased) {
        const std::string& name = drawAnimation.empty() ? RandomEntry(attackAnimations) : drawAnimation;
        if (auto draw = sk->GetData().FindAnimation(name)) {
            // Draw power picks the moment of the animation: 0.5 shows the pose halfway to
            // FULL_DRAW_TIME.
            draw->Apply(*sk, drawPower * FULL_DRAW_TIME, false);
            sk->UpdateWorldTransform();
        }
        shouldDrawBow = false;
    }
    UpdateAim();
}

// Moves currentAim towards targetAim and writes it to the aim bone. SpawnArrow uses currentAim, so
// an arrow follows where the bow points, not where it was last asked to point.
void Archer::UpdateAim() {
    auto* state = GetAnimationState();
    engine::rig::Skeleton* sk = GetSkeleton();
    if (!state || !sk) return;
    if (IsStunned()) {
        state->ClearTrack(1);
        return;
    }
    const auto* bow = state->PeekCurrent(1);
    // Needed because hasReleased stays true after a shot; the hold animation shows that the
    // release is over.
    const bool holding = bow && !bow->IsEmptyAnimation() && bow->GetAnimation().GetName() == HOLD_ANIMATION;
    // During the release the aim holds, then it drifts back to where it is asked to point.
    if (!hasReleased || holding) currentAim = engine::Mathf::Lerp(currentAim, targetAim, 0.1f);
    // Can add to the step above: while holding, a gap of 10 shrinks to 9 and then to 8.55 in one
    // call.
    if (Time::time() - timeReleased > 0.5f) currentAim = engine::Mathf::Lerp(currentAim, targetAim, 0.05f);
    if (engine::rig::Bone* bone = sk->FindBone(AIM_BONE)) {
        bone->rotation = currentAim;
        // The bone was changed directly, so world positions, such as the one SpawnArrow reads,
        // must be worked out again.
        sk->UpdateWorldTransform();
    }
}

// ---------------------------------------------------------------- attachments

void Archer::SetSlotsFromCampaignData(engine::rig::Skeleton& skeleton) {
    // Castle archers dress from their own lists and upgrade level and ignore the chosen skin.
    if (isCastleArcher) {
        const int level = CampaignData::GetUpgradeLevel(CampaignData::U_CASTLE_ARCHER);
        SetSlot(skeleton, SLOT_HELMET, AtLevel(castleArcherHelmentUpgrades, level));
        SetSlot(skeleton, SLOT_QUIVER, AtLevel(castleArcherQuiverUpgrades, level));
        return;
    }
    std::shared_ptr<Vornhal::Skin> current = SkinData::GetCurrentSkin(type);
    if (!current) return;
    const int level = CampaignData::GetUpgradeLevel(CampaignData::U_REVODARE_ARROW);
    // No attachment for this skin and level leaves the slot as it was.
    if (auto quiver =
            SkinData::GetAttachment(Vornhal::Skin::SkinableUnit::ARCHER, current->name(), SLOT_QUIVER, level))
        SetSlot(skeleton, SLOT_QUIVER, *quiver);
}

// The same quiver rule for a menu skeleton, but skin and level come from the caller, so a skin can
// be shown without being the current one. A null skin changes nothing.
void Archer::SetSlotsForSkinSelect(engine::SkeletonGraphic& skeleton, const std::shared_ptr<Vornhal::Skin>& s,
                                   int level) {
    if (!s) return;
    if (auto quiver =
            SkinData::GetAttachment(Vornhal::Skin::SkinableUnit::ARCHER, s->name(), SLOT_QUIVER, level))
        SetSlot(skeleton, SLOT_QUIVER, *quiver);
}
