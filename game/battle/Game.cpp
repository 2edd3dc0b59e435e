#include "game/battle/Game.hpp"

#include <cstdio>
#include <stdexcept>

#include "engine/audio/AudioSource.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/Hud.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Mine.hpp"
#include "game/battle/StartOfGameScroll.hpp"
#include "game/battle/Statue.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/UserInterface.hpp"
#include "game/services/TamseyManager.hpp"
#include "game/services/VornhalAnalytics.hpp"

ENGINE_REGISTER(Game);

std::string Game::levelToLoad = "Level1";
engine::Handle<Personality> Game::personalityToLoad;
engine::Handle<Game> Game::instance;
bool Game::closeStartScrollAtOnce = false;

ENGINE_STATIC_RESET("game.Game", [] {
    Game::levelToLoad = "Level1";
    Game::personalityToLoad = nullptr;
    Game::instance = nullptr;
    Game::closeStartScrollAtOnce = false;
});

void Game::SoundEffect::Reflect(engine::Reflector<SoundEffect>& r) {
    r.field("clip", &SoundEffect::clip);
    r.field("volume", &SoundEffect::volume);
}

void Game::Reflect(engine::Reflector<Game>& r) {
    r.field("hud", &Game::hud);
    r.field("screenEdgeLeft", &Game::screenEdgeLeft);
    r.field("screenEdgeRight", &Game::screenEdgeRight);
    r.field("assetCache", &Game::assetCache);
    r.field("tutorialMessage", &Game::tutorialMessage);
    r.field("screenSpaceCanvas", &Game::screenSpaceCanvas);
    r.field("audioSource", &Game::audioSource);
    r.field("backgroundScrollRect", &Game::backgroundScrollRect);
    r.field("backgroundViewPort", &Game::backgroundViewPort);
    r.field("backgroundContent", &Game::backgroundContent);
    r.field("hudBoundary", &Game::hudBoundary);
    r.field("vudazizEridoDay", &Game::vudazizEridoDay);
    r.field("vudazizEridoCanNotSaveAndQuit", &Game::vudazizEridoCanNotSaveAndQuit);
    r.method("StartGame", &Game::StartGame);
    r.method("DelayedStartGame", &Game::DelayedStartGame);
    r.method("DelayedWin", &Game::DelayedWin);
    r.method("DelayedLose", &Game::DelayedLose);
    r.method("MainMenu", &Game::MainMenu);
    r.method("Restart", &Game::Restart);
}

Game::Game() = default;
Game::~Game() = default;

namespace {

engine::Camera* MainCamera() { return engine::Camera::main(); }

float EdgeFace(const engine::Handle<engine::GameObject>& edge, bool maxFace) {
    engine::GameObject* object = edge.Get();
    if (!object) throw std::runtime_error("The battle scene has no screen edge");
    auto* box = object->GetComponent<engine::BoxCollider2D>();
    if (!box) return object->transform()->position().x;
    engine::Bounds b = box->bounds();
    return maxFace ? b.max().x : b.min().x;
}

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// Deactivates every direct child of the HUD.
void HideHud(Hud* hud) {
    if (!hud) return;
    for (engine::Transform* child : hud->transform()->Children()) child->gameObject()->SetActive(false);
}

}  // namespace

float Game::LeftEdgeInnerX() const { return EdgeFace(screenEdgeLeft, true); }
float Game::RightEdgeInnerX() const { return EdgeFace(screenEdgeRight, false); }

// ---------------------------------------------------------------- set-up

void Game::Start() {
    backgroundMusic = GetComponent<engine::AudioSource>();
    if (vudazizEridoDay) vudazizEridoDay->gameObject()->SetActive(false);
    AssetCache::Init(false);
    engine::Application::SetRunInBackground(true);
    instance = this;

    LoadLevel();
    Level* level = Level::instance.Get();
    if (!level) throw std::runtime_error("The battle has no level");

    engine::Time::SetTimeScale(0.0f);
    Hud* hudObject = hud.Get();
    StartOfGameScroll* scroll = hudObject ? hudObject->startOfGameScroll.Get() : nullptr;
    if (scroll) {
        scroll->gameObject()->SetActive(true);
        scroll->Load();
    }

    if (auto starTemplate = engine::Resources::Load("Star")) star = engine::Instantiate(starTemplate);
    if (auto enemyStarTemplate = engine::Resources::Load("EnemyStar"))
        enemyStar = engine::Instantiate(enemyStarTemplate);

    if (engine::Camera* camera = MainCamera())
        pixelsToUnits = camera->ScreenToWorldPoint({1.0f, 1.0f, 0.0f}).x - camera->ScreenToWorldPoint({}).x;

    friendlyTeam = std::make_unique<Team>(screenEdgeLeft.Get(), friendlyWall.Get(), 1, friendlyStatue.Get(),
                                          &level->friendlyTeam);
    enemyTeam = std::make_unique<Team>(screenEdgeRight.Get(), enemyWall.Get(), -1, enemyStatue.Get(),
                                       &level->enemyTeam);
    if (level->levelType == Level::LEVEL_TYPE::LAST_MAN_STANDING) {
        if (friendlyStatue) friendlyStatue->gameObject()->SetActive(false);
        if (enemyStatue) enemyStatue->gameObject()->SetActive(false);
    }
    friendlyTeam->SetEnemy(enemyTeam.get());
    enemyTeam->SetEnemy(friendlyTeam.get());

    InitMines();
    InitBarricades();
    level->LoadAi();

    SetShown(tutorialMessage, false);
    if (hudObject) hudObject->UpdateHud();

    if (CampaignData::IsInTournamentMode()) {
        if (scroll) scroll->gameObject()->SetActive(false);
        // A scaled timer never fires at time scale 0: time runs again before the start.
        engine::Time::SetTimeScale(1.0f);
        Invoke("DelayedStartGame", 0.01f);
    }

    SetUpScrollRect();
    SetCameraPosition(screenEdgeLeft->transform()->position().x, 1.0f);

    switch (level->GetGameType()) {
        case Level::GAME_TYPE::CAMPAIGN:
            VornhalAnalytics::ReportEvent(std::string("Play Classic"));
            if (TamseyManager* publisher = TamseyManager::instance.Get())
                publisher->OnShowAdPlaque("game_fail", 1);
            break;
        case Level::GAME_TYPE::VUDAZIZ_ERIDO:
            VornhalAnalytics::ReportEvent(std::string("Play Vudaziz Erido"));
            break;
        case Level::GAME_TYPE::TOURNAMENT:
            VornhalAnalytics::ReportEvent(std::string("Play Tournament"));
            break;
    }

    SetShown(vudazizEridoCanNotSaveAndQuit, false);
    if (TamseyManager* publisher = TamseyManager::instance.Get()) publisher->GetAllAudio();

    if (closeStartScrollAtOnce && !hasStarted) CloseStartScroll();
}

void Game::LoadLevel() {
    if (engine::GameObject* tagged = engine::GameObject::FindWithTag("Level")) {
        if (Level* level = tagged->GetComponent<Level>()) {
            level->LoadLevel();
            return;
        }
    }
    engine::Log::Info("Load level: " + levelToLoad);
    const std::string path = "Levels/" + levelToLoad;
    auto levelTemplate = engine::Resources::Load(path);
    if (!levelTemplate) throw std::runtime_error("There is no level template " + path);
    engine::GameObject* object = engine::Instantiate(levelTemplate);
    object->SetName(levelToLoad);
    Level* level = object->GetComponent<Level>();
    if (!level) throw std::runtime_error("The level template " + path + " has no Level");
    level->LoadLevel();
}

void Game::CloseStartScroll() {
    Hud* hudObject = hud.Get();
    if (StartOfGameScroll* scroll = hudObject ? hudObject->startOfGameScroll.Get() : nullptr)
        scroll->Close();
    else {
        engine::Time::SetTimeScale(1.0f);
        StartGame();
    }
}

void Game::StartGame() {
    hasStarted = true;
    engine::Log::Info("Build starting units");
    Level* level = Level::instance.Get();
    if (!level || !friendlyTeam || !enemyTeam) return;
    for (Unit::Type type : std::vector<Unit::Type>(level->friendlyTeam.startingUnits))
        friendlyTeam->BuildUnit(type, true);
    for (Unit::Type type : std::vector<Unit::Type>(level->enemyTeam.startingUnits))
        enemyTeam->BuildUnit(type, true);
    if (level->levelType == Level::LEVEL_TYPE::STANDARD)
        for (int i = 0; i < difficultyModifers.extraMiners; ++i)
            enemyTeam->BuildUnit(Unit::Type::MINER, true);
}

void Game::DelayedStartGame() {
    engine::Time::SetTimeScale(1.0f);
    StartGame();
}

// ---------------------------------------------------------------- loops

void Game::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE) && !winningTeam) {
        // Before the start the pause menu would set time running behind the start scroll.
        Hud* hudObject = hud.Get();
        if (hasStarted && hudObject && hudObject->pauseMenu) {
            engine::GameObject* menu = hudObject->pauseMenu.Get();
            menu->SetActive(!menu->activeSelf());
        }
    }
    if (engine::AudioSource* music = backgroundMusic.Get();
        music && music->gameObject()->activeInHierarchy() && music->enabled()) {
        const bool paused = engine::Time::timeScale() == 0.0f;
        if (paused && music->isPlaying()) {
            music->Pause();
            musicHeld = true;
        } else if (!paused && !music->isPlaying() && music->clip) {
            if (musicHeld)
                music->UnPause();
            else
                music->Play();
            musicHeld = false;
        }
    }
}

void Game::FixedUpdate() {
    if (friendlyTeam) friendlyTeam->Update();
    if (enemyTeam) enemyTeam->Update();
}

bool Game::IsPaused() const { return engine::Time::timeScale() == 0.0f; }

// ---------------------------------------------------------------- end of the battle

void Game::Win() {
    if (hasEnded) return;
    Invoke("DelayedWin", 4.0f);
    winningTeam = friendlyTeam.get();
    // Decided before the fall, so that a failing fall cannot decide the battle a second time.
    hasEnded = true;
    StatueFall();
}

void Game::Lose() {
    engine::Log::Info("Lose");
    if (hasEnded) return;
    Invoke("DelayedLose", 3.0f);
    winningTeam = enemyTeam.get();
    hasEnded = true;
    StatueFall();
}

void Game::StatueFall() {
    // The falling statue comes with the statue's death effect; until then it stays standing.
}

void Game::DelayedWin() {
    engine::Log::Info("Battle outcome: win");
    engine::Time::SetTimeScale(0.0f);
    Hud* hudObject = hud.Get();
    HideHud(hudObject);
    if (hudObject) SetShown(hudObject->winScreen, true);
}

void Game::DelayedLose() {
    engine::Log::Info("Battle outcome: loss");
    engine::Time::SetTimeScale(0.0f);
    Hud* hudObject = hud.Get();
    HideHud(hudObject);
    if (hudObject) SetShown(hudObject->defeatScreen, true);
}

void Game::MainMenu() {
    engine::Time::SetTimeScale(1.0f);
    engine::SceneManager::LoadScene("MainMenu");
}

void Game::Restart() {
    engine::Time::SetTimeScale(1.0f);
    engine::SceneManager::LoadScene("Game");
}

std::string Game::FormatTime(int seconds) {
    if (seconds < 0) seconds = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", seconds / 60, seconds % 60);
    return buffer;
}

// ---------------------------------------------------------------- camera and background

void Game::SetUpScrollRect() {
    const float left = LeftEdgeInnerX();
    const float right = RightEdgeInnerX();
    const float w = ScreenWidth();
    const float pixelsW = static_cast<float>(engine::Screen::width());
    const float pixelsH = static_cast<float>(engine::Screen::height());
    if (engine::RectTransform* viewport = backgroundViewPort.Get()) {
        viewport->SetSizeWithCurrentAnchors(engine::RectAxis::HORIZONTAL, pixelsW);
        viewport->SetSizeWithCurrentAnchors(engine::RectAxis::VERTICAL, pixelsH);
    }
    cameraBounds = engine::Bounds({(left + right) / 2.0f, 0.0f, 0.0f}, {right - left - w, 0.0f, 0.0f});
    if (engine::RectTransform* content = backgroundContent.Get()) {
        content->SetSizeWithCurrentAnchors(engine::RectAxis::HORIZONTAL,
                                           w > 0.0f ? (right - left) * pixelsW / w : pixelsW);
        content->SetSizeWithCurrentAnchors(engine::RectAxis::VERTICAL, pixelsH);
        content->SetAnchoredPosition({0.0f, 0.0f});
    }
    if (engine::ScrollRect* scroll = backgroundScrollRect.Get())
        scroll->onValueChanged.AddListener(
            [this](const engine::Vector2& position) { ScrollRectMove(position); });
}

void Game::SetCameraPosition(float position, float lerp) {
    engine::Camera* camera = MainCamera();
    if (!camera) return;
    engine::Transform* t = camera->transform();
    const engine::Vector3 p = t->position();
    const float width = cameraBounds.size().x;
    float x = engine::Mathf::Lerp(p.x, position, lerp);
    float normalised = 0.0f;
    if (width <= 0.0f) {
        // A field no wider than the screen: the camera stays centred on it.
        x = cameraBounds.center.x;
    } else {
        if (x > cameraBounds.max().x)
            x = cameraBounds.max().x;
        else if (x < cameraBounds.min().x)
            x = cameraBounds.min().x;
        normalised = (x - cameraBounds.min().x) / width;
    }
    if (engine::ScrollRect* scroll = backgroundScrollRect.Get())
        scroll->SetNormalizedPosition({normalised, scroll->verticalNormalizedPosition()});
    t->SetPosition({x, p.y, p.z});
}

void Game::ScrollRectMove(engine::Vector2 position) {
    if (winningTeam) return;
    if (UserInterface* ui = UserInterface::instance.Get(); ui && ui->UnitSelected()) return;
    engine::Camera* camera = MainCamera();
    if (!camera) return;
    engine::Transform* t = camera->transform();
    const engine::Vector3 p = t->position();
    const float width = cameraBounds.size().x;
    const float x = width > 0.0f ? cameraBounds.min().x + position.x * width : cameraBounds.center.x;
    t->SetPosition({x, p.y, p.z});
    if (Level* level = Level::instance.Get()) level->UpdateBackgroundParallax();
}

// ---------------------------------------------------------------- mines and barricade

void Game::InitMines() {
    Level* level = Level::instance.Get();
    if (!level || level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::NONE) return;
    if (friendlyTeam) InitMinesForATeam(*friendlyTeam);
    if (level->levelType == Level::LEVEL_TYPE::STANDARD && enemyTeam) InitMinesForATeam(*enemyTeam);
    InitMinesForGoldRush();
}

void Game::InitMinesForATeam(Team& team) {
    Level* level = Level::instance.Get();
    if (!level || !team.castle) return;
    const float c = team.castle->transform()->position().x;
    const float d = static_cast<float>(team.direction);
    auto at = [&](float x, float f) { InitMine({x, DepthY(f), 0.0f}, &team); };
    switch (level->goldDistrubtionType) {
        case Level::GOLD_DISTRIBUTION_TYPE::STANDARD:
            at(c + 10.5f * d, 0.8f);
            at(c + 10.5f * d + 0.25f, 0.2f);
            at(c + 14.0f * d, 0.5f);
            at(c + 17.5f * d, 0.8f);
            break;
        case Level::GOLD_DISTRIBUTION_TYPE::LIMITED:
            at(c + 12.0f * d, 0.6f);
            at(c + 22.5f * d, 0.4f);
            break;
        case Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH:
        case Level::GOLD_DISTRIBUTION_TYPE::NONE:
            break;
    }
}

void Game::InitMinesForGoldRush() {
    Level* level = Level::instance.Get();
    if (!level || level->goldDistrubtionType != Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH) return;
    if (!friendlyStatue || !enemyStatue || !friendlyTeam || !enemyTeam) return;
    const float m =
        (friendlyStatue->transform()->position().x + enemyStatue->transform()->position().x) / 2.0f;
    struct Spot {
        bool friendly;
        float dx;
        float f;
    };
    static constexpr Spot spots[] = {
        {true, -10.5f, 0.2f}, {true, -10.5f, 0.8f}, {false, 10.5f, 0.2f}, {false, 10.5f, 0.8f},
        {true, -1.5f, 0.5f},  {false, 1.5f, 0.5f},  {true, -1.5f, 0.2f},  {false, 1.5f, 0.8f},
        {true, -3.5f, 0.8f},  {false, 3.5f, 0.2f},  {true, -3.5f, 0.2f},  {false, 3.5f, 0.8f},
        {true, -5.5f, 0.4f},  {false, 5.5f, 0.7f},  {true, -4.8f, 0.7f},  {false, 4.8f, 0.4f},
    };
    for (const Spot& s : spots)
        InitMine({m + s.dx, DepthY(s.f), 0.0f}, s.friendly ? friendlyTeam.get() : enemyTeam.get());
}

Mine* Game::InitMine(engine::Vector3 position, Team* team) {
    auto mineTemplate = engine::Resources::Load("Mine");
    if (!mineTemplate) throw std::runtime_error("Missing content template: Mine");
    engine::GameObject* object = engine::Instantiate(mineTemplate, position);
    if (team) {
        engine::Vector3 p = object->transform()->position();
        p.x += team->GetXOffsetFromY(p.x, p.y);
        object->transform()->SetPosition(p);
    }
    Mine* mine = object->GetComponent<Mine>();
    if (mine) mines.emplace_back(mine);
    return mine;
}

void Game::InitBarricades() {
    Level* level = Level::instance.Get();
    if (level && level->hasBarricades) InitBarricade(enemyTeam.get());
}

void Game::InitBarricade(Team* team) {
    engine::Log::Info("Init Barricade");
    engine::GameObject* object = Unit::CreateUnit(Unit::Type::BARRICADE);
    Unit* barricade = object ? object->GetComponent<Unit>() : nullptr;
    if (!barricade) throw std::runtime_error("The barricade has no Unit");
    const float m =
        friendlyStatue && enemyStatue
            ? (friendlyStatue->transform()->position().x + enemyStatue->transform()->position().x) / 2.0f
            : 0.0f;
    object->transform()->SetPosition({m, DepthY(0.5f), 0.0f});
    object->transform()->SetLocalScale({team ? static_cast<float>(team->direction) : 1.0f, 1.0f, 1.0f});
    barricade->Init(nullptr);
    barricades.emplace_back(barricade);
}

// ---------------------------------------------------------------- geometry and helpers

float Game::ScreenWidth() {
    engine::Camera* camera = MainCamera();
    if (!camera) return 0.0f;
    return 2.0f * camera->effectiveOrthographicSize() * camera->aspect();
}

bool Game::IsOnScreen(engine::Vector3 position) {
    engine::Camera* camera = MainCamera();
    if (!camera) return false;
    const float x = camera->transform()->position().x;
    const float half = ScreenWidth() / 2.0f;
    return x - half < position.x && position.x < x + half;
}

engine::GameObject* Game::SpawnEffect(const std::string& effectName, int /*sortingOrder*/,
                                      engine::Vector3 location, const std::string& layer) {
    if (!IsOnScreen(location)) return nullptr;
    engine::GameObject* effect = AssetCache::GetEffect(effectName);
    if (!effect) return nullptr;
    // An effect's picture often sits on a child of its root.
    if (auto* renderer = effect->GetComponentInChildren<engine::Renderer>(true))
        renderer->SetSortingLayerName(layer);
    effect->transform()->SetPosition(location);
    return effect;
}

void Game::SetRenderLayer(engine::GameObject* object, float y) {
    if (!object) return;
    engine::Transform* t = object->transform();
    const engine::Vector3 p = t->position();
    t->SetPosition({p.x, p.y, y});
}

void Game::SetRenderLayer(engine::GameObject* object, engine::GameObject* reference) {
    if (!object) return;
    SetRenderLayer(object, (reference ? reference : object)->transform()->position().y);
}

int Game::layerOrder(float y) { return engine::Mathf::RoundToInt(-100.0f * y); }

float Game::BattlefieldScale(float y) {
    return TOP_SCALE +
           (BOTTOM_SCALE - TOP_SCALE) * (BATTLEFIELD_TOP - y) / (BATTLEFIELD_TOP - BATTLEFIELD_BOTTOM);
}

void Game::PlayRandomSound(const std::vector<SoundEffect>& sounds) {
    if (sounds.empty()) return;
    const SoundEffect& chosen =
        sounds[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(sounds.size())))];
    engine::Camera* camera = MainCamera();
    if (chosen.clip)
        engine::AudioSource::PlayClipAtPoint(
            chosen.clip, camera ? camera->transform()->position() : engine::Vector3{}, chosen.volume);
}
