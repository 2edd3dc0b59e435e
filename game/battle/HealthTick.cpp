/*
 * Fills a floating number with text, colour, size and a starting velocity, then moves and fades it
 * frame by frame. The amount form of init formats the number, hands the string to the message
 * form, and then sizes it by its share. Update works on what init left behind: velocity,
 * displayType and elapsedTime. The main text and its shadow copies get the same strings, sizes and
 * fade, while colour goes to the main text alone.
 */
#include "game/battle/HealthTick.hpp"

#include <cstdlib>

ENGINE_REGISTER(HealthTick);

using engine::Color;
using engine::Vector3;

void HealthTick::Reflect(engine::Reflector<HealthTick>& r) {
    r.field("text", &HealthTick::text);
    r.field("shadowTexts", &HealthTick::shadowTexts);
    r.field("velocity", &HealthTick::velocity);
    r.field("normalColor", &HealthTick::normalColor);
    r.field("magicColor", &HealthTick::magicColor);
    r.field("trueColor", &HealthTick::trueColor);
    r.field("healingColor", &HealthTick::healingColor);
    r.field("expColor", &HealthTick::expColor);
    r.field("displayType", &HealthTick::displayType);
    r.field("initialUpSpeed", &HealthTick::initialUpSpeed);
    r.field("minSize", &HealthTick::minSize);
    r.field("maxSize", &HealthTick::maxSize);
    r.field("maxPercent", &HealthTick::maxPercent);
    r.field("fontStyle", &HealthTick::fontStyle);
    r.field("lifeTime", &HealthTick::lifeTime);
    r.field("elapsedTime", &HealthTick::elapsedTime);
}

std::string HealthTick::FormatAmount(int amount) {
    if (amount == 0) return "";
    // Grouping on the magnitude; a 64-bit copy keeps the smallest int negatable.
    long long v = amount;
    const bool negative = v < 0;
    // The digits are taken without a sign, so the comma count below sees digits only; the minus
    // goes back on at the end.
    std::string digits = std::to_string(negative ? -v : v);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in wherever a multiple of three digits is left. For 1234567, n is 7, so
        // commas fall before i = 1 and i = 4, giving "1,234,567"; i > 0 prevents a leading comma
        // in "123,456".
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[static_cast<std::size_t>(i)]);
    }
    return negative ? "-" + out : out;
}

void HealthTick::SetAllTexts(const std::string& message) {
    if (auto* t = text.Get()) t->text = message;
    for (auto& s : shadowTexts)
        if (auto* t = s.Get()) t->text = message;
}

void HealthTick::init(float direction, Vector3 position, const std::string& message, DisplayType type,
                      bool /*isCrit*/, float /*percentOfTotal*/) {
    const float r1 = engine::Random::NextFloat();
    const float r2 = engine::Random::NextFloat();
    // With direction 1 and both random values at 0.5 this gives (0.75, 6.5, 0) * 0.8 = (0.6, 5.2,
    // 0). The sign of direction picks the side.
    velocity = Vector3(r1 * 1.5f * direction, initialUpSpeed + r2, 0.0f) * 0.8f;
    // Toward the camera, so the number draws over the units.
    transform()->SetPosition(position + Vector3(0.0f, 0.0f, -5.0f));
    elapsedTime = 0.0f;
    SetAllTexts(message);

    auto* main = text.Get();
    auto colour = [&](Color c) {
        if (main) main->color = c;
    };
    switch (type) {
        case DisplayType::NORMAL:
            displayType = type;
            colour(NORMAL_COLOR);
            break;
        case DisplayType::FIRE:
            displayType = type;
            colour(FIRE_COLOR);
            break;
        case DisplayType::POISON:
            displayType = type;
            colour(POISON_COLOR);
            break;
        case DisplayType::CRIT:
            displayType = type;
            colour(CRIT_COLOR);
            break;
        case DisplayType::HEALING:
            displayType = type;
            colour(healingColor);
            // The plus is put before the text already set by SetAllTexts, so that call has to come
            // before the switch.
            if (main) main->text = "+" + main->text;
            for (auto& s : shadowTexts)
                if (auto* t = s.Get()) t->text = "+" + t->text;
            break;
        default:
            colour(normalColor);
            break;
    }
}

void HealthTick::init(float direction, Vector3 position, int amount, DisplayType type, bool isCrit,
                      float percentOfTotal) {
    init(direction, position, FormatAmount(amount), type, isCrit, percentOfTotal);
    AdjustSize(amount, isCrit, percentOfTotal);
}

void HealthTick::AdjustSize(int amount, bool isCrit, float percentOfTotal) {
    // Written as a negated test so that NaN also leaves the size alone, as zero and negative
    // shares do.
    if (!(percentOfTotal > 0.0f)) return;
    const float factor = maxPercent != 0.0f ? percentOfTotal / maxPercent : 1.0f;
    float s = engine::Mathf::Lerp(minSize, static_cast<float>(maxSize), factor);
    // Above maxPercent the interpolated size is dropped for a fixed maxSize + 10, which is 50 by
    // default, or 55 for a critical hit.
    if (percentOfTotal > maxPercent)
        s = static_cast<float>(maxSize) + 10.0f;
    else
        s += static_cast<float>(amount / 75);
    engine::FontStyle style = fontStyle;
    if (isCrit) {
        style = engine::FontStyle::BOLD;
        s += 5.0f;
    }
    const float size = static_cast<float>(engine::Mathf::TruncateToInt(s));
    auto apply = [&](engine::TextMesh* t) {
        if (!t) return;
        t->fontStyle = style;
        t->fontSize = size;
    };
    apply(text.Get());
    for (auto& sh : shadowTexts) apply(sh.Get());
}

void HealthTick::Update() {
    const float dt = engine::Time::deltaTime();
    elapsedTime += dt;
    // With the default lifeTime of 0.7 the fade starts at 0.56 seconds. Each frame then takes 3 *
    // dt of the remaining alpha, so at dt = 0.02 it goes 1, 0.94, 0.8836.
    if (elapsedTime >= 0.8f * lifeTime) {
        auto fade = [&](engine::TextMesh* t) {
            if (!t) return;
            Color target = t->color;
            target.a = 0.0f;
            t->color = Color::Lerp(t->color, target, 3.0f * dt);
        };
        fade(text.Get());
        for (auto& s : shadowTexts) fade(s.Get());
    }
    switch (displayType) {
        case DisplayType::NORMAL:
        case DisplayType::FIRE:
        case DisplayType::POISON:
        case DisplayType::CRIT:
            velocity += Vector3(0.0f, -6.0f, 0.0f) * dt;
            velocity *= 0.98f;
            break;
        case DisplayType::HEALING:
            // Healing numbers get no downward pull, just a stronger slowdown than the damage
            // kinds.
            velocity *= 0.95f;
            break;
        default:
            return;
    }
    transform()->SetPosition(transform()->position() + velocity * dt);
}
