/*
 * Runs a worker that turns a mine's gold into gold for its side. MineGold records the target mine
 * and keeps a pickaxe animation going; the animation's event calls Mine, which moves gold into
 * goldInBag, and FixedUpdate calls DropOffGold once a miner with gold is near its wall. Init must
 * come first, since it sets the bag size and swing speed for the side and creates the AI.
 * goldInBag links these steps: it stops new swings when the bag is full, caps each take, fills the
 * gauge and is zeroed on delivery.
 */
#include "game/units/Miner.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/GoldIncome.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Mine.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/Team.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/SkinData.hpp"
#include "game/services/VornhalAnalytics.hpp"
#include "game/units/MinerAi.hpp"

ENGINE_REGISTER(Miner);

using engine::Time;
using engine::Vector3;
using engine::Mathf::Sign;
using MIXER_GROUP = SoundManager::MIXER_GROUP;

void Miner::Reflect(engine::Reflector<Miner>& r) {
    r.field("amountMinedPerHit", &Miner::amountMinedPerHit);
    r.field("bagSize", &Miner::bagSize);
    r.field("userControlledMiningMultiplier", &Miner::userControlledMiningMultiplier);
    r.field("minerBagUpgradePercentagePerLevel", &Miner::minerBagUpgradePercentagePerLevel);
    r.field("minerMiningRateUpgradePercentagePerLevel", &Miner::minerMiningRateUpgradePercentagePerLevel);
    r.field("hustleParticleEffect", &Miner::hustleParticleEffect);
    r.field("miningRate", &Miner::miningRate);
    r.field("mineAnimations", &Miner::mineAnimations);
    r.field("bagUpgrades", &Miner::bagUpgrades);
    r.field("pickAxeUpgrades", &Miner::pickAxeUpgrades);
    r.field("goldCollectedBar", &Miner::goldCollectedBar);
    r.field("goldBar", &Miner::goldBar);
}

namespace {

bool IsFriendlyTeam(const Team* team) {
    Game* game = Game::instance.Get();
    return team && game && game->friendlyTeam.get() == team;
}

float WallX(const Team* team) {
    engine::GameObject* wall = team ? team->wall.Get() : nullptr;
    return wall ? wall->transform()->position().x : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

void Miner::Init(Team* newTeam) {
    // The first Init saves the unupgraded values and later ones restore them, so upgrades do not
    // pile up on a reused miner. Without this a bag raised from 100 to 160 would be raised again
    // from 160.
    if (!hasCapturedOriginals) {
        originalBagSize = bagSize;
        originalMiningRate = miningRate;
        hasCapturedOriginals = true;
    } else {
        bagSize = originalBagSize;
        miningRate = originalMiningRate;
    }

    Unit::Init(newTeam);
    // Each Init replaces the AI, so a reused miner does not keep the mine its old AI had chosen.
    ai = std::make_unique<MinerAi>(this);

    if (IsFriendlyTeam(newTeam)) {
        const auto bag = static_cast<float>(CampaignData::GetUpgradeLevel(CampaignData::U_MINER_BAG));
        const auto pickaxe = static_cast<float>(CampaignData::GetUpgradeLevel(CampaignData::U_MINER_PICKAXE));
        const auto size = static_cast<float>(bagSize);
        // The increase is linear in the level: with the defaults of 100 and 0.3, level 2 gives 100
        // + 0.3 x 100 x 2 = 160, and level 0 changes nothing.
        bagSize = engine::Mathf::FloorToInt(size + minerBagUpgradePercentagePerLevel * size * bag);
        // This raises swing speed, not gold per hit: MineGold uses miningRate as the animation's
        // time scale. A rate of 1.0 at pickaxe level 2 becomes 1.6.
        miningRate = miningRate + miningRate * minerMiningRateUpgradePercentagePerLevel * pickaxe;
    } else if (Level* level = Level::instance.Get()) {
        // The computer's miners take the level's overrides, never the campaign's upgrades.
        for (const Level::UnitOverrides& overrides : level->enemyTeam.customUnits) {
            // The loop goes on after a match, so several miner entries multiply: factors 1.5 and 2
            // take a bag of 100 to 150 and then 300.
            if (overrides.unit != Type::MINER) continue;
            bagSize =
                engine::Mathf::TruncateToInt(overrides.minerBagSizeMultiplier * static_cast<float>(bagSize));
            miningRate = miningRate * overrides.minerMiningRateMultiplier;
        }
    }

    if (engine::GameObject* gauge = goldCollectedBar.Get()) {
        if (auto* canvas = gauge->GetComponent<engine::Canvas>())
            canvas->worldCamera = engine::Camera::main();
        gauge->SetActive(false);
    }
    goldInBag = 0;
}

// The base handles the death and this adds the miner's own gauge and particles. Gold still in the
// bag is not paid out here; the next Init zeroes it.
void Miner::Kill(bool isHeadShot, int dir, bool isSpearHeadShot) {
    Unit::Kill(isHeadShot, dir, isSpearHeadShot);
    if (engine::GameObject* gauge = goldCollectedBar.Get()) gauge->SetActive(false);
    if (engine::GameObject* hustle = hustleParticleEffect.Get()) hustle->SetActive(false);
}

// ---------------------------------------------------------------- the bag

bool Miner::IsGoldRushActive() const {
    // The battle spells come later; until then no side casts Gold Rush.
    return false;
}

int Miner::BagCapacity() const {
    // While Gold Rush runs the bag is floor(bagSize x (1 + the spell's capacity increase)); no side
    // can cast it yet, so the bag is always bagSize.
    return bagSize;
}

// CanRun uses this to hold a miner to its swing, so the last tenth can already be broken off: in a
// 1 second animation, from 0.9 seconds on. An empty animation on the track counts as not mining.
bool Miner::IsMining() const {
    const engine::rig::TrackEntry* e = GetCurrentEntry(0);
    if (!e || e->IsEmptyAnimation()) return false;
    const std::string& name = e->GetAnimation().GetName();
    if (std::find(mineAnimations.begin(), mineAnimations.end(), name) == mineAnimations.end()) return false;
    return e->GetAnimationTime() < 0.9f * e->GetAnimationEnd();
}

bool Miner::CanMine(::Mine* mine) const {
    if (!mine) return false;
    const engine::Renderer* picture = skeletonRenderer.Get();
    const Vector3 from = picture ? picture->transform()->position() : transform()->position();
    return Vector3::Distance(from, mine->transform()->position()) <= MINING_REACH;
}

// ---------------------------------------------------------------- swinging

void Miner::MineGold(::Mine* mine) {
    if (!mine) return;
    // Recorded even when the bag is full and no swing follows; Mine does nothing while this is
    // empty.
    targetMine = mine;
    if (!IsPlayerControlled()) FaceDirection(Sign(mine->transform()->position().x - Position().x));
    if (IsBagFull() || mineAnimations.empty()) return;

    const std::string& swing = RandomEntry(mineAnimations);
    // Gold Rush would add miningRate x its speed increase; no side can cast it yet.
    float timeScale = miningRate;
    // The factors multiply: a miningRate of 1.6 and the default 1.5 play the swing at 2.4 times
    // its normal speed.
    if (IsTeamControlled()) timeScale *= userControlledMiningMultiplier;

    const engine::rig::TrackEntry* current = GetCurrentEntry(0);
    // IsMining ends at 0.9 of the animation, so this is the short window from 0.85 to 0.9, or 1.7
    // to 1.8 seconds of a 2 second swing. Only then is the swing requested a second time below.
    const bool lateInSwing = current && !current->IsEmptyAnimation() &&
                             current->GetAnimationTime() > 0.85f * current->GetAnimationEnd() && IsMining();
    // Upgrades and Gold Rush reach a swing already under way.
    if (current && !current->IsEmptyAnimation() && current->GetAnimation().GetName() == swing &&
        current->timeScale != timeScale)
        GetAnimationState()->GetCurrent(0)->timeScale = timeScale;
    PlayAnimation(swing, false, timeScale, 0, false);
    if (lateInSwing) PlayAnimation(swing, false, timeScale, 0, true);
}

// Takes gold from the nearest mine, which need not be the target: targetMine only starts the
// search, but it must still exist or the event does nothing.
void Miner::Mine() {
    ::Mine* nearest = targetMine.Get();
    if (!nearest) return;
    const engine::Renderer* picture = skeletonRenderer.Get();
    const Vector3 from = picture ? picture->transform()->position() : Position();
    // Squared distances are enough for comparing and spare the square roots. The strict test below
    // keeps the target mine on a tie.
    float best = (nearest->transform()->position() - from).sqrMagnitude();
    if (Game* game = Game::instance.Get()) {
        for (const auto& handle : game->mines) {
            ::Mine* mine = handle.Get();
            if (!mine) continue;
            const float d2 = (mine->transform()->position() - from).sqrMagnitude();
            if (d2 < best) {
                best = d2;
                nearest = mine;
            }
        }
    }
    // Even the nearest mine can be out of reach; then there is no sound, spark or gold.
    if (!CanMine(nearest)) return;

    const Vector3 p = Position();
    SoundManager::PlayRandomSound("PickAxe", p, 0.3f, true, 200, MIXER_GROUP::DUCK3);
    const float towards = Sign(nearest->transform()->position().x - p.x);
    Game::SpawnEffect("Mine Spark", Game::layerOrder(p.y - 1.0f), {p.x + 0.8f * towards, p.y, p.y - 1.0f},
                      "Stage");

    // After Gold Rush ends mid-swing the bag may already hold more than it can: take nothing then.
    const int amount = std::min(amountMinedPerHit, BagCapacity() - goldInBag);
    // With 90 of 100 in the bag, amount is min(25, 10) = 10, so the last hit asks only for what
    // still fits.
    if (amount <= 0) return;
    if (IsPlayerControlled())
        VornhalAnalytics::ReportEvent(std::nullopt, "mine_gold_as_controlled_unit", amount);
    goldInBag += nearest->ExtractGold(amount);
    // The tournament's miner avatar would pay its bonus for a full bag here; the avatars come later.
}

// ---------------------------------------------------------------- the physics step

void Miner::FixedUpdate() {
    Unit::FixedUpdate();
    if (!team) return;
    const float y = Position().y;
    if (engine::GameObject* hustle = hustleParticleEffect.Get()) {
        hustle->SetActive(IsGoldRushActive());
        Game::SetRenderLayer(hustle, y);
    }
    if (engine::GameObject* gauge = goldCollectedBar.Get()) {
        const bool shown = IsTeamControlled();
        gauge->SetActive(shown);
        if (shown) {
            const int capacity = BagCapacity();
            // The casts keep the fraction: 75 of 100 fills the bar to 0.75, where integer division
            // would give 0. A bag without capacity shows as full, which also avoids dividing by
            // zero.
            if (engine::Image* fill = goldBar.Get())
                fill->fillAmount =
                    capacity > 0 ? static_cast<float>(goldInBag) / static_cast<float>(capacity) : 1.0f;
            Game::SetRenderLayer(gauge, y);
        }
    }
    // This applies to a miner with gold whoever steers it. The gold check keeps an empty miner
    // standing at the wall from delivering again on each step.
    if (goldInBag != 0 && std::fabs(Position().x - WallX(team)) < DROP_OFF_DISTANCE) DropOffGold();
}

void Miner::DropOffGold() {
    if (!team) return;
    const Vector3 p = Position();
    Game::SpawnEffect("Gold Drop Off", Game::layerOrder(p.y - 1.0f), {p.x, p.y + 0.5f, p.y - 1.0f}, "Stage");
    const int amount = goldInBag;
    team->gold += amount;
    // Emptied before the pop-up: a failing pop-up must not pay the bag a second time.
    goldInBag = 0;
    const bool friendly = IsFriendly();
    engine::Log::Info("Gold delivered: " + std::to_string(amount) + (friendly ? " (friendly" : " (enemy") +
                      " side, gold " + std::to_string(team->gold) + ")");
    SoundManager::PlayRandomSound("CashGold", p, 0.4f, true, 200, MIXER_GROUP::DUCK3);
    if (friendly) {
        Vector3 at = p;
        if (const engine::Renderer* picture = skeletonRenderer.Get()) {
            const engine::Bounds b = picture->bounds();
            // The pop-up sits above the middle but within the drawn bounds: a half height of 0.9
            // puts it 0.5 over the centre. Without a renderer the miner's position serves.
            at = b.center + Vector3(0.0f, b.extents.y / 1.8f, 0.0f);
        }
        ShowGoldIncome("GoldIncome", at, amount);
    }
    if (IsPlayerControlled()) AchievementsData::Unlock(AchievementsData::AchievementType::DROP_OFF_GOLD);
}

// ---------------------------------------------------------------- movement

void Miner::UpdateDrag() {
    auto* body = rigidbody2d.Get();
    if (!body) return;
    // Less than 0.1 seconds since the last run command counts as running, up to 1 second as
    // stopping, and beyond that as standing. Commands must therefore keep coming to hold the
    // running drag.
    const float sinceRun = Time::time() - lastRunCommand;
    float drag;
    if (sinceRun < 0.1f) {
        drag = (IsBlocking() && blockingDrag != 0.0f) ? blockingDrag : runningDrag;
        // Less drag lets the same push carry the miner faster: a drag of 4 becomes 3.
        if (IsTeamControlled()) drag *= 0.75f;
    } else {
        drag = sinceRun > 1.0f ? staticDrag : stoppingDrag;
    }
    body->drag = drag;
}

bool Miner::CanRun() {
    if (IsStunned() || IsDead()) return false;
    if (!GetSkeleton() || !GetCurrentEntry(0)) return true;
    if (IsAttacking(false)) return false;
    if (!IsMining()) return true;
    // A garrison order pulls miners off a swing; a miner the player steers finishes it.
    return team && team->stance == Team::Stance::GARRISON && !IsPlayerControlled();
}

// ---------------------------------------------------------------- attachments

void Miner::SetSlotsFromCampaignData(engine::rig::Skeleton& skeleton) {
    // Each slot follows its own upgrade level. If no attachment is found for that level, the slot
    // is not touched.
    const SkinData::SkinPtr current = SkinData::GetCurrentSkin(Type::MINER);
    if (!current) return;
    const int pickaxe = CampaignData::GetUpgradeLevel(CampaignData::U_MINER_PICKAXE);
    const int bag = CampaignData::GetUpgradeLevel(CampaignData::U_MINER_BAG);
    using Kind = Vornhal::Skin::SkinableUnit;
    if (auto weapon = SkinData::GetAttachment(Kind::MINER, current->name(), SLOT_WEAPON, pickaxe))
        SetSlot(skeleton, SLOT_WEAPON, *weapon);
    if (auto sack = SkinData::GetAttachment(Kind::MINER, current->name(), SLOT_BAG, bag))
        SetSlot(skeleton, SLOT_BAG, *sack);
}

void Miner::SetSlotsForSkinSelect(engine::SkeletonGraphic& skeleton, const std::shared_ptr<Vornhal::Skin>& s,
                                  int level) {
    if (!s) return;
    using Kind = Vornhal::Skin::SkinableUnit;
    if (auto weapon = SkinData::GetAttachment(Kind::MINER, s->name(), SLOT_WEAPON, level))
        SetSlot(skeleton, SLOT_WEAPON, *weapon);
    if (auto sack = SkinData::GetAttachment(Kind::MINER, s->name(), SLOT_BAG, level))
        SetSlot(skeleton, SLOT_BAG, *sack);
}
