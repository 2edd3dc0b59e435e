/*
 * Imitates a spin about the vertical axis by scaling the width with the cosine of a running angle.
 */
#include "game/units/GutSpinner.hpp"

#include <cmath>

ENGINE_REGISTER(GutSpinner);

void GutSpinner::Reflect(engine::Reflector<GutSpinner>& r) { r.field("turnSpeed", &GutSpinner::turnSpeed); }

void GutSpinner::Start() {
    // No turn about x or z: only the vertical axis spins.
    transform()->SetLocalRotation(0.0f);
    baseScaleX = transform()->localScale().x;
    angle = engine::Random::NextFloat() * 10.0f;
    ApplyAngle();
}

void GutSpinner::Update() {
    angle = std::fmod(angle + engine::Time::deltaTime() * turnSpeed, 360.0f);
    ApplyAngle();
}

void GutSpinner::ApplyAngle() {
    engine::Vector3 s = transform()->localScale();
    // At 60 degrees the width is half of baseScaleX, at 90 zero, and at 180 fully mirrored.
    s.x = baseScaleX * std::cos(angle * engine::Deg2Rad);
    transform()->SetLocalScale(s);
}
