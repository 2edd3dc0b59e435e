/*
 * Runs the screen where upgrade points are spent. Start loads the campaign data, picks the
 * background for the mode, builds a hidden unit for each preview and then refreshes previews,
 * visibility and bars. SelectUpgrade stores a key in selectedItem, Upgrade spends on that key, and
 * bars and previews are then redrawn from the stored progress rather than from state kept here.
 * ReadyButton and MapButton choose the next scene by mode. The static justCameFromMap outlives an
 * instance, so destruction clears it.
 */
#include "game/frontend/ArmoryMenu.hpp"

#include <array>
#include <utility>

#include "engine/anim/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/core/Application.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/skeleton/Skeleton.hpp"
#include "engine/skeleton/SkeletonGraphic.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/MainStatue.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/Unit.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/frontend/Shop.hpp"
#include "game/modes/VudazizEridoData.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/services/RemoteTuningVariables.hpp"
#include "game/units/Archer.hpp"

ENGINE_REGISTER(UpgradeBox);
ENGINE_REGISTER(ArmoryMenu);

bool ArmoryMenu::justCameFromMap = false;

ENGINE_STATIC_RESET("game.ArmoryMenu", [] { ArmoryMenu::ResetForTests(); });

namespace {

// The sword's first level comes with the campaign (at level 4), not from a point.
constexpr std::string_view GIFTED_LEVEL_UPGRADE = CampaignData::U_ZAZUVEVERO_SWORD;

// Falls back to the term itself when the translation is empty, so a missing text shows up as its
// key instead of a blank label.
std::string Localised(const std::string& term) {
    std::string text = engine::Localization::GetTranslation(term);
    return text.empty() ? term : text;
}

// An unset handle is skipped, so callers can pass scene references without checking them first.
void SetText(const engine::Handle<engine::Text>& handle, const std::string& value) {
    if (engine::Text* text = handle.Get()) text->SetText(value);
}

void SetShown(const engine::Handle<engine::GameObject>& handle, bool shown) {
    if (engine::GameObject* object = handle.Get()) object->SetActive(shown);
}

// Every image tagged as a fill under `root`, hidden ones too.
void SetFills(engine::GameObject* root, float fill) {
    // Callers pass the result of a handle's Get() straight in, so null has to be accepted here.
    if (!root) return;
    for (engine::Image* image : root->GetComponentsInChildren<engine::Image>(true))
        if (image->gameObject()->CompareTag(ArmoryMenu::FILL_TAG)) image->fillAmount = fill;
}

// Plays at the main camera's position, or at the default position when there is no main camera.
void PlayUiSound(const char* group) {
    engine::Vector3 at{};
    if (engine::Camera* camera = engine::Camera::main()) at = camera->transform()->position();
    SoundManager::PlayRandomSound(group, at, 1.0f, false, 1, SoundManager::MIXER_GROUP::UI);
}

// A level above its maximum also counts as complete, and an empty list yields true because no key
// falls short.
bool AllAtMaximum(const std::vector<std::string_view>& keys) {
    for (std::string_view key : keys)
        if (CampaignData::GetUpgradeLevel(key) < CampaignData::GetUpgradeMaxLevel(key)) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- UpgradeBox

void UpgradeBox::Reflect(engine::Reflector<UpgradeBox>& r) {
    r.field("disableOnceUpgraded", &UpgradeBox::disableOnceUpgraded);
    r.field("enableOnceUpgraded", &UpgradeBox::enableOnceUpgraded);
}

// The hiding loop runs first, so an object listed in both vectors ends up shown.
void UpgradeBox::SetUpgraded(bool skipAnimation) {
    for (const auto& handle : disableOnceUpgraded) SetShown(handle, false);
    for (const auto& handle : enableOnceUpgraded) {
        engine::GameObject* object = handle.Get();
        if (!object) continue;
        object->SetActive(true);
        if (skipAnimation) continue;
        if (engine::Animator* animator = object->GetComponentInChildren<engine::Animator>(true))
            animator->SetTrigger("FullyUpgraded");
    }
}

// ---------------------------------------------------------------- ArmoryMenu

void ArmoryMenu::UpgradeButton::Reflect(engine::Reflector<UpgradeButton>& r) {
    r.field("button", &UpgradeButton::button);
    r.field("upgrade", &UpgradeButton::upgrade);
    r.field("minLevel", &UpgradeButton::minLevel);
}

void ArmoryMenu::Reflect(engine::Reflector<ArmoryMenu>& r) {
    r.field("description", &ArmoryMenu::description);
    r.field("title", &ArmoryMenu::title);
    r.field("upgradePoints", &ArmoryMenu::upgradePoints);
    r.field("vudazizEridoBarricadeUpgrade", &ArmoryMenu::vudazizEridoBarricadeUpgrade);
    r.field("standardModeBackground", &ArmoryMenu::standardModeBackground);
    r.field("tournamentModeBackground", &ArmoryMenu::tournamentModeBackground);
    r.field("endlessModeBackground", &ArmoryMenu::endlessModeBackground);
    r.field("miner", &ArmoryMenu::miner);
    r.field("zazuvevero", &ArmoryMenu::zazuvevero);
    r.field("archer", &ArmoryMenu::archer);
    r.field("revorazo", &ArmoryMenu::revorazo);
    r.field("vudarero", &ArmoryMenu::vudarero);
    r.field("castleArcher", &ArmoryMenu::castleArcher);
    r.field("giant", &ArmoryMenu::giant);
    r.field("statue", &ArmoryMenu::statue);
    r.field("audioSource", &ArmoryMenu::audioSource);
    r.field("upgradeButtons", &ArmoryMenu::upgradeButtons);
    r.field("youHavePointsLeftToSpend", &ArmoryMenu::youHavePointsLeftToSpend);
    r.method("SelectUpgrade", &ArmoryMenu::SelectUpgrade);
    r.method("Upgrade", &ArmoryMenu::Upgrade);
    r.method("ReadyButton", &ArmoryMenu::ReadyButton);
    r.method("MapButton", &ArmoryMenu::MapButton);
    r.method("ShopButton", &ArmoryMenu::ShopButton);
    r.method("SkinButton", &ArmoryMenu::SkinButton);
}

void ArmoryMenu::ResetForTests() { justCameFromMap = false; }

// For the sword with a maximum of 5, level 3 gives (3 - 1) / (5 - 1) = 0.5 and level 1 gives 0. At
// level 0 nothing is deducted, which keeps the result at 0 instead of below it. Another upgrade at
// level 3 of 5 gives 3 / 5 = 0.6.
float ArmoryMenu::FillFor(std::string_view upgrade, int level, int maxLevel) {
    const int gifted = upgrade == GIFTED_LEVEL_UPGRADE && level > 0 ? 1 : 0;
    const int span = maxLevel - gifted;
    // Guards the division: a sword with a maximum of 1 has a span of 1 - 1 = 0 at level 1, and
    // reads as full.
    if (span <= 0) return level >= maxLevel ? 1.0f : 0.0f;
    return static_cast<float>(level - gifted) / static_cast<float>(span);
}

// Only ReadyButton shows this reminder, so each time the menu is enabled it starts out hidden.
void ArmoryMenu::OnEnable() { SetShown(youHavePointsLeftToSpend, false); }

// Limits the flag to one visit: the next armory counts as not reached from the map unless the flag
// is set again.
void ArmoryMenu::OnDestroy() { justCameFromMap = false; }

void ArmoryMenu::Start() {
    // The time scale is global, so a value left by an earlier scene would still apply here.
    engine::Time::SetTimeScale(1.0f);
    // Has to come before the rest, since the mode checks, levels and bars below all read
    // CampaignData.
    CampaignData::Load();
    const bool tournament = CampaignData::IsInTournamentMode();
    const bool endless = CampaignData::IsInVudazizEridoMode();
    // The standard background is the fallback, shown only when neither special mode is on.
    SetShown(standardModeBackground, !tournament && !endless);
    SetShown(tournamentModeBackground, tournament);
    SetShown(endlessModeBackground, endless);
    SetShown(vudazizEridoBarricadeUpgrade, endless);

    // Nothing is selected at this point, so each button with a non-empty upgrade key comes out
    // clickable.
    UpdateButtonInteractability();
    SetText(description, "");
    SetText(title, "");

    minerUnit = MakePreviewUnit("Miner", false);
    archerUnit = MakePreviewUnit("Archer", false);
    castleArcherUnit = MakePreviewUnit("Archer", true);
    revorazoUnit = MakePreviewUnit("Revorazo", false);
    vudareroUnit = MakePreviewUnit("Vudarero", false);
    zazuveveroUnit = MakePreviewUnit("Zazuvevero", false);
    giantUnit = MakePreviewUnit("Giant", false);

    // Must follow the creation of the units, because DressPreviews passes over a preview whose
    // unit is missing.
    DressPreviews();
    ShowPreviewsForLevel();
    UpdateProgressBars("");
}

// Returns null, after logging, when the template or its Unit component is missing. The unit handle
// then stays empty and DressPreviews leaves that preview undressed, while the other previews still
// work.
Unit* ArmoryMenu::MakePreviewUnit(const std::string& name, bool isCastleArcher) {
    engine::GameObject* prefab = AssetCache::GetUnitPrefabForArmory(name);
    if (!prefab) {
        engine::Log::Error("There is no armory unit template Units/" + name);
        return nullptr;
    }
    // Made under a hidden holder so that the unit never wakes: it only lends its skin and slots.
    engine::GameObject* holder = engine::GameObject::Create(name + " (armory)");
    holder->SetActive(false);
    holder->transform()->SetParent(transform(), false);
    engine::GameObject* copy = engine::Instantiate(prefab, holder->transform());
    // The copy is switched off itself as well, so it would stay inactive even if its holder were
    // shown.
    copy->SetActive(false);
    Unit* unit = copy->GetComponent<Unit>();
    if (!unit) {
        engine::Log::Error("The armory unit template Units/" + name + " has no unit");
        return nullptr;
    }
    // Both archers come from the same template; this flag is what tells the castle one apart.
    if (isCastleArcher)
        if (auto* archerComponent = dynamic_cast<Archer*>(unit)) archerComponent->isCastleArcher = true;
    return unit;
}

// Builds each look from scratch, so it can be called again after any change in upgrades. The
// graphic on screen owns the skeleton being changed; the hidden unit only supplies the skin name
// and the slot rules. A pair with either side missing is skipped.
void ArmoryMenu::DressPreviews() {
    const std::array<std::pair<engine::SkeletonGraphic*, Unit*>, 7> previews{{
        {revorazo.Get(), revorazoUnit.Get()},
        {miner.Get(), minerUnit.Get()},
        {archer.Get(), archerUnit.Get()},
        {castleArcher.Get(), castleArcherUnit.Get()},
        {zazuvevero.Get(), zazuveveroUnit.Get()},
        {vudarero.Get(), vudareroUnit.Get()},
        {giant.Get(), giantUnit.Get()},
    }};
    for (std::size_t i = 0; i < previews.size(); ++i) {
        auto [graphic, unit] = previews[i];
        if (!graphic || !unit) continue;
        engine::rig::Skeleton* skeleton = graphic->skeleton();
        if (!skeleton) continue;
        // The reset has to come first, since it would wipe the slots that the steps below set.
        skeleton->SetSlotsToSetupPose();
        // A unit without a skin name leaves the skeleton's current skin in place.
        if (!unit->skin.empty()) skeleton->SetSkin(unit->skin);
        // The indexes refer to the order of the array above: 2 is archer and 3 is castleArcher.
        // Reordering the rows means changing this test too.
        if (i == 2 || i == 3) unit->SetSlots(*skeleton);  // the archers' quiver and arrow
        // Comes last, so the campaign's upgrades have the final say over a slot that an earlier
        // step also set.
        unit->SetSlotsFromCampaignData(*skeleton);
    }
    if (MainStatue* statuePreview = statue.Get()) {
        statuePreview->SetUpgrades(statuePreview);
        statuePreview->SetScaleForUpgradeMenu();
    }
}

// The level comparisons are strict, so the numbers are the last level at which something is still
// hidden. An upgrade button with minLevel 4 first appears at campaign level 5, and one with the
// default 0 appears at level 1.
void ArmoryMenu::ShowPreviewsForLevel() {
    const int level = CampaignData::level;
    for (const UpgradeButton& entry : upgradeButtons)
        if (engine::Button* button = entry.button.Get())
            button->gameObject()->SetActive(entry.minLevel < level);
    auto show = [](const engine::Handle<engine::SkeletonGraphic>& preview, bool shown) {
        if (engine::SkeletonGraphic* graphic = preview.Get()) graphic->gameObject()->SetActive(shown);
    };
    // By the same rule archer first appears at level 2, revorazo at 5, vudarero at 7 and giant at
    // 10.
    show(archer, level > 1);
    show(revorazo, level > 4);
    show(vudarero, level > 6);
    show(giant, level > 9);
    show(miner, true);
    show(zazuvevero, true);
    show(castleArcher, true);
}

// The button of the selected item is the one made unclickable; choosing another item releases it.
// The barricade's button is handled apart because it is found through its box and not through
// upgradeButtons.
void ArmoryMenu::UpdateButtonInteractability() {
    if (engine::GameObject* box = vudazizEridoBarricadeUpgrade.Get())
        if (engine::Button* button = box->GetComponentInChildren<engine::Button>(true))
            button->interactable = selectedItem != CampaignData::U_ENDLESS_BARRICADE;
    for (const UpgradeButton& entry : upgradeButtons)
        if (engine::Button* button = entry.button.Get()) button->interactable = entry.upgrade != selectedItem;
}

// The argument is the key just upgraded, or empty for a plain refresh. The barricade fills only
// its own box and returns, because its ownership is kept in VudazizEridoData as a yes or no and
// has no entry in the loop's level arithmetic.
void ArmoryMenu::UpdateProgressBars(const std::string& selection) {
    if (selection == CampaignData::U_ENDLESS_BARRICADE) {
        SetFills(vudazizEridoBarricadeUpgrade.Get(), VudazizEridoData::_hasBarricade() ? 1.0f : 0.0f);
        return;
    }
    for (const UpgradeButton& entry : upgradeButtons) {
        engine::Button* button = entry.button.Get();
        if (!button) continue;
        const int level = CampaignData::GetUpgradeLevel(entry.upgrade);
        const int maxLevel = CampaignData::GetUpgradeMaxLevel(entry.upgrade);
        // The comparison yields skipAnimation. After Upgrade it is false only for the box whose
        // key matches; with the empty selection used by Start, boxes with a key switch to their
        // finished look without animating.
        if (level == maxLevel)
            if (UpgradeBox* box = button->GetComponent<UpgradeBox>())
                box->SetUpgraded(entry.upgrade != selection);
        SetFills(button->gameObject(), FillFor(entry.upgrade, level, maxLevel));
    }
}

// Selecting spends nothing. It stores the key that a later Upgrade call acts on, and refreshes the
// texts and buttons to match.
void ArmoryMenu::SelectUpgrade(const std::string& upgrade) {
    engine::Log::Info("Select Upgrade: " + upgrade);
    selectedItem = upgrade;
    SetText(description, Localised(CampaignData::GetUpgradeDescription(upgrade)));
    SetText(title, Localised(CampaignData::GetUpgradeTitle(upgrade)));
    // Needs the new selectedItem, which it compares with each button's key.
    UpdateButtonInteractability();
    if (engine::AudioSource* source = audioSource.Get())
        if (source->clip) source->PlayOneShot(source->clip);
}

void ArmoryMenu::Upgrade() {
    if (!selectedItem.empty()) {
        if (selectedItem != CampaignData::U_ENDLESS_BARRICADE) {
            // The outcome is not examined here; UpdateProgressBars below shows whatever level the
            // store then reports.
            CampaignData::Upgrade(selectedItem);
        } else if (!VudazizEridoData::_hasBarricade() && CampaignData::SpendUpgradePoint()) {
            // Ownership is tested before SpendUpgradePoint in the condition above, and && stops at
            // the first false, so a barricade already owned costs no point. An owned barricade and
            // a refused point both end in the error sound.
            VudazizEridoData::_hasBarricade(1);
            // The purchase also adds to the stored gold: 200 before it becomes 700.
            VudazizEridoData::_gold(VudazizEridoData::_gold() + 500);
            engine::Log::Info("Just upgraded barricade");
            AchievementsData::Unlock(AchievementsData::AchievementType::VUDAZIZ_ERIDO_BARRICADE);
            PlayUiSound("ArmoryUpgrade");
        } else {
            PlayUiSound("Error");
        }
        UpdateProgressBars(selectedItem);
    }
    // Runs even with nothing selected, as it depends on stored levels and not on the selection.
    CheckFullUpgradeAchievements();
    DressPreviews();
}

// Looks at the levels as they stand, not at the upgrade just bought, so Unlock is called again for
// a completed set each time Upgrade runs.
void ArmoryMenu::CheckFullUpgradeAchievements() {
    using A = AchievementsData::AchievementType;
    // A row unlocks only when all its keys are at their maximum: with the bag at its maximum and
    // the pickaxe one level short, FULL_MINER stays untouched.
    const std::array<std::pair<A, std::vector<std::string_view>>, 7> table{{
        {A::FULL_MINER, {CampaignData::U_MINER_BAG, CampaignData::U_MINER_PICKAXE}},
        {A::FULL_REVODARE, {CampaignData::U_REVODARE_ARROW}},
        {A::FULL_ZAZUVEVERO, {CampaignData::U_ZAZUVEVERO_SPEED, CampaignData::U_ZAZUVEVERO_SWORD}},
        {A::FULL_REVORAZO,
         {CampaignData::U_REVORAZO_SHIELD, CampaignData::U_REVORAZO_SPEAR, CampaignData::U_REVORAZO_HELMET}},
        {A::FULL_GIANT, {CampaignData::U_GIANT_HEALTH}},
        {A::FULL_VUDARERO, {CampaignData::U_VUDARERO_STUN, CampaignData::U_VUDARERO_SUMMON}},
        {A::FULL_STATUE,
         {CampaignData::U_CASTLE_ARCHER, CampaignData::U_STATUE_HEALTH, CampaignData::U_STATUE_INCOME}},
    }};
    for (const auto& [achievement, keys] : table)
        if (AllAtMaximum(keys)) AchievementsData::Unlock(achievement);
}

// While points are left, pressing this only shows the reminder and stays in the armory. MapButton
// does not check the points, so Escape, which calls it directly, leaves anyway.
void ArmoryMenu::ReadyButton() {
    if (CampaignData::upgradePoints > 0) {
        SetShown(youHavePointsLeftToSpend, true);
        return;
    }
    MapButton();
}

// The modes are tested in order: endless, then tournament, and both go straight to the battle
// scene. Only the campaign gets as far as the choice between shop and map.
void ArmoryMenu::MapButton() {
    const bool tournament = CampaignData::IsInTournamentMode();
    const bool endless = CampaignData::IsInVudazizEridoMode();
    engine::Log::Info(std::string("Tournament mode: ") + (tournament ? "True" : "False"));
    engine::Log::Info(std::string("Endless mode: ") + (endless ? "True" : "False"));
    if (endless) {
        // Set before the load starts, so the value is in place when the next scene comes up.
        Game::levelToLoad = "Vudaziz Erido/VudazizErido";
        Load("Game");
        return;
    }
    if (tournament) {
        Load("Game");
        return;
    }
    // Without a tuning object the built-in default decides.
    const RemoteTuningVariables* tuning = RemoteTuningVariables::instance.Get();
    const bool forcing = tuning ? tuning->isForcingsUsersThroughShopInCampaign
                                : RemoteTuningVariables::DEFAULT_IS_FORCING_USERS_THROUGH_SHOP_IN_CAMPAIGN;
    // The detour through the shop needs both conditions: forcing is on, and the player did not
    // open this armory from the map. A player who came from the map goes straight back to it.
    if (!justCameFromMap && forcing) {
        Shop::isBackButtonRedirectingToMap = true;
        Load("Shop");
        return;
    }
    Load("Map");
}

void ArmoryMenu::ShopButton() { Load("Shop"); }

void ArmoryMenu::SkinButton() {
    Shop::shouldOpenSkinShop = true;
    Load("Shop");
}

// Starting the coroutine does not wait for the load to finish, so code after a Load call still
// runs. That is why MapButton returns after each one.
void ArmoryMenu::Load(const std::string& scene) {
    StartCoroutine(LoadingScreen::LoadLevel(scene, true, LoadingScreen::MINIMUM_LOADING_TIME));
}

void ArmoryMenu::Update() {
    // Written every frame, so the label follows the points without anyone having to report a
    // change.
    SetText(upgradePoints, std::to_string(CampaignData::upgradePoints));
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) MapButton();
    bool changed = false;
    // Resetting deletes the player's saved campaign: only in developer mode.
    if (engine::Application::isEditor() && engine::Input::GetKeyDown(engine::KeyCode::R)) {
        CampaignData::Reset();
        changed = true;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::N)) {
        CampaignData::NextLevel();
        changed = true;
    }
    // Both keys can change the campaign level as well as the upgrades, so visibility is worked out
    // again here, which Upgrade has no need to do. The empty selection keeps finished boxes from
    // animating.
    if (changed) {
        DressPreviews();
        UpdateProgressBars("");
        ShowPreviewsForLevel();
    }
}
