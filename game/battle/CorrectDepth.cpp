/*
 * Each frame copies the target's world y into this object's z through Game::SetRenderLayer.
 */
#include "game/battle/CorrectDepth.hpp"

#include "game/battle/Game.hpp"

ENGINE_REGISTER(CorrectDepth);

void CorrectDepth::Reflect(engine::Reflector<CorrectDepth>& r) { r.field("target", &CorrectDepth::target); }

void CorrectDepth::Update() { Game::SetRenderLayer(gameObject(), target.Get()); }
