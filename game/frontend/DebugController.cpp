#include "game/frontend/DebugController.hpp"

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Level.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/modes/Personality.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/ShopData.hpp"

ENGINE_REGISTER(DebugController);

void DebugController::Reflect(engine::Reflector<DebugController>& r) {
    r.field("levelContent", &DebugController::levelContent);
    r.field("buttonPrefab", &DebugController::buttonPrefab);
    r.field("levelNames", &DebugController::levelNames);
    r.method("LoadLevel", &DebugController::LoadLevel);
    r.method("ResetCampaign", &DebugController::ResetCampaign);
    r.method("AddGems", &DebugController::AddGems);
    r.method("NextLevel", &DebugController::NextLevel);
    r.method("BackToMainMenu", &DebugController::BackToMainMenu);
    r.method("TestGamerPersonality", &DebugController::TestGamerPersonality);
    r.method("PlayIntro", &DebugController::PlayIntro);
}

void DebugController::Start() {
    if (!engine::Application::isEditor()) {
        // Its buttons hand out gems and rewrite the campaign: only developer builds get the menu.
        engine::Log::Warning(
            "DebugController: the developer menu needs developer mode; back to the main menu");
        BackToMainMenu();
        return;
    }
    if (!levelContent || !buttonPrefab) {
        engine::Log::Error("DebugController on " + engine::detail::ObjectPath(gameObject()) +
                           ": levelContent or buttonPrefab is not set");
        return;
    }
    // Whatever a previous start (or the layout) left in the list goes, except its first child.
    engine::Transform* list = levelContent->transform();
    std::vector<engine::GameObject*> extra;
    for (int i = 1; i < list->childCount(); ++i) extra.push_back(list->GetChild(i)->gameObject());
    for (engine::GameObject* child : extra) {
        if (child == buttonPrefab.Get()) continue;
        // Out of the list now, so the new buttons below are laid out without it this frame.
        child->SetActive(false);
        engine::Object::Destroy(child);
    }

    buttonPrefab->SetActive(true);
    engine::Transform* parent = buttonPrefab->transform()->parent();
    engine::Handle<DebugController> self(this);
    for (const std::string& name : levelNames) {
        engine::GameObject* button = engine::Instantiate(buttonPrefab.Get(), parent);
        button->SetName("Level " + name);
        button->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
        if (auto* text = button->GetComponentInChildren<engine::Text>(true)) text->SetText(name);
        if (auto* click = button->GetComponent<engine::Button>()) {
            click->onClick.AddListener([self, name] {
                if (DebugController* me = self.Get()) me->LoadLevel(name);
            });
        }
    }
    buttonPrefab->SetActive(false);
}

void DebugController::Update() {
    // In developer mode the list follows the content folder; elsewhere it keeps its authored value.
    if (engine::Application::isEditor()) levelNames = FindLevelNames();
}

std::vector<std::string> DebugController::FindLevelNames() {
    std::vector<std::string> names;
    const std::string prefix = std::string(LEVELS_FOLDER) + "/";
    for (const auto& asset : engine::Resources::LoadAllByType(typeid(engine::Template), LEVELS_FOLDER)) {
        auto level = std::dynamic_pointer_cast<engine::Template>(asset);
        if (!level || !level->GetComponent<Level>()) continue;
        std::string path = asset->path();
        if (path.rfind(prefix, 0) == 0) path.erase(0, prefix.size());
        names.push_back(path);
    }
    return names;
}

void DebugController::Load(const std::string& scene) {
    StartCoroutine(LoadingScreen::LoadLevel(scene, true, LoadingScreen::MINIMUM_LOADING_TIME));
}

void DebugController::LoadLevel(std::string name) {
    Game::levelToLoad = std::move(name);
    Load("Game");
}

void DebugController::ResetCampaign() { CampaignData::Reset(); }

void DebugController::AddGems() {
    ShopData::Load();
    ShopData::gems += GEMS_PER_PRESS;
    ShopData::Save();
}

void DebugController::NextLevel() { CampaignData::NextLevel(); }

void DebugController::BackToMainMenu() { Load("MainMenu"); }

void DebugController::PlayIntro() {
    // The intro ends by loading the battle of Game.levelToLoad: make that the first campaign level.
    Game::levelToLoad = "Level1";
    Load(INTRO_SCENE);
}

void DebugController::TestGamerPersonality() {
    auto personalities = engine::Resources::Load(TEST_PERSONALITY_TEMPLATE);
    Personality* personality = personalities ? personalities->GetComponent<Personality>() : nullptr;
    if (!personality) {
        // The tournament's opponents are not in the content yet: stay here rather than start a
        // battle with no opponent.
        engine::Log::Error(std::string("DebugController: no Personality in the template \"") +
                           TEST_PERSONALITY_TEMPLATE + "\"");
        return;
    }
    Game::levelToLoad = TEST_TOURNAMENT_LEVEL;
    Game::personalityToLoad = personality;
    engine::Log::Info("DebugController: testing the personality " + engine::EnumToString(personality->type));
    Load("Game");
}
