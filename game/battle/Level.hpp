#pragma once
// The root component of every level template ("Levels/<name>"): the level and gold-distribution
// types, both sides' set-up, the music and background layers, and the texts around the battle.
// At load it builds the background, statues and walls; each frame it runs the enemy team AI,
// tests the win condition, releases spawn groups and shows stance tips; once the battle is
// decided it only pans the camera to the fallen statue. Scripted levels and modes derive from it
// and override the virtual operations (declared in slot order).
//
// The tournament's opponent (personality, IsPersonalityType, its statue) comes with the
// tournament level.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/battle/Unit.hpp"

namespace engine {
class AudioClip;
class Sprite;
class Template;
}  // namespace engine

class Personality;
class Team;
class TeamAi;

class Level : public engine::Behaviour {
    ENGINE_TYPE(Level, engine::Behaviour)

public:
    ENGINE_NESTED_ENUM(LEVEL_TYPE, "Level.LEVEL_TYPE", STANDARD = 0, DEFENCE = 1, ATTACK = 2, ARENA = 3,
                       LAST_MAN_STANDING = 4)
    ENGINE_NESTED_ENUM(GOLD_DISTRIBUTION_TYPE, "Level.GOLD_DISTRIBUTION_TYPE", STANDARD = 0, NONE = 1,
                       GOLD_RUSH = 2, LIMITED = 3)
    ENGINE_NESTED_ENUM(GAME_TYPE, "Level.GAME_TYPE", CAMPAIGN = 0, TOURNAMENT = 1, VUDAZIZ_ERIDO = 2)

    // Per-kind changes to the computer's units.
    struct UnitOverrides {
        ENGINE_RECORD_NAMED(UnitOverrides, "Level.UnitOverrides")

    public:
        Unit::Type unit = Unit::Type::MINION;
        std::string slot_helm;
        std::string slot_weapon;
        std::string slot_quiver;
        std::string slot_bag;
        std::string slot_arrow;
        float damageMultiplier = 1.0f;
        float healthMultiplier = 1.0f;
        float minerBagSizeMultiplier = 1.0f;
        float minerMiningRateMultiplier = 1.0f;

        static void Reflect(engine::Reflector<UnitOverrides>& r);
    };

    // How many of a kind the team AI keeps.
    struct AiBuildTarget {
        ENGINE_RECORD_NAMED(AiBuildTarget, "Level.AiBuildTarget")

    public:
        Unit::Type unitType = Unit::Type::MINION;
        int numberOfUnit = 0;

        static void Reflect(engine::Reflector<AiBuildTarget>& r);
    };

    // Units released together once the level's spawn timer passes `time`.
    struct SpawnGroup {
        ENGINE_RECORD_NAMED(SpawnGroup, "Level.SpawnGroup")

    public:
        bool hasSpawned = false;
        float time = 0.0f;
        std::vector<Unit::Type> units;

        static void Reflect(engine::Reflector<SpawnGroup>& r);
    };

    // One side's set-up.
    struct TeamVariables {
        ENGINE_RECORD_NAMED(TeamVariables, "Level.TeamVariables")

    public:
        std::shared_ptr<engine::Template> statue;
        int statueHealth = 0;
        int startingGold = 0;
        int aiAttackMilitaryPopulationTarget = 0;
        std::vector<Unit::Type> unitTypes;  // the team AI sorts this array in place
        std::vector<Unit::Type> startingUnits;
        std::vector<UnitOverrides> customUnits;
        std::vector<AiBuildTarget> buildTargets;
        std::vector<SpawnGroup> spawnGroups;

        static void Reflect(engine::Reflector<TeamVariables>& r);
    };

    static constexpr int MINER_BUILD_TARGET = 5;
    static constexpr int ZAZUVEVERO_BUILD_TARGET = 3;
    static constexpr int REVODARE_BUILD_TARGET = 3;
    static constexpr int REVORAZO_BUILD_TARGET = 3;
    static constexpr int GIANT_BUILD_TARGET = 3;
    static constexpr int VUDARERO_BUILD_TARGET = 3;

    // The running level; a dead handle once its object is gone.
    static engine::Handle<Level> instance;

    Level();
    ~Level() override;

    // ---------------------------------------------------------------- fields, in declaration order
    std::string title;
    LEVEL_TYPE levelType = LEVEL_TYPE::STANDARD;
    GOLD_DISTRIBUTION_TYPE goldDistrubtionType = GOLD_DISTRIBUTION_TYPE::STANDARD;
    std::string description;
    std::string toWin;
    std::string tip;
    std::string winMessage;
    TeamVariables friendlyTeam;
    TeamVariables enemyTeam;
    std::unique_ptr<TeamAi> enemyAi;
    std::shared_ptr<engine::AudioClip> backgroundMusic;
    std::shared_ptr<engine::Template> backgroundPrefab;
    std::shared_ptr<engine::Template> middlegroundPrefab;
    std::shared_ptr<engine::Template> foregroundPrefab;
    bool isDebugLevel = false;
    bool hasInstantBuild = false;
    float spawnGroupTimer = 0.0f;
    bool pauseSpawnGroups = false;
    bool isInRailsTutorial = false;
    std::string currentMessage;
    engine::Handle<Personality> personality;
    float castleHealthPercentageToSpawnDesperationSpawnGroup = 0.3f;
    SpawnGroup desperationSpawnGroup;
    engine::Bounds foregroundBounds;
    engine::Bounds middlegroundBounds;
    engine::Rect middlegroundMovingArea;
    engine::Handle<engine::GameObject> backgroundObject;
    engine::Handle<engine::GameObject> middlegroundObject;
    engine::Handle<engine::GameObject> foregroundObject;
    std::shared_ptr<engine::Sprite> clubManSprite;
    bool hasBarricades = false;

    // ---------------------------------------------------------------- virtual operations, in slot order
    virtual GAME_TYPE GetGameType();
    virtual bool ShouldRunHome(Unit* unit);
    virtual bool ShouldUnitCheer(Unit* unit);
    virtual bool ShouldUnitStandStill(Unit* unit);
    virtual void LoadBackground();
    virtual void DestroyBackground();
    // Called by the battle root once both sides exist.
    virtual void LoadAi();
    virtual void EndOfGameCheeringAndStatueFall();
    // The per-frame update (the engine's Update calls it).
    virtual void LevelUpdate();
    virtual void UpdateSpawnGroups();
    virtual void UpdateWinCondition();

    // ---------------------------------------------------------------- other operations
    // Makes this the running level and builds the field.
    void LoadLevel();

    // Shows a localisation term in the battle's message panel, once per change of term.
    void ShowTutorialMessage(const std::string& message);
    void HideTutorialMessage();
    // Timer "HideTutorialMessage" in 4 s.
    void DelayedHideTutorialMessage();

    void ShowAttackTip();
    void ShowDefendTip();
    void ShowReinforcementsTip();
    void ShowPoisonTip();
    void HideTips();

    // Holds the view: the camera moves a tenth of the way to targetX.
    void FixCameraToPosition(float targetX);
    // Places the middleground for the camera's x.
    void UpdateBackgroundParallax();

    static int GetTeamAiBuildTargetForUnit(const Team& team, Unit::Type unitType);

    void DisableAllInteractions();
    void EnableAllInteractions();

    // The winning side is the unit's enemy.
    bool ShouldUnitBeDepressedForLosing(Unit* unit);

    // Whether the desperation group has come (it comes once).
    bool HasSpawnedDesperation() const { return desperationSpawnGroup.hasSpawned; }

    static void Reflect(engine::Reflector<Level>& r);

protected:
    void Update() override;
    // After every frame's updates (the camera has moved): the parallax.
    void LateUpdate() override;
    void OnDestroy() override;

    // The stance tips, each frame after the spawn groups.
    void UpdateStanceTips();

    // Time since the level was loaded (the grace second of LAST_MAN_STANDING).
    float loadTime = 0.0f;
};
