/*
 * Keeps the map's counters current and starts the scene changes that lead away from it. The
 * figures are re-read from ShopData and CampaignData on every FixedUpdate, so whatever changes
 * them need not tell this menu. Start loads only the shop data; the campaign data is loaded by
 * MapTrail::Start.
 */
#include "game/frontend/MapMenu.hpp"

#include "engine/input/Input.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/ArmoryMenu.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/TamseyManager.hpp"

ENGINE_REGISTER(MapMenu);

void MapMenu::Reflect(engine::Reflector<MapMenu>& r) {
    r.field("gemsText", &MapMenu::gemsText);
    r.field("upgradePointsText", &MapMenu::upgradePointsText);
    r.field("gemsToSpendNotification", &MapMenu::gemsToSpendNotification);
    r.field("upgradePointsToSpendNotification", &MapMenu::upgradePointsToSpendNotification);
    r.method("LoadArmory", &MapMenu::LoadArmory);
    r.method("LoadShop", &MapMenu::LoadShop);
    r.method("Back", &MapMenu::Back);
}

void MapMenu::Start() {
    ShopData::Load();
    if (TamseyManager* bridge = TamseyManager::instance.Get()) bridge->GetAllAudio();
}

void MapMenu::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) Back();
}

void MapMenu::FixedUpdate() {
    if (engine::Text* text = gemsText.Get()) text->SetText(std::to_string(ShopData::gems));
    if (engine::Text* text = upgradePointsText.Get())
        text->SetText(std::to_string(CampaignData::upgradePoints));
    // With 19 gems the badge is hidden, with 20 it shows; for upgrade points a single one is
    // enough.
    if (engine::GameObject* badge = gemsToSpendNotification.Get())
        badge->SetActive(ShopData::gems >= GEMS_TO_SPEND);
    if (engine::GameObject* badge = upgradePointsToSpendNotification.Get())
        badge->SetActive(CampaignData::upgradePoints > 0);
}

void MapMenu::LoadArmory() {
    // A static flag, set before the load starts, so it is still there when the armory scene has
    // replaced this one.
    ArmoryMenu::justCameFromMap = true;
    StartCoroutine(LoadingScreen::LoadLevel("Armory", false, LoadingScreen::MINIMUM_LOADING_TIME));
}

void MapMenu::LoadShop() {
    StartCoroutine(LoadingScreen::LoadLevel("Shop", false, LoadingScreen::MINIMUM_LOADING_TIME));
}

void MapMenu::Back() {
    StartCoroutine(LoadingScreen::LoadLevel("MainMenu", false, LoadingScreen::MINIMUM_LOADING_TIME));
}
