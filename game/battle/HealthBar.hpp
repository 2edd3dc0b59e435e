#pragma once
// The bar over a unit (template "HealthBarCanvas", made once per unit object by
// Unit::CreateHealthBar): a fill that eases toward the health share, the side's colour and one
// status icon. Unit::UpdateHealthBar decides when it shows.

#include <memory>

#include "engine/core/Core.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Image.hpp"

class Unit;

class HealthBar : public engine::Behaviour {
    ENGINE_TYPE(HealthBar, engine::Behaviour)

public:
    engine::Handle<engine::Image> bar;  // filled image
    engine::Color goodColor{0.30f, 0.80f, 0.35f, 1.0f};
    engine::Color badColor{0.90f, 0.20f, 0.18f, 1.0f};
    engine::Handle<engine::Image> statusIndicator;
    std::shared_ptr<engine::Sprite> poison;
    std::shared_ptr<engine::Sprite> slow;
    std::shared_ptr<engine::Sprite> burn;

    // The icon: slow before burn before poison; hidden with none of them.
    void UpdateStatus(const Unit* unit);
    // Moves the fill the fraction l (clamped to [0, 1]) of the way from where it is to r.
    void SetBarAmount(float r, float l);

    // The fill colour (the side's colour, set when the unit is initialised).
    void SetBarColor(engine::Color color);
    float BarAmount() const;
    // The bar object is hidden by deactivating it.
    bool IsShown() const;
    void Show();
    void Hide();

    static void Reflect(engine::Reflector<HealthBar>& r);

protected:
    void Start() override;
};
