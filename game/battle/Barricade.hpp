#pragma once
// A wall of rubble that belongs to no side: bought for a Vudaziz Erido night and placed at the
// middle of the field, it holds both sides' units and is attacked by the zombies until it breaks
// in a shower of stones. Its bar stays hidden until it is first damaged. It takes no status
// effects and does not die like a unit: Kill takes it off Game::barricades and deactivates it.

#include "engine/core/Core.hpp"
#include "game/battle/Unit.hpp"

namespace engine {
class Renderer;
}

class Barricade : public Unit {
    ENGINE_TYPE(Barricade, Unit)

public:
    engine::Handle<engine::Renderer> renderer;

    // The bar sits this far above the picture, at this scale of the bar template.
    static constexpr float HEALTH_BAR_HEIGHT = 2.5f;
    static constexpr float HEALTH_BAR_SCALE = 0.6f;
    // Stones thrown when it breaks: this many moves of the shared stone particles.
    static constexpr int STONE_BURSTS = 50;

    void Init(Team* team) override;
    void CreateHealthBar() override;
    void FixedUpdate() override {}
    void Poison(int amount) override;
    void Burn() override;
    void Slow() override;
    void Freeze() override;
    void Update() override;
    void Kill(bool isHeadShot = false, int dir = 0, bool isSpearHeadShot = false) override;
    bool CanBePushed() override { return false; }

    static void Reflect(engine::Reflector<Barricade>& r);
};
