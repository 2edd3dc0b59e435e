/*
 * Stores the chosen level in Game and sets time to normal speed, then asks for the battle scene
 * last.
 */
#include "game/battle/BattleEntry.hpp"

#include "engine/content/SceneManager.hpp"
#include "game/battle/Game.hpp"

ENGINE_REGISTER(BattleEntry);

void BattleEntry::Reflect(engine::Reflector<BattleEntry>& r) {
    r.field("levelName", &BattleEntry::levelName);
    r.method("StartBattle", &BattleEntry::StartBattle);
}

void BattleEntry::StartBattle() {
    Game::levelToLoad = levelName;
    engine::Time::SetTimeScale(1.0f);
    engine::SceneManager::LoadScene("Game");
}
