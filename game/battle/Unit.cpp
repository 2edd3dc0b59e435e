/*
 * Runs a battle unit through each of its pooled lives. Init wires and resets it; without a team
 * FixedUpdate does nothing. FixedUpdate applies burn, slow, freeze, walls, healing and poison,
 * while Update picks the animations and settles drag and bounds. Attack only starts a clip: the
 * clip's hit event leads through Hit and FindTargetHit to the target's Damage, which may end in
 * Kill and a delayed Remove. Much of the state lives in the skeleton's tracks, body on 0 and guard
 * on 1, so queries such as IsAttacking read the clip playing there, and renaming clips changes
 * behaviour.
 */
#include "game/battle/Unit.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Ai.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/UserInterface.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/SkinData.hpp"
#include "game/services/VornhalAnalytics.hpp"
#include "game/units/Arrow.hpp"
#include "game/units/StoneParticleSystem.hpp"

ENGINE_REGISTER(Unit);
ENGINE_STATIC_RESET("game.Unit", &Unit::ResetForTests);

using engine::Time;
using engine::Vector2;
using engine::Vector3;
using engine::Mathf::Sign;

using MIXER_GROUP = SoundManager::MIXER_GROUP;

namespace {

// The one clock behind the time stamps in this code, such as lastRunCommand, blockTime and
// timeStunnedTill. A stamp taken from another clock could not be compared with them.
float Now() { return Time::time(); }

Game* TheGame() { return Game::instance.Get(); }

// Gives functions that return a string by reference something lasting to return when there is no
// name, so callers can compare or pass on the result without a null check.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// An empty group means the unit has no such sound and is skipped without a message, so callers
// pass their sound fields unchecked.
void PlaySound(const std::string& group, Vector3 position, float volume, bool onlyIfOnScreen, int priority,
               MIXER_GROUP mixer) {
    if (group.empty()) return;
    SoundManager::PlayRandomSound(group, position, volume, onlyIfOnScreen, priority, mixer);
}

// REVORAZO_RUZURAZ is not included: Damage uses this test to swap in the shield strike sound, and
// that kind keeps its own strikeSound.
bool IsRevorazoKind(Unit::Type t) {
    return t == Unit::Type::REVORAZO || t == Unit::Type::REVORAZO_GOLD || t == Unit::Type::REVORAZO_ELITE;
}

bool IsGiantKind(Unit::Type t) {
    return t == Unit::Type::GIANT || t == Unit::Type::GIANT_BOSS || t == Unit::Type::GIANT_LEADER;
}

}  // namespace

// ---------------------------------------------------------------- statics

const std::vector<Unit::Type> Unit::formationOrder{
    Type::ZAZUVEVERO_GENERAL,
    Type::GIANT,
    Type::MINION,
    Type::REVORAZO_RUZURAZ,
    Type::REVORAZO,
    Type::ZAZUVEVERO,
    Type::ZAZUVEVERO_VUDAZIZ_ERIDO,
    Type::ARCHER,
    Type::VUDARERO,
    Type::ZUVUV,
    Type::MINER,
    Type::STATUE,
    Type::GIANT_BOSS,
    Type::GIANT_LEADER,
    Type::REVORAZO_GOLD,
    Type::ZOMBIE,
    Type::ZOMBIE_RISER,
    Type::ZOMBIE_TANK,
    Type::ZOMBIE_THROWER,
    Type::ZOMBIE_RUNNER,
    Type::ZOMBIE_RISER_CRAWLER,
    Type::ZOMBIE_KAI,
    Type::ZOMBIE_LEADER,
    Type::ZOMBIE_TANK_LEADER,
};

const std::vector<Unit::Type> Unit::buyOrder{Type::GIANT,      Type::VUDARERO, Type::REVORAZO,
                                             Type::ZAZUVEVERO, Type::ARCHER,   Type::MINER};

// These three are static and so shared by all units. Left alone, a clock value from one test would
// hold back or bring forward the first regeneration in the next.
void Unit::ResetForTests() {
    healthRegenPerSecondWhenUserControlled = 2.0f;
    healthRegenTimePeriod = 5.0f;
    lastHealthRegenTime = 0.0f;
}

Unit::Unit() = default;
Unit::~Unit() = default;

// The strings are the keys under which template data reaches the fields. They must stay spelled as
// the data has them, "healthMutliplier" included; renaming only the C++ member is harmless,
// renaming the key is not.
void Unit::Reflect(engine::Reflector<Unit>& r) {
    r.field("isZombie", &Unit::isZombie);
    r.field("cost", &Unit::cost);
    r.field("buildTime", &Unit::buildTime);
    r.field("population", &Unit::population);
    r.field("formationGroup", &Unit::formationGroup);
    r.field("blockResetInterval", &Unit::blockResetInterval);
    r.field("blockChance", &Unit::blockChance);
    r.field("userControlledDamageMultiplier", &Unit::userControlledDamageMultiplier);
    r.field("skeletonAnimation", &Unit::skeletonAnimation);
    r.field("directionFacing", &Unit::directionFacing);
    r.field("intendedRunDirection", &Unit::intendedRunDirection);
    r.field("rigidbody2d", &Unit::rigidbody2d);
    r.field("attackRange", &Unit::attackRange);
    r.field("attackRangeSecondLine", &Unit::attackRangeSecondLine);
    r.field("health", &Unit::health);
    r.field("enemySkin", &Unit::enemySkin);
    r.field("skin", &Unit::skin);
    r.field("attackPushPower", &Unit::attackPushPower);
    r.field("attackDamage", &Unit::attackDamage);
    r.field("maxHealth", &Unit::maxHealth);
    r.field("runModifier", &Unit::runModifier);
    r.field("runAnimations", &Unit::runAnimations);
    r.field("runWhileBlockingAnimations", &Unit::runWhileBlockingAnimations);
    r.field("standAnimations", &Unit::standAnimations);
    r.field("standWhileBlockingAnimations", &Unit::standWhileBlockingAnimations);
    r.field("attackAnimations", &Unit::attackAnimations);
    r.field("attackAnimationsSecondLine", &Unit::attackAnimationsSecondLine);
    r.field("attackWhileBlockingAnimations", &Unit::attackWhileBlockingAnimations);
    r.field("deathAnimations", &Unit::deathAnimations);
    r.field("headShotDeathAnimations", &Unit::headShotDeathAnimations);
    r.field("headShotFrontDeathAnimation", &Unit::headShotFrontDeathAnimation);
    r.field("headShotSpearDeathAnimations", &Unit::headShotSpearDeathAnimations);
    r.field("headShotSpearFrontDeathAnimation", &Unit::headShotSpearFrontDeathAnimation);
    r.field("blockAnimations", &Unit::blockAnimations);
    r.field("idleAnimations", &Unit::idleAnimations);
    r.field("fallAnimations", &Unit::fallAnimations);
    r.field("stoppingDrag", &Unit::stoppingDrag);
    r.field("runningDrag", &Unit::runningDrag);
    r.field("blockingDrag", &Unit::blockingDrag);
    r.field("staticDrag", &Unit::staticDrag);
    r.field("idleAnimationChance", &Unit::idleAnimationChance);
    r.field("idleAnimationGapTime", &Unit::idleAnimationGapTime);
    r.field("unitSelectedAnimation", &Unit::unitSelectedAnimation);
    // "type" names the component in a template entry, so the kind is written "unitType" there.
    r.field("unitType", &Unit::type);
    r.field("prefabType", &Unit::prefabType);
    r.field("runPower", &Unit::runPower);
    r.field("slot_helm", &Unit::slot_helm);
    r.field("slot_weapon", &Unit::slot_weapon);
    r.field("slot_arrow1", &Unit::slot_arrow1);
    r.field("slot_bag", &Unit::slot_bag);
    r.field("slot_quiver", &Unit::slot_quiver);
    r.field("healthBarHeadOffset", &Unit::healthBarHeadOffset);
    r.field("headShotBonusDamage", &Unit::headShotBonusDamage);
    r.field("healthMutliplier", &Unit::healthMutliplier);
    r.field("damageMultiplier", &Unit::damageMultiplier);
    r.field("spawnSound", &Unit::spawnSound);
    r.field("deathSound", &Unit::deathSound);
    r.field("headShotDeathSound", &Unit::headShotDeathSound);
    r.field("painSound", &Unit::painSound);
    r.field("impactSound", &Unit::impactSound);
    r.field("strikeSound", &Unit::strikeSound);
    r.field("blockSound", &Unit::blockSound);
    r.field("neutralAnimationAfterBlocking", &Unit::neutralAnimationAfterBlocking);
    r.field("garrisonHealRatePerSecond", &Unit::garrisonHealRatePerSecond);
    r.field("garrisonTimePeriod", &Unit::garrisonTimePeriod);
    r.field("healthPercentageToSkirmishUntil", &Unit::healthPercentageToSkirmishUntil);
    r.field("healthBarShowTimeAfterChange", &Unit::healthBarShowTimeAfterChange);
    r.field("attackRangeMultiplier", &Unit::attackRangeMultiplier);
    r.field("poisonTimePeriod", &Unit::poisonTimePeriod);
    r.field("freezeTimeScale", &Unit::freezeTimeScale);
    // Kill schedules Remove and RemoveTheSwoosh by name through Invoke, so these strings must
    // match the ones used there.
    r.method("Remove", &Unit::Remove);
    r.method("RemoveTheSwoosh", &Unit::RemoveTheSwoosh);
    r.method("RemoveWithoutKilling", &Unit::RemoveWithoutKilling);
}

// ---------------------------------------------------------------- small queries

engine::rig::Skeleton* Unit::GetSkeleton() const {
    // Null when the unit has no skeleton component or its skeleton is not built. Callers treat
    // that as nothing to draw and carry on, which lets units without a skeleton share this class.
    auto* sa = skeletonAnimation.Get();
    return sa ? sa->skeleton() : nullptr;
}

engine::rig::AnimationState* Unit::GetAnimationState() const {
    auto* sa = skeletonAnimation.Get();
    return sa ? sa->state() : nullptr;
}

const engine::rig::TrackEntry* Unit::GetCurrentEntry(int track) const {
    auto* state = GetAnimationState();
    return state ? state->PeekCurrent(track) : nullptr;
}

// The reference points into the animation itself, or to the shared empty string when nothing
// plays, so it should be compared at once and not held across a change of clip.
const std::string& Unit::CurrentAnimationName(int track) const {
    auto* e = GetCurrentEntry(track);
    return e ? e->GetAnimation().GetName() : EmptyName();
}

Vector3 Unit::Position() const { return transform()->position(); }

Vector2 Unit::Velocity() const {
    auto* body = rigidbody2d.Get();
    return body ? body->velocity() : Vector2{};
}

// True for the unit picked in the interface, that is, by the person playing. IsTeamControlled asks
// the unit's own team instead, so it can also hold for a unit the opposing side has selected;
// Damage and the skin perks choose between the two on purpose.
bool Unit::IsPlayerControlled() const {
    auto* ui = UserInterface::instance.Get();
    return ui && ui->UnitSelected() == this;
}

bool Unit::IsTeamControlled() const { return team && team->UnitSelected() == this; }

bool Unit::IsFriendly() const {
    Game* game = TheGame();
    return team && game && game->friendlyTeam.get() == team;
}

bool Unit::IsStunned() const { return Now() < timeStunnedTill; }

bool Unit::IsBurnt() const { return Now() - burnStartTime < BURN_PERIOD; }

bool Unit::IsBeingDamaged() const { return Now() - lastDamagedTime < 2.0f; }

// The flag alone is not enough: the unit must also stand behind its own wall. Multiplying both
// sides by the direction mirrors the test for the other team: with direction -1, wall at 20 and
// unit at 22, -22 < -20 holds, so it is inside. With no wall the flag decides, and a
// player-controlled unit never counts.
bool Unit::IsGarrisoned() {
    if (IsPlayerControlled() || !isGarrisoned) return false;
    if (!team || !team->wall) return true;
    const float d = static_cast<float>(team->direction);
    return Position().x * d < team->wall->transform()->position().x * d;
}

// Relies on Range leaving out its upper bound, since the size itself is not a valid index. An
// empty list yields the empty name, which PlayAnimation takes as an order to clear the track.
const std::string& Unit::RandomEntry(const std::vector<std::string>& list) {
    if (list.empty()) return EmptyName();
    return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

// Compares names only and ignores time, so a clip that has run out but still sits on the track
// counts. The queries that care about progress add their own time limit on top.
bool Unit::TrackPlaysOneOf(int track, const std::vector<std::string>& list) const {
    auto* e = GetCurrentEntry(track);
    return e && !e->IsEmptyAnimation() && Contains(list, e->GetAnimation().GetName());
}

// ---------------------------------------------------------------- pool and templates

engine::GameObject* Unit::CreateUnit(Type unitType) { return AssetCache::GetUnit(unitType); }

// Hands back the component on the shared prefab, not a spawned unit: good for reading cost or
// range without creating anything. Init has not run on it, so it has no team and no cached skin.
Unit* Unit::GetUnitData(Type unitType) {
    engine::GameObject* prefab = AssetCache::GetUnitPrefab(unitType);
    return prefab ? prefab->GetComponent<Unit>() : nullptr;
}

// ---------------------------------------------------------------- initialisation

void Unit::Init(Team* newTeam) {
    const float now = Now();
    // Everything in this block is done once per pooled object; what follows it runs again for each
    // life. State that must start fresh belongs below, not in here.
    if (!hasInited) {
        // The star slot is looked up through the template's skeleton reference before the skeleton
        // is re-read from the children.
        if (auto* sk = GetSkeleton()) starSlot = sk->FindSlot("root");
        skeletonAnimation = GetComponentInChildren<engine::SkeletonAnimation>(true);
        if (auto* sa = skeletonAnimation.Get()) {
            skeletonRenderer = sa->gameObject()->GetComponent<engine::Renderer>();
            if (!starSlot && sa->skeleton()) starSlot = sa->skeleton()->FindSlot("root");
        }
        if (auto* renderer = skeletonRenderer.Get()) renderer->SetSortingLayerName("Stage");
        rigidbody2d = GetComponent<engine::Rigidbody2D>();
        collider2d = GetComponentInChildren<engine::Collider2D>(true);
        boxCollider2d = GetComponentInChildren<engine::BoxCollider2D>(true);
        if (auto* state = GetAnimationState()) {
            // The listener is kept by the animation state, so it holds a handle instead of a raw
            // pointer: once the unit is gone, Get returns null and the event is dropped.
            engine::Handle<Unit> self(this);
            state->listener.onEvent = [self](engine::rig::TrackEntry&, const engine::rig::Event& e) {
                if (Unit* u = self.Get()) u->OnAnimationEvent(e);
            };
        }
        // Taken once, before Update starts writing depth-scaled values to the same transform.
        // Reading it again in a later life would pile scale on scale: 0.9 on top of 0.9 gives
        // 0.81.
        if (auto* sa = skeletonAnimation.Get()) originalScale = sa->transform()->localScale();
        // Must follow the box collider lookup above, because the bar is placed from that box.
        // Later lives reuse the same bar, or a pooled unit would gather one per life.
        CreateHealthBar();
        if (auto* state = GetAnimationState()) state->timeScale = 1.0f;
        hasBeenFrozen = false;
        hasBeenSlowed = false;
        lastHealthChange = now;
    }

    // Comes before the slots are set, because the setup pose also puts the slots' attachments back
    // and would undo them.
    SetToSetupPose();
    // Worked out from newTeam and not with IsFriendly(), since team still holds the value from the
    // previous life until further down.
    const bool friendly = newTeam && TheGame() && TheGame()->friendlyTeam.get() == newTeam;
    // Enemy units never carry skin perks.
    currentSkin = friendly ? SkinData::GetCurrentSkin(type) : SkinData::None();
    if (auto* sk = GetSkeleton()) {
        SetSlots(*sk);
        if (friendly) SetSlotsFromCampaignData(*sk);
        swooshSlot = sk->FindSlot("Swoosh");
    }
    team = newTeam;
    // Health always starts at the plain maximum. Extra toughness from healthMutliplier or the
    // difficulty is applied in Damage by shrinking each blow, so the bar and the regeneration keep
    // working against maxHealth.
    health = maxHealth;
    lastRunCommand = now;
    // A new Ai for each life, so no target or formation place is carried over from the last one.
    ai = std::make_unique<Ai>(this);
    hasInited = true;
    // Kill and RemoveWithoutKilling switch off both the component and the collider; a reused unit
    // would otherwise never be stepped again.
    SetEnabled(true);
    if (auto* c = collider2d.Get()) c->SetEnabled(true);
    poisonPerPeriod = 0;
    hasBeenSlowed = false;
    // A conversion channel clears the reaped flag only when its target lives, and a banked life
    // steal would be paid into the next life: neither may survive into a pooled unit's new life.
    isBeingReaped = false;
    lifeStealed = 0;
    PlaySound(spawnSound, Position(), 1.5f, false, 1, MIXER_GROUP::DEFAULT);
    if (auto* bar = healthBar.Get()) bar->SetBarColor(friendly ? bar->goodColor : bar->badColor);
    if (starSlot) starSlot->SetAttachment(nullptr);
    if (auto* renderer = skeletonRenderer.Get()) Game::SetRenderLayer(renderer->gameObject(), nullptr);
}

void Unit::SetToSetupPose() {
    if (auto* sk = GetSkeleton()) sk->SetToSetupPose();
}

void Unit::CreateHealthBar() {
    // A missing template throws, since it means broken content. This expects boxCollider2d to be
    // set already: without it the bar stays at the unit's own position.
    auto tmpl = engine::Resources::Load("HealthBarCanvas");
    if (!tmpl) throw std::runtime_error("Missing template: HealthBarCanvas");
    engine::GameObject* canvas = engine::Instantiate(tmpl, transform(), false);
    Vector3 place = Position();
    if (auto* box = boxCollider2d.Get()) {
        // Centred on the box and healthBarHeadOffset above its top. With a box reaching from y 1
        // to 3 and an offset of 0.5, the bar sits at 3.5.
        const engine::Bounds b = box->bounds();
        place = Vector3(b.center.x, b.max().y + healthBarHeadOffset, 0.0f);
    }
    canvas->transform()->SetPosition(place);
    canvas->transform()->SetLocalScale(canvas->transform()->localScale() * 0.37f);
    healthBar = GetComponentInChildren<HealthBar>(true);
    if (auto* bar = healthBar.Get()) bar->Hide();
}

engine::GameObject* Unit::MakeStructureHealthBar(engine::Renderer* picture, float height) {
    // Differs from CreateHealthBar in taking the height from the top of the picture, since a
    // structure's collider need not be as tall as its image. It also looks the collider up itself,
    // so it works on a unit that never ran Init. The canvas is returned for further placing.
    auto barTemplate = engine::Resources::Load("HealthBarCanvas");
    if (!barTemplate) throw std::runtime_error("Missing content template: HealthBarCanvas");
    engine::GameObject* bar = engine::Instantiate(barTemplate, transform());
    float x = transform()->position().x;
    if (auto* collider = GetComponentInChildren<engine::Collider2D>(true)) x = collider->bounds().center.x;
    float y = transform()->position().y;
    if (picture) y = picture->bounds().max().y;
    bar->transform()->SetPosition({x, y + height, 0.0f});
    healthBar = GetComponentInChildren<HealthBar>(true);
    if (HealthBar* b = healthBar.Get()) b->Hide();
    return bar;
}

void Unit::ShowStructure(engine::Renderer* picture, bool players) {
    // The bar is layered with y - 1, as if it stood one unit lower on the field than the picture
    // it belongs to.
    const float y = transform()->position().y;
    if (picture) {
        picture->SetEnabled(true);
        picture->gameObject()->SetActive(true);
        Game::SetRenderLayer(picture->gameObject(), y);
    }
    CreateHealthBar();
    if (HealthBar* bar = healthBar.Get()) {
        Game::SetRenderLayer(bar->gameObject(), y - 1.0f);
        bar->SetBarColor(players ? bar->goodColor : bar->badColor);
    }
}

// ---------------------------------------------------------------- attachments

void Unit::SetSlots(engine::rig::Skeleton& sk) {
    SetSlot(sk, SLOT_ARROW, slot_arrow1);
    SetSlot(sk, SLOT_HELMET, slot_helm);
    SetSlot(sk, SLOT_WEAPON, slot_weapon);
    SetSlot(sk, SLOT_BAG, slot_bag);
    SetSlot(sk, SLOT_QUIVER, slot_quiver);
}

void Unit::SetSlot(engine::rig::Skeleton& sk, const std::string& slot, const std::string& attachment) {
    // An empty name leaves the slot as the setup pose has it; it does not clear it. That is how
    // units without upgrades keep their default gear.
    if (attachment.empty()) return;
    engine::rig::AttachmentResult result = sk.SetAttachment(slot, attachment);
    // On the battlefield a wrong attachment name is only logged and the unit fights on with what
    // it had. The interface version below throws for the same mistake.
    if (!result) engine::Log::Error("Can't find skin: " + result.Error());
}

void Unit::SetSlot(engine::SkeletonGraphic& graphic, const std::string& slot, const std::string& attachment) {
    if (attachment.empty()) return;
    engine::rig::Skeleton* sk = graphic.skeleton();
    if (!sk) throw std::runtime_error("The interface skeleton is not built");
    engine::rig::AttachmentResult result = sk->SetAttachment(slot, attachment);
    if (!result) throw std::runtime_error(result.Error());
}

// Clears the names only: the skeleton keeps showing the old gear until the next setup pose and
// SetSlots. The bag slot is left out and keeps its value.
void Unit::ResetUpgradeSlots() {
    slot_helm.clear();
    slot_weapon.clear();
    slot_arrow1.clear();
    slot_quiver.clear();
}

std::shared_ptr<Vornhal::Skin> Unit::GetCurrentSkin() {
    // Units that have not been through Init, such as the prefab from GetUnitData, have no cached
    // skin and are looked up by prefabType. Callers still test the result for null.
    if (currentSkin) return currentSkin;
    return SkinData::GetCurrentSkin(prefabType);
}

// The health multiplier divides incoming damage and does not raise maxHealth: at 2, a blow of 10
// takes 5. Zero is read as not set, so Damage skips the division.
void Unit::SetMultipliers(float health_, float damage_) {
    healthMutliplier = health_;
    damageMultiplier = damage_;
}

int Unit::GetCost(bool isOwnedByUser) {
    float price = static_cast<float>(cost);
    if (isOwnedByUser) {
        auto s = GetCurrentSkin();
        if (s && s->hasBuildCostDecrease) price *= LEAF_BUILD_COST_DESCREASE;
        // The tournament's giant avatar discount comes with the tournament store.
    }
    return engine::Mathf::RoundToInt(price);
}

// ---------------------------------------------------------------- placement and selection

void Unit::SetPosition(Vector3 position) {
    transform()->SetPosition(position);
    if (auto* renderer = skeletonRenderer.Get()) Game::SetRenderLayer(renderer->gameObject(), nullptr);
}

void Unit::SetStar(bool isSelected) {
    engine::rig::Skeleton* sk = GetSkeleton();
    // The star is an attachment in the "root" slot found by Init. Units whose skeleton lacks that
    // slot cannot show one, and the call does nothing.
    if (!starSlot || !sk) return;
    if (!isSelected) {
        starSlot->SetAttachment(nullptr);
        return;
    }
    const char* name = IsFriendly() ? "Starwdropshadow" : "StarEnemy";
    starSlot->SetAttachment(sk->GetAttachment("root", name));
}

void Unit::SelectedUnit() {
    // The sound is placed at the camera, so selecting a unit is equally loud wherever it stands;
    // the unit's position is used only when there is no main camera.
    Vector3 at = Position();
    if (auto* cam = engine::Camera::main()) at = cam->transform()->position();
    PlaySound("UnitSelected", at, 1.0f, false, 128, MIXER_GROUP::DEFAULT);
    const bool large = type == Type::GIANT_BOSS || type == Type::GIANT_LEADER;
    engine::GameObject* effect = AssetCache::GetEffect(large ? "UnitSelectLarge" : "UnitSelect");
    effect->transform()->SetPosition(Position());
    // Keeps its world place while becoming a child, so the ring then moves along with the unit.
    // RemoveAllArrows leaves it alone because it carries no Arrow.
    effect->transform()->SetParent(transform(), true);
    // Only a standing unit answers with the select clip; played over a run or an attack it would
    // cut that off, and with it the clip's hit event.
    if (IsInStandAnimation()) PlayAnimation(unitSelectedAnimation, false, 1.0f, 0, false);
}

void Unit::FaceDirection(float direction) {
    // During the middle of a swing the unit is committed to its side, so the request is dropped,
    // not stored.
    if (IsAtEndOfAttackAnimationAndSoCanNotChangeDirections()) return;
    directionFacing = Sign(direction);
    // Both fields are set because Update copies the run direction into the facing while the unit
    // moves, which would otherwise turn it straight back.
    intendedRunDirection = Sign(direction);
}

// ---------------------------------------------------------------- movement

bool Unit::CanRun() {
    if (IsStunned() || hasBeenFrozen || IsDead()) return false;
    // Without a skeleton or a clip there is no attack to wait for, so movement is allowed.
    // Otherwise the unit stays put until 95% of the attack clip has played.
    if (!GetSkeleton() || !GetCurrentEntry(0)) return true;
    return !IsAttacking(false);
}

void Unit::Run(float x, float y, bool shouldFaceDirection) {
    // A reaped unit takes no orders. FixedUpdate moves it by calling BaseRun directly, which is
    // why the two are separate.
    if (isBeingReaped) return;
    BaseRun(x, y, shouldFaceDirection);
}

void Unit::BaseRun(float x, float y, bool shouldFaceDirection) {
    if (!CanRun() || (x == 0.0f && y == 0.0f)) return;
    // The perk raises the limit and not the push itself: a request at or below runPower gains
    // nothing from it, a larger one gets through further.
    float cap = runPower;
    if (IsPlayerControlled()) {
        auto s = GetCurrentSkin();
        if (s && (s->hasUserControlledExtraSpeed || s->hasUserControlledSpeedAndAttackSpeed))
            cap *= USER_CONTROLLED_EXTRA_SPEED;
    }
    // Each axis is capped on its own, so callers may pass an oversized value to mean full speed.
    // With a cap of 40, the 1000 used for reaped units becomes 40.
    x = engine::Mathf::Clamp(x, -cap, cap);
    y = engine::Mathf::Clamp(y, -cap, cap);
    if (shouldFaceDirection) intendedRunDirection = Sign(x);
    if (auto* body = rigidbody2d.Get()) body->AddForce(Vector2(x, y / 1.5f));
    // UpdateDrag and Update judge from this stamp whether the unit is still under orders, so it is
    // set only when a push was really given.
    lastRunCommand = Now();
}

void Unit::PhysicsDragAndBounds() {
    KeepOnBattlefield();
    UpdateDrag();
}

void Unit::KeepOnBattlefield() {
    auto* body = rigidbody2d.Get();
    if (body) {
        const Vector2 p = body->position();
        float bound = 0.0f;
        bool outside = false;
        if (p.y > Game::BATTLEFIELD_TOP) {
            bound = Game::BATTLEFIELD_TOP;
            outside = true;
        } else if (Position().y < Game::BATTLEFIELD_BOTTOM) {
            bound = Game::BATTLEFIELD_BOTTOM;
            outside = true;
        }
        if (outside) {
            // A unit at (3, 4) that crosses the edge goes on at (5, 0): it slides along the border
            // instead of losing speed there.
            const Vector2 v = body->velocity();
            // Full speed kept, along x only.
            body->SetVelocity(Vector2(v.magnitude() * Sign(v.x), 0.0f));
            body->SetPosition(Vector2(p.x, bound));
            const Vector3 old = Position();
            // The transform is moved along with the body, so code that reads Position() later in
            // this same frame already sees the corrected place.
            transform()->SetPosition(Vector3(p.x, bound, old.z));
        }
    }
    // Runs on each pass, inside the field or not, so the collider Init enabled is off again once
    // this has been called. Don't count on it being enabled during battle.
    if (auto* c = collider2d.Get()) c->SetEnabled(false);
}

void Unit::UpdateDrag() {
    auto* body = rigidbody2d.Get();
    if (!body) return;
    auto* state = GetAnimationState();
    const float now = Now();
    float drag;
    if (IsFalling()) {
        // A slowed or frozen unit would otherwise take longer to fall, and the low scale would
        // also inflate the drag below.
        if (state) state->timeScale = 1.0f;
        auto* e = GetCurrentEntry(0);
        // For the first 0.8 seconds of the fall nothing brakes the body, so a knocked-down unit
        // slides with the blow; after that it is stopped quickly.
        drag = (e && e->GetAnimationTime() < 0.8f) ? 0.0f : 4.0f;
    } else if (IsStunned()) {
        drag = runningDrag;
    } else if (now - lastRunCommand >= 0.1f) {
        // Orders must be repeated to count as running. After 0.1 seconds without one the unit
        // brakes with stoppingDrag, and after a full second it is held with staticDrag.
        drag = now - lastRunCommand > 1.0f ? staticDrag : stoppingDrag;
    } else {
        // A blockingDrag of 0 means none was configured, in which case guarding does not change
        // how the unit moves.
        drag = (IsBlocking() && blockingDrag != 0.0f) ? blockingDrag : runningDrag;
    }
    // A unit slowed to half speed gets double drag: 10 / 0.5 = 20, so its body slows in step with
    // its animation. The lower bound keeps the division away from zero, and the upper one stops a
    // sped-up animation from thinning the drag.
    const float scale = state ? engine::Mathf::Clamp(state->timeScale, 0.00001f, 1.0f) : 1.0f;
    body->drag = drag / scale;
}

// ---------------------------------------------------------------- physics step

void Unit::FixedUpdate() {
    if (!team) return;
    UpdateBurn();
    // The order matters, as these steps write the same animation time scale: freeze comes after
    // slow and overrides it, and the full-speed rule for dead or falling units comes last and
    // overrides both.
    UpdateSlow();
    UpdateFreeze();
    if (MustRunAtFullTimeScale())
        if (auto* state = GetAnimationState()) state->timeScale = 1.0f;
    // A frozen unit misses everything below: walls, regeneration, garrison healing and poison.
    // Burning goes on, because UpdateBurn has already run.
    if (hasBeenFrozen) return;

    // A reaped unit is driven in its team's direction until a side has won. Run would refuse it,
    // hence BaseRun.
    Game* game = TheGame();
    if (isBeingReaped && game && !game->winningTeam)
        BaseRun(static_cast<float>(team->direction) * 1000.0f, 0.0f, true);
    if (!UserInterface::instance) return;

    const float now = Now();
    const float d = static_cast<float>(team->direction);
    auto* body = rigidbody2d.Get();
    const bool playerControlled = IsPlayerControlled();

    // Own wall: pushed out in front of it.
    if ((!isGarrisoned || playerControlled) && team->wall) {
        const float w = team->wall->transform()->position().x;
        const float x = Position().x;
        if (x * d < w * d + 0.6f * d) {
            // A unit already heading the right way is left to its own speed, while a
            // player-controlled one is pushed regardless.
            const float vx = body ? body->velocity().x : 0.0f;
            if (Sign(vx) != d)
                Run(runPower * d, 0.0f, true);
            else if (playerControlled)
                Run(runPower * d, 0.0f, true);
        }
    }

    // Enemy wall: never past it.
    if (team->enemyTeam && team->enemyTeam->wall) {
        // The limit lies 1.2 in front of the enemy wall. With the wall at 20 and the enemy facing
        // -1 it is 18.8, so a unit at 19.5 is put back there. It is placed directly and its speed
        // cleared, since a counterforce could be outrun.
        const float e = static_cast<float>(team->enemyTeam->direction);
        const float w = team->enemyTeam->wall->transform()->position().x;
        const Vector3 p = Position();
        if (p.x * d > (w + 1.2f * e) * d) {
            transform()->SetPosition(Vector3(w + 1.2f * e, p.y, p.z));
            if (body) body->SetVelocity(Vector2{});
        }
    }

    // Barricades hold both sides.
    if (game) {
        for (const auto& bh : game->barricades) {
            Unit* barricade = bh.Get();
            if (!barricade) continue;
            const float bx = barricade->Position().x;
            const Vector3 p = Position();
            // Only x counts, so a barricade closes the whole height of the field. One at 10 puts a
            // unit at 9 back to 8.5 and a unit at 10.5 out to 11.5.
            if (std::fabs(bx - p.x) < 1.5f) {
                const float nx = p.x < bx ? bx - 1.5f : bx + 1.5f;
                transform()->SetPosition(Vector3(nx, p.y, p.z));
                if (body) body->SetVelocity(Vector2{});
            }
        }
    }

    // Regeneration of a side's controlled unit, on the one clock all units share.
    if (health < maxHealth && IsTeamControlled() && now - lastHealthRegenTime > healthRegenTimePeriod) {
        // Paid out in one lump per period: at the reset values, 2 per second over 5 seconds gives
        // 10 points. The fraction is dropped.
        Heal(engine::Mathf::TruncateToInt(healthRegenPerSecondWhenUserControlled * healthRegenTimePeriod));
        lastHealthRegenTime = now;
        lastHealthChange = now;
    }

    // Garrison healing cures poison.
    if (IsFriendly() && health < maxHealth && IsGarrisoned() &&
        now - lastGarrisonHealthTime > garrisonTimePeriod) {
        // Heal does nothing for an amount of 0, so a rate times period below 1 neither heals nor
        // cures. The cure also needs the unit to be below full health, as the condition above
        // demands.
        Heal(engine::Mathf::TruncateToInt(garrisonTimePeriod * garrisonHealRatePerSecond), true);
        lastGarrisonHealthTime = now;
    }

    if (poisonPerPeriod > 0 && now - lastPoisonTime > poisonTimePeriod) {
        // Passes no inflictor, so poison gives nobody credit for a kill and sets off no
        // reflection, blood or backstab bonus. It keeps ticking until a curing Heal or a new life
        // sets poisonPerPeriod to 0.
        Damage(static_cast<float>(poisonPerPeriod), 0.0f, nullptr, false, false, DAMAGE_TYPE::POISON);
        lastPoisonTime = now;
    }
}

bool Unit::MustRunAtFullTimeScale() { return IsDead() || IsFalling(); }

float Unit::GetRunModifier() { return runModifier; }

// ---------------------------------------------------------------- health bar

void Unit::UpdateHealthBar() {
    if (!UserInterface::instance) return;
    HealthBar* bar = healthBar.Get();
    if (!bar) return;
    bar->UpdateStatus(this);
    const float share = maxHealth != 0.0f ? health / maxHealth : 0.0f;
    // The bar hides when health is within 1 point of full, so leftover fractions don't keep it up,
    // or when nothing has changed for the configured time.
    if (std::fabs(health - maxHealth) < 1.0f || Now() - lastHealthChange >= healthBarShowTimeAfterChange) {
        if (bar->IsShown()) bar->Hide();
        return;
    }
    if (!bar->IsShown()) {
        bar->Show();
        bar->SetBarAmount(share, 1.0f);
    }
    bar->SetBarAmount(share, 0.1f);
    Game::SetRenderLayer(bar->gameObject(), gameObject());
}

// ---------------------------------------------------------------- frame

void Unit::Start() { BuildRunWithOnlyArms(); }

void Unit::BuildRunWithOnlyArms() {
    // Dropped first, so when any check below fails the result is null and Block falls back to the
    // clip on track 0.
    basicRunWithOnlyArms.reset();
    engine::rig::Skeleton* sk = GetSkeleton();
    if (!sk || runAnimations.empty()) return;
    // Builds a run clip that moves only the arms, for Block to lay on the guard track while the
    // legs keep running on track 0. Only the first run animation is used.
    const engine::rig::SkeletonData& data = sk->GetData();
    auto run = data.FindAnimation(runAnimations[0]);
    if (!run) return;
    std::vector<std::shared_ptr<const engine::rig::Timeline>> kept;
    for (const auto& timeline : run->GetTimelines()) {
        const auto kind = timeline->GetKind();
        if (kind != engine::rig::TimelineKind::ROTATE && kind != engine::rig::TimelineKind::TRANSLATE &&
            kind != engine::rig::TimelineKind::SCALE)
            continue;
        const int bone = timeline->GetBoneIndex();
        if (bone < 0 || bone >= static_cast<int>(data.GetBones().size())) continue;
        // Goes by the bone's name containing "arm", so "forearm" is taken as well. A rig whose arm
        // bones are named otherwise ends up with a clip that moves nothing.
        if (data.GetBones()[static_cast<std::size_t>(bone)].name.find("arm") != std::string::npos)
            kept.push_back(timeline);
    }
    // The timelines are shared with the original, not copied, and the full length is kept so that
    // a time read from the real run clip means the same moment here.
    basicRunWithOnlyArms =
        std::make_shared<engine::rig::Animation>("RunWithOnlyArms", std::move(kept), run->GetDuration());
}

void Unit::Update() {
    if (!UserInterface::instance) return;
    if (EndOfGameAnimationUpdate() || health <= 0.0f) return;
    // While the game is paused only drag and bounds are kept up; no clip is chosen and no health
    // is paid out.
    if (Time::timeScale() == 0.0f) {
        PhysicsDragAndBounds();
        return;
    }
    UpdateHealthBar();
    // The pose, facing and clip stay as they were, since they are not touched until UpdateFreeze
    // clears the flag.
    if (hasBeenFrozen) return;

    auto* state = GetAnimationState();
    const bool attacking = IsAttacking(false);

    // Block layer on track 1.
    if (state) {
        if (!IsBlocking() || IsStunned()) {
            // Lowering the guard takes several frames: the guard clip is replaced by the neutral
            // one, and once that has run for 0.98 seconds the track fades out over 0.2. With no
            // neutral clip the track is cleared at once, and an attack cuts the neutral clip
            // short.
            const auto* t1 = state->PeekCurrent(1);
            if (neutralAnimationAfterBlocking.empty()) {
                state->ClearTrack(1);
            } else if (IsInBlockAnimation() && !attacking) {
                PlayAnimation(neutralAnimationAfterBlocking, false, 1.0f, 1, false);
            } else if (t1 && !t1->IsEmptyAnimation() &&
                       t1->GetAnimation().GetName() == neutralAnimationAfterBlocking &&
                       t1->GetTrackTime() > 0.98f) {
                state->SetEmptyAnimation(1, 0.2f);
            } else if (attacking) {
                state->ClearTrack(1);
            }
        } else {
            if (!attacking && !blockAnimations.empty()) {
                // Rows can hold their guard differently: the formation column picks the clip,
                // limited to those that exist. With two clips, column 3 still uses the second; a
                // player-controlled unit uses the first.
                const int count = static_cast<int>(blockAnimations.size());
                const int index =
                    IsPlayerControlled() ? 0 : std::clamp(ai ? ai->colInFormation : 0, 0, count - 1);
                // With an empty track the neutral clip goes on first. On the next frame the track
                // is no longer empty and the real guard clip follows, which gives the raise a
                // starting pose.
                const auto* t1 = state->PeekCurrent(1);
                if (t1 && !t1->IsEmptyAnimation())
                    PlayAnimation(blockAnimations[static_cast<std::size_t>(index)], true, 1.0f, 1, false);
                else
                    PlayAnimation(neutralAnimationAfterBlocking, false, 1.0f, 1, false);
            } else if (attacking) {
                // An attack needs the arms, so the guard layer is faded out over 0.4 seconds. It
                // comes back by itself if the unit is still blocking afterwards.
                const auto* t1 = state->PeekCurrent(1);
                if (t1 && !t1->IsEmptyAnimation()) state->SetEmptyAnimation(1, 0.4f);
            } else {
                PlayAnimation(neutralAnimationAfterBlocking, false, 1.0f, 1, false);
            }
        }
    }

    // Facing follows the run while moving.
    const float speed = Velocity().magnitude();
    const float now = Now();
    // Needs both real speed and an order from the last half second, so a unit shoved by a blow
    // does not turn round to face the way it slides.
    if (!attacking && speed > 0.2f && now - lastRunCommand < 0.5f) directionFacing = intendedRunDirection;

    // Flip, depth scale and order.
    if (auto* sk = GetSkeleton()) sk->SetFlipX(directionFacing == -1.0f);
    if (auto* sa = skeletonAnimation.Get())
        sa->transform()->SetLocalScale(originalScale * Game::BattlefieldScale(Position().y));
    if (auto* renderer = skeletonRenderer.Get()) Game::SetRenderLayer(renderer->gameObject(), nullptr);

    // Locomotion.
    if (CanRun()) {
        const bool blocking = IsBlocking();
        auto standAnimation = [&]() -> const std::string& {
            if (blocking && !standWhileBlockingAnimations.empty())
                return RandomEntry(standWhileBlockingAnimations);
            return RandomEntry(standAnimations);
        };
        auto runAnimation = [&]() -> const std::string& {
            if (blocking && !runWhileBlockingAnimations.empty())
                return RandomEntry(runWhileBlockingAnimations);
            return RandomEntry(runAnimations);
        };
        if (IsRunning()) {
            // A running unit stops its run clip below 0.1, but a standing one starts it only above
            // 0.3. The gap between keeps it from flickering between the two at walking pace.
            if (speed < 0.1f)
                PlayAnimation(standAnimation(), true, 1.0f, 0, false);
            else
                PlayAnimation(runAnimation(), true, GetRunModifier(), 0, false);
        } else if (speed > 0.3f && now - lastRunCommand < 0.5f) {
            // The clip starts at a random moment, so units that set off together don't step in
            // unison. PlayAnimation returns null for a clip already playing, so this happens only
            // on a fresh start.
            if (auto* e = PlayAnimation(runAnimation(), true, GetRunModifier(), 0, false))
                e->SetTrackTime(engine::Random::NextFloat());
        } else if (!IsInUnitSelectAnimation()) {
            // Idle clips are for quiet moments: the foremost enemy must be more than 12 away. The
            // chance is rolled each frame once the gap time is over, so 0.01 means about 100
            // frames of waiting on average.
            Team* enemy = team ? team->enemyTeam : nullptr;
            Unit* front = enemy ? enemy->mostForwardUnit.Get() : nullptr;
            if (!idleAnimations.empty() && front && now - lastIdleAnimationPlayTime > idleAnimationGapTime &&
                engine::Random::NextFloat() < idleAnimationChance &&
                std::fabs(front->Position().x - Position().x) > 12.0f) {
                // A gap time of 0 makes the idle clip loop, and IsInIdle then counts it as running
                // for good, so the stand clip does not replace it.
                PlayAnimation(RandomEntry(idleAnimations), idleAnimationGapTime == 0.0f, 1.0f, 0, false);
                lastIdleAnimationPlayTime = now;
            }
            if (!IsInIdle() || IsBlocking()) {
                auto* e = GetCurrentEntry(0);
                // The stand clip is held back while something is queued, as setting it would throw
                // the queued clip away.
                if (e && !e->GetNext()) PlayAnimation(standAnimation(), true, 1.0f, 0, false);
            }
        }
    }
    // Covers units that may not run, such as stunned ones: with nothing on track 0 the body would
    // have no clip to pose it.
    if (state && !state->PeekCurrent(0)) PlayAnimation(RandomEntry(standAnimations), true, 1.0f, 0, false);

    PhysicsDragAndBounds();
    ApplyLifeSteal();
}

// Returns true when it has taken over the unit for the end of the battle, and Update then stops.
// The choices are tried in order: running home, cheering, standing still.
bool Unit::EndOfGameAnimationUpdate() {
    // A stunned unit does not join in yet; its normal update goes on until the stun is over.
    if (IsStunned()) {
        PhysicsDragAndBounds();
        return false;
    }
    Level* level = Level::instance.Get();
    if (!level) return false;
    auto* body = rigidbody2d.Get();
    if (level->ShouldRunHome(this)) {
        if (body) body->drag = runningDrag;
        // Home lies opposite to the team's direction. The push below goes straight to the body, so
        // the limits in CanRun, such as an unfinished attack, don't hold the unit back.
        const float home = team ? -static_cast<float>(team->direction) : -1.0f;
        if (body) body->AddForce(Vector2(runPower * home, 0.0f));
        directionFacing = home;
        if (auto* sk = GetSkeleton()) sk->SetFlipX(home == -1.0f);
        if (!runAnimations.empty() && CurrentAnimationName(0) != runAnimations[0]) {
            if (auto* state = GetAnimationState()) state->ClearTrack(1);
            if (auto* e = PlayAnimation(runAnimations[0], true, 1.0f, 0, false))
                e->SetTrackTime(engine::Random::NextFloat());
        }
        return true;
    }
    if (level->ShouldUnitCheer(this)) {
        if (CurrentAnimationName(0) != "Cheering")
            if (auto* e = PlayAnimation("Cheering", true, 1.0f, 0, false))
                e->SetTrackTime(engine::Random::NextFloat());
        if (body) body->drag = staticDrag;
        return true;
    }
    if (level->ShouldUnitStandStill(this)) {
        if (!standAnimations.empty()) PlayAnimation(standAnimations[0], true, 1.0f, 0, false);
        if (body) body->drag = staticDrag;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- attacks and blocks

bool Unit::CanAttack() {
    // In garrison stance units hold their blows, except giants, reaped units and the one the
    // player controls.
    if (!IsPlayerControlled() && team && team->stance == Team::Stance::GARRISON &&
        formationGroup != Formation::Group::GIANTS && !isBeingReaped)
        return false;
    // A new attack is accepted from 85% of the current one, so a held attack order leads on
    // without a pause.
    if (IsAttacking(true)) return false;
    return !IsStunned();
}

void Unit::Attack() {
    if (!CanAttack()) return;
    // Arms the blow for this swing. Hit sets the flag again, so a clip with several hit events
    // still strikes once.
    hasHit = false;
    RemoveAllArrows();
    float timeScale = 1.0f;
    const bool playerControlled = IsPlayerControlled();
    if (playerControlled) {
        auto s = GetCurrentSkin();
        if (s && s->hasUserControlledSpeedAndAttackSpeed) timeScale = USER_CONTROLLED_ATTACK_SPEED;
    }
    // Units behind the front row use their longer-reaching set if they have one. A
    // player-controlled unit uses the normal attacks wherever it stands.
    if (ai && !ai->isAtFrontOfFormation && !attackAnimationsSecondLine.empty() && !playerControlled) {
        PlayAnimation(RandomEntry(attackAnimationsSecondLine), false, timeScale, 0, false);
    } else if (IsBlocking() && !attackWhileBlockingAnimations.empty()) {
        if (auto* state = GetAnimationState()) state->ClearTrack(1);
        PlayAnimation(RandomEntry(attackWhileBlockingAnimations), false, timeScale, 0, false);
    } else {
        const std::string& chosen = RandomEntry(attackAnimations);
        // Must be read before playing, which would restart the track. Between 85% and 95% of a
        // swing, picking the same clip again makes the first call below do nothing, so the second
        // one queues it and the next swing still comes.
        const bool lateInAttack = IsAttacking(false) && !IsAttacking(true);
        PlayAnimation(chosen, false, timeScale, 0, false);
        if (lateInAttack) PlayAnimation(chosen, false, timeScale, 0, true);
    }
    if (!playerControlled && ai && ai->target)
        directionFacing = Sign(ai->target->Position().x - Position().x);
}

void Unit::Hit() {
    if (hasHit) return;
    HitWithDamage(attackDamage);
    // Set even when nothing was in reach, so a missed swing is spent and cannot land later in the
    // same clip.
    hasHit = true;
}

// Goes by the guard clip actually showing on track 1, not by the block order. A unit still in the
// neutral clip takes full damage.
bool Unit::CanBlockAttack() { return TrackPlaysOneOf(1, blockAnimations); }

void Unit::BlockAttack() { lastBlockTime = Now(); }

void Unit::Block() {
    // Blocking lasts only BLOCK_COOLDOWN after the latest call, so it has to be called again and
    // again to hold the guard up.
    if (IsStunned() || isBeingReaped || blockAnimations.empty()) return;
    auto* state = GetAnimationState();
    if (!IsInBlockAnimation() && !IsAttacking(false)) {
        RemoveAllArrows();
        auto* t0 = GetCurrentEntry(0);
        auto* t1 = GetCurrentEntry(1);
        if (state && t0 && !t1) {
            if (t0->GetAnimation().GetName().find("Stand") != std::string::npos)
                PlaySound(blockSound, Position(), 0.3f, true, 255, MIXER_GROUP::DUCK3);
            // Track 1 starts from the pose the body is in, so the guard blends in from it.
            const bool running = IsRunning();
            std::shared_ptr<const engine::rig::Animation> copy =
                running && basicRunWithOnlyArms ? basicRunWithOnlyArms : t0->GetAnimationPtr();
            // The copy starts at the moment the body has reached and is applied to the skeleton at
            // once, so the arms don't jump when the guard clip takes over.
            const float time = t0->GetAnimationTime();
            if (auto* e = state->SetAnimation(1, copy, false)) e->SetTrackTime(time);
            if (auto* sk = GetSkeleton()) {
                state->Apply(*sk);
                sk->UpdateWorldTransform();
            }
        }
        if (IsRunning() && !runWhileBlockingAnimations.empty())
            PlayAnimation(RandomEntry(runWhileBlockingAnimations), true, GetRunModifier(), 0, false);
        else if (!standWhileBlockingAnimations.empty())
            PlayAnimation(RandomEntry(standWhileBlockingAnimations), false, 1.0f, 0, false);
    }
    // Set outside the branch above, so repeated calls keep the guard alive even when the clips are
    // already in place.
    blockTime = Now();
    if (!IsPlayerControlled() && Velocity().magnitude() < 0.5f &&
        !IsAtEndOfAttackAnimationAndSoCanNotChangeDirections()) {
        // A unit that is nearly still turns to its target, or forward when it has none. Moving
        // units are left alone, since Update turns them with their run.
        float facing;
        if (ai && ai->target)
            facing = Sign(ai->target->Position().x - Position().x);
        else
            facing = team ? static_cast<float>(team->direction) : directionFacing;
        directionFacing = facing;
        intendedRunDirection = facing;
    }
}

// An attack suspends the guard without ending it: when the swing is over within the cooldown, this
// becomes true again.
bool Unit::IsBlocking() { return !IsAttacking(false) && Now() - blockTime < BLOCK_COOLDOWN; }

void Unit::RemoveAllArrows() {
    // Arrows stuck in a unit are children carrying the projectile component; effects parented to
    // the unit (the select ring) are not arrows. Going back to the pool detaches them and ends
    // their hide timers, so walk a copy of the children.
    const std::vector<engine::Transform*> children = transform()->Children();
    for (engine::Transform* child : children)
        if (Arrow* arrow = child->gameObject()->GetComponent<Arrow>()) arrow->SetInActive();
}

// ---------------------------------------------------------------- animation queries

bool Unit::IsAttacking(bool checkIfCloseToFinishing) {
    auto* e = GetCurrentEntry(0);
    if (!e || e->IsEmptyAnimation()) return false;
    const std::string& name = e->GetAnimation().GetName();
    if (!Contains(attackAnimations, name) && !Contains(attackAnimationsSecondLine, name) &&
        !Contains(attackWhileBlockingAnimations, name))
        return false;
    // For a clip of 1 second, the strict form ends at 0.85 and lets CanAttack accept the next
    // swing; the other ends at 0.95 and frees CanRun and the guard.
    const float k = checkIfCloseToFinishing ? 0.85f : 0.95f;
    return e->GetAnimationTime() < k * e->GetAnimationEnd();
}

bool Unit::IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() {
    auto* e = GetCurrentEntry(0);
    if (!e || e->IsEmptyAnimation()) return false;
    const std::string& name = e->GetAnimation().GetName();
    if (!Contains(attackAnimations, name) && !Contains(attackAnimationsSecondLine, name) &&
        !Contains(attackWhileBlockingAnimations, name))
        return false;
    const float t = e->GetAnimationTime(), end = e->GetAnimationEnd();
    // The stretch in which the blow lands. For a clip of 1 second, turning is refused between 0.4
    // and 0.8, so a swing cannot be steered to the other side halfway.
    return 0.4f * end < t && t < 0.8f * end;
}

bool Unit::IsAttackingWhileBlocking() {
    auto* e = GetCurrentEntry(0);
    if (!e || e->IsEmptyAnimation() || !Contains(attackWhileBlockingAnimations, e->GetAnimation().GetName()))
        return false;
    return e->GetAnimationTime() < e->GetAnimationEnd();
}

bool Unit::IsRunning() {
    return TrackPlaysOneOf(0, runAnimations) || TrackPlaysOneOf(0, runWhileBlockingAnimations);
}

bool Unit::IsInStandAnimation() { return TrackPlaysOneOf(0, standAnimations); }

bool Unit::IsFalling() {
    if (!TrackPlaysOneOf(0, fallAnimations)) return false;
    auto* e = GetCurrentEntry(0);
    // The last tenth counts as being up again, which lets drag and time scale return to normal
    // before the clip has fully ended.
    return e->GetAnimationTime() < 0.9f * e->GetAnimationEnd();
}

bool Unit::IsInIdle() {
    if (!TrackPlaysOneOf(0, idleAnimations)) return false;
    auto* e = GetCurrentEntry(0);
    // A looping idle clip starts its time over and over, so the 95% limit only makes sense for one
    // that plays once.
    return e->GetAnimationTime() < 0.95f * e->GetAnimationEnd() || e->loop;
}

bool Unit::IsInUnitSelectAnimation() {
    auto* e = GetCurrentEntry(0);
    if (!e || e->IsEmptyAnimation() || e->GetAnimation().GetName() != unitSelectedAnimation) return false;
    return e->GetAnimationTime() < 0.9f * e->GetAnimationEnd();
}

bool Unit::IsInBlockAnimation() {
    if (!TrackPlaysOneOf(1, blockAnimations)) return false;
    auto* e = GetCurrentEntry(1);
    return e->GetAnimationTime() < 0.9f * e->GetAnimationEnd();
}

bool Unit::IsInBlockTransition() {
    auto* e = GetCurrentEntry(1);
    if (!e || e->IsEmptyAnimation() || neutralAnimationAfterBlocking.empty() ||
        e->GetAnimation().GetName() != neutralAnimationAfterBlocking)
        return false;
    return e->GetAnimationTime() < 0.9f * e->GetAnimationEnd();
}

// ---------------------------------------------------------------- playing

engine::rig::TrackEntry* Unit::PlayAnimation(const std::string& animation, bool loop, float timeScale,
                                             int track, bool playAfter) {
    // Returns the entry only when a clip was newly set or queued, and null otherwise. Callers use
    // that to shift the start time once instead of on each frame.
    auto* state = GetAnimationState();
    if (!state) return nullptr;
    if (!playAfter) {
        if (animation.empty()) {
            state->ClearTrack(track);
            return nullptr;
        }
        const auto* current = state->PeekCurrent(track);
        // Asking for the running clip again is a no-op, which lets Update request it each frame.
        // The speed has to match as well: the same run at 1.2 instead of 1 is started anew.
        if (current && !current->IsEmptyAnimation() && current->GetAnimation().GetName() == animation &&
            current->timeScale == timeScale)
            return nullptr;
        auto* entry = state->SetAnimation(track, animation, loop);
        if (entry) entry->timeScale = timeScale;
        return entry;
    }
    const auto* current = state->PeekCurrent(track);
    // Only the clip next in line is compared, which is enough to stop repeated calls from stacking
    // up copies of the same attack.
    if (current && current->GetNext() && !current->GetNext()->IsEmptyAnimation() &&
        current->GetNext()->GetAnimation().GetName() == animation)
        return nullptr;
    auto* entry = state->AddAnimation(track, animation, loop, 0.0f);
    if (entry) entry->timeScale = timeScale;
    return entry;
}

// ---------------------------------------------------------------- animation events

void Unit::OnAnimationEvent(const engine::rig::Event& e) {
    const Vector3 p = Position();
    if (e.name == "Hit" || e.name == "hit") {
        if (IsGiantKind(type)) {
            PlaySound("GiantThump", p, 0.6f, false, 100, MIXER_GROUP::DUCK1);
            // Puts the slam where the weapon lands, scaled to the giant's size: for GIANT_BOSS
            // with "Giant-Attack" that is 1.8 * 1.9 = 3.42 ahead. A clip not named below leaves it
            // at the feet.
            const float g = type == Type::GIANT ? 1.0f : (type == Type::GIANT_BOSS ? 1.9f : 1.7f);
            const std::string& anim = CurrentAnimationName(0);
            float k = 0.0f;
            if (anim == "Giant-Attack")
                k = 1.8f * g;
            else if (anim == "Giant-Attack2")
                k = 2.2f * g;
            else if (anim == "Giant-Stomp")
                k = 0.7f;
            engine::GameObject* slam = AssetCache::GetEffect("GroundSlam");
            slam->transform()->SetPosition(Vector3(p.x + directionFacing * k, p.y, p.y));
        }
        // Comes after the slam effect, so the ground shakes even when the blow reaches nobody.
        Hit();
    } else if (e.name == "Mine") {
        Mine();
    } else if (e.name == "Sound") {
        // Line breaks in the event text are stripped, or "Step\n" would match neither the test
        // below nor a sound group.
        std::string group;
        for (char c : e.stringValue)
            if (c != '\n' && c != '\r') group.push_back(c);
        if (group.empty()) return;
        // A volume of 0 means the event did not set one and is played at full strength.
        const float volume = e.floatValue == 0.0f ? 1.0f : e.floatValue;
        // Giants get their heavy footstep on top of the grass sound, not instead of it.
        if (group == "Step") {
            group = "FootstepGrass";
            if (type == Type::GIANT)
                PlaySound("FootstepGiant", p, volume, false, 255, MIXER_GROUP::DUCK3);
            else if (type == Type::GIANT_BOSS || type == Type::GIANT_LEADER)
                PlaySound("FootstepBossGiant", p, volume, false, 255, MIXER_GROUP::DUCK1);
        }
        PlaySound(group, p, volume, false, 200, MIXER_GROUP::DUCK2);
    }
}

// ---------------------------------------------------------------- combat

Unit* Unit::HitWithDamage(float damage) {
    Unit* target = FindTargetHit();
    if (target) {
        target->Damage(damage, directionFacing, this, false, true, DAMAGE_TYPE::NORMAL);
        // The target can still be used after a fatal blow, because Kill leaves the object in place
        // and only schedules its removal. A dying unit is thus pushed along too.
        if (auto* body = target->rigidbody2d.Get(); body && CanBePushed())
            body->AddForce(
                Vector2(attackPushPower * 10.0f * Sign(target->Position().x - Position().x), 0.0f));
        auto s = GetCurrentSkin();
        // The splash leaves out the unit just struck, which has already taken the full blow.
        if (s && s->hasUserControlledSplash && IsPlayerControlled())
            SplashDamage(target->Position(), USER_CONTROLLED_SPLASH_MODIFIER * damage, target);
    }
    return target;
}

Unit* Unit::FindTargetHit() {
    if (!team || !team->enemyTeam) return nullptr;
    // Units are hit within 1.5 times this reach and barricades within 2.5 times: a reach of 2
    // covers units up to 3 and barricades up to 5. Anything behind the attacker is passed over.
    const float reach =
        ((ai && ai->colInFormation == 1) ? attackRangeSecondLine : attackRange) * attackRangeMultiplier;
    Unit* aiTarget = ai ? ai->target.Get() : nullptr;
    const Vector3 p = Position();
    Unit* best = nullptr;
    float bestDx = std::numeric_limits<float>::infinity();
    const auto enemies = team->enemyTeam->units;  // a copy: nothing here may change it, but stay safe
    for (const auto& h : enemies) {
        Unit* u = h.Get();
        if (!u) continue;
        const Vector3 q = u->Position();
        const float dx = std::fabs(q.x - p.x);
        if (dx < 1.5f * reach && Sign(q.x - p.x) == directionFacing && std::fabs(q.y - p.y) < 3.0f) {
            // The unit the Ai has chosen wins at once, even if another stands closer. Without it,
            // the nearest along x is taken.
            if (u == aiTarget) return u;
            if (dx < bestDx) {
                best = u;
                bestDx = dx;
            }
        }
    }
    if (Game* game = TheGame()) {
        for (const auto& bh : game->barricades) {
            Unit* b = bh.Get();
            if (!b) continue;
            const float dx = std::fabs(b->Position().x - p.x);
            // There is no check on y here: a barricade holds units by x alone, so it can be struck
            // from any height.
            if (dx < 2.5f * reach && Sign(b->Position().x - p.x) == directionFacing) {
                if (b == aiTarget) return b;
                if (dx < bestDx) {
                    best = b;
                    bestDx = dx;
                }
            }
        }
    }
    return best;
}

void Unit::SplashDamage(Vector3 position, float amount, Unit* targetHit) {
    if (!team || !team->enemyTeam) return;
    targetsToHitWithSplash.clear();
    const auto enemies = team->enemyTeam->units;
    for (const auto& h : enemies) {
        Unit* u = h.Get();
        if (!u || u == targetHit) continue;
        // Units are measured from the point of impact, in both axes, whereas barricades below are
        // measured from the attacker along x.
        if (Vector2::Distance(u->Position().xy(), position.xy()) < USER_CONTROLLED_SPLASH_RANGE)
            targetsToHitWithSplash.push_back(u);
    }
    if (Game* game = TheGame())
        for (const auto& bh : game->barricades)
            if (Unit* b = bh.Get(); b && std::fabs(b->Position().x - Position().x) < 2.0f)
                targetsToHitWithSplash.push_back(b);
    // Hits may kill and so change the lists: work from handles of the chosen few.
    std::vector<engine::Handle<Unit>> chosen;
    // The limit takes the first ones in list order, units before barricades, and not the nearest.
    // Each of them takes the full amount.
    for (std::size_t i = 0; i < targetsToHitWithSplash.size() && i < USER_CONTROLLED_SPLASH_HIT_LIMIT; ++i)
        chosen.emplace_back(targetsToHitWithSplash[i]);
    // Holds raw pointers, so it is emptied before any blow falls and nothing stale is left for the
    // next call.
    targetsToHitWithSplash.clear();
    for (auto& h : chosen)
        if (Unit* u = h.Get())
            u->Damage(amount, static_cast<float>(team->direction), this, false, true, DAMAGE_TYPE::NORMAL);
}

HealthTick::DisplayType Unit::DisplayTypeFromDamageType(DAMAGE_TYPE damageType) {
    switch (damageType) {
        case DAMAGE_TYPE::FIRE:
            return HealthTick::DisplayType::FIRE;
        case DAMAGE_TYPE::POISON:
            return HealthTick::DisplayType::POISON;
        case DAMAGE_TYPE::CRIT:
            return HealthTick::DisplayType::CRIT;
        case DAMAGE_TYPE::NORMAL:
        default:
            return HealthTick::DisplayType::NORMAL;
    }
}

void Unit::PlayHealthTick(float direction, Vector3 position, const std::string& message,
                          HealthTick::DisplayType displayType, float share) {
    engine::GameObject* effect = AssetCache::GetEffect("HealthTick");
    HealthTick* tick = effect->GetComponentInChildren<HealthTick>(true);
    // Without the component there is nothing to show the number, so broken content fails here
    // instead of passing null on.
    if (!tick) throw std::runtime_error("The effect HealthTick has no HealthTick component");
    tick->init(direction, position, message, displayType, false, share);
}

void Unit::Damage(float amount, float direction, Unit* inflictor, bool isHeadShot, bool /*isBlockable*/,
                  DAMAGE_TYPE damageType) {
    // A unit with no health left ignores further blows, so Kill runs once per life and a kill is
    // counted once.
    if (health <= 0.0f) return;
    const float now = Now();
    const Vector3 p = Position();
    Game* game = TheGame();
    engine::Handle<Unit> inflictorHandle(inflictor);

    // Sounds, except for fire.
    if (damageType != DAMAGE_TYPE::FIRE) {
        PlaySound(painSound, p, 1.5f, false, 200, MIXER_GROUP::DUCK2);
        // Stone targets skip the flesh sound, and their impactSound is overwritten so that the
        // shared call further down plays stone.
        if (type == Type::STATUE || type == Type::BARRICADE)
            impactSound = "ImpactStone";
        else
            PlaySound("ImpactFlesh", p, 0.3f, false, 255, MIXER_GROUP::DUCK2);
        if (inflictor) {
            std::string strike = inflictor->strikeSound;
            if (IsRevorazoKind(inflictor->type) &&
                inflictor->CurrentAnimationName(0) == "Revorazo-Block-Attack2")
                strike = "StrikeShield";
            PlaySound(strike, p, 0.3f, false, 254, MIXER_GROUP::DUCK2);
        }
        PlaySound(impactSound, p, 0.4f, false, 253, MIXER_GROUP::DUCK2);
    }

    const bool friendly = IsFriendly();
    // The factors are applied in turn to the same amount. A blow of 10 on a guarding unit becomes
    // 3, and 6 if it also comes from behind. The number shown is taken partway, so moving a step
    // across that point changes what the player reads.
    if (friendly && game) amount *= game->difficultyModifers.damage;
    if (inflictor) amount *= inflictor->damageMultiplier;

    if (CanBlockAttack()) {
        lastBlockTime = now;
        amount *= 0.3f;
        if (IsPlayerControlled())
            VornhalAnalytics::ReportEvent(std::nullopt, "blocked_hit_as_controlled_unit");
    }

    const bool inflictorIsPlayer = inflictor && inflictor->IsPlayerControlled();
    // The blow travels the way the target faces, so it came from behind. Statues have no back, and
    // damage without an inflictor, such as poison and burning, is not doubled.
    if (inflictor && direction == directionFacing && type != Type::STATUE) {
        amount *= 2.0f;
        if (inflictorIsPlayer) {
            AchievementsData::Unlock(AchievementsData::AchievementType::DAMAGE_FROM_BEHIND);
            VornhalAnalytics::ReportEvent(std::nullopt, "hit_from_behind_as_controlled_unit");
        }
    }
    if (type != Type::BARRICADE && inflictor && inflictor->IsTeamControlled()) {
        amount *= inflictor->userControlledDamageMultiplier;
        if (isHeadShot) VornhalAnalytics::ReportEvent(std::nullopt, "head_shot_as_controlled_unit");
    }

    if (team) team->lastTeamDamagedTime = now;
    lastDamagedTime = now;

    if (damageType == DAMAGE_TYPE::NORMAL && inflictor) {
        auto s = inflictor->GetCurrentSkin();
        if (s && s->hasBonusToZombie && isZombie) {
            amount *= BONUS_TO_ZOMBIE_RATIO;
            // From here on the type only picks the look of the number, so the change makes the
            // bonus visible and alters nothing else.
            damageType = DAMAGE_TYPE::CRIT;
        }
    }

    // The number shows the blow before the target's own toughness.
    engine::Bounds rb = skeletonRenderer ? skeletonRenderer->bounds() : engine::Bounds(p, Vector3{});
    Vector3 at = rb.center + Vector3(0.0f, rb.extents.y / 1.8f, 0.0f);
    // A barricade spans the field, so its number appears at the attacker's height instead of the
    // middle of the picture.
    if (type == Type::BARRICADE && inflictor) {
        const Vector3 q = inflictor->Position();
        at = Vector3(rb.center.x, q.y, q.z);
    }
    const float share = maxHealth != 0.0f ? amount / maxHealth : 0.0f;
    PlayHealthTick(direction, at, std::to_string(engine::Mathf::TruncateToInt(std::fabs(amount))),
                   DisplayTypeFromDamageType(damageType), share);

    if (inflictor) {
        if (type != Type::STATUE && type != Type::BARRICADE) {
            engine::GameObject* blood = AssetCache::GetEffect("Blood");
            blood->transform()->SetPosition(p);
        } else if (StoneParticleSystem* stones = StoneParticleSystem::instance.Get()) {
            const float z = skeletonRenderer ? skeletonRenderer->transform()->position().z : p.z;
            stones->transform()->SetPosition(Vector3(p.x, p.y, z));
            if (auto* ps = stones->particleSystem.Get()) ps->Emit(engine::Random::Range(1, 3));
        }
    }

    // Toughness is a divisor: a multiplier of 2 turns 10 into 5, the same as doubling the health.
    // The difficulty does likewise for the enemy team, and 0 means not set in both cases.
    if (healthMutliplier != 0.0f) amount /= healthMutliplier;
    if (team && game && game->enemyTeam.get() == team && game->difficultyModifers.health != 0.0f)
        amount /= game->difficultyModifers.health;

    inflictor = inflictorHandle.Get();  // effects above never kill, but stay on the safe side
    if (currentSkin && currentSkin->hasDamageReflect && inflictor && inflictor->CanReceiveReflectDamage()) {
        // Passes null as the inflictor, so two units with this perk cannot throw the same damage
        // back and forth without end. The share is taken from the blow after toughness.
        inflictor->Damage(SKIN_DAMAGE_REFLECT * amount, direction, nullptr, false, false, DAMAGE_TYPE::FIRE);
        engine::Log::Info("Damge reflect on: " + engine::EnumToString(inflictor->type));
        // Read again, since the reflected damage may have finished the attacker.
        inflictor = inflictorHandle.Get();
    }
    if (inflictor && inflictor->currentSkin) {
        const auto& s = inflictor->currentSkin;
        // The three perks differ in who must be in control: burning works for the team's selected
        // unit, freezing only for the player's, and slowing for any attacker with the skin.
        if (s->hasUserControlledBurn && inflictor->IsTeamControlled()) Burn();
        if (s->hasSlowWhenDamageEnemy) Slow();
        if (s->hasUserControlledFreeze && inflictor->IsPlayerControlled()) Freeze();
    }

    health -= amount;

    if (inflictor) {
        auto s = inflictor->GetCurrentSkin();
        // Stored on the attacker and paid out in its next Update, so several hits in one frame
        // show a single number. Fractions are cut per blow, so very small hits add nothing.
        if (s && s->hasLifeSteal && inflictor->health < inflictor->maxHealth)
            inflictor->lifeStealed += engine::Mathf::TruncateToInt(amount * LIFESTEAL_RATIO);
    }
    lastHealthChange = now;
    if (inflictor && inflictor->IsFriendly())
        UpdateDamageEventsForUnits(inflictor, engine::Mathf::TruncateToInt(amount));

    if (health <= 0.0f) {
        // Credit is given before Kill, while the unit is still on its team.
        if (inflictor && inflictor->IsPlayerControlled())
            UpdateAchievementsForUnitControlledKills(inflictor, this);
        if (inflictor && inflictor->IsPlayerControlled())
            VornhalAnalytics::ReportEvent(std::nullopt, "kill_as_controlled_unit");
        if (inflictor && inflictor->IsFriendly())
            VornhalAnalytics::ReportEvent(std::nullopt, "kill_by_friendly_unit");
        const bool spear = isHeadShot && inflictor && inflictor->type == Type::REVORAZO;
        Kill(isHeadShot, engine::Mathf::TruncateToInt(direction), spear);
    }
}

void Unit::UpdateDamageEventsForUnits(Unit* inflictor, int damage) {
    // Each blow is reported once in the total and, for the six kinds below, once more under its
    // own name.
    if (!inflictor) return;
    VornhalAnalytics::ReportEvent(std::nullopt, "damage_by_friendly_units", damage);
    const char* perKind = nullptr;
    switch (inflictor->type) {
        case Type::ZAZUVEVERO:
            perKind = "damage_by_zazuvevero";
            break;
        case Type::ARCHER:
            perKind = "damage_by_archer";
            break;
        case Type::REVORAZO:
            perKind = "damage_by_revorazo";
            break;
        case Type::VUDARERO:
            perKind = "damage_by_vudarero";
            break;
        case Type::GIANT:
            perKind = "damage_by_giant";
            break;
        case Type::MINER:
            perKind = "damage_by_miner";
            break;
        default:
            break;
    }
    if (perKind) VornhalAnalytics::ReportEvent(std::nullopt, perKind, damage);
}

void Unit::UpdateAchievementsForUnitControlledKills(Unit* inflictor, Unit* /*target*/) {
    if (!inflictor) return;
    using A = AchievementsData::AchievementType;
    switch (inflictor->type) {
        case Type::ZAZUVEVERO:
            // This kind earns its achievement only once its sword has been upgraded; the others
            // need just the kill.
            if (CampaignData::GetUpgradeLevel(CampaignData::U_ZAZUVEVERO_SWORD) > 0)
                AchievementsData::Unlock(A::FIRST_KILL_AS_ZAZUVEVERO);
            break;
        case Type::ARCHER:
            AchievementsData::Unlock(A::FIRST_KILL_AS_ARCHER);
            break;
        case Type::REVORAZO:
            AchievementsData::Unlock(A::FIRST_KILL_AS_REVORAZO);
            break;
        case Type::VUDARERO:
            AchievementsData::Unlock(A::FIRST_KILL_AS_VUDARERO);
            break;
        case Type::GIANT:
            AchievementsData::Unlock(A::FIRST_KILL_AS_GIANT);
            break;
        default:
            break;
    }
}

void Unit::Heal(int amount, bool canCure, bool /*isLifeSteal*/) {
    // Leaves before the cure at the end, so healing by 0 never removes poison.
    if (amount == 0) return;
    health = std::min(health + static_cast<float>(amount), maxHealth);
    const Vector3 p = Position();
    engine::Bounds rb = skeletonRenderer ? skeletonRenderer->bounds() : engine::Bounds(p, Vector3{});
    Vector3 at(rb.center.x, rb.max().y, rb.center.z);
    // Keeps the number on screen for units standing past its edge, with a margin of 0.4 on the
    // left. If the edges are so close that they cross, there is no valid range and it is left
    // where it was.
    if (Game* game = TheGame(); game && game->screenEdgeLeft && game->screenEdgeRight) {
        const float lo = game->LeftEdgeInnerX() + 0.4f, hi = game->RightEdgeInnerX();
        if (lo <= hi) at.x = engine::Mathf::Clamp(at.x, lo, hi);
    }
    const float share = maxHealth != 0.0f ? static_cast<float>(amount) / maxHealth : 0.0f;
    // Shows the amount asked for, not the amount gained: healing 10 at 95 of 100 still reads 10.
    PlayHealthTick(-directionFacing, at, std::to_string(amount), HealthTick::DisplayType::HEALING, share);
    lastHealthChange = Now();
    if (canCure) poisonPerPeriod = 0;
}

void Unit::ApplyLifeSteal() {
    if (lifeStealed > 0) {
        Heal(lifeStealed, false, true);
        // Cleared after paying, or the same sum would be healed again each frame.
        lifeStealed = 0;
    }
}

void Unit::Poison(int amount) {
    auto s = GetCurrentSkin();
    const Vector3 p = Position();
    if (s && s->isResistantToPoison) {
        // A resistant unit gets a word over its head and no poison. The tick joins the canvas
        // first and is placed afterwards, because changing the parent without keeping the world
        // place would move it.
        engine::GameObject* tick = AssetCache::GetEffect("BlockTick");
        Game* game = TheGame();
        if (game && game->screenSpaceCanvas)
            tick->transform()->SetParent(game->screenSpaceCanvas->transform(), false);
        engine::Bounds rb = skeletonRenderer ? skeletonRenderer->bounds() : engine::Bounds(p, Vector3{});
        tick->transform()->SetPosition(rb.center + Vector3(0.0f, rb.extents.y / 1.8f, 0.0f));
        const bool chinese = engine::Localization::currentLanguage().find("Chinese") != std::string::npos;
        const std::string word = chinese ? "阻挡" : "Resist";
        if (auto* t = tick->GetComponentInChildren<engine::Text>(true))
            t->text = word;
        else if (auto* tm = tick->GetComponentInChildren<engine::TextMesh>(true))
            tm->text = word;
        return;
    }
    // The hint appears once per player, not per battle: the mark is stored before the message is
    // shown.
    if (engine::PlayerPrefs::GetInt("hasSeenPoison", 0) == 0) {
        engine::PlayerPrefs::SetInt("hasSeenPoison", 1);
        if (Level* level = Level::instance.Get()) {
            level->ShowTutorialMessage("tip_poison");
            level->DelayedHideTutorialMessage();
        }
    }
    // Poison does not add up: a new dose replaces the old one, even a stronger one, and an amount
    // of 0 ends it.
    poisonPerPeriod = amount;
}

// Burning again restarts the period without raising the damage per tick.
void Unit::Burn() { burnStartTime = Now(); }

void Unit::UpdateBurn() {
    const float now = Now();
    // The yearly rate is split over the ticks: 10 per second at 2 ticks would be 5 points every
    // half second. The direction points back towards the unit's own side, as if the enemy had
    // struck.
    if (now - burnStartTime < BURN_PERIOD && now - burnLastBurn > 1.0f / BURN_TIMES_PER_SECOND) {
        const float dir = team ? -static_cast<float>(team->direction) : 0.0f;
        Damage(BURN_AMOUNT_PER_SECOND / BURN_TIMES_PER_SECOND, dir, nullptr, false, false, DAMAGE_TYPE::FIRE);
        burnLastBurn = now;
    }
}

void Unit::Slow() {
    // Another hit extends the slow from now on; it does not make it deeper.
    slowStartTime = Now();
    hasBeenSlowed = true;
    engine::GameObject* flake = AssetCache::GetEffect("SnowFlake");
    flake->transform()->SetPosition(Position() + Vector3(0.0f, 1.0f, 0.0f));
}

void Unit::UpdateSlow() {
    auto* state = GetAnimationState();
    if (hasBeenSlowed && Now() - slowStartTime > SLOW_TIME_PERIOD) {
        if (state) state->timeScale = 1.0f;
        hasBeenSlowed = false;
    } else if (hasBeenSlowed && !IsFalling()) {
        // Written on each step, because other code sets the scale back to 1, for example at the
        // end of a fall.
        if (state) state->timeScale = GetSlowTimeScale();
    }
}

void Unit::Freeze() {
    freezeStartTime = Now();
    hasBeenFrozen = true;
    // The fade starts from full speed again, even if the unit was already frozen.
    freezeTimeScale = 1.0f;
}

void Unit::UpdateFreeze() {
    if (!hasBeenFrozen) return;
    auto* state = GetAnimationState();
    if (Now() - freezeStartTime > FREEZE_TIME_PERIOD) {
        if (state) state->timeScale = 1.0f;
        hasBeenFrozen = false;
        return;
    }
    if (IsFalling()) return;
    // The freeze sets in gradually. With a step of 0.02 the scale shrinks by 8% each time, 1,
    // 0.92, 0.85 and so on, and drops under 0.1 after about 28 steps. Only then is the body
    // stopped and the scale held.
    if (state && state->timeScale < 0.1f) {
        if (auto* body = rigidbody2d.Get()) body->SetVelocity(Vector2{});
        state->timeScale = FREEZE_TIMESCALE;
    } else {
        freezeTimeScale = engine::Mathf::Lerp(freezeTimeScale, 0.0f, Time::fixedDeltaTime() * 4.0f);
        if (state) state->timeScale = freezeTimeScale;
    }
}

void Unit::Stun(float t, bool shouldFall) {
    // A unit already stunned is left as it is, so repeated stuns neither add up nor renew the
    // time.
    if (IsStunned()) return;
    auto s = GetCurrentSkin();
    const float now = Now();
    timeStunnedTill = now + ((s && s->hasStunReduction) ? SKIN_STUN_REDUCTION * t : t);
    if (auto* body = rigidbody2d.Get()) body->drag = runningDrag;
    // Units without a fall clip are stunned all the same and simply stay on their feet.
    if (shouldFall && !IsDead() && !fallAnimations.empty())
        PlayAnimation(RandomEntry(fallAnimations), false, 1.0f, 0, false);
    if (team && !IsFriendly()) VornhalAnalytics::ReportEvent(std::nullopt, "stun_enemy_unit");
}

void Unit::Kill(bool isHeadShot, int dir, bool isSpearHeadShot) {
    hasBeenSlowed = false;
    slowStartTime = NEG_INFINITY;
    // The unit leaves its team's list first, so it is no longer found as a target while its death
    // clip plays.
    if (team) team->RemoveUnit(this);
    SetStar(false);
    // Ends the unit's own steps, so neither Update nor the status effects replace the death clip.
    SetEnabled(false);
    health = 0.0f;
    if (auto* bar = healthBar.Get()) bar->Hide();
    if (auto* c = collider2d.Get()) c->SetEnabled(false);
    auto* state = GetAnimationState();
    if (state) {
        state->ClearTrack(1);
        // The steps that would end a slow or freeze no longer run, so the scale is restored here;
        // otherwise a frozen unit would die in slow motion.
        state->timeScale = 1.0f;
    }
    hasBeenFrozen = false;
    if (auto* body = rigidbody2d.Get()) body->drag = staticDrag;

    // A head shot without its own sound falls back to the normal death sound.
    const std::string& sound =
        ((isHeadShot || isSpearHeadShot) && !headShotDeathSound.empty()) ? headShotDeathSound : deathSound;
    PlaySound(sound, Position(), 1.5f, false, 100, MIXER_GROUP::DUCK1);

    // From behind: the blow travelled the way the unit faced.
    engine::rig::Skeleton* sk = GetSkeleton();
    // Flipped means facing left. A blow going right (dir 1) hits an unflipped unit from behind and
    // a flipped one from the front; with dir -1 it is the other way round.
    const bool flipped = sk && sk->GetFlipX();
    const bool fromBehind = (dir == 1) != flipped;
    // The spear set counts only for head shots. A unit without the special clips falls through to
    // the next set and in the end to a plain death.
    std::string death;
    if (isHeadShot && isSpearHeadShot && !headShotSpearDeathAnimations.empty())
        death = fromBehind ? headShotSpearFrontDeathAnimation : RandomEntry(headShotSpearDeathAnimations);
    else if (isHeadShot && !headShotDeathAnimations.empty())
        death = fromBehind ? headShotFrontDeathAnimation : RandomEntry(headShotDeathAnimations);
    else
        death = RandomEntry(deathAnimations);
    PlayAnimation(death, false, 1.0f, 0, false);

    Invoke("RemoveTheSwoosh", 0.5f);
    // The body stays on the field for 25 seconds before it goes. Remove cancels this timer if the
    // unit is taken away sooner.
    Invoke("Remove", 25.0f);
}

// ---------------------------------------------------------------- removal

void Unit::Remove() {
    // A stale timer of an earlier life must not end the next one.
    CancelInvoke();
    // Deactivated and not destroyed: the object keeps its wiring, which is why Init can skip that
    // part in the next life.
    gameObject()->SetActive(false);
}

void Unit::RemoveTheSwoosh() {
    if (swooshSlot) swooshSlot->SetAttachment(nullptr);
}

void Unit::RemoveWithoutKilling() {
    // Takes the unit off the field at once, with no death clip, sound or timers. The clean-up
    // mirrors the start of Kill, so a step added there may be needed here as well.
    if (team) team->RemoveUnit(this);
    SetStar(false);
    SetEnabled(false);
    // With no health left, a blow still on its way is ignored by Damage, so the removal cannot
    // turn into a kill.
    health = 0.0f;
    if (auto* bar = healthBar.Get()) bar->Hide();
    if (auto* c = collider2d.Get()) c->SetEnabled(false);
    Remove();
}
