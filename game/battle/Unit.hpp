#pragma once
// Every body on the battlefield: the buildable kinds and their variants, minions, zombies, the
// statues and the barricade. Holds the tuning of its content template, the skeleton with its two
// tracks (0 the whole body, 1 the block layer), the rigid body, its side, its AI, its health bar,
// skin attachments and the state of blocking, stuns and status effects.
//
// Units come from the unit pool (CreateUnit), are placed by the caller and then Init(team); a
// dead unit deactivates itself 25 s after death, which gives it back to the pool.
//
// This header includes Formation.hpp for Formation::Group, so Formation.hpp only forward-declares
// Unit. Team, Level, Game and the stores are reached from Unit.cpp only.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/skeleton/SkeletonAnimation.hpp"
#include "engine/skeleton/SkeletonGraphic.hpp"
#include "game/battle/Formation.hpp"
#include "game/battle/HealthTick.hpp"
#include "game/shared/Skin.hpp"

class Ai;
class Team;
class HealthBar;

class Unit : public engine::Behaviour {
    ENGINE_TYPE(Unit, engine::Behaviour)

public:
    ENGINE_NESTED_ENUM(Type, "Unit.Type", MINION = 0, ZAZUVEVERO = 1, ARCHER = 2, REVORAZO = 3, VUDARERO = 4,
                       GIANT = 5, MINER = 6, STATUE = 7, ZAZUVEVERO_GENERAL = 8, GIANT_BOSS = 9,
                       GIANT_LEADER = 10, REVORAZO_GOLD = 11, REVORAZO_ELITE = 12, ARCHER_ELITE = 13,
                       BARRICADE = 14, ZOMBIE = 15, ZOMBIE_RISER = 16, ZOMBIE_TANK = 17, ZOMBIE_THROWER = 18,
                       ZOMBIE_RUNNER = 19, ZOMBIE_RISER_CRAWLER = 20, ZOMBIE_KAI = 21, ZUVUV = 22,
                       ZOMBIE_LEADER = 23, ZOMBIE_TANK_LEADER = 24, REVORAZO_RUZURAZ = 25,
                       ZAZUVEVERO_VUDAZIZ_ERIDO = 26)
    ENGINE_NESTED_ENUM(DAMAGE_TYPE, "Unit.DAMAGE_TYPE", NORMAL = 0, FIRE = 1, CRIT = 2, POISON = 3)

    static constexpr float NEG_INFINITY = -std::numeric_limits<float>::infinity();

    Unit();
    ~Unit() override;

    // ---------------------------------------------------------------- fields, in declaration order
    std::vector<Unit*> targetsToHitWithSplash;  // scratch of one SplashDamage call
    float burnStartTime = NEG_INFINITY;
    float burnLastBurn = NEG_INFINITY;
    float slowStartTime = NEG_INFINITY;
    bool hasBeenSlowed = false;
    float freezeStartTime = NEG_INFINITY;
    bool hasBeenFrozen = false;
    bool isZombie = false;
    int cost = 0;
    int buildTime = 0;
    int population = 1;
    Formation::Group formationGroup = Formation::Group::MEELEE;
    float blockResetInterval = 0.0f;
    float blockChance = 1.0f;
    float userControlledDamageMultiplier = 2.0f;
    engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
    engine::Handle<engine::Renderer> skeletonRenderer;
    float directionFacing = 1.0f;
    float intendedRunDirection = 1.0f;
    engine::Handle<engine::Rigidbody2D> rigidbody2d;
    engine::Handle<engine::Collider2D> collider2d;
    engine::Handle<engine::BoxCollider2D> boxCollider2d;
    float attackRange = 1.5f;
    float attackRangeSecondLine = 1.5f;
    float lastDamagedTime = 0.0f;
    float health = 100.0f;
    std::string enemySkin;
    std::string skin;
    float attackPushPower = 5000.0f;
    float attackDamage = 50.0f;
    float maxHealth = 100.0f;
    float runModifier = 1.7f;
    std::vector<std::string> runAnimations;
    std::vector<std::string> runWhileBlockingAnimations;
    std::vector<std::string> standAnimations;
    std::vector<std::string> standWhileBlockingAnimations;
    std::vector<std::string> attackAnimations;
    std::vector<std::string> attackAnimationsSecondLine;
    std::vector<std::string> attackWhileBlockingAnimations;
    std::vector<std::string> deathAnimations;
    std::vector<std::string> headShotDeathAnimations{"Death-Headshot"};
    std::string headShotFrontDeathAnimation = "Death-Headshot-Forward";
    std::vector<std::string> headShotSpearDeathAnimations{"Death-Headshot-Revorazo-Spear",
                                                          "Death-Headshot-Spear"};
    std::string headShotSpearFrontDeathAnimation = "Death-Headshot-Forward-Spear";
    std::vector<std::string> blockAnimations;  // indexed by formation column
    std::vector<std::string> idleAnimations;
    std::vector<std::string> fallAnimations;
    float stoppingDrag = 0.0f;
    float runningDrag = 0.0f;
    float blockingDrag = 0.0f;
    float staticDrag = 10.0f;
    float lastIdleAnimationPlayTime = 0.0f;
    float idleAnimationChance = 0.0001f;
    float idleAnimationGapTime = 8.0f;  // 0 makes fidgets loop
    std::string unitSelectedAnimation = "Control-Unit1";
    int id = -1;
    Type type = Type::MINION;
    Type prefabType = Type::MINION;
    float runPower = 50.0f;
    float lastBlockTime = 0.0f;
    float lastRunCommand = 0.0f;
    bool isGarrisoned = false;
    std::unique_ptr<Ai> ai;
    bool hasRunUpdate = false;
    engine::Vector2 runUpdate;
    Team* team = nullptr;  // owned by the battle root; null until Init with a side
    float timeStunnedTill = 0.0f;
    engine::rig::Slot* starSlot = nullptr;  // slot "root" of this unit's own skeleton
    float blockTime = 0.0f;
    bool hasHit = true;
    bool hasInited = false;
    std::string slot_helm;
    std::string slot_weapon;
    std::string slot_arrow1;
    std::string slot_bag;
    std::string slot_quiver;
    engine::Vector3 originalScale = engine::Vector3::one();
    engine::Handle<HealthBar> healthBar;
    float healthBarHeadOffset = 0.08f;
    float headShotBonusDamage = 30.0f;
    float healthMutliplier = 1.0f;
    float damageMultiplier = 1.0f;
    std::string spawnSound = "Spawn";
    std::string deathSound = "Death";
    std::string headShotDeathSound;
    std::string painSound = "Pain";
    std::string impactSound = "ImpactGeneric";
    std::string strikeSound = "StrikeGeneric";
    std::string blockSound = "BlockGeneric";
    std::string neutralAnimationAfterBlocking;
    std::shared_ptr<const engine::rig::Animation> basicRunWithOnlyArms;
    float lastGarrisonHealthTime = 0.0f;
    float garrisonHealRatePerSecond = 4.0f;
    float garrisonTimePeriod = 2.0f;
    float lastDirectionChangeTime = 0.0f;
    int lifeStealed = 0;
    float healthPercentageToSkirmishUntil = 0.8f;
    float lastHealthChange = 0.0f;
    float healthBarShowTimeAfterChange = 5.0f;
    float attackRangeMultiplier = 1.0f;
    engine::rig::Slot* swooshSlot = nullptr;  // slot "Swoosh" (weapon trail)
    int poisonPerPeriod = 0;
    float poisonTimePeriod = 2.0f;
    float lastPoisonTime = 0.0f;
    bool isBeingReaped = false;
    std::shared_ptr<Vornhal::Skin> currentSkin;  // shared with the skin store
    float freezeTimeScale = 0.0f;

    // ---------------------------------------------------------------- statics and constants
    static const std::vector<Type> formationOrder;
    static const std::vector<Type> buyOrder;
    static constexpr float BLOCK_COOLDOWN = 0.5f;
    static constexpr const char* SLOT_ARROW = "Arrow1";
    static constexpr const char* SLOT_QUIVER = "Quiver1";
    static constexpr const char* SLOT_BAG = "bag";
    static constexpr const char* SLOT_WEAPON = "weapon";
    static constexpr const char* SLOT_HELMET = "helm";
    static inline float healthRegenPerSecondWhenUserControlled = 2.0f;
    static inline float healthRegenTimePeriod = 5.0f;
    static inline float lastHealthRegenTime = 0.0f;  // one clock for every unit

    static constexpr float SKIN_STUN_REDUCTION = 0.2f;
    static constexpr float USER_CONTROLLED_SPEED = 1.3f;
    static constexpr float USER_CONTROLLED_EXTRA_SPEED = 1.3f;
    static constexpr float USER_CONTROLLED_ATTACK_SPEED = 1.3f;
    static constexpr float BONUS_TO_ZOMBIE_RATIO = 1.3f;
    static constexpr float LIFESTEAL_RATIO = 0.1f;
    static constexpr int USER_CONTROLLED_SPLASH_HIT_LIMIT = 4;
    static constexpr float USER_CONTROLLED_SPLASH_RANGE = 1.0f;
    static constexpr float USER_CONTROLLED_SPLASH_MODIFIER = 0.2f;
    static constexpr float SKIN_DAMAGE_REFLECT = 0.2f;
    static constexpr float BURN_PERIOD = 10.0f;
    static constexpr float LEAF_BUILD_COST_DESCREASE = 0.9f;
    static constexpr float SLOW_TIME_PERIOD = 1.0f;
    static constexpr float SLOW_TIMESCALE = 0.5f;
    static constexpr float FREEZE_TIME_PERIOD = 1.3f;
    static constexpr float FREEZE_TIMESCALE = 0.0f;
    static constexpr float BURN_AMOUNT_PER_SECOND = 8.0f;
    static constexpr float BURN_TIMES_PER_SECOND = 0.25f;

    // The shared regeneration clock back to its first-use value.
    static void ResetForTests();

    // ---------------------------------------------------------------- virtual operations, in slot order
    // Answers the animation event "Mine".
    virtual void Mine() {}
    // (Re)initialises the unit for a side; null is allowed (the barricade).
    virtual void Init(Team* team);
    virtual void SetToSetupPose();
    virtual void CreateHealthBar();
    virtual void SetSlots(engine::rig::Skeleton& skeleton);
    // An empty attachment changes nothing; a refusal is logged "Can't find skin: ".
    virtual void SetSlot(engine::rig::Skeleton& skeleton, const std::string& slot,
                         const std::string& attachment);
    // The same on a skeleton drawn in the interface (skin shop, chest previews), without the catch.
    virtual void SetSlot(engine::SkeletonGraphic& skeleton, const std::string& slot,
                         const std::string& attachment);
    virtual bool MustRunAtFullTimeScale();

    // Per physics step: status effects, walls, barricades, regeneration, garrison healing, poison.
    // Public so that the battle's step and tests can run one unit.
    void FixedUpdate() override;
    virtual void Poison(int amount);
    virtual void UpdateHealthBar();
    virtual float GetRunModifier();

    // Per frame: end of battle, health bar, block layer, facing, scale, locomotion, drag, life steal.
    void Update() override;
    virtual void UpdateDrag();
    virtual void Run(float x, float y, bool shouldFaceDirection = true);
    virtual bool CanAttack();
    virtual void Attack();
    virtual void ReleaseAttack() {}
    virtual bool CanBlockAttack();
    // The blow, fired by the "Hit" event: once per attack.
    virtual void Hit();
    virtual Unit* HitWithDamage(float damage);
    virtual void SplashDamage(engine::Vector3 position, float amount, Unit* targetHit);
    virtual bool CanBePushed() { return true; }
    virtual bool CanReceiveReflectDamage() { return true; }
    // direction: +1 when the blow travels toward larger x, -1 otherwise, 0 for poison.
    virtual void Damage(float amount, float direction, Unit* inflictor, bool isHeadShot = false,
                        bool isBlockable = true, DAMAGE_TYPE damageType = DAMAGE_TYPE::NORMAL);
    virtual void Freeze();
    virtual void Slow();
    virtual void UpdateSlow();
    virtual float GetSlowTimeScale() { return 0.75f; }
    virtual void Burn();
    virtual void Kill(bool isHeadShot = false, int dir = 0, bool isSpearHeadShot = false);
    virtual bool IsAtEndOfAttackAnimationAndSoCanNotChangeDirections();
    virtual bool IsAttacking(bool checkIfCloseToFinishing);
    virtual bool IsAttackingWhileBlocking();
    virtual bool CanRun();
    virtual bool UpdatePlayerInterface() { return false; }
    virtual void Stun(float t, bool shouldFall);
    virtual void SetSlotsFromCampaignData(engine::rig::Skeleton& /*skeleton*/) {}
    virtual void SetSlotsForSkinSelect(engine::SkeletonGraphic& /*skeleton*/,
                                       const std::shared_ptr<Vornhal::Skin>& /*skin*/, int /*level*/) {}

    // ---------------------------------------------------------------- other operations
    // The pooled unit object of a kind, still to be placed and initialised by the caller.
    static engine::GameObject* CreateUnit(Type unitType);
    // The Unit of the kind's content template (tuning values), or null without one.
    static Unit* GetUnitData(Type unitType);

    int GetCost(bool isOwnedByUser);
    // Never null once the skin store has loaded.
    std::shared_ptr<Vornhal::Skin> GetCurrentSkin();
    void SetMultipliers(float healthMutliplier, float damageMultiplier);
    // A level override's attachments; the override is Level::UnitOverrides.
    template <class Overrides>
    void SetCustomSlots(engine::rig::Skeleton& skeleton, const Overrides& unitOverrides) {
        SetSlot(skeleton, SLOT_ARROW, unitOverrides.slot_arrow);
        SetSlot(skeleton, SLOT_HELMET, unitOverrides.slot_helm);
        SetSlot(skeleton, SLOT_WEAPON, unitOverrides.slot_weapon);
        SetSlot(skeleton, SLOT_BAG, unitOverrides.slot_bag);
        SetSlot(skeleton, SLOT_QUIVER, unitOverrides.slot_quiver);
    }
    void ResetUpgradeSlots();
    // Moves the unit and re-sorts its depth.
    void SetPosition(engine::Vector3 position);
    void SetStar(bool isSelected);
    // Feedback when the player takes control of the unit.
    void SelectedUnit();
    // Plays on a track; null when nothing changed. An empty name clears the track.
    engine::rig::TrackEntry* PlayAnimation(const std::string& animation, bool loop, float timeScale = 1.0f,
                                           int track = 0, bool playAfter = false);
    void FaceDirection(float direction);
    void Block();
    void BlockAttack();
    void Garrison() { isGarrisoned = true; }
    void UnGarrison() { isGarrisoned = false; }
    // Arrows stuck in the unit go back to their pool.
    void RemoveAllArrows();

    bool IsDead() const { return health <= 0.0f; }
    bool IsMilitaryUnit() const { return type != Type::MINER && type != Type::STATUE; }
    bool IsZombie() const { return isZombie; }
    bool IsGarrisoned();
    bool IsBlocking();
    bool IsRunning();
    bool IsInStandAnimation();
    bool IsInIdle();
    bool IsFalling();
    bool IsInUnitSelectAnimation();
    bool IsInBlockAnimation();
    bool IsInBlockTransition();
    bool IsStunned() const;
    bool IsBurnt() const;
    bool IsSlowed() const { return hasBeenSlowed; }
    bool IsFrozen() const { return hasBeenFrozen; }
    bool IsPoisoned() const { return poisonPerPeriod > 0; }
    bool IsBeingDamaged() const;

    const std::vector<std::string>& StandAnimations() const { return standAnimations; }
    const std::vector<std::string>& DeathAnimations() const { return deathAnimations; }
    void SetDeathAnimations(std::vector<std::string> animations) { deathAnimations = std::move(animations); }
    bool IsBeingReaped() const { return isBeingReaped; }
    void SetIsBeingReaped(bool value) { isBeingReaped = value; }

    // Steps of the per-frame update.
    void PhysicsDragAndBounds();
    // The band clamp and collider switch-off of PhysicsDragAndBounds, without the drag.
    void KeepOnBattlefield();
    bool EndOfGameAnimationUpdate();
    void BaseRun(float x, float y, bool shouldFaceDirection);

    Unit* FindTargetHit();
    void Heal(int amount, bool canCure = false, bool isLifeSteal = false);
    void AddLifeSteal(int amount) { lifeStealed += amount; }
    void ApplyLifeSteal();
    void UpdateBurn();
    void UpdateFreeze();
    static HealthTick::DisplayType DisplayTypeFromDamageType(DAMAGE_TYPE damageType);
    void UpdateDamageEventsForUnits(Unit* inflictor, int damage);
    static void UpdateAchievementsForUnitControlledKills(Unit* inflictor, Unit* target);

    // Deactivates the object, which returns it to its pool (timer "Remove", 25 s after death).
    void Remove();
    // Clears the weapon trail (timer "RemoveTheSwoosh", 0.5 s after death).
    void RemoveTheSwoosh();
    // Off the field at once, with no death (castle archers).
    void RemoveWithoutKilling();

    // ---------------------------------------------------------------- helpers for the kinds and tests
    engine::rig::Skeleton* GetSkeleton() const;
    engine::rig::AnimationState* GetAnimationState() const;
    // The current entry of a track, or null.
    // Looks only: makes no pose owed by a skeleton nobody draws. Change an entry through the state.
    const engine::rig::TrackEntry* GetCurrentEntry(int track) const;
    // Name of the current animation of a track; empty when there is none.
    const std::string& CurrentAnimationName(int track) const;
    engine::Vector3 Position() const;
    engine::Vector2 Velocity() const;
    // Whether this unit is the one the player steers (UserInterface::UnitSelected).
    bool IsPlayerControlled() const;
    // Whether this unit is its own side's controlled unit (Team::UnitSelected).
    bool IsTeamControlled() const;
    // Whether the unit belongs to the player's side.
    bool IsFriendly() const;
    // The animation-event handler subscribed by Init.
    void OnAnimationEvent(const engine::rig::Event& e);

    static void Reflect(engine::Reflector<Unit>& r);

    // First frame: builds the arms-only run.
    void Start() override;

protected:
    // The arms-only copy of runAnimations[0]: its timelines that move bones named with "arm".
    void BuildRunWithOnlyArms();
    // A uniformly drawn entry of a list; empty for an empty list.
    static const std::string& RandomEntry(const std::vector<std::string>& list);
    void PlayHealthTick(float direction, engine::Vector3 position, const std::string& message,
                        HealthTick::DisplayType type, float share);
    bool TrackPlaysOneOf(int track, const std::vector<std::string>& list) const;

    // For structures (statue, barricade), which show a picture instead of a skeleton.
    // A new health bar over `picture`'s top (`height` above it), centred on the collider;
    // returns its canvas object. Missing content throws like CreateHealthBar.
    engine::GameObject* MakeStructureHealthBar(engine::Renderer* picture, float height);
    // Shows `picture` in the layer of the structure's depth, and the bar just in front in its
    // good colour for the player's side, its bad one otherwise.
    void ShowStructure(engine::Renderer* picture, bool players);
};
