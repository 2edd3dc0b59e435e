/*
 * Takes the effect, reparents it, places it and then writes the amount into its label.
 */
#include "game/battle/GoldIncome.hpp"

#include "engine/render/TextMesh.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/Game.hpp"

engine::GameObject* ShowGoldIncome(const std::string& effectName, engine::Vector3 position, int amount) {
    engine::GameObject* popUp = AssetCache::GetEffect(effectName);
    if (Game* game = Game::instance.Get(); game && game->screenSpaceCanvas)
        popUp->transform()->SetParent(game->screenSpaceCanvas->transform(), false);
    // Placed after SetParent, because a change of parent can move the pop-up.
    popUp->transform()->SetPosition(position);
    const std::string text = "+" + std::to_string(amount);
    // A UI text wins over a text mesh; with neither, the pop-up is returned unlabelled.
    if (auto* label = popUp->GetComponentInChildren<engine::Text>(true))
        label->text = text;
    else if (auto* mesh = popUp->GetComponentInChildren<engine::TextMesh>(true))
        mesh->text = text;
    return popUp;
}
