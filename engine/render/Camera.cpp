/*
 * Keeps a process-wide list of enabled cameras and converts between world, screen, viewport and
 * device coordinates. Enabling appends a camera to the list, and disabling or destroying takes it
 * out, so the order of enabling decides which camera main() returns. The world conversions rest on
 * pixelsPerUnit(), which is worked out from the current Screen height and the clamped orthographic
 * size; nothing is cached, so results follow a resize or a moved transform at once.
 */
#include "engine/render/Camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/render/Screen.hpp"

namespace engine {
namespace {

// Never destroyed: cameras held by template prototypes may go after static destruction began.
std::vector<Camera*>& Enabled() {
    static auto* cameras = new std::vector<Camera*>();
    return *cameras;
}

void Remove(Camera* c) {
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

}  // namespace

ENGINE_REGISTER(Camera);

Camera::Camera() = default;

// Covers a camera destroyed while still listed, which would otherwise leave a dangling pointer;
// removing an absent camera does nothing.
Camera::~Camera() { Remove(this); }

void Camera::Reflect(Reflector<Camera>& r) {
    r.field("orthographicSize", &Camera::orthographicSize);
    r.field("backgroundColor", &Camera::backgroundColor);
    r.field("clearFlags", &Camera::clearFlags);
    r.field("depth", &Camera::depth);
    r.field("cullingMask", &Camera::cullingMask);
}

// The search keeps a camera from being listed twice. One that is disabled and enabled again goes
// to the end, which can change what main() returns.
void Camera::OnEnable() {
    auto& list = Enabled();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() { Remove(this); }

Camera* Camera::main() {
    for (Camera* c : Enabled())
        if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    AllCameras(out);
    return out;
}

void Camera::AllCameras(std::vector<Camera*>& out) {
    out.clear();
    for (Camera* c : Enabled())
        if (c->isActiveAndEnabled()) out.push_back(c);
}

int Camera::allCamerasCount() { return static_cast<int>(allCameras().size()); }

// NaN and infinite sizes also become 0.01, so the division in pixelsPerUnit() never sees zero.
float Camera::effectiveOrthographicSize() const {
    return std::isfinite(orthographicSize) && orthographicSize > 0.01f ? orthographicSize : 0.01f;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

// A screen 720 pixels high at size 5 shows 10 units, giving 72 pixels per unit.
float Camera::pixelsPerUnit() const {
    return static_cast<float>(Screen::height()) / (2.0f * effectiveOrthographicSize());
}

Rect Camera::ViewWorldRect() const {
    const Vector3 c = transform()->position();
    const float h = effectiveOrthographicSize();
    const float w = h * aspect();
    return Rect{c.x - w, c.y - h, 2.0f * w, 2.0f * h};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 c = transform()->position();
    const float ppu = pixelsPerUnit();
    return {(world.x - c.x) * ppu + 0.5f * static_cast<float>(Screen::width()),
            (world.y - c.y) * ppu + 0.5f * static_cast<float>(Screen::height()), world.z - c.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector3 c = transform()->position();
    const float ppu = pixelsPerUnit();
    return {(screen.x - 0.5f * static_cast<float>(Screen::width())) / ppu + c.x,
            (screen.y - 0.5f * static_cast<float>(Screen::height())) / ppu + c.y, c.z + screen.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    return {screen.x / static_cast<float>(std::max(1, Screen::width())),
            screen.y / static_cast<float>(std::max(1, Screen::height())), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    return {viewport.x * static_cast<float>(Screen::width()),
            viewport.y * static_cast<float>(Screen::height()), viewport.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    return ScreenToViewportPoint(WorldToScreenPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    return ScreenToWorldPoint(ViewportToScreenPoint(viewport));
}

// Device y grows downward, hence the negative d and the plus sign on c.y. With s = 72, a viewport
// 720 high at y 0 and the camera at y 3, ty is 360 + 216 = 576, so world y 3 lands at 576 - 216 =
// 360, the middle.
Affine2D Camera::WorldToDevice() const {
    const RectInt vp = Screen::viewport();
    const Vector3 c = transform()->position();
    const float s = pixelsPerUnit();
    Affine2D m;
    m.a = s;
    m.b = 0.0f;
    m.c = 0.0f;
    m.d = -s;
    m.tx = static_cast<float>(vp.x) + 0.5f * static_cast<float>(vp.width) - c.x * s;
    m.ty = static_cast<float>(vp.y) + 0.5f * static_cast<float>(vp.height) + c.y * s;
    return m;
}

}  // namespace engine
