/*
 * Runs a team's statue: its health, its passive gold income and its fall. Init ties it to a team,
 * applies the health upgrade and starts the income clock. FixedUpdate then pays the team whenever
 * a period has passed, while Update keeps the health bar current until death. Kill takes the
 * statue off its team and disables it.
 */
#include "game/battle/Statue.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/GoldIncome.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/StatueAi.hpp"
#include "game/battle/Team.hpp"
#include "game/progression/CampaignData.hpp"

ENGINE_REGISTER(Statue);

void Statue::Reflect(engine::Reflector<Statue>& r) {
    r.field("renderer", &Statue::renderer);
    r.field("passiveIncomePerSecond", &Statue::passiveIncomePerSecond);
    r.field("passiveIncomeUpgradePerLevel", &Statue::passiveIncomeUpgradePerLevel);
    r.field("passiveIncomeAwardPeriod", &Statue::passiveIncomeAwardPeriod);
    r.field("statueHealthUpgradePercentagePerLevel", &Statue::statueHealthUpgradePercentagePerLevel);
    r.field("isPassiveIncomeEnabled", &Statue::isPassiveIncomeEnabled);
    r.field("towerPowerAnimator", &Statue::towerPowerAnimator);
}

// Replaces the maximum outright, so it belongs before Init; called afterwards, it would discard
// the upgrade Init added.
void Statue::SetHealth(int newHealth) {
    maxHealth = static_cast<float>(newHealth);
    health = maxHealth;
}

void Statue::Init(Team* team_) {
    ai = std::make_unique<StatueAi>(this);
    team = team_;
    // Kill disables the component, so a statue set up again has to be switched back on.
    SetEnabled(true);
    const int level = CampaignData::GetUpgradeLevel(CampaignData::U_STATUE_HEALTH);
    // Builds on the current maximum: 1000 health at 0.1 per level and level 3 gives 1300. Running
    // Init again without SetHealth would raise it once more.
    maxHealth += maxHealth * statueHealthUpgradePercentagePerLevel * static_cast<float>(level);
    health = maxHealth;
    type = Type::STATUE;
    ShowStructure(renderer.Get(), team && team->direction > 0);
    lastPassiveIncomeTime = engine::Time::time();
}

void Statue::CreateHealthBar() {
    if (healthBar) return;  // one bar per statue object
    engine::GameObject* bar = MakeStructureHealthBar(renderer.Get(), HEALTH_BAR_HEIGHT);
    if (Game* game = Game::instance.Get(); game && game->hudBoundary) {
        // Never behind the HUD.
        engine::Vector3 corners[4];
        game->hudBoundary->GetWorldCorners(corners);
        engine::Vector3 place = bar->transform()->position();
        // Only ever lowers the bar: with the HUD corner at y 4, a bar at 5 moves to 4 and one at 3
        // stays.
        place.y = std::min(place.y, corners[0].y);
        bar->transform()->SetPosition(place);
    }
}

void Statue::Poison(int /*amount*/) {}
void Statue::Burn() {}
void Statue::Slow() {}
void Statue::Freeze() {}

int Statue::GetPassiveIncomeAmount() const {
    const auto level = static_cast<float>(CampaignData::GetUpgradeLevel(CampaignData::U_STATUE_INCOME));
    // Rounded down once per award, and the fraction is not carried over: (1 + 0.25 * 1) * 3 is
    // 3.75 and pays 3.
    return engine::Mathf::FloorToInt((passiveIncomePerSecond + passiveIncomeUpgradePerLevel * level) *
                                     passiveIncomeAwardPeriod);
}

engine::Vector3 Statue::GetIncomePopUpPosition() const {
    engine::Vector3 at = transform()->position();
    // The pop-up sits at the top centre of the collider, or at the statue's own position when it
    // has none.
    if (auto* collider = GetComponentInChildren<engine::Collider2D>(true)) {
        const engine::Bounds b = collider->bounds();
        at = {b.center.x, b.max().y, at.z};
    }
    at.x += INCOME_POP_UP_OFFSET_X;
    return at;
}

void Statue::FixedUpdate() {
    if (!team || !isPassiveIncomeEnabled) return;
    const float now = engine::Time::time();
    if (now - lastPassiveIncomeTime <= passiveIncomeAwardPeriod) return;
    const int amount = GetPassiveIncomeAmount();
    team->gold += amount;
    // The clock restarts from now, not from the moment the award fell due, so a late tick pays one
    // award and the excess time is dropped. With a period of 5, an award at 5.02 puts the next one
    // after 10.02.
    lastPassiveIncomeTime = now;
    // Paid to both sides; only the player sees it.
    if (team->IsFriendly()) ShowGoldIncome("GoldIncome", GetIncomePopUpPosition(), amount);
}

void Statue::Update() {
    if (IsDead()) {
        if (HealthBar* bar = healthBar.Get()) bar->Hide();
        return;
    }
    UpdateHealthBar();
}

void Statue::Kill(bool /*isHeadShot*/, int /*dir*/, bool /*isSpearHeadShot*/) {
    if (team) team->RemoveUnit(this);
    SetEnabled(false);
    // Hidden here as well as in Update, so it does not depend on Update running once the statue is
    // disabled.
    if (HealthBar* bar = healthBar.Get()) bar->Hide();
    SoundManager::PlayRandomSound("StatueDestroy", transform()->position(), 1.0f, false, 128,
                                  SoundManager::MIXER_GROUP::DEFAULT);
}
