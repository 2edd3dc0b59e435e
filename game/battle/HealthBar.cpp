/*
 * Drives a health bar: moves the fill image toward a ratio, tints it and shows one status icon at
 * a time. Calls that need the image or icon do nothing while that handle is empty.
 */
#include "game/battle/HealthBar.hpp"

#include "game/battle/Unit.hpp"

ENGINE_REGISTER(HealthBar);

void HealthBar::Reflect(engine::Reflector<HealthBar>& r) {
    r.field("bar", &HealthBar::bar);
    r.field("goodColor", &HealthBar::goodColor);
    r.field("badColor", &HealthBar::badColor);
    r.field("statusIndicator", &HealthBar::statusIndicator);
    r.field("poison", &HealthBar::poison);
    r.field("slow", &HealthBar::slow);
    r.field("burn", &HealthBar::burn);
}

void HealthBar::Start() {
    if (auto* icon = statusIndicator.Get()) icon->SetEnabled(false);
}

void HealthBar::UpdateStatus(const Unit* unit) {
    auto* icon = statusIndicator.Get();
    if (!icon || !unit) return;
    std::shared_ptr<engine::Sprite> shown;
    // Slow wins over burn and burn over poison, so a unit both burnt and poisoned shows burn.
    if (unit->IsSlowed())
        shown = slow;
    else if (unit->IsBurnt())
        shown = burn;
    else if (unit->IsPoisoned())
        shown = poison;
    // A status whose sprite is unset hides the icon, just as no status does.
    if (shown) {
        icon->sprite = shown;
        icon->SetEnabled(true);
    } else {
        icon->SetEnabled(false);
    }
}

void HealthBar::SetBarAmount(float r, float l) {
    auto* image = bar.Get();
    if (!image) return;
    const float current = image->effectiveFillAmount();
    // Closes the share l of the gap on each call: from 1.0 toward 0.5 with l = 0.2 gives 0.9.
    image->SetFillAmount(engine::Mathf::LerpUnclamped(current, r, engine::Mathf::Clamp01(l)));
}

void HealthBar::SetBarColor(engine::Color color) {
    if (auto* image = bar.Get()) image->color = color;
}

float HealthBar::BarAmount() const {
    auto* image = bar.Get();
    return image ? image->effectiveFillAmount() : 0.0f;
}

bool HealthBar::IsShown() const { return gameObject()->activeSelf(); }

void HealthBar::Show() { gameObject()->SetActive(true); }

void HealthBar::Hide() { gameObject()->SetActive(false); }
