#pragma once
// Helpers shared by the render tests: an engine with the offscreen backend, cameras, solid
// sprites, and reading back the pixel under a world point.

#include <memory>
#include <string>

#include "engine/core/Core.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Screen.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "tests/support/TestSupport.hpp"

namespace rendertest {

// The headless engine with the null device (nothing drawn).
class RenderTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        engine::Screen::ResetForTests();
        engine::Log::ResetOnceForTests();
        EngineTest::SetUp();
    }

    engine::RenderSystem& render() { return *engine::RenderSystem::instance(); }
};

// The same with the software renderer on a 320x180 offscreen surface.
class OffscreenTest : public RenderTest {
protected:
    OffscreenTest() {
        options.offscreenRenderer = true;
        options.width = 320;
        options.height = 180;
    }

    engine::PixelBuffer Capture() {
        engine::PixelBuffer px;
        std::string error;
        EXPECT_TRUE(render().CaptureFrame(px, &error)) << error;
        return px;
    }
};

inline engine::Camera* MakeCamera(engine::Vector3 position = {0, 0, -10}, float orthographicSize = 5.0f,
                                  engine::Color background = engine::Color::black(),
                                  const std::string& tag = "MainCamera") {
    auto* go = engine::GameObject::Create("Camera");
    go->SetTag(tag);
    go->transform()->SetPosition(position);
    auto* cam = go->AddComponent<engine::Camera>();
    cam->orthographicSize = orthographicSize;
    cam->backgroundColor = background;
    return cam;
}

// A sprite of one colour, `w` x `h` pixels at `ppu` pixels per unit, pivot in the centre.
inline std::shared_ptr<engine::Sprite> SolidSprite(engine::Color32 c, int w = 100, int h = 100,
                                                   float ppu = 100.0f) {
    return engine::Sprite::Create(engine::Texture::CreateSolid(w, h, c), {0.5f, 0.5f}, ppu);
}

inline engine::SpriteRenderer* MakeSprite(const std::string& name, std::shared_ptr<engine::Sprite> sprite,
                                          engine::Vector3 position, const std::string& layer = "Default",
                                          int order = 0) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* r = go->AddComponent<engine::SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return r;
}

// The output pixel that shows a world point through a camera.
inline engine::Color32 PixelAtWorld(const engine::PixelBuffer& px, const engine::Camera& cam,
                                    engine::Vector2 world) {
    engine::Vector3 s = cam.WorldToScreenPoint({world.x, world.y, 0});
    engine::Vector2 d = engine::Screen::ScreenToDevicePoint({s.x, s.y});
    return px.GetPixel(engine::Mathf::FloorToInt(d.x), engine::Mathf::FloorToInt(d.y));
}

constexpr engine::Color32 RED{255, 0, 0, 255};
constexpr engine::Color32 BLUE{0, 0, 255, 255};
constexpr engine::Color32 GREEN{0, 255, 0, 255};
constexpr engine::Color32 BLACK{0, 0, 0, 255};
constexpr engine::Color32 WHITE{255, 255, 255, 255};

}  // namespace rendertest

// Readable failures for pixels.
namespace engine {
inline void PrintTo(const Color32& c, std::ostream* os) {
    *os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace engine
