#pragma once
// The root of the battle scene "Game" and the scene singleton through which every battle object
// reaches the sides, statues, walls, HUD and the end-of-battle state (Game::instance, never
// cleared: a dead handle once the scene is gone). It builds the battle when the scene starts,
// drives both sides once per physics step, answers the back key, keeps the music in step with the
// time scale, owns the camera's range and the background scroll, places the mines and the
// barricade, and holds the battlefield's geometry.
//
// The end of a battle is here too. Win and Lose decide it (once) and start the losing statue's
// fall; a few seconds later DelayedWin records the mode's progress and rewards and shows the win
// screen, DelayedLose the defeat screen. The screens' buttons then leave the battle toward the
// mode's next scene, through the loading overlay. The in-battle shop is opened and closed here too.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/progression/CampaignData.hpp"

namespace engine {
class AudioClip;
class AudioSource;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine

class AssetCache;
class Hud;
class Mine;
class Personality;
class Statue;
class Team;
class Unit;
class WinMenu;

class Game : public engine::Behaviour {
    ENGINE_TYPE(Game, engine::Behaviour)

public:
    // A sound with its volume, for PlayRandomSound.
    struct SoundEffect {
        ENGINE_RECORD_NAMED(SoundEffect, "Game.SoundEffect")

    public:
        std::shared_ptr<engine::AudioClip> clip;
        float volume = 1.0f;

        static void Reflect(engine::Reflector<SoundEffect>& r);
    };

    // ---------------------------------------------------------------- statics
    static constexpr int POPULATION_LIMIT = 40;
    static constexpr float BATTLEFIELD_TOP = -2.2807f;
    static constexpr float BATTLEFIELD_BOTTOM = -4.773f;
    static constexpr float BOTTOM_SCALE = 1.14f;
    static constexpr float TOP_SCALE = 0.76f;
    static constexpr int STARTING_GOLD = 500;
    static constexpr float DELAYED_WIN_SECONDS = 4.0f;
    static constexpr float DELAYED_LOSE_SECONDS = 3.0f;
    // A night of Vudaziz Erido can be left and started again only this early.
    static constexpr float VUDAZIZ_ERIDO_SAVE_AND_QUIT_SECONDS = 30.0f;
    static constexpr const char* SHOP_TEMPLATE = "Shop";
    // (TOP + BOTTOM) / 2: statues, walls and new units stand on it.
    static constexpr float MIDDLE_LINE = (BATTLEFIELD_TOP + BATTLEFIELD_BOTTOM) / 2.0f;

    static std::string levelToLoad;  // "Level1" until a menu or mode sets another
    static engine::Handle<Personality> personalityToLoad;
    static engine::Handle<Game> instance;
    // Set by tooling (--level): the start scroll is closed as soon as the battle is set up.
    static bool closeStartScrollAtOnce;

    Game();
    ~Game() override;

    // ---------------------------------------------------------------- fields, in declaration order
    engine::Handle<engine::GameObject> star;
    engine::Handle<engine::GameObject> enemyStar;
    engine::Handle<Hud> hud;
    engine::Handle<engine::GameObject> screenEdgeLeft;
    engine::Handle<engine::GameObject> screenEdgeRight;
    CampaignData::DifficultyModifiers difficultyModifers;
    float pixelsToUnits = 0.0f;
    std::unique_ptr<Team> friendlyTeam;
    std::unique_ptr<Team> enemyTeam;
    engine::Handle<engine::GameObject> friendlyWall;
    engine::Handle<engine::GameObject> enemyWall;
    engine::Handle<AssetCache> assetCache;  // not used by code: the caches are static
    engine::Handle<engine::GameObject> tutorialMessage;
    engine::Handle<Statue> friendlyStatue;
    engine::Handle<Statue> enemyStatue;
    std::vector<engine::Handle<Mine>> mines;
    std::vector<engine::Handle<Unit>> barricades;
    int unitId = 0;
    bool hasStarted = false;
    bool hasEnded = false;
    Team* winningTeam = nullptr;
    engine::Handle<engine::GameObject> screenSpaceCanvas;
    engine::Handle<engine::AudioSource> backgroundMusic;
    engine::Handle<engine::AudioSource> audioSource;  // not used by code
    int gemReward = 0;
    engine::Handle<engine::ScrollRect> backgroundScrollRect;
    engine::Handle<engine::RectTransform> backgroundViewPort;
    engine::Handle<engine::RectTransform> backgroundContent;
    engine::Handle<engine::RectTransform> hudBoundary;
    engine::Bounds cameraBounds;
    engine::Handle<engine::Text> vudazizEridoDay;
    engine::Handle<engine::GameObject> vudazizEridoCanNotSaveAndQuit;

    // ---------------------------------------------------------------- battle flow
    // Builds the starting units and sets hasStarted (the start scroll's close button).
    void StartGame();
    // Timer target: time scale 1, then StartGame.
    void DelayedStartGame();

    // Decide the battle; only the first of them in a battle has an effect.
    void Win();
    void Lose();
    // Timer targets, 4 s after Win and 3 s after Lose (scaled).
    void DelayedWin();
    void DelayedLose();
    // Hands the losing statue to the falling effect (when the effect exists).
    void StatueFall();
    // The win screen's button: the unit-unlocked screen after the levels that open kinds, else Quit.
    void ShowUnlockOrQuit();
    // Leaves the battle toward the mode's next scene.
    void Quit();
    // The campaign's part of Quit: "Map" once the campaign is finished or the battle was lost,
    // otherwise "Armory".
    void CampaignProgressToNextScreen();
    // Pause-menu buttons.
    void MainMenu();
    void Restart();
    void SaveAndQuitForVudazizErido();
    // The HUD's shop button: the shop's template over the paused battle. Ignored while one is
    // loading or open.
    void OpenShop();
    // Called by the shop's back button when it lies over the battle.
    void CloseShop();
    engine::Routine LoadShopAsync();
    // Whether the in-battle shop is loading or open (the back key then opens no pause menu).
    bool IsShopOpen() const;
    // Starts the scene change on this component, through the loading overlay.
    void LoadScene(const std::string& sceneName);
    // "mm:ss" of whole seconds; minutes go past 59.
    static std::string FormatTime(int seconds);
    // Whole seconds since the battle scene loaded.
    static int SecondsSinceSceneLoaded();

    // ---------------------------------------------------------------- camera and background
    // Moves the camera's x toward `position` by `lerp` (1 jumps), clamped to cameraBounds.
    void SetCameraPosition(float position, float lerp);
    // The background scroll view's value-changed handler (normalised position).
    void ScrollRectMove(engine::Vector2 position);
    void SetUpScrollRect();

    // ---------------------------------------------------------------- mines and barricade
    void InitMines();
    void InitMinesForATeam(Team& team);
    void InitMinesForGoldRush();
    // `team` only shifts the mine by its side's slant; a mine has no owner.
    Mine* InitMine(engine::Vector3 position, Team* team);
    void InitBarricades();
    void InitBarricade(Team* team);

    bool IsPaused() const;

    // ---------------------------------------------------------------- geometry and helpers
    // Visible world width of the main camera.
    static float ScreenWidth();
    // Strictly inside the camera's horizontal view (y ignored).
    static bool IsOnScreen(engine::Vector3 position);
    // A pooled effect placed at `location`, or null when that is off screen. `sortingOrder` has no
    // effect.
    static engine::GameObject* SpawnEffect(const std::string& effectName, int sortingOrder,
                                           engine::Vector3 location, const std::string& layer);
    static void SetRenderLayer(engine::GameObject* object, float y);
    // z of the reference's y, or of the object's own y without a reference.
    static void SetRenderLayer(engine::GameObject* object, engine::GameObject* reference);
    // round(-100 y), halves to even.
    static int layerOrder(float y);
    // Linear in y and not clamped: TOP_SCALE at the top line, BOTTOM_SCALE at the bottom line.
    static float BattlefieldScale(float y);
    // y at the depth fraction f (0 the top line, 1 the bottom line).
    static float DepthY(float f) { return BATTLEFIELD_TOP + (BATTLEFIELD_BOTTOM - BATTLEFIELD_TOP) * f; }
    static void PlayRandomSound(const std::vector<SoundEffect>& sounds);

    // The right face of the left edge's collider and the left face of the right edge's.
    float LeftEdgeInnerX() const;
    float RightEdgeInnerX() const;

    static void Reflect(engine::Reflector<Game>& r);

    // The engine's callbacks; public so that tests and tools can drive a battle step by step.
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void LoadLevel();
    void CloseStartScroll();
    // Adds this battle's play time to the slot's total once, and saves it at once: a lost or
    // restarted battle counts, and a loss followed by a restart counts once.
    void AddPlayTimeToTotalOnce();
    void DelayedCampaignWin(WinMenu* winMenu);
    void DelayedTournamentWin(WinMenu* winMenu);
    void DelayedVudazizEridoWin(WinMenu* winMenu);
    // The gems of the win, granted with their fly-in while the win screen shows.
    void GrantGems();

    bool musicHeld = false;  // paused here while time stands, so it resumes where it was
    bool hasCountedPlayTime = false;
    bool isLoadingShop = false;
    engine::Handle<engine::GameObject> shop;  // the shop's copy while it lies over the battle
};
