#pragma once
// A headless engine with helpers to build small UIs in code and drive them with real input.

#include <string>

#include "engine/core/Core.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/GraphicRaycaster.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "tests/support/TestSupport.hpp"

namespace uitest {

using namespace engine;

class UiTest : public testsupport::EngineTest {
public:
    // A screen-filling overlay canvas (1280x720, scale 1) that takes pointers.
    static GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0, bool raycaster = true) {
        GameObject* go = GameObject::CreateUI(name);
        auto* c = go->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        if (raycaster) go->AddComponent<GraphicRaycaster>();
        return go;
    }

    // A rect under `parent`, anchored at its bottom-left corner, covering [x, x+w] x [y, y+h] of
    // the parent's rect (pivot at the bottom-left, so anchoredPosition is the corner).
    static GameObject* MakeRect(const std::string& name, GameObject* parent, float x, float y, float w,
                                float h) {
        GameObject* go = GameObject::CreateUI(name);
        auto* rt = RT(go);
        rt->SetParent(parent->transform(), false);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({w, h});
        rt->SetAnchoredPosition({x, y});
        return go;
    }

    static Image* MakeImage(const std::string& name, GameObject* parent, float x, float y, float w, float h,
                            Color color = Color::white()) {
        GameObject* go = MakeRect(name, parent, x, y, w, h);
        auto* img = go->AddComponent<Image>();
        img->color = color;
        return img;
    }

    static Button* MakeButton(const std::string& name, GameObject* parent, float x, float y, float w,
                              float h) {
        Image* img = MakeImage(name, parent, x, y, w, h);
        return img->gameObject()->AddComponent<Button>();
    }

    static RectTransform* RT(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }
    static RectTransform* RT(Component* c) { return RT(c->gameObject()); }

    // A mouse click (down in one frame, up in the next), with a frame after it.
    void Click(Vector2 screen) {
        InputQueue::MouseClick(0, screen);
        Step(3);
    }
    void Tap(int finger, Vector2 screen) {
        InputQueue::TouchTap(finger, screen);
        Step(3);
    }

    // The rendered frame (offscreen, at the engine's 1280x720).
    PixelBuffer Capture() {
        PixelBuffer pixels;
        std::string error;
        EXPECT_TRUE(RenderSystem::instance()->CaptureFrame(pixels, &error)) << error;
        return pixels;
    }
    // A pixel by screen coordinates (origin bottom-left, as UI positions are).
    static Color32 ScreenPixel(const PixelBuffer& p, int x, int y) { return p.GetPixel(x, p.height - 1 - y); }
};

}  // namespace uitest
