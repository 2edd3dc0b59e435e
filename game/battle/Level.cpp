/*
 * Sets up and runs one battle level. LoadLevel makes this level the current one, builds the
 * scenery, then places statues and walls from the field's edges; LoadAi needs both teams to exist
 * and gives them their starting gold. After that, Update drives the enemy AI, the win test, timed
 * reinforcements and tips until a team has won, and from then on only moves the camera. LateUpdate
 * shifts the middle scenery layer with the camera. Units ask the level how to behave at the end of
 * the battle, and tips go through one shared message panel.
 */
#include "game/battle/Level.hpp"

#include <algorithm>

#include "engine/anim/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Hud.hpp"
#include "game/battle/Statue.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/TeamAi.hpp"
#include "game/battle/TutorialArrow.hpp"
#include "game/progression/CampaignData.hpp"

ENGINE_REGISTER(Level);

engine::Handle<Level> Level::instance;

ENGINE_STATIC_RESET("game.Level", [] { Level::instance = nullptr; });

void Level::UnitOverrides::Reflect(engine::Reflector<UnitOverrides>& r) {
    r.field("unit", &UnitOverrides::unit);
    r.field("slot_helm", &UnitOverrides::slot_helm);
    r.field("slot_weapon", &UnitOverrides::slot_weapon);
    r.field("slot_quiver", &UnitOverrides::slot_quiver);
    r.field("slot_bag", &UnitOverrides::slot_bag);
    r.field("slot_arrow", &UnitOverrides::slot_arrow);
    r.field("damageMultiplier", &UnitOverrides::damageMultiplier);
    r.field("healthMultiplier", &UnitOverrides::healthMultiplier);
    r.field("minerBagSizeMultiplier", &UnitOverrides::minerBagSizeMultiplier);
    r.field("minerMiningRateMultiplier", &UnitOverrides::minerMiningRateMultiplier);
}

void Level::AiBuildTarget::Reflect(engine::Reflector<AiBuildTarget>& r) {
    r.field("unitType", &AiBuildTarget::unitType);
    r.field("numberOfUnit", &AiBuildTarget::numberOfUnit);
}

void Level::SpawnGroup::Reflect(engine::Reflector<SpawnGroup>& r) {
    r.field("hasSpawned", &SpawnGroup::hasSpawned);
    r.field("time", &SpawnGroup::time);
    r.field("units", &SpawnGroup::units);
}

void Level::TeamVariables::Reflect(engine::Reflector<TeamVariables>& r) {
    r.field("statue", &TeamVariables::statue);
    r.field("statueHealth", &TeamVariables::statueHealth);
    r.field("startingGold", &TeamVariables::startingGold);
    r.field("aiAttackMilitaryPopulationTarget", &TeamVariables::aiAttackMilitaryPopulationTarget);
    r.field("unitTypes", &TeamVariables::unitTypes);
    r.field("startingUnits", &TeamVariables::startingUnits);
    r.field("customUnits", &TeamVariables::customUnits);
    r.field("buildTargets", &TeamVariables::buildTargets);
    r.field("spawnGroups", &TeamVariables::spawnGroups);
}

void Level::Reflect(engine::Reflector<Level>& r) {
    r.field("title", &Level::title);
    r.field("levelType", &Level::levelType);
    r.field("goldDistrubtionType", &Level::goldDistrubtionType);
    r.field("description", &Level::description);
    r.field("toWin", &Level::toWin);
    r.field("tip", &Level::tip);
    r.field("winMessage", &Level::winMessage);
    r.field("friendlyTeam", &Level::friendlyTeam);
    r.field("enemyTeam", &Level::enemyTeam);
    r.field("backgroundMusic", &Level::backgroundMusic);
    r.field("backgroundPrefab", &Level::backgroundPrefab);
    r.field("middlegroundPrefab", &Level::middlegroundPrefab);
    r.field("foregroundPrefab", &Level::foregroundPrefab);
    r.field("isDebugLevel", &Level::isDebugLevel);
    r.field("hasInstantBuild", &Level::hasInstantBuild);
    r.field("pauseSpawnGroups", &Level::pauseSpawnGroups);
    r.field("isInRailsTutorial", &Level::isInRailsTutorial);
    r.field("castleHealthPercentageToSpawnDesperationSpawnGroup",
            &Level::castleHealthPercentageToSpawnDesperationSpawnGroup);
    r.field("desperationSpawnGroup", &Level::desperationSpawnGroup);
    r.field("clubManSprite", &Level::clubManSprite);
    r.field("hasBarricades", &Level::hasBarricades);
    // The same two names are passed as strings to Invoke further down, so both spellings have to
    // change together.
    r.method("HideTutorialMessage", &Level::HideTutorialMessage);
    r.method("HideTips", &Level::HideTips);
}

Level::Level() = default;
// Defined here because enemyAi is filled by make_unique<TeamAi>, and a unique_ptr can be destroyed
// only where its type is complete, which TeamAi.hpp makes it in this file.
Level::~Level() = default;

namespace {

Game* TheGame() { return Game::instance.Get(); }

engine::Camera* MainCamera() { return engine::Camera::main(); }

float CameraX() {
    engine::Camera* camera = MainCamera();
    return camera ? camera->transform()->position().x : 0.0f;
}

bool HasAnimator(const engine::Renderer* renderer) {
    return renderer->gameObject()->GetComponentInParent<engine::Animator>() != nullptr;
}

bool IsParticles(const engine::Renderer* renderer) {
    return dynamic_cast<const engine::ParticleSystem*>(renderer) != nullptr;
}

// Builds one background layer: the old one of the same tag goes once the new one stands.
engine::GameObject* MakeLayer(const std::shared_ptr<engine::Template>& prefab, const char* tag,
                              engine::Transform* parent) {
    // Looked up before the new layer gets the tag; afterwards the search could return the new
    // layer instead of the old one.
    engine::GameObject* old = engine::GameObject::FindWithTag(tag);
    engine::GameObject* layer = engine::Instantiate(prefab, parent, false);
    layer->SetName(tag);
    layer->SetTag(tag);
    for (engine::Renderer* renderer : layer->GetComponentsInChildren<engine::Renderer>(true))
        if (!IsParticles(renderer)) renderer->SetSortingLayerName("Stage");
    if (old && old != layer) engine::Object::DestroyImmediate(old);
    return layer;
}

// The origin point joined with the bounds of the layer's drawn pieces.
engine::Bounds LayerBounds(engine::GameObject* layer, bool skipNotInBounds) {
    // Begins as a zero-size box at the origin, so the origin is always part of the result: pieces
    // covering x from 5 to 20 give bounds from 0 to 20.
    engine::Bounds bounds{engine::Vector3{}, engine::Vector3{}};
    for (engine::Renderer* renderer : layer->GetComponentsInChildren<engine::Renderer>(true)) {
        // Animated and particle pieces do not count, so the measured size comes from the still
        // scenery alone.
        if (HasAnimator(renderer) || IsParticles(renderer)) continue;
        if (skipNotInBounds && renderer->gameObject()->CompareTag("NotInBounds")) continue;
        bounds.Encapsulate(renderer->bounds());
    }
    return bounds;
}

// Gives 0 for a missing edge or one without a box collider, in which case the edge object is
// placed exactly on the border.
float HalfWidth(engine::GameObject* edge) {
    auto* box = edge ? edge->GetComponent<engine::BoxCollider2D>() : nullptr;
    return box ? box->bounds().extents.x : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------- loading

void Level::LoadLevel() {
    // The earlier level is destroyed before instance moves on. Its OnDestroy clears the handle,
    // and the assignment below then fills it with this level.
    if (Level* running = instance.Get(); running && running != this)
        engine::Object::DestroyImmediate(running->gameObject());
    // After the campaign the player gets all six buildable kinds whatever the level lists. This
    // has to come before UpdateHudForLockedUnits, which reads the list.
    if (CampaignData::isCampaignFinished) {
        friendlyTeam.unitTypes = {Unit::Type::MINER,    Unit::Type::ZAZUVEVERO, Unit::Type::ARCHER,
                                  Unit::Type::REVORAZO, Unit::Type::VUDARERO,   Unit::Type::GIANT};
    }
    instance = this;
    // Start of the one-second wait that UpdateWinCondition applies to last-man-standing levels.
    loadTime = engine::Time::timeSinceLevelLoad();
    gameObject()->SetActive(true);
    // Comes before the statues and walls because it can move the screen edge objects, and those
    // are placed relative to the field's edges.
    LoadBackground();

    Game* game = TheGame();
    if (!game) return;
    const float middle = Game::MIDDLE_LINE;
    // A missing template or a template without a Statue throws with the level's name, since the
    // level cannot be played without its statues.
    auto makeStatue = [&](const std::shared_ptr<engine::Template>& prefab, float x) -> Statue* {
        if (!prefab)
            throw std::runtime_error("The level " + gameObject()->name() + " has no statue template");
        engine::GameObject* object = engine::Instantiate(prefab, engine::Vector3{x, middle, 0.0f});
        Statue* statue = object->GetComponent<Statue>();
        if (!statue)
            throw std::runtime_error("The statue template of " + gameObject()->name() + " has no Statue");
        return statue;
    };
    // Both statues stand 7 units inside the field: with inner edges at -30 and 30 they are at -23
    // and 23.
    Statue* friendly = makeStatue(friendlyTeam.statue, game->LeftEdgeInnerX() + 7.0f);
    Statue* enemy = makeStatue(enemyTeam.statue, game->RightEdgeInnerX() - 7.0f);
    // One template style serves both sides: negating the x scale mirrors the enemy statue so that
    // it faces the other way.
    engine::Vector3 scale = enemy->transform()->localScale();
    enemy->transform()->SetLocalScale({-scale.x, scale.y, scale.z});
    game->friendlyStatue = friendly;
    game->enemyStatue = enemy;
    enemy->SetHealth(enemyTeam.statueHealth);
    friendly->SetHealth(friendlyTeam.statueHealth);

    auto wallTemplate = engine::Resources::Load("Wall");
    if (!wallTemplate) throw std::runtime_error("Missing content template: Wall");
    // The walls stand closer to the edge than the statues, 1.7 units in. With inner edges at -30
    // and 30 that is -28.3 and 28.3.
    game->friendlyWall =
        engine::Instantiate(wallTemplate, engine::Vector3{game->LeftEdgeInnerX() + 1.7f, middle, -1.0f});
    engine::GameObject* enemyWall =
        engine::Instantiate(wallTemplate, engine::Vector3{game->RightEdgeInnerX() - 1.7f, middle, -1.0f});
    // The enemy wall comes from the same template as the friendly one and is mirrored like the
    // statue.
    scale = enemyWall->transform()->localScale();
    enemyWall->transform()->SetLocalScale({-scale.x, scale.y, scale.z});
    game->enemyWall = enemyWall;

    // Done once unitTypes is final, so the buttons and prices shown match this level.
    if (Hud* hud = game->hud.Get()) hud->UpdateHudForLockedUnits();
    game->difficultyModifers = CampaignData::GetDifficultyModifier();
}

Level::GAME_TYPE Level::GetGameType() { return GAME_TYPE::CAMPAIGN; }

// Builds up to three layers, each only if its template is set. The foreground fixes the width of
// the field, and the middleground is then fitted to it, so the foreground has to be measured
// first.
void Level::LoadBackground() {
    Game* game = TheGame();
    if (backgroundPrefab) {
        engine::Camera* camera = MainCamera();
        engine::GameObject* layer =
            MakeLayer(backgroundPrefab, "Background", camera ? camera->transform() : nullptr);
        engine::Bounds wide{engine::Vector3{}, engine::Vector3{}};
        for (engine::Renderer* renderer : layer->GetComponentsInChildren<engine::Renderer>(true)) {
            if (IsParticles(renderer)) continue;
            engine::Bounds b = renderer->bounds();
            if (b.size().x > 10.0f) wide.Encapsulate(b);
        }
        // Centre the wide pieces on the camera.
        engine::Vector3 p = layer->transform()->position();
        layer->transform()->SetPosition({p.x - 0.5f * wide.center.x, p.y, p.z});
        backgroundObject = layer;
    }
    if (foregroundPrefab) {
        engine::GameObject* layer = MakeLayer(foregroundPrefab, "Foreground", nullptr);
        // Foreground pieces tagged "NotInBounds" are left out, so scenery can stick out past the
        // border without widening the field.
        foregroundBounds = LayerBounds(layer, true);
        if (game) {
            // The field ends where the foreground does.
            if (engine::GameObject* left = game->screenEdgeLeft.Get()) {
                engine::Vector3 p = left->transform()->position();
                // Moves the edge outward by half its collider's width so that its inner side lies
                // on the border. With the foreground starting at -40 and a half width of 1, the
                // edge is centred at -41.
                left->transform()->SetPosition({foregroundBounds.min().x - HalfWidth(left), p.y, p.z});
            }
            if (engine::GameObject* right = game->screenEdgeRight.Get()) {
                engine::Vector3 p = right->transform()->position();
                right->transform()->SetPosition({foregroundBounds.max().x + HalfWidth(right), p.y, p.z});
            }
        }
        foregroundObject = layer;
    }
    if (middlegroundPrefab) {
        engine::GameObject* layer = MakeLayer(middlegroundPrefab, "Middleground", nullptr);
        middlegroundBounds = LayerBounds(layer, false);
        middlegroundObject = layer;
    }
    if (middlegroundObject && foregroundObject) {
        engine::Transform* t = middlegroundObject->transform();
        // Lines up the left borders: a foreground starting at -40 and a middleground starting at
        // -25 give a shift of -15.
        const float shift = foregroundBounds.min().x - middlegroundBounds.min().x;
        engine::Vector3 p = t->position();
        t->SetPosition({p.x + shift, p.y, p.z});
        // The stored bounds were measured before the move, so they are moved by the same amount.
        middlegroundBounds.center.x += shift;
        // The range of x positions the middleground may take. With a foreground 80 wide and a
        // middleground 50 wide, it can travel 30 units, with 0.05 to spare at each end.
        middlegroundMovingArea =
            engine::Rect(t->position().x - 0.05f, 0.0f,
                         foregroundBounds.size().x - middlegroundBounds.size().x + 0.1f, 0.0f);
    }
    if (game && game->backgroundMusic) game->backgroundMusic->clip = backgroundMusic;
}

// Finds the layers by the tags MakeLayer gave them, so it also removes layers that another level
// object built.
void Level::DestroyBackground() {
    for (const char* tag : {"Background", "Middleground", "Foreground"})
        if (engine::GameObject* layer = engine::GameObject::FindWithTag(tag))
            engine::Object::DestroyImmediate(layer);
}

// Maps the camera's place along the foreground to a place in middlegroundMovingArea. With a
// foreground from -40 to 40 and a screen 20 wide, the camera runs from -30 to 30, so x = 0 gives t
// = 0.5 and the middleground sits halfway through its range.
void Level::UpdateBackgroundParallax() {
    if (!foregroundObject || !middlegroundObject) return;
    const float w = Game::ScreenWidth();
    const float span = foregroundBounds.size().x - w;
    // A foreground no wider than the screen leaves the camera nothing to travel, so t stays 0 and
    // the division is skipped.
    const float t = span > 0.0f
                        ? engine::Mathf::Clamp01((CameraX() - (foregroundBounds.min().x + w / 2.0f)) / span)
                        : 0.0f;
    engine::Transform* m = middlegroundObject->transform();
    engine::Vector3 p = m->position();
    m->SetPosition({middlegroundMovingArea.xMin() + t * middlegroundMovingArea.width, p.y, p.z});
}

// Needs both teams, and does nothing at all without them. It overwrites both sides' gold, so it
// belongs at the start of a battle.
void Level::LoadAi() {
    Game* game = TheGame();
    if (!game || !game->friendlyTeam || !game->enemyTeam) return;
    Team& enemy = *game->enemyTeam;
    enemyAi = std::make_unique<TeamAi>(&enemy);
    game->friendlyTeam->gold = friendlyTeam.startingGold;
    enemy.gold = enemyTeam.startingGold;
    // In a defence level the enemy has no statue to destroy. It is taken out of the unit list
    // before its object is destroyed, so no handle to a dead unit stays in the list.
    if (levelType == LEVEL_TYPE::DEFENCE) {
        if (Statue* statue = enemy.statue.Get()) {
            std::erase_if(enemy.units, [&](const engine::Handle<Unit>& h) { return h.Get() == statue; });
            engine::Object::DestroyImmediate(statue->gameObject());
        }
    }
    enemy.Attack();
}

// ---------------------------------------------------------------- per frame

void Level::Update() { LevelUpdate(); }

// Runs apart from Update because LevelUpdate can move the camera, and the parallax should use the
// position the camera ends up with.
void Level::LateUpdate() { UpdateBackgroundParallax(); }

void Level::OnDestroy() {
    // When a new level has already taken over, the handle belongs to that one and is left alone.
    if (instance.Get() == this) instance = nullptr;
}

void Level::LevelUpdate() {
    Game* game = TheGame();
    // Once there is a winner, the spawn timer, AI, win test and tips all stop, so no further units
    // are sent and the result is not judged again.
    if (game && game->winningTeam) {
        EndOfGameCheeringAndStatueFall();
        return;
    }
    // This timer does not wait for hasStarted as the AI does; pauseSpawnGroups is what holds it
    // back.
    if (!pauseSpawnGroups) spawnGroupTimer += engine::Time::deltaTime();
    if (game && game->hasStarted && enemyAi) enemyAi->Update();
    UpdateWinCondition();
    UpdateSpawnGroups();
    UpdateStanceTips();
}

void Level::UpdateWinCondition() {
    Game* game = TheGame();
    if (!game || !game->friendlyTeam || !game->enemyTeam) return;
    // In this mode the statues play no part; the side whose population reaches zero loses.
    if (levelType == LEVEL_TYPE::LAST_MAN_STANDING) {
        // Populations are not judged during the first second after loading, when a side may still
        // have no units and would lose at once.
        if (engine::Time::timeSinceLevelLoad() - loadTime < 1.0f) return;
        if (game->friendlyTeam->GetPopulation() == 0)
            game->Lose();
        else if (game->enemyTeam->GetPopulation() == 0)
            game->Win();
        return;
    }
    Statue* friendly = game->friendlyStatue.Get();
    Statue* enemy = game->enemyStatue.Get();
    // The friendly statue is tested first, so if both are dead in the same frame the player loses.
    if (friendly && friendly->IsDead())
        game->Lose();
    else if (enemy && enemy->IsDead())
        game->Win();
}

void Level::UpdateSpawnGroups() {
    Game* game = TheGame();
    if (!game || !game->enemyTeam) return;
    Team& enemy = *game->enemyTeam;
    for (auto& group : enemyTeam.spawnGroups) {
        // Each group spawns once, on the first update where the timer has gone past its time.
        // Several groups that are due together all spawn in the same frame.
        if (group.hasSpawned || !(group.time < spawnGroupTimer)) continue;
        group.hasSpawned = true;
        for (Unit::Type type : group.units) enemy.BuildUnit(type, true);
    }
    // No statue (a defence level) means no desperation.
    Statue* statue = game->enemyStatue.Get();
    if (!statue || desperationSpawnGroup.hasSpawned) return;
    // The setting is a fraction of full health: with 0.3 and a maximum of 1000, the group comes
    // when health is below 300, not at 300 itself. The spawn timer and its pause have no effect on
    // this group.
    if (statue->health < castleHealthPercentageToSpawnDesperationSpawnGroup * statue->maxHealth) {
        if (!CampaignData::IsInTournamentMode()) ShowReinforcementsTip();
        desperationSpawnGroup.hasSpawned = true;
        for (Unit::Type type : desperationSpawnGroup.units) enemy.BuildUnit(type, true);
    }
}

// Shows the attack and defend hints. Each is given once, and its flag is saved right away so that
// it does not come back in a later session.
void Level::UpdateStanceTips() {
    if (isInRailsTutorial) return;
    Game* game = TheGame();
    if (!game || !game->friendlyTeam || !game->enemyTeam) return;
    const Team& friendly = *game->friendlyTeam;
    const float sinceChange = engine::Time::time() - friendly.timeOfStanceChange;
    // Meant for a player who stays on the defensive with a strong army: at least 11 military, more
    // than two thirds of the enemy's, and over 60 seconds in the same stance. With 12 against 17
    // the test is 18 > 17 and passes; against 18 it fails. Defence levels are left out.
    if (!CampaignData::hasShownAttackTip && levelType != LEVEL_TYPE::DEFENCE &&
        friendly.militaryPopulation > 10 &&
        1.5f * static_cast<float>(friendly.militaryPopulation) >
            static_cast<float>(game->enemyTeam->militaryPopulation) &&
        friendly.stance == Team::Stance::DEFEND && sinceChange > 60.0f) {
        ShowAttackTip();
        CampaignData::hasShownAttackTip = true;
        CampaignData::Save();
    }
    // Here 30 seconds in GARRISON are enough, whatever the size of the armies.
    if (!CampaignData::hasShownDefendTip && friendly.stance == Team::Stance::GARRISON &&
        sinceChange > 30.0f) {
        ShowDefendTip();
        CampaignData::hasShownDefendTip = true;
        CampaignData::Save();
    }
}

void Level::EndOfGameCheeringAndStatueFall() {
    Game* game = TheGame();
    if (!game || !game->winningTeam) return;
    Team* winner = game->winningTeam;
    // The camera looks at the losing side's statue; if that is gone, as in a defence level the
    // player wins, it looks at the winner's.
    Statue* target = winner->enemyTeam ? winner->enemyTeam->statue.Get() : nullptr;
    if (!target) target = winner->statue.Get();
    if (!target) return;
    const float w = Game::ScreenWidth();
    // Keeps the view half a screen away from both edges. On a field narrower than the screen the
    // two limits cross and the right one wins, a case in which std::clamp would be undefined.
    const float x = std::min(std::max(target->transform()->position().x, game->LeftEdgeInnerX() + w / 2.0f),
                             game->RightEdgeInnerX() - w / 2.0f);
    // Each call covers a tenth of the remaining distance, so the camera slows as it arrives: from
    // 0 towards 10 it goes 1, 1.9, 2.71.
    game->SetCameraPosition(engine::Mathf::Lerp(CameraX(), x, 0.1f), 1.0f);
}

// True only for enemy units in a defence level that the player has won; with no statue of theirs
// to fall, the attackers retreat instead.
bool Level::ShouldRunHome(Unit* unit) {
    Game* game = TheGame();
    return levelType == LEVEL_TYPE::DEFENCE && game && unit && unit->team &&
           unit->team == game->enemyTeam.get() && game->winningTeam &&
           game->winningTeam == game->friendlyTeam.get();
}

bool Level::ShouldUnitCheer(Unit* unit) {
    Game* game = TheGame();
    if (!game || !unit) return false;
    // In this mode only the player's units cheer, and only after the player's win; the list of
    // kinds below is not consulted.
    if (CampaignData::IsInVudazizEridoMode())
        return game->winningTeam && game->winningTeam == game->friendlyTeam.get() &&
               unit->team == game->winningTeam;
    // The giant and zombie kinds and ZUVUV never cheer; the other kinds do when their own team has
    // won.
    switch (unit->type) {
        case Unit::Type::GIANT:
        case Unit::Type::GIANT_BOSS:
        case Unit::Type::GIANT_LEADER:
        case Unit::Type::ZOMBIE:
        case Unit::Type::ZOMBIE_RISER:
        case Unit::Type::ZOMBIE_TANK:
        case Unit::Type::ZOMBIE_THROWER:
        case Unit::Type::ZOMBIE_KAI:
        case Unit::Type::ZUVUV:
            return false;
        default:
            return game->winningTeam && unit->team == game->winningTeam;
    }
}

bool Level::ShouldUnitStandStill(Unit* /*unit*/) { return false; }

// Compares the winner with the enemy of the unit's team, so it is false for everyone until the
// battle is decided.
bool Level::ShouldUnitBeDepressedForLosing(Unit* unit) {
    Game* game = TheGame();
    return game && unit && unit->team && game->winningTeam && game->winningTeam == unit->team->enemyTeam;
}

// The level's own build targets come first, and the first entry for the kind counts, even if its
// number is 0. Only kinds not listed there use the default constants, and kinds without a default
// get 0.
int Level::GetTeamAiBuildTargetForUnit(const Team& team, Unit::Type unitType) {
    if (team.teamVariables) {
        for (const auto& target : team.teamVariables->buildTargets)
            if (target.unitType == unitType) return target.numberOfUnit;
    }
    switch (unitType) {
        case Unit::Type::MINER:
            return MINER_BUILD_TARGET;
        case Unit::Type::ZAZUVEVERO:
            return ZAZUVEVERO_BUILD_TARGET;
        case Unit::Type::ARCHER:
            return REVODARE_BUILD_TARGET;
        case Unit::Type::REVORAZO:
            return REVORAZO_BUILD_TARGET;
        case Unit::Type::GIANT:
            return GIANT_BUILD_TARGET;
        case Unit::Type::VUDARERO:
            return VUDARERO_BUILD_TARGET;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- messages and tips

void Level::ShowTutorialMessage(const std::string& message) {
    // Asking again for the message last shown does nothing, so a caller can repeat the request
    // each frame without restarting the panel.
    if (message == currentMessage) return;
    Game* game = TheGame();
    engine::GameObject* panel = game ? game->tutorialMessage.Get() : nullptr;
    if (panel) {
        // Hidden and shown again so that its appearance restarts.
        panel->SetActive(false);
        panel->SetActive(true);
        if (auto* text = panel->GetComponentInChildren<engine::Text>(true)) {
            std::string shown = engine::Localization::GetTranslation(message);
            // Without a translation the message itself is shown, which allows plain text to be
            // passed as well as a key.
            text->SetText(shown.empty() ? message : shown);
        }
    }
    currentMessage = message;
}

void Level::HideTutorialMessage() {
    Game* game = TheGame();
    if (game && game->tutorialMessage) game->tutorialMessage->SetActive(false);
}

void Level::DelayedHideTutorialMessage() { Invoke("HideTutorialMessage", 4.0f); }

namespace {
void PointAtToggle(const engine::Handle<engine::Toggle>& toggle) {
    // Does nothing without an arrow or a toggle, so a tip still shows its text when there is
    // nothing to point at.
    TutorialArrow* arrow = TutorialArrow::instance.Get();
    if (arrow && toggle) arrow->PointAt(toggle->transform()->position(), 1.5f, 1.0f);
}
}  // namespace

void Level::ShowAttackTip() {
    Game* game = TheGame();
    if (game && game->hud) PointAtToggle(game->hud->attackButton);
    ShowTutorialMessage("tip_attack");
    // Calls HideTips rather than HideTutorialMessage because the arrow has to go along with the
    // text.
    Invoke("HideTips", 4.0f);
}

void Level::ShowDefendTip() {
    Game* game = TheGame();
    if (game && game->hud) PointAtToggle(game->hud->defendButton);
    ShowTutorialMessage("tip_defend");
    Invoke("HideTips", 4.0f);
}

// Has no toggle to point at, so only the message appears; HideTips still clears an arrow left by
// an earlier tip.
void Level::ShowReinforcementsTip() {
    ShowTutorialMessage("tip_reinforcements");
    Invoke("HideTips", 4.0f);
}

void Level::ShowPoisonTip() {
    ShowTutorialMessage("tip_poison");
    Invoke("HideTips", 4.0f);
}

void Level::HideTips() {
    if (TutorialArrow* arrow = TutorialArrow::instance.Get()) arrow->gameObject()->SetActive(false);
    HideTutorialMessage();
}

// One call moves the camera a tenth of the way to targetX, so it has to be called repeatedly to
// get there. Unlike the end-of-battle move, it does not limit targetX to the field itself.
void Level::FixCameraToPosition(float targetX) {
    if (Game* game = TheGame()) game->SetCameraPosition(engine::Mathf::Lerp(CameraX(), targetX, 0.1f), 1.0f);
}

// ---------------------------------------------------------------- interactions

void Level::DisableAllInteractions() {
    Game* game = TheGame();
    Hud* hud = game ? game->hud.Get() : nullptr;
    if (!hud) return;
    for (auto* toggle : {hud->attackButton.Get(), hud->defendButton.Get(), hud->garrisonButton.Get()})
        if (toggle) toggle->interactable = false;
    for (auto& button : hud->unitBuildButtons)
        if (button) button->interactable = false;
}

void Level::EnableAllInteractions() {
    Game* game = TheGame();
    Hud* hud = game ? game->hud.Get() : nullptr;
    if (!hud) return;
    for (auto* toggle : {hud->attackButton.Get(), hud->defendButton.Get(), hud->garrisonButton.Get()})
        if (toggle) toggle->interactable = true;
    for (auto& button : hud->unitBuildButtons) {
        if (!button) continue;
        // Build buttons of locked kinds stay out of sight: UpdateHudForLockedUnits deactivated
        // their objects, and neither this flag nor SetEnabled activates an object.
        button->interactable = true;
        button->SetEnabled(true);
    }
}
