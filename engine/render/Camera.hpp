#pragma once
// An orthographic 2D camera. It looks at its transform's world position (x, y; rotation and
// scale are ignored), shows orthographicSize world units above and below that centre, and is
// as wide as the screen's aspect makes it. Cameras draw in depth order (lower first), each
// clearing to its background colour first unless told not to. Screen points are pixels with
// the origin at the bottom-left of the game view and y up; viewport points run 0..1 across it.

#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

ENGINE_ENUM(CameraClearFlags, SOLID_COLOR, NOTHING)

class Camera : public Behaviour {
    ENGINE_TYPE(Camera, Behaviour)

public:
    Camera();
    ~Camera() override;

    // Half the view height in world units; values that are not positive count as 0.01.
    float orthographicSize = 5.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SOLID_COLOR;
    float depth = 0.0f;
    // Which object layers it draws, one bit per layer (all by default).
    int cullingMask = -1;

    // The first enabled camera on an active object tagged "MainCamera"; null when none.
    static Camera* main();
    // Every enabled camera on an active object, in the order they were enabled.
    static std::vector<Camera*> allCameras();
    // The same into a list the caller keeps (no allocation once it is big enough).
    static void AllCameras(std::vector<Camera*>& out);
    static int allCamerasCount();

    // Width over height of the game view.
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;
    float effectiveOrthographicSize() const;
    // The world rectangle in view.
    Rect ViewWorldRect() const;

    // z of a screen point is the distance in front of the camera (world z minus the camera's);
    // ScreenToWorldPoint puts the result at the camera's z plus that distance.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // World units to device pixels for this frame's output (used by the render system).
    Affine2D WorldToDevice() const;

    static void Reflect(Reflector<Camera>& r);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
