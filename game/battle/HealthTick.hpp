#pragma once
// The floating number that pops out of a unit when it is hurt or healed: it flies up and to the
// side the blow travelled, falls back under its own gravity (healing numbers float), and fades.
// It lives in the "HealthTick" effect pool; the template's DeactivateAfter returns it there.

#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/TextMesh.hpp"

class HealthTick : public engine::Behaviour {
    ENGINE_TYPE(HealthTick, engine::Behaviour)

public:
    ENGINE_NESTED_ENUM(DisplayType, "HealthTick.DisplayType", NORMAL = 0, FIRE = 1, POISON = 2, CRIT = 3,
                       HEALING = 4)

    // Colours of the display types that have a fixed one.
    static constexpr engine::Color NORMAL_COLOR{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr engine::Color FIRE_COLOR{1.0f, 0.64705884f, 0.0f, 1.0f};
    static constexpr engine::Color POISON_COLOR{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr engine::Color CRIT_COLOR{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    engine::Handle<engine::TextMesh> text;
    // Copies behind the number (outline or shadow): same text, size, style and fade, own colour.
    std::vector<engine::Handle<engine::TextMesh>> shadowTexts;
    engine::Vector3 velocity;
    engine::Color normalColor = engine::Color::black();
    engine::Color magicColor = engine::Color::black();
    engine::Color trueColor = engine::Color::black();
    engine::Color healingColor{0.0f, 1.0f, 0.0f, 1.0f};
    engine::Color expColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    DisplayType displayType = DisplayType::NORMAL;
    float initialUpSpeed = 6.0f;
    float minSize = 25.0f;
    int maxSize = 40;
    float maxPercent = 0.5f;
    engine::FontStyle fontStyle = engine::FontStyle::ITALIC;
    float lifeTime = 0.7f;
    float elapsedTime = 0.0f;

    // Starts a number showing `message`. isCrit and percentOfTotal are not used by this form
    // (battle numbers keep the template's size); the forced-off critical twin is the same call.
    void init(float direction, engine::Vector3 position, const std::string& message, DisplayType type,
              bool isCrit, float percentOfTotal);
    // Starts a number from an amount: grouped digits ("1,234"), nothing for 0, sized by its share.
    void init(float direction, engine::Vector3 position, int amount, DisplayType type, bool isCrit,
              float percentOfTotal);
    void AdjustSize(int amount, bool isCrit, float percentOfTotal);

    // The "#,###" format: digit groups of three, an empty text for 0.
    static std::string FormatAmount(int amount);

    static void Reflect(engine::Reflector<HealthTick>& r);

protected:
    void Update() override;

private:
    void SetAllTexts(const std::string& message);
};
