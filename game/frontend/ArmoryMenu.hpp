#pragma once
// The armory, where upgrade points are spent between battles (campaign, tournament and Vudaziz
// Erido, told apart by the save slot). It shows the player's units as skeletal previews dressed by
// their upgrades and skins, one button per upgrade with a fill bar, the statue, and in Vudaziz
// Erido the one-off barricade purchase; it leads on to the next battle, the map or the shop.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.hpp"

namespace engine {
class AudioSource;
class Button;
class SkeletonGraphic;
class Text;
}  // namespace engine

class Unit;
class MainStatue;

// One upgrade button's box: what it hides and shows once its upgrade is at the maximum.
class UpgradeBox : public engine::Behaviour {
    ENGINE_TYPE(UpgradeBox, engine::Behaviour)

public:
    std::vector<engine::Handle<engine::GameObject>> disableOnceUpgraded;
    std::vector<engine::Handle<engine::GameObject>> enableOnceUpgraded;

    // Only the box just upgraded animates ("FullyUpgraded"); the others are shown as they are.
    void SetUpgraded(bool skipAnimation);

    static void Reflect(engine::Reflector<UpgradeBox>& r);
};

class ArmoryMenu : public engine::Behaviour {
    ENGINE_TYPE(ArmoryMenu, engine::Behaviour)

public:
    struct UpgradeButton {
        ENGINE_RECORD_NAMED(UpgradeButton, "ArmoryMenu.UpgradeButton")

    public:
        engine::Handle<engine::Button> button;
        std::string upgrade;  // the campaign store's upgrade key
        int minLevel = 0;     // shown from the campaign level above this one

        static void Reflect(engine::Reflector<UpgradeButton>& r);
    };

    static constexpr const char* FILL_TAG = "UpgradeFill";

    engine::Handle<engine::Text> description;
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> upgradePoints;
    engine::Handle<engine::GameObject> vudazizEridoBarricadeUpgrade;
    engine::Handle<engine::GameObject> standardModeBackground;
    engine::Handle<engine::GameObject> tournamentModeBackground;
    engine::Handle<engine::GameObject> endlessModeBackground;
    engine::Handle<engine::SkeletonGraphic> miner;
    engine::Handle<engine::SkeletonGraphic> zazuvevero;
    engine::Handle<engine::SkeletonGraphic> archer;
    engine::Handle<engine::SkeletonGraphic> revorazo;
    engine::Handle<engine::SkeletonGraphic> vudarero;
    engine::Handle<engine::SkeletonGraphic> castleArcher;
    engine::Handle<engine::SkeletonGraphic> giant;
    engine::Handle<MainStatue> statue;
    engine::Handle<engine::AudioSource> audioSource;
    std::vector<UpgradeButton> upgradeButtons;
    engine::Handle<engine::GameObject> youHavePointsLeftToSpend;

    std::string selectedItem;
    engine::Handle<Unit> minerUnit;
    engine::Handle<Unit> archerUnit;
    engine::Handle<Unit> castleArcherUnit;
    engine::Handle<Unit> revorazoUnit;
    engine::Handle<Unit> vudareroUnit;
    engine::Handle<Unit> zazuveveroUnit;
    engine::Handle<Unit> giantUnit;

    // Set by the map's armory button; cleared when an armory is destroyed.
    static bool justCameFromMap;
    static bool JustCameFromMap() { return justCameFromMap; }

    // The fill of an upgrade's bar at a level: the sword's first level is a gift of the campaign,
    // so its bar counts from there. A span of 0 reads as full once at the maximum, else empty.
    static float FillFor(std::string_view upgrade, int level, int maxLevel);

    void SelectUpgrade(const std::string& upgrade);
    void Upgrade();
    void ReadyButton();
    void MapButton();
    void ShopButton();
    void SkinButton();

    void DressPreviews();
    void ShowPreviewsForLevel();
    void UpdateProgressBars(const std::string& selection);
    void UpdateButtonInteractability();
    void CheckFullUpgradeAchievements();

    static void ResetForTests();
    static void Reflect(engine::Reflector<ArmoryMenu>& r);

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Load(const std::string& scene);
    Unit* MakePreviewUnit(const std::string& name, bool isCastleArcher);
};
