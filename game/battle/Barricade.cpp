/*
 * Carries a barricade from placement to breaking. Init readies it at full health with an AI that
 * does nothing, Update turns its health into a bar, and Kill takes it out of the battle and throws
 * stones. The status effects have empty bodies, so poison, fire, slowing and freezing leave it
 * unchanged. A broken barricade is deactivated, not destroyed, so the same object can go through
 * Init again.
 */
#include "game/battle/Barricade.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Renderer.hpp"
#include "game/battle/BarricadeAi.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/units/StoneParticleSystem.hpp"

ENGINE_REGISTER(Barricade);

void Barricade::Reflect(engine::Reflector<Barricade>& r) { r.field("renderer", &Barricade::renderer); }

void Barricade::Init(Team* team_) {
    ai = std::make_unique<BarricadeAi>(this);
    team = team_;
    SetEnabled(true);
    type = Type::BARRICADE;
    health = maxHealth;
    ShowStructure(renderer.Get(), false);
}

void Barricade::CreateHealthBar() {
    if (healthBar) {
        healthBar->Hide();  // a pooled barricade keeps the bar of its first life
        return;
    }
    engine::GameObject* bar = MakeStructureHealthBar(renderer.Get(), HEALTH_BAR_HEIGHT);
    bar->transform()->SetLocalScale(bar->transform()->localScale() * HEALTH_BAR_SCALE);
}

void Barricade::Poison(int /*amount*/) {}
void Barricade::Burn() {}
void Barricade::Slow() {}
void Barricade::Freeze() {}

void Barricade::Update() {
    HealthBar* bar = healthBar.Get();
    if (!bar) return;
    if (IsDead()) {
        bar->Hide();
        return;
    }
    // Visibility is left alone here, so a bar that is still hidden stays hidden while the
    // barricade is whole.
    if (health >= maxHealth) {
        bar->SetBarAmount(1.0f, 1.0f);
        return;
    }
    // The first damaged frame only shows the bar; it eases toward the health share from the next.
    if (!bar->IsShown()) {
        bar->Show();
        return;
    }
    // Health 50 of 200 gives a target of 0.25; the check keeps a zero maxHealth from being divided
    // by.
    bar->SetBarAmount(maxHealth != 0.0f ? health / maxHealth : 0.0f, 0.1f);
}

void Barricade::Kill(bool /*isHeadShot*/, int /*dir*/, bool /*isSpearHeadShot*/) {
    // Read once at the start, then used for both the sound and the stones after the object is
    // inactive.
    const engine::Vector3 p = transform()->position();
    if (Game* game = Game::instance.Get())
        std::erase_if(game->barricades, [&](const engine::Handle<Unit>& h) { return h.Get() == this; });
    if (HealthBar* bar = healthBar.Get()) bar->Hide();
    gameObject()->SetActive(false);
    SoundManager::PlayRandomSound("BarricadeDestroy", p, 1.0f, false, 128,
                                  SoundManager::MIXER_GROUP::DEFAULT);
    StoneParticleSystem* stones = StoneParticleSystem::instance.Get();
    engine::ParticleSystem* particles = stones ? stones->particleSystem.Get() : nullptr;
    if (!particles) return;
    for (int i = 0; i < STONE_BURSTS; ++i) {
        const float r1 = engine::Random::NextFloat();
        const float r2 = engine::Random::NextFloat();
        // Scatters the bursts across the width and depth of the wall: r1 = 0.25 and r2 = 0.5 give
        // x = p.x - 0.25 and z = -3.5.
        stones->transform()->SetPosition({p.x - 0.5f + r1, Game::MIDDLE_LINE, -0.5f - 6.0f * r2});
        particles->Emit(engine::Random::Range(1, 3));
    }
}
