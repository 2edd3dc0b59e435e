#pragma once
// The player's statue: a crown for its income upgrade, a size that grows with its health upgrade,
// and a sash when the miner, archer, zazuvevero, revorazo and vudarero all wear skins of one theme;
// the sash pays 4 gold every 10 s and heals the damaged statue 5 every 5 s. The armory's statue
// preview and the skin screens call SetUpgrades, SetScaleForUpgradeMenu and SetupSkinSash too.

#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/battle/Statue.hpp"

namespace engine {
class SpriteRenderer;
}

class MainStatue : public Statue {
    ENGINE_TYPE(MainStatue, Statue)

public:
    // A sash picture and the skin theme it is worn for.
    struct SashSkin {
        ENGINE_RECORD_NAMED(SashSkin, "MainStatue.SashSkin")

    public:
        std::string name;
        engine::Handle<engine::SpriteRenderer> sprite;

        static void Reflect(engine::Reflector<SashSkin>& r);
    };

    // ---------------------------------------------------------------- fields, in declaration order
    std::vector<engine::Handle<engine::GameObject>> crowns;  // crown i: "statue_income" level i + 1
    float scaleIncreasePerLevel = 0.1f;
    std::vector<SashSkin> sashSkins;
    bool isAllSameSkin = false;
    float lastSashIncomeUpdate = 2.0f;
    float passiveSashIncomeAwardPeriod = 10.0f;
    float lastSashHealTime = 1.0f;
    float sashHealPeriod = 5.0f;

    static constexpr int SASH_INCOME = 4;
    static constexpr int SASH_HEAL = 5;
    // The sash pop-up starts this much higher than the income pop-up.
    static constexpr float SASH_POP_UP_RAISE = 0.2f;

    // ---------------------------------------------------------------- operations
    void Init(Team* team) override;
    // The sash's gold and healing, then the statue's own income.
    void FixedUpdate() override;

    // Shows the crown of the income level and sizes `statue` for the health level.
    void SetUpgrades(Statue* statue);
    // Decides isAllSameSkin from the five kinds' current skins and shows the matching sash.
    void SetupSkinSash();
    // The armory preview's size: the same factor on all three axes.
    void SetScaleForUpgradeMenu();
    // 1 + scaleIncreasePerLevel x the "statue_health" level.
    float GetUpgradeScale() const;

    static void Reflect(engine::Reflector<MainStatue>& r);
};
