/*
 * Moves one renderer to the Stage layer and sets the depth from y once at start; later movement
 * does not update it.
 */
#include "game/battle/SortingOrder.hpp"

#include "engine/render/Renderer.hpp"
#include "game/battle/Game.hpp"

ENGINE_REGISTER(SortingOrder);

void SortingOrder::Reflect(engine::Reflector<SortingOrder>& /*r*/) {}

void SortingOrder::Start() {
    if (auto* renderer = GetComponentInChildren<engine::Renderer>(true))
        renderer->SetSortingLayerName("Stage");
    Game::SetRenderLayer(gameObject(), transform()->position().y);
}
