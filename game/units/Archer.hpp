#pragma once
// The bowman (called Revodare in texts); the four castle archers behind each wall are archers too.
// Track 0 carries the body (stand, run, walk), track 1 the bow: the draw animation is frozen on
// that track and its pose is set after each frame from a draw power between 0 and 1, while the
// bone "bone3" turns the arms to the aim angle. The arrow leaves from the bone "minerarm4" on the
// "Hit" event of the release. Castle archers shoot farther, take their damage and look from the
// castle-archer upgrade and carry flaming arrows.
//
// Least real for now: the tournament avatars do not exist yet, so no archer gets the
// tournament's bowman bonus.

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/battle/Unit.hpp"

class Arrow;

class Archer : public Unit {
    ENGINE_TYPE(Archer, Unit)

public:
    // ---------------------------------------------------------------- fields, in declaration order
    float currentAim = 0.0f;  // degrees; the rotation of "bone3"
    float targetAim = 0.0f;   // positive raises the bow towards the facing side
    float hipOffset = 0.0f;
    bool hasReleased = true;
    bool hasShot = true;
    engine::Vector2 startDrawPosition;
    float drawPower = 0.0f;
    float timeReleased = 0.0f;
    float walkPower = 64.0f;  // run force limit on both axes while drawing
    bool isCastleArcher = false;
    bool isCastleArcherActivated = false;
    int castleArcherAttackDamage = 0;
    float castleArcherUpgradePercentagePerLevel = 0.3f;
    float archerDamageUpgradePercentagePerLevel = 0.3f;
    float range = 15.0f;
    float directionToShootArrow = 1.0f;
    float castleArcherRange = 20.0f;
    std::vector<std::string> castleArcherQuiverUpgrades;   // by "castle_archer" level
    std::vector<std::string> castleArcherHelmentUpgrades;  // by "castle_archer" level
    std::vector<std::string> quiverUpgrades;               // the attachments come from the skins
    bool shouldDrawBow = false;

    static constexpr const char* HOLD_ANIMATION = "Revodare-Hold";
    static constexpr const char* RUN_ANIMATION = "Revodare-Run";
    static constexpr const char* WALK_ANIMATION = "Revodare-Walk";
    static constexpr const char* WALK_BACKWARDS_ANIMATION = "Revodare-Walk2";
    static constexpr const char* AIM_BONE = "bone3";
    static constexpr const char* ARROW_BONE = "minerarm4";
    // The draw animation runs from rest to full draw over its first 0.46 s.
    static constexpr float FULL_DRAW_TIME = 0.46f;
    static constexpr float RELEASE_TIME = 0.575f;
    static constexpr float CANCEL_TIME = 0.98f;
    static constexpr float MIN_RELEASE_POWER = 0.3f;
    static constexpr float TOURNAMENT_AVATAR_DAMAGE = 1.4f;

    // ---------------------------------------------------------------- the bow
    // Moves the draw towards `power`; a draw that is not under way is begun instead.
    void DrawBow(float power);
    // The same, slowly over the first half of the draw.
    void DrawBowGradually(float power);
    // Cancels a draw: no arrow leaves.
    void UnDrawBow();
    // Aims at `angle` degrees above the facing direction.
    void Aim(float angle);
    bool IsAimed() const { return std::abs(targetAim - currentAim) < 3.0f; }
    bool IsBowDrawn() const { return drawPower > 0.99f; }
    bool IsReloading() { return hasReleased && IsAttacking(false); }
    bool IsDrawingBowBack() { return !hasReleased && IsAttacking(false); }
    // A draw has begun and is not yet released.
    bool IsDrawing() { return IsDrawingBowBack(); }
    void SetArcherDrawBack(float drawPower);
    int GetAttackDamage();
    Arrow* SpawnArrow();

    // ---------------------------------------------------------------- unit overrides
    void Init(Team* team) override;
    // Replaces the base per-frame update.
    void Update() override;
    // The draw pose and the aim, over the frame's animation.
    void LateUpdate() override;
    void Run(float x, float y, bool shouldFaceDirection = true) override;
    // Begins a draw.
    void Attack() override;
    // Shoots, or cancels a draw too weak to shoot.
    void ReleaseAttack() override;
    // The release's "Hit" event: the arrow leaves.
    void Hit() override;
    bool CanReceiveReflectDamage() override { return !isCastleArcher; }
    // The argument is not read: the bow is busy while track 1 plays an attack animation.
    bool IsAttacking(bool checkIfCloseToFinishing) override;
    bool CanRun() override { return !IsStunned(); }
    bool UpdatePlayerInterface() override { return false; }
    void SetSlotsFromCampaignData(engine::rig::Skeleton& skeleton) override;
    void SetSlotsForSkinSelect(engine::SkeletonGraphic& skeleton, const std::shared_ptr<Vornhal::Skin>& skin,
                               int level) override;

    static void Reflect(engine::Reflector<Archer>& r);

private:
    // The attack animation the current draw uses (kept, so the pose does not flicker between
    // entries of the list).
    std::string drawAnimation;
    void PlayBow(const std::string& animation, float timeScale, float trackTime);
    void UpdateAim();
};
