/*
 * Dresses and sizes a statue from the campaign upgrade levels and current skins, then pays a bonus
 * while the battle runs. Init applies the upgrades and, for the side facing +x, lets the skin
 * check set isAllSameSkin; the fixed step reads that flag to decide whether gold and healing are
 * due. Both timers hold clock readings, so each bonus compares the current time with its last
 * payout.
 */
#include "game/battle/MainStatue.hpp"

#include <array>

#include "engine/render/SpriteRenderer.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/GoldIncome.hpp"
#include "game/battle/Team.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/SkinData.hpp"

ENGINE_REGISTER(MainStatue);

void MainStatue::SashSkin::Reflect(engine::Reflector<SashSkin>& r) {
    r.field("name", &SashSkin::name);
    r.field("sprite", &SashSkin::sprite);
}

void MainStatue::Reflect(engine::Reflector<MainStatue>& r) {
    r.field("crowns", &MainStatue::crowns);
    r.field("scaleIncreasePerLevel", &MainStatue::scaleIncreasePerLevel);
    r.field("sashSkins", &MainStatue::sashSkins);
    r.field("passiveSashIncomeAwardPeriod", &MainStatue::passiveSashIncomeAwardPeriod);
    r.field("sashHealPeriod", &MainStatue::sashHealPeriod);
}

void MainStatue::Init(Team* team_) {
    Statue::Init(team_);
    SetUpgrades(this);
    // The sides are built before the battle root knows the player's: its side is the one facing +x.
    if (team_ && team_->direction > 0) SetupSkinSash();
    // With the default periods, gold first comes once the clock passes 3 + 10 = 13, and healing
    // once it passes 1.5 + 5 = 6.5.
    lastSashIncomeUpdate = 3.0f;
    lastSashHealTime = 1.5f;
}

float MainStatue::GetUpgradeScale() const {
    const auto level = static_cast<float>(CampaignData::GetUpgradeLevel(CampaignData::U_STATUE_HEALTH));
    // At the default step of 0.1, level 3 gives 1 + 0.1 x 3 = 1.3.
    return 1.0f + scaleIncreasePerLevel * level;
}

void MainStatue::SetUpgrades(Statue* statue) {
    // The crowns are this object's own, but depth is read from the target and the scale is written
    // to it; null means this statue.
    Statue* target = statue ? statue : this;
    const int level = CampaignData::GetUpgradeLevel(CampaignData::U_STATUE_INCOME);
    const float y = target->transform()->position().y;
    for (std::size_t i = 0; i < crowns.size(); ++i) {
        engine::GameObject* crown = crowns[i].Get();
        if (!crown) continue;
        // Level 0 matches no crown, level 2 shows only crowns[1], and a level past the end of the
        // list hides them all.
        crown->SetActive(level == static_cast<int>(i) + 1);
        Game::SetRenderLayer(crown, y - 0.1f);
    }
    const float s = GetUpgradeScale();
    target->transform()->SetLocalScale({s, s, 1.0f});
}

void MainStatue::SetScaleForUpgradeMenu() {
    const float s = GetUpgradeScale();
    transform()->SetLocalScale({s, s, s});
}

void MainStatue::SetupSkinSash() {
    static constexpr std::array<Unit::Type, 5> kinds{Unit::Type::MINER, Unit::Type::ARCHER,
                                                     Unit::Type::ZAZUVEVERO, Unit::Type::REVORAZO,
                                                     Unit::Type::VUDARERO};
    std::array<std::string, kinds.size()> themes;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const SkinData::SkinPtr skin = SkinData::GetCurrentSkin(kinds[i]);
        // A kind without a skin gets an empty theme, which can never equal the non-empty one
        // required below, so a single gap rules out the sash.
        themes[i] = skin ? skin->GetType() : std::string();
    }
    const SkinData::SkinPtr& none = SkinData::None();
    const std::string& theme = themes[0];
    // The miner's theme is the reference; matching themes still fail when they are the default or
    // the "none" skin's.
    bool same = !theme.empty() && theme != "default" && (!none || theme != none->GetType());
    for (const std::string& other : themes) same = same && other == theme;
    isAllSameSkin = same;
    // In front of the statue's picture, as the crowns are.
    const float y = transform()->position().y;
    for (const SashSkin& sash : sashSkins) {
        engine::SpriteRenderer* picture = sash.sprite.Get();
        if (!picture) continue;
        // Pictures that don't match are switched off too, so a repeat call after a skin change
        // removes the old sash.
        picture->gameObject()->SetActive(isAllSameSkin && sash.name == theme);
        Game::SetRenderLayer(picture->gameObject(), y - 0.1f);
    }
}

void MainStatue::FixedUpdate() {
    if (team && isAllSameSkin) {
        const float now = engine::Time::time();
        if (now - lastSashIncomeUpdate > passiveSashIncomeAwardPeriod) {
            team->gold += SASH_INCOME;
            lastSashIncomeUpdate = now;
            if (team->IsFriendly()) {
                engine::Vector3 at = GetIncomePopUpPosition();
                at.y += SASH_POP_UP_RAISE;
                ShowGoldIncome("GoldIncomeSash", at, SASH_INCOME);
            }
        }
        // This timer moves only when healing happens, so a statue left undamaged for longer than
        // the period is healed on the first step after a hit.
        if (!IsDead() && health < maxHealth && now - lastSashHealTime > sashHealPeriod) {
            lastSashHealTime = now;
            Heal(SASH_HEAL, false, false);
        }
    }
    Statue::FixedUpdate();
}
