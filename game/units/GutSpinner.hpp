#pragma once
// Spins its object about the vertical axis. In this 2D world a turn about the vertical axis shows
// as a squeeze of the x scale, so the angle is kept here and drawn as cos(angle) on the x scale.

#include "engine/core/Core.hpp"

class GutSpinner : public engine::Behaviour {
    ENGINE_TYPE(GutSpinner, engine::Behaviour)

public:
    float turnSpeed = 1.0f;  // degrees per second

    // Degrees about the vertical axis.
    float Angle() const { return angle; }

    static void Reflect(engine::Reflector<GutSpinner>& r);

protected:
    void Start() override;
    void Update() override;

private:
    void ApplyAngle();
    float angle = 0.0f;
    float baseScaleX = 1.0f;
};
