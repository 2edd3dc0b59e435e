/*
 * Runs one battle from the scene's start to the change to the next scene. Start loads the level,
 * stops time, builds the two teams on the level's data and places mines and barricade; StartGame
 * later builds the starting units. From then on FixedUpdate steps the teams, while Update handles
 * Escape and the music. Win or Lose records the winning team once, and after a delay DelayedWin or
 * DelayedLose stops time and ends the battle by game type. Quit picks the next scene from that
 * same winning team and game type.
 */
#include "game/battle/Game.hpp"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "engine/audio/AudioSource.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/content/Template.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/GraphicRaycaster.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/Hud.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/Mine.hpp"
#include "game/battle/StartOfGameScroll.hpp"
#include "game/battle/Statue.hpp"
#include "game/battle/StatueDeath.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/UserInterface.hpp"
#include "game/battle/WinMenu.hpp"
#include "game/frontend/FadeOutIn.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/frontend/UnitUnlocked.hpp"
#include "game/modes/Personality.hpp"
#include "game/modes/TournamentData.hpp"
#include "game/modes/VudazizErido.hpp"
#include "game/modes/VudazizEridoData.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/LootBoxData.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/TamseyManager.hpp"
#include "game/services/VornhalAnalytics.hpp"

ENGINE_REGISTER(Game);

// Static, so the choice outlives the scene: when Restart loads "Game" again, LoadLevel builds its
// path from the same name.
std::string Game::levelToLoad = "Level1";
engine::Handle<Personality> Game::personalityToLoad;
engine::Handle<Game> Game::instance;
bool Game::closeStartScrollAtOnce = false;

// Repeats the starting values above; a new static of Game needs its line here too, or it would
// keep its value across a reset.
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
    // Invoke passes DelayedStartGame, DelayedWin and DelayedLose as strings, so a name changed
    // here must change in those calls as well.
    r.method("StartGame", &Game::StartGame);
    r.method("DelayedStartGame", &Game::DelayedStartGame);
    r.method("DelayedWin", &Game::DelayedWin);
    r.method("DelayedLose", &Game::DelayedLose);
    r.method("MainMenu", &Game::MainMenu);
    r.method("Restart", &Game::Restart);
    r.method("ShowUnlockOrQuit", &Game::ShowUnlockOrQuit);
    r.method("Quit", &Game::Quit);
    r.method("SaveAndQuitForVudazizErido", &Game::SaveAndQuitForVudazizErido);
    r.method("OpenShop", &Game::OpenShop);
    r.method("CloseShop", &Game::CloseShop);
}

// Defaulted in this file because the smart pointers to the two teams need the complete Team type
// to delete it, and Team.hpp is included here.
Game::Game() = default;
Game::~Game() = default;

namespace {

engine::Camera* MainCamera() { return engine::Camera::main(); }

// The world x of one side of a screen edge's box. The field lies between the sides that face each
// other, so the left edge is asked for its greatest x and the right edge for its least. An edge
// without a box counts as a line at its own position; a missing edge ends the set-up with an
// exception.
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
    // The end-of-battle methods call this before they show their own screen, because a screen that
    // is a direct child of the HUD is switched off here too.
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
    // Set before LoadLevel, so that code run by the level's loading can already reach this battle
    // through Game::instance.
    instance = this;

    // Has to come before the teams: each Team is given a pointer to its half of the level's data,
    // and the level type decides about statues, mines and barricades further down.
    LoadLevel();
    Level* level = Level::instance.Get();
    if (!level) throw std::runtime_error("The battle has no level");

    // Time stands still until the start. The tournament branch below, and CloseStartScroll when
    // there is no scroll, set it running again themselves.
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

    // The world x of screen pixel 1 less that of pixel 0 is the world width of one pixel: a view
    // 16 units wide on 1920 pixels gives about 0.0083.
    if (engine::Camera* camera = MainCamera())
        pixelsToUnits = camera->ScreenToWorldPoint({1.0f, 1.0f, 0.0f}).x - camera->ScreenToWorldPoint({}).x;

    // The 1 and -1 are the directions in which the sides advance along x. Other code multiplies by
    // them, as InitMinesForATeam does to place mines on the field side of either castle.
    friendlyTeam = std::make_unique<Team>(screenEdgeLeft.Get(), friendlyWall.Get(), 1, friendlyStatue.Get(),
                                          &level->friendlyTeam);
    enemyTeam = std::make_unique<Team>(screenEdgeRight.Get(), enemyWall.Get(), -1, enemyStatue.Get(),
                                       &level->enemyTeam);
    // The teams already hold their statues at this point; they are only switched off, and
    // StatueFall tests for that before it shows a fall.
    if (level->levelType == Level::LEVEL_TYPE::LAST_MAN_STANDING) {
        if (friendlyStatue) friendlyStatue->gameObject()->SetActive(false);
        if (enemyStatue) enemyStatue->gameObject()->SetActive(false);
    }
    // Linked only once both exist. Game owns the teams and they know each other by plain pointer;
    // StatueFall follows this link from the winner to the loser.
    friendlyTeam->SetEnemy(enemyTeam.get());
    enemyTeam->SetEnemy(friendlyTeam.get());

    // Mines read the teams' castles and directions, and the barricade takes its facing from the
    // enemy team, so neither step can move above the team set-up.
    InitMines();
    InitBarricades();
    level->LoadAi();

    SetShown(tutorialMessage, false);
    if (hudObject) hudObject->UpdateHud();

    if (CampaignData::IsInTournamentMode()) {
        if (scroll) scroll->gameObject()->SetActive(false);
        // A scaled timer never fires at time scale 0: time runs again before the start.
        engine::Time::SetTimeScale(1.0f);
        // The short delay lets the rest of Start, with the scroll area and the camera, finish
        // before any unit is built.
        Invoke("DelayedStartGame", 0.01f);
    }

    // This computes cameraBounds, which SetCameraPosition clamps against, so the order matters.
    // The camera is then sent to the left edge's x with a lerp of 1, a full jump, and the clamp
    // leaves it at the leftmost allowed place.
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

    // Kept at the end because CloseStartScroll may call StartGame at once, and that needs the
    // finished teams.
    if (closeStartScrollAtOnce && !hasStarted) CloseStartScroll();
}

// A Level already in the scene under the tag "Level" wins over levelToLoad. Otherwise the name
// becomes a template path, "Level1" giving "Levels/Level1", and a missing template or one without
// a Level component throws, since no battle can be set up without it.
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
    // With a scroll present, the start is left to its Close; without one, this method sets time
    // running and starts the battle itself.
    if (StartOfGameScroll* scroll = hudObject ? hudObject->startOfGameScroll.Get() : nullptr)
        scroll->Close();
    else {
        engine::Time::SetTimeScale(1.0f);
        StartGame();
    }
}

void Game::StartGame() {
    // From here on Escape may open the pause menu, and Start's last step no longer closes the
    // scroll.
    hasStarted = true;
    engine::Log::Info("Build starting units");
    Level* level = Level::instance.Get();
    if (!level || !friendlyTeam || !enemyTeam) return;
    // Both loops run over a copy of the list, so a BuildUnit that changed the level's own list
    // could not invalidate the iteration.
    for (Unit::Type type : std::vector<Unit::Type>(level->friendlyTeam.startingUnits))
        friendlyTeam->BuildUnit(type, true);
    for (Unit::Type type : std::vector<Unit::Type>(level->enemyTeam.startingUnits))
        enemyTeam->BuildUnit(type, true);
    // The difficulty's additional miners go to the enemy alone, and only in a standard level.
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
    // Ignored once there is a winner, so the pause menu cannot open over the end of the battle.
    // IsShopOpen also covers the time while the shop is still loading.
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE) && !winningTeam) {
        // Before the start the pause menu would set time running behind the start scroll.
        Hud* hudObject = hud.Get();
        if (hasStarted && hudObject && hudObject->pauseMenu && !IsShopOpen()) {
            engine::GameObject* menu = hudObject->pauseMenu.Get();
            menu->SetActive(!menu->activeSelf());
        }
    }
    // The music follows the time scale rather than any single menu: scale 0 pauses it, any other
    // value lets it sound. The enabled() test matters after Quit, which disables the source;
    // without it this code could start the music again on a later frame.
    if (engine::AudioSource* music = backgroundMusic.Get();
        music && music->gameObject()->activeInHierarchy() && music->enabled()) {
        const bool paused = engine::Time::timeScale() == 0.0f;
        if (paused && music->isPlaying()) {
            music->Pause();
            musicHeld = true;
        } else if (!paused && !music->isPlaying() && music->clip) {
            // musicHeld tells a pause made here from music that has not begun or has run out. The
            // first resumes at the same place, the others play from the beginning.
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

// True for every stop at scale 0, so also for the wait before the start, the open shop and the end
// screens, not just the pause menu.
bool Game::IsPaused() const { return engine::Time::timeScale() == 0.0f; }

// ---------------------------------------------------------------- end of the battle

void Game::Win() {
    // The first result stands: a Lose or a second Win that arrives during the delay returns
    // without effect, so the end is scheduled only once.
    if (hasEnded) return;
    Invoke("DelayedWin", DELAYED_WIN_SECONDS);
    // Must be set before StatueFall, which finds the losing side through it. Update and
    // ScrollRectMove also test it to stop Escape and background scrolling.
    winningTeam = friendlyTeam.get();
    // Decided before the fall, so that a failing fall cannot decide the battle a second time.
    hasEnded = true;
    StatueFall();
}

void Game::Lose() {
    engine::Log::Info("Lose");
    if (hasEnded) return;
    Invoke("DelayedLose", DELAYED_LOSE_SECONDS);
    winningTeam = enemyTeam.get();
    hasEnded = true;
    StatueFall();
    Level* level = Level::instance.Get();
    if (level && level->GetGameType() == Level::GAME_TYPE::TOURNAMENT)
        if (Personality* opponent = level->personality.Get()) opponent->Say(opponent->aiWon);
}

// Puts the loser's own statue under the StatueDeath effect instead of showing a copy, so the
// statue moves with the effect's statueParent. A missing effect or parent leaves the statue where
// it stands, and the battle's end goes on, since Win and Lose have already scheduled it.
void Game::StatueFall() {
    Level* level = Level::instance.Get();
    if (level && level->GetGameType() == Level::GAME_TYPE::VUDAZIZ_ERIDO && winningTeam &&
        winningTeam == enemyTeam.get()) {
        engine::Log::Info("No statue fall if in vudaziz erido mode and has lost");
        return;
    }
    Team* loser = winningTeam ? winningTeam->enemyTeam : nullptr;
    Statue* statue = loser ? loser->statue.Get() : nullptr;
    // A statue put away for the battle (last man standing) has no fall to show.
    if (!statue || !statue->gameObject()->activeInHierarchy()) return;
    engine::GameObject* effect = AssetCache::GetEffect("StatueDeath");
    if (!effect) return;
    engine::Transform* statueTransform = statue->transform();
    const engine::Vector3 at = statueTransform->position();
    float x = at.x;
    // The effect is centred on the collider's middle in x, because the statue's own position need
    // not lie there; y stays the statue's.
    if (auto* collider = statue->GetComponent<engine::Collider2D>()) x = collider->bounds().center.x;
    effect->transform()->SetPosition({x, at.y, at.z});
    // With the effect as its own reference, its z becomes its y, replacing the z given in the line
    // above.
    SetRenderLayer(effect, effect);
    StatueDeath* death = effect->GetComponent<StatueDeath>();
    engine::Transform* parent = death && death->statueParent ? death->statueParent.Get() : nullptr;
    if (!parent) {
        engine::Log::Error("The effect StatueDeath has no statueParent: the statue stays standing");
        return;
    }
    // The true keeps the statue's world position while its parent changes, so it does not jump
    // when the fall begins.
    statueTransform->SetParent(parent, true);
}

namespace {

// A term without a translation is shown as it is, so a level's winMessage may be either a term or
// plain text.
std::string Translated(const std::string& term) {
    std::string text = engine::Localization::GetTranslation(term);
    return text.empty() ? term : text;
}

const char* TrueOrFalse(bool value) { return value ? "True" : "False"; }

void SetText(const engine::Handle<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

void SetTextShown(const engine::Handle<engine::Text>& text, bool shown) {
    if (engine::Text* t = text.Get()) t->gameObject()->SetActive(shown);
}

// Time of the battle and the gems text, as every win screen shows them.
void FillTimeAndGems(WinMenu* winMenu) {
    if (!winMenu) return;
    SetText(winMenu->timeText, Game::FormatTime(Game::SecondsSinceSceneLoaded()));
    SetText(winMenu->gemsText, "0");
}

std::string LowerCase(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

int Game::SecondsSinceSceneLoaded() {
    const float seconds = engine::Time::timeSinceLevelLoad();
    // Written as a negated comparison so that a value that is not a number gives 0 as well. The
    // cap below keeps the cast within the range of int; 125.8 s becomes 125.
    if (!(seconds > 0.0f)) return 0;
    return seconds < 2.0e9f ? static_cast<int>(seconds) : 2000000000;
}

void Game::GrantGems() {
    Hud* hudObject = hud.Get();
    // The fly-in looks for its landing pad and gem text on the shown win screen.
    if (hudObject) SetShown(hudObject->winScreen, true);
    gemReward = ShopData::GenerateGems(SecondsSinceSceneLoaded(), CampaignData::difficulty);
    // Saved at once, before any later step of the win can change the scene.
    CampaignData::Save();
    // Hidden again so that the caller decides: most wins show the screen right after, but the win
    // that completes the campaign goes to EndOfGame without it.
    if (hudObject) SetShown(hudObject->winScreen, false);
}

// Puts the win screen's mode-dependent parts into their common state, then hands over by game
// type. A missing WinMenu is only logged: the three handlers accept null and still give the
// rewards and move the progress on, so a broken screen costs no win.
void Game::DelayedWin() {
    Hud* hudObject = hud.Get();
    engine::GameObject* screen = hudObject ? hudObject->winScreen.Get() : nullptr;
    WinMenu* winMenu = screen ? screen->GetComponent<WinMenu>() : nullptr;
    if (!winMenu) engine::Log::Error("The win screen has no WinMenu");
    if (hudObject) SetShown(hudObject->personalityMessage, false);
    if (winMenu) {
        SetShown(winMenu->endlessBackground, false);
        SetTextShown(winMenu->gemsEndlessText, false);
        SetShown(winMenu->gemLandingPadTournament, false);
    }
    Level* level = Level::instance.Get();
    if (!level) return;
    switch (level->GetGameType()) {
        case Level::GAME_TYPE::CAMPAIGN:
            DelayedCampaignWin(winMenu);
            break;
        case Level::GAME_TYPE::TOURNAMENT:
            DelayedTournamentWin(winMenu);
            break;
        case Level::GAME_TYPE::VUDAZIZ_ERIDO:
            DelayedVudazizEridoWin(winMenu);
            break;
    }
}

void Game::DelayedCampaignWin(WinMenu* winMenu) {
    Hud* hudObject = hud.Get();
    Level* level = Level::instance.Get();
    if (winMenu) {
        SetShown(winMenu->titleText, true);
        SetShown(winMenu->tournamentModeProfiles, false);
    }
    // This flag and levelWon are read before NextLevel, which moves the campaign on. Read
    // afterwards, the event and the play time could be credited to the wrong state.
    const bool wasFinished = CampaignData::isCampaignFinished;
    engine::Log::Info(std::string("Was campaign already finished: ") + TrueOrFalse(wasFinished));
    const int levelWon = CampaignData::level;
    if (!wasFinished && levelWon >= 1 && levelWon <= static_cast<int>(CampaignData::levels.size()))
        VornhalAnalytics::ReportEvent("Finish Level " + std::to_string(levelWon));
    const bool stillGoing = CampaignData::NextLevel();
    engine::Log::Info(std::string("Is not finished campaign: ") + TrueOrFalse(stillGoing));
    if (!wasFinished) {
        const auto seconds = engine::Time::timeSinceLevelLoad();
        // time collects won battles only, while totalTime also takes lost and restarted ones
        // through AddPlayTimeToTotalOnce. A loss after 200 s followed by a win after 300 s adds
        // 300 to time and 500 to totalTime. Battles replayed after the campaign is finished count
        // in neither.
        CampaignData::time += seconds;
        CampaignData::totalTime += seconds;
    }
    // The win counts this battle's time; nothing after it (a restart) may count it again.
    hasCountedPlayTime = true;

    engine::Time::SetTimeScale(0.0f);
    VornhalAnalytics::ReportEvent(std::string("Level Completed"));
    HideHud(hudObject);
    GrantGems();

    // The other branch runs only for the win that completes the campaign. A replay in a finished
    // campaign gets the ordinary win screen even when NextLevel reports that nothing is left.
    if (stillGoing || wasFinished) {
        if (hudObject) SetShown(hudObject->winScreen, true);
        LootBoxData::AwardStars(LootBoxData::STARS_FOR_CAMPAIGN);
        FillTimeAndGems(winMenu);
        if (winMenu && level) SetText(winMenu->winMessageText, Translated(level->winMessage));
        FadeOutIn::StartFadeOutOfTagged();
    } else {
        switch (CampaignData::difficulty) {
            case 0:
                AchievementsData::Unlock(AchievementsData::AchievementType::FINISH_NORMAL);
                break;
            case 1:
                AchievementsData::Unlock(AchievementsData::AchievementType::FINISH_HARD);
                break;
            case 2:
                AchievementsData::Unlock(AchievementsData::AchievementType::FINISH_INSANE);
                break;
            default:
                break;
        }
        LootBoxData::AwardStars(LootBoxData::STARS_FOR_COMPLETING_CAMPAIGN);
        if (CampaignData::upgradePoints == 24)
            AchievementsData::Unlock(AchievementsData::AchievementType::DONT_NEED_NO_UPGRADES);
        // Saved before the scene change begins, so that the progress is stored by the time
        // EndOfGame loads.
        CampaignData::Save();
        LoadScene("EndOfGame");
    }
    CampaignData::Save();
}

void Game::DelayedTournamentWin(WinMenu* winMenu) {
    engine::Log::Info("Won a tournament level");
    Hud* hudObject = hud.Get();
    Level* level = Level::instance.Get();
    Personality* opponent = level ? level->personality.Get() : nullptr;
    if (engine::GameObject* profiles = winMenu ? winMenu->tournamentModeProfiles.Get() : nullptr) {
        const std::string wanted = opponent ? LowerCase(engine::EnumToString(opponent->type)) : std::string();
        // Shows the one profile whose object name equals the opponent's type name, ignoring case,
        // and hides the rest. Without an opponent all of them are hidden.
        for (engine::Transform* child : profiles->transform()->Children())
            child->gameObject()->SetActive(opponent && LowerCase(child->gameObject()->name()) == wanted);
    }
    // Has to run before HasWonTournament is asked, so that the win of the last round earns the
    // tournament's award and not that of a single round.
    TournamentData::ProgressToNextRound();
    LootBoxData::AwardStars(TournamentData::HasWonTournament() ? LootBoxData::STARS_FOR_WINNING_TOURNAMNET
                                                               : LootBoxData::STARS_FOR_TOURNAMNET);
    HideHud(hudObject);
    engine::Time::SetTimeScale(0.0f);
    GrantGems();
    if (hudObject) SetShown(hudObject->winScreen, true);
    if (winMenu) {
        SetShown(winMenu->titleText, false);
        SetShown(winMenu->tournamentModeProfiles, true);
    }
    FillTimeAndGems(winMenu);
    if (winMenu && opponent && !opponent->aiLost.empty()) {
        // The index relies on Range leaving out its upper end: with 3 lines it has to be 0, 1 or
        // 2. The test for an empty list above keeps the index off a list with no lines.
        const auto pick =
            static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(opponent->aiLost.size())));
        SetText(winMenu->winMessageText, opponent->aiLost[pick]);
    }
    FadeOutIn::StartFadeOutOfTagged();
}

void Game::DelayedVudazizEridoWin(WinMenu* winMenu) {
    engine::Log::Info("Won an vudaziz erido day");
    Hud* hudObject = hud.Get();
    LootBoxData::AwardStars(LootBoxData::STARS_FOR_VUDAZIZ_ERIDO);
    // Turns on the parts that DelayedWin has just switched off and hides the ordinary gem and time
    // texts, as this mode has its own gem text and landing pad.
    if (winMenu) {
        SetShown(winMenu->endlessBackground, true);
        SetTextShown(winMenu->gemsEndlessText, true);
        SetShown(winMenu->gemLandingPadTournament, true);
        SetShown(winMenu->titleText, true);
        SetTextShown(winMenu->gemsText, false);
        SetTextShown(winMenu->timeText, false);
        SetShown(winMenu->gemLandingPad, false);
        SetShown(winMenu->tournamentModeProfiles, false);
    }
    HideHud(hudObject);
    CampaignData::upgradePoints += 2;
    CampaignData::Save();
    engine::Time::SetTimeScale(0.0f);
    GrantGems();
    if (hudObject) SetShown(hudObject->winScreen, true);
    if (winMenu) {
        // The stored count covers all nights, so this battle's share is the difference: 130 in
        // total with 100 before the battle shows 30 for this night and 130 in all.
        const int total = VudazizEridoData::_zombiesKilled();
        SetText(winMenu->winMessageText, std::to_string(total - VudazizErido::zombiesKilledBefore) + " " +
                                             Translated("deads_killed_this_night") + "\n" +
                                             std::to_string(total) + " " + Translated("deads_killed_total"));
        SetShown(winMenu->titleText, false);
    }
    FillTimeAndGems(winMenu);
    FadeOutIn::StartFadeOutOfTagged();
}

void Game::AddPlayTimeToTotalOnce() {
    // A lost battle that is then restarted reaches this method twice, first from DelayedLose and
    // then from Restart. The flag makes the second call do nothing, and a campaign win sets it
    // too.
    if (hasCountedPlayTime) return;
    hasCountedPlayTime = true;
    if (CampaignData::isCampaignFinished) return;
    CampaignData::totalTime += engine::Time::timeSinceLevelLoad();
    CampaignData::Save();
}

void Game::DelayedLose() {
    engine::Time::SetTimeScale(0.0f);
    Hud* hudObject = hud.Get();
    HideHud(hudObject);
    Level* level = Level::instance.Get();
    if (!level) return;
    // Only a campaign loss waits on its defeat screen for the player. The other two modes go
    // straight on to Quit, which reads the loss from winningTeam.
    switch (level->GetGameType()) {
        case Level::GAME_TYPE::CAMPAIGN:
            AddPlayTimeToTotalOnce();
            if (hudObject) SetShown(hudObject->defeatScreen, true);
            break;
        case Level::GAME_TYPE::TOURNAMENT:
            TournamentData::FinishTournament();
            Quit();
            break;
        case Level::GAME_TYPE::VUDAZIZ_ERIDO:
            if (hudObject) SetShown(hudObject->vudazizEridoDefeatScreen, true);
            Quit();
            break;
    }
}

void Game::ShowUnlockOrQuit() {
    // Read after DelayedCampaignWin has called NextLevel, so it is the level the campaign has
    // moved on to. Five numbers bring an unlock; any other goes straight to Quit.
    const int level = CampaignData::level;
    using Kind = UnitUnlocked::UnitType;
    std::vector<Kind> kinds;
    switch (level) {
        case 2:
            kinds = {Kind::ARCHER, Kind::CASTLE_ARCHER};
            break;
        case 4:
            kinds = {Kind::ZAZUVEVERO};
            break;
        case 5:
            kinds = {Kind::REVORAZO};
            break;
        case 7:
            kinds = {Kind::VUDARERO};
            break;
        case 10:
            kinds = {Kind::GIANT};
            break;
        default:
            Quit();
            return;
    }
    engine::Log::Info("Show unlock: " + std::to_string(level));
    // Level 2 queues two kinds, so the list must be filled before the menu is shown. Quit is not
    // called on this path: the unlock menu takes the win screen's place and the battle scene stays
    // loaded.
    for (Kind kind : kinds) UnitUnlocked::AddUnitToUnlock(kind);
    Hud* hudObject = hud.Get();
    if (hudObject) {
        SetShown(hudObject->unitUnlockedMenu, true);
        SetShown(hudObject->winScreen, false);
    }
}

// Leaves through the loading screen, which stays up for at least MINIMUM_LOADING_TIME. Restart in
// the campaign uses the SceneManager directly and skips it.
void Game::LoadScene(const std::string& sceneName) {
    StartCoroutine(LoadingScreen::LoadLevel(sceneName, true, LoadingScreen::MINIMUM_LOADING_TIME));
}

// Leaves a decided battle. It silences everything, then chooses the scene from the game type and
// from whether the enemy team won; a battle without a level is treated as a campaign one.
void Game::Quit() {
    if (TamseyManager* publisher = TamseyManager::instance.Get()) publisher->OnShowAdPlaque("extra_win", 1);
    engine::Time::SetTimeScale(0.0f);
    // Disabled rather than just stopped, because Update plays an enabled source again whenever
    // time is running.
    if (engine::AudioSource* music = backgroundMusic.Get()) music->SetEnabled(false);
    // Every source still sounding, the kept sound player's too.
    for (engine::AudioSource* source : engine::GameObject::FindObjectsOfType<engine::AudioSource>())
        if (source->isPlaying()) source->Stop();
    const bool lost = winningTeam && winningTeam == enemyTeam.get();
    Level* level = Level::instance.Get();
    const Level::GAME_TYPE type = level ? level->GetGameType() : Level::GAME_TYPE::CAMPAIGN;
    switch (type) {
        case Level::GAME_TYPE::VUDAZIZ_ERIDO:
            if (lost) {
                // A loss ends the run: the old one is closed before a new one is begun, and the
                // summary scene follows. A won night leads to the armory instead.
                VudazizEridoData::Finish();
                VudazizEridoData::StartNewVudazizEridoCampaign();
                LoadScene("EndOfDeads");
            } else {
                LoadScene("Armory");
            }
            break;
        case Level::GAME_TYPE::CAMPAIGN:
            CampaignProgressToNextScreen();
            break;
        case Level::GAME_TYPE::TOURNAMENT: {
            // Comes before the state is read, so that a lost tournament is judged by its finished
            // state and not as one still in progress.
            if (lost) TournamentData::FinishTournament();
            TamseyManager* publisher = TamseyManager::instance.Get();
            const TournamentData::STATE state = TournamentData::GetTournamentState();
            // The video is offered only when ads are not disabled, one is ready, and the
            // tournament goes on or has been won. In every other case the next scene loads at
            // once.
            if (!ShopData::hasDisabledAds && publisher && publisher->CheckAdReady("level_win_mfzs") &&
                (state == TournamentData::STATE::IN_PROGRESS || TournamentData::HasWonTournament())) {
                // The callback can arrive after this battle is gone, so it holds a handle instead
                // of this; the handle then gives null and nothing is loaded.
                engine::Handle<Game> self(this);
                // Only a watched video leads on; otherwise the screen stays for another press.
                publisher->OnShowAd("level_win_mfzs", [self] {
                    if (Game* game = self.Get()) game->LoadScene("Tournament");
                });
            } else {
                LoadScene("Tournament");
            }
            break;
        }
    }
}

void Game::CampaignProgressToNextScreen() {
    const bool lost = winningTeam && winningTeam == enemyTeam.get();
    // A win in an unfinished campaign leads to the armory; a loss, or any battle in a finished
    // campaign, leads to the map.
    LoadScene(CampaignData::isCampaignFinished || lost ? "Map" : "Armory");
}

void Game::MainMenu() {
    engine::Time::SetTimeScale(1.0f);
    LoadScene("MainMenu");
}

void Game::Restart() {
    engine::Time::SetTimeScale(1.0f);
    Level* level = Level::instance.Get();
    const Level::GAME_TYPE type = level ? level->GetGameType() : Level::GAME_TYPE::CAMPAIGN;
    switch (type) {
        case Level::GAME_TYPE::CAMPAIGN:
            // The abandoned battle's time is added before the reload, because the reload starts
            // timeSinceLevelLoad again from zero.
            AddPlayTimeToTotalOnce();
            engine::SceneManager::LoadScene("Game");
            break;
        case Level::GAME_TYPE::TOURNAMENT:
            // A tournament battle cannot be repeated: restarting gives the tournament up and
            // returns to its screen.
            TournamentData::FinishTournament();
            LoadScene("Tournament");
            break;
        case Level::GAME_TYPE::VUDAZIZ_ERIDO:
            // This mode has no restart; the call only sets time running again.
            break;
    }
}

void Game::SaveAndQuitForVudazizErido() {
    // Leaving is allowed only early in the battle. From VUDAZIZ_ERIDO_SAVE_AND_QUIT_SECONDS on,
    // the player gets the notice instead and stays in the battle.
    if (engine::Time::timeSinceLevelLoad() < VUDAZIZ_ERIDO_SAVE_AND_QUIT_SECONDS)
        LoadScene("VudazizEridoPlay");
    else
        SetShown(vudazizEridoCanNotSaveAndQuit, true);
}

// Covers both the loading and the time the shop object exists. CloseShop does not clear the
// handle, so the shop counts as open until its object is gone.
bool Game::IsShopOpen() const { return isLoadingShop || static_cast<bool>(shop); }

void Game::OpenShop() {
    if (IsShopOpen()) {
        engine::Log::Info("The shop is already open");
        return;
    }
    engine::Time::SetTimeScale(0.0f);
    // Set before the coroutine starts, so that a second press while the template loads is turned
    // away by IsShopOpen.
    isLoadingShop = true;
    StartCoroutine(LoadShopAsync());
}

// Waits by frames and not by scaled seconds, because OpenShop has already set the time scale to 0
// and a scaled wait would not end.
engine::Routine Game::LoadShopAsync() {
    isLoadingShop = true;
    LoadingScreen::ShowLoadingScreen();
    auto request = engine::Resources::LoadAsync(SHOP_TEMPLATE);
    while (request && !request->isDone()) co_await engine::NextFrame{};
    // Cleared on success and failure alike, so that a failed load can be tried again. On success
    // the shop is created without another wait, so no frame passes in which it looks closed.
    isLoadingShop = false;
    auto shopTemplate = request ? request->Get<engine::Template>() : nullptr;
    if (!shopTemplate) {
        // No shop to show: the battle goes on as before.
        engine::Log::Error(std::string("Missing content template: ") + SHOP_TEMPLATE);
        LoadingScreen::HideLoadingScreen();
        engine::Time::SetTimeScale(1.0f);
        co_return;
    }
    shop = engine::Instantiate(shopTemplate);
    // Keeps clicks from reaching the HUD beneath the shop; CloseShop enables the same raycaster
    // again. The search includes inactive children, so both calls find it even when its object is
    // switched off.
    if (Hud* hudObject = hud.Get())
        if (auto* raycaster = hudObject->GetComponentInChildren<engine::GraphicRaycaster>(true))
            raycaster->SetEnabled(false);
}

void Game::CloseShop() {
    engine::Time::SetTimeScale(1.0f);
    if (Hud* hudObject = hud.Get())
        if (auto* raycaster = hudObject->GetComponentInChildren<engine::GraphicRaycaster>(true))
            raycaster->SetEnabled(true);
}

std::string Game::FormatTime(int seconds) {
    if (seconds < 0) seconds = 0;
    char buffer[32];
    // Minutes are not folded into hours: 3725 s prints as 62:05. Even the largest int needs only
    // 11 characters, well within the buffer.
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
    // The range for the camera's centre, not for its view: the field less one screen width. With
    // inner edges at -30 and 30 and a view 16 wide, it runs from -22 to 22, and at 22 the view
    // ends exactly at 30.
    cameraBounds = engine::Bounds({(left + right) / 2.0f, 0.0f, 0.0f}, {right - left - w, 0.0f, 0.0f});
    if (engine::RectTransform* content = backgroundContent.Get()) {
        // Gives the content the field's width in pixels at the camera's scale: 60 units at 1920
        // pixels per 16 units make 7200. Scrolling it from end to end thus matches the camera's
        // full range. The test avoids a division by zero when there is no camera.
        content->SetSizeWithCurrentAnchors(engine::RectAxis::HORIZONTAL,
                                           w > 0.0f ? (right - left) * pixelsW / w : pixelsW);
        content->SetSizeWithCurrentAnchors(engine::RectAxis::VERTICAL, pixelsH);
        content->SetAnchoredPosition({0.0f, 0.0f});
    }
    // Added after the resizing, so that the set-up itself does not move the camera through
    // ScrollRectMove. A second call of this method would add a second listener.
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
    // lerp is the share of the way covered by this call, and the clamp follows it. From 0 toward
    // 30 with 0.5 gives 15; in bounds of -22 to 22 the scroll position is then 37 / 44, about
    // 0.84.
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
    // Keeps the background's scroll position in step with the camera, so that the next drag
    // continues from here.
    if (engine::ScrollRect* scroll = backgroundScrollRect.Get())
        scroll->SetNormalizedPosition({normalised, scroll->verticalNormalizedPosition()});
    // Set directly as well, because ScrollRectMove ignores changes once there is a winner or while
    // a unit is selected.
    t->SetPosition({x, p.y, p.z});
}

// The reverse of SetCameraPosition: turns a scroll position from 0 to 1 into a camera x. After the
// battle is decided or while a unit is selected, scrolling must not pull the camera away, so the
// call is dropped.
void Game::ScrollRectMove(engine::Vector2 position) {
    if (winningTeam) return;
    if (UserInterface* ui = UserInterface::instance.Get(); ui && ui->UnitSelected()) return;
    engine::Camera* camera = MainCamera();
    if (!camera) return;
    engine::Transform* t = camera->transform();
    const engine::Vector3 p = t->position();
    const float width = cameraBounds.size().x;
    // In bounds of -22 to 22 a position of 0.25 gives -11. A field no wider than the screen has no
    // range, and the camera stays at its centre.
    const float x = width > 0.0f ? cameraBounds.min().x + position.x * width : cameraBounds.center.x;
    t->SetPosition({x, p.y, p.z});
    // Follows the camera's move, so that the parallax is updated for the new place and does not
    // lag a step behind.
    if (Level* level = Level::instance.Get()) level->UpdateBackgroundParallax();
}

// ---------------------------------------------------------------- mines and barricade

void Game::InitMines() {
    Level* level = Level::instance.Get();
    if (!level || level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::NONE) return;
    if (friendlyTeam) InitMinesForATeam(*friendlyTeam);
    // Outside standard levels the enemy gets no mines of its own from this step.
    if (level->levelType == Level::LEVEL_TYPE::STANDARD && enemyTeam) InitMinesForATeam(*enemyTeam);
    InitMinesForGoldRush();
}

void Game::InitMinesForATeam(Team& team) {
    Level* level = Level::instance.Get();
    if (!level || !team.castle) return;
    const float c = team.castle->transform()->position().x;
    const float d = static_cast<float>(team.direction);
    // x is a distance from the castle toward the field, f the place across the field's depth that
    // DepthY turns into a y. With the castle at -28 and direction 1, the offset 10.5 gives -17.5;
    // at 28 with direction -1 it gives 17.5.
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
        // A gold rush has no mines by the castles; InitMinesForGoldRush places them around the
        // middle.
        case Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH:
        case Level::GOLD_DISTRIBUTION_TYPE::NONE:
            break;
    }
}

void Game::InitMinesForGoldRush() {
    Level* level = Level::instance.Get();
    if (!level || level->goldDistrubtionType != Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH) return;
    if (!friendlyStatue || !enemyStatue || !friendlyTeam || !enemyTeam) return;
    // The spots are measured from the midpoint between the statues, so this layout needs both.
    // Statues at -20 and 24 give 2, and offsets of -10.5 and 10.5 then lie at -8.5 and 12.5.
    const float m =
        (friendlyStatue->transform()->position().x + enemyStatue->transform()->position().x) / 2.0f;
    struct Spot {
        bool friendly;
        float dx;
        float f;
    };
    // Eight spots for each side, the friendly ones left of the middle and the enemy's right of it.
    // The side only selects the team whose offset InitMine applies.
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
    // The team serves only to shift the mine along x by that team's offset for its y; without a
    // team the given position stands.
    if (team) {
        engine::Vector3 p = object->transform()->position();
        p.x += team->GetXOffsetFromY(p.x, p.y);
        object->transform()->SetPosition(p);
    }
    Mine* mine = object->GetComponent<Mine>();
    // Only objects with a Mine component enter the list; for a template without one the method
    // returns null.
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
    // A direction of -1 mirrors the picture, so that the barricade faces the way the enemy side
    // does.
    object->transform()->SetLocalScale({team ? static_cast<float>(team->direction) : 1.0f, 1.0f, 1.0f});
    // The barricade belongs to neither side: the team passed to this method decides its facing and
    // nothing else.
    barricade->Init(nullptr);
    barricades.emplace_back(barricade);
}

// ---------------------------------------------------------------- geometry and helpers

float Game::ScreenWidth() {
    engine::Camera* camera = MainCamera();
    if (!camera) return 0.0f;
    // The orthographic size is half the view's height, hence the 2: size 5 at an aspect of 1.6
    // gives a width of 16 units.
    return 2.0f * camera->effectiveOrthographicSize() * camera->aspect();
}

bool Game::IsOnScreen(engine::Vector3 position) {
    engine::Camera* camera = MainCamera();
    if (!camera) return false;
    const float x = camera->transform()->position().x;
    const float half = ScreenWidth() / 2.0f;
    // Only x is compared, as the camera moves along the field. A point exactly on the border
    // counts as outside.
    return x - half < position.x && position.x < x + half;
}

engine::GameObject* Game::SpawnEffect(const std::string& effectName, int /*sortingOrder*/,
                                      engine::Vector3 location, const std::string& layer) {
    // Nothing is spawned out of view, so callers must expect null even for an effect that exists.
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
    // z takes the value of y, so of two objects the one higher up the field has the greater z. x
    // and y stay untouched.
    t->SetPosition({p.x, p.y, y});
}

void Game::SetRenderLayer(engine::GameObject* object, engine::GameObject* reference) {
    if (!object) return;
    SetRenderLayer(object, (reference ? reference : object)->transform()->position().y);
}

// Lower on the field means a higher order: y = -1.25 gives 125, y = 0.5 gives -50. Heights less
// than about 0.01 apart can share the same order.
int Game::layerOrder(float y) { return engine::Mathf::RoundToInt(-100.0f * y); }

float Game::BattlefieldScale(float y) {
    // Runs in a straight line from TOP_SCALE at the field's top to BOTTOM_SCALE at its bottom. It
    // is not clamped, so a y beyond either end continues the line.
    return TOP_SCALE +
           (BOTTOM_SCALE - TOP_SCALE) * (BATTLEFIELD_TOP - y) / (BATTLEFIELD_TOP - BATTLEFIELD_BOTTOM);
}

void Game::PlayRandomSound(const std::vector<SoundEffect>& sounds) {
    if (sounds.empty()) return;
    const SoundEffect& chosen =
        sounds[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(sounds.size())))];
    engine::Camera* camera = MainCamera();
    // Played at the camera and not at the unit that caused it, or at the world's origin without a
    // camera. A chosen entry without a clip stays silent; no other is picked in its place.
    if (chosen.clip)
        engine::AudioSource::PlayClipAtPoint(
            chosen.clip, camera ? camera->transform()->position() : engine::Vector3{}, chosen.volume);
}
