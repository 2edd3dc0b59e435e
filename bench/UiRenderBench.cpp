// A menu-heavy frame: 500 sprites under a full overlay canvas (panels, a grid of 60 buttons with
// labels, a masked scroll list of 20 items), drawn offscreen at 1280x720 with the software
// renderer. Variants: the UI alone, the UI with a HUD text that changes every frame, and the UI
// update without rasterising (layout, hit tests and state only); and the floors of the first
// two, their coverage drawn with plain SDL calls (PlainSdlFloor.hpp), on their own and taking
// turns with the frames.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PlainSdlFloor.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Core.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/GraphicRaycaster.hpp"
#include "engine/ui/GridLayoutGroup.hpp"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/LayoutElement.hpp"
#include "engine/ui/Mask.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"

namespace {

using namespace engine;

RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

GameObject* Ui(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
               Vector2 position, Vector2 size) {
    GameObject* go = GameObject::CreateUI(name);
    RectTransform* rt = RT(go);
    rt->SetParent(parent->transform(), false);
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return go;
}

GameObject* Fill(const std::string& name, GameObject* parent) {
    return Ui(name, parent, {0, 0}, {1, 1}, {}, {});
}

Text* Label(GameObject* parent, const std::string& value, float size) {
    auto* t = Fill("Label", parent)->AddComponent<Text>();
    t->text = value;
    t->fontSize = size;
    t->alignment = TextAnchor::MIDDLE_CENTER;
    t->fontStyle = FontStyle::BOLD;
    t->raycastTarget = false;
    return t;
}

struct Art {
    std::shared_ptr<Sprite> panel, button, pressed, coin;
};

Button* MakeButton(GameObject* parent, const std::string& name, const Art& art, Color color) {
    GameObject* go = GameObject::CreateUI(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* img = go->AddComponent<Image>();
    img->sprite = art.button;
    img->imageType = ImageType::SLICED;
    img->color = color;
    auto* b = go->AddComponent<Button>();
    b->transition = SelectableTransition::SPRITE_SWAP;
    b->spriteState.pressedSprite = art.pressed;
    Label(go, name, 18);
    return b;
}

Text* hud = nullptr;

void SetUp(int sprites, bool offscreen) {
    EngineOptions options;
    options.headless = true;
    options.offscreenRenderer = offscreen;
    options.width = 1280;
    options.height = 720;
    options.seeded = true;
    options.seed = 11;
    options.contentDir = VORNHAL_CONTENT_DIR;
    const auto dataDir = std::filesystem::temp_directory_path() / "vornhal-bench-ui";
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    options.dataDir = dataDir.string();
    Log::SetConsoleLevel(LogLevel::Error);
    Resources::SetContentRoot(VORNHAL_CONTENT_DIR);
    Engine::Init(options);

    auto* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform()->SetPosition({0, 0, -10});
    camera->AddComponent<Camera>()->orthographicSize = 5.0f;
    const char* worldArt[] = {"Sprites/Demo/Crate", "Sprites/Demo/Tree", "Sprites/Demo/Tokens",
                              "Sprites/Demo/Red"};
    std::vector<std::shared_ptr<Sprite>> sprite;
    for (const char* path : worldArt) sprite.push_back(Resources::Load<Sprite>(path));
    for (int i = 0; i < sprites; ++i) {
        auto* go = GameObject::Create("Unit");
        const float x = Random::Range(-8.5f, 8.5f), y = Random::Range(-4.5f, 1.5f);
        go->transform()->SetPosition({x, y, y});
        go->transform()->SetLocalScale({0.6f, 0.6f, 1.0f});
        auto* r = go->AddComponent<SpriteRenderer>();
        r->sprite = sprite[static_cast<std::size_t>(i) % sprite.size()];
        r->sortingLayerName = "Stage";
    }

    Art art{Resources::Load<Sprite>("Ui/Panel"), Resources::Load<Sprite>("Ui/Button"),
            Resources::Load<Sprite>("Ui/ButtonPressed"), Resources::Load<Sprite>("Sprites/Demo/Tokens")};
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>()->sortingLayerName = "UI";
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::SCALE_WITH_SCREEN_SIZE;
    scaler->matchWidthOrHeight = 0.5f;
    canvas->AddComponent<GraphicRaycaster>();

    // A panel with a 10 x 6 grid of buttons.
    GameObject* shop = Ui("Shop", canvas, {0, 0}, {0, 1}, {440, -20}, {840, -80});
    auto* shopImage = shop->AddComponent<Image>();
    shopImage->sprite = art.panel;
    shopImage->imageType = ImageType::SLICED;
    auto* grid = shop->AddComponent<GridLayoutGroup>();
    grid->cellSize = {76, 76};
    grid->spacing = {6, 6};
    grid->padding = {12, 12, 16, 16};
    grid->constraint = GridConstraint::FIXED_COLUMN_COUNT;
    grid->constraintCount = 10;
    for (int i = 0; i < 60; ++i)
        MakeButton(shop, "B" + std::to_string(i), art, Color{0.24f, 0.48f, 0.85f, 1});

    // A panel holding a masked list of 20 items.
    GameObject* side = Ui("Side", canvas, {1, 0}, {1, 1}, {-200, -20}, {360, -80});
    auto* sideImage = side->AddComponent<Image>();
    sideImage->sprite = art.panel;
    sideImage->imageType = ImageType::SLICED;
    GameObject* view = Ui("View", side, {0, 0}, {1, 1}, {0, -20}, {-32, -104});
    view->AddComponent<Image>()->color = Color{0.05f, 0.08f, 0.12f, 0.7f};
    view->AddComponent<Mask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = Ui("Content", view, {0, 1}, {1, 1}, {}, {0, 0});
    RT(content)->SetPivot({0.5f, 1.0f});
    auto* list = content->AddComponent<VerticalLayoutGroup>();
    list->spacing = 8;
    list->childForceExpandHeight = false;
    content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PREFERRED_SIZE;
    for (int i = 0; i < 20; ++i) {
        Button* b = MakeButton(content, "Item " + std::to_string(i + 1), art, Color{0.21f, 0.33f, 0.49f, 1});
        b->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 52;
        auto* coin =
            Ui("Coin", b->gameObject(), {1, 0.5f}, {1, 0.5f}, {-30, 0}, {32, 32})->AddComponent<Image>();
        coin->sprite = art.coin;
        coin->preserveAspect = true;
    }
    scroll->content = RT(content);
    scroll->horizontal = false;

    // A HUD line at the top.
    GameObject* bar = Ui("Bar", canvas, {0, 1}, {1, 1}, {0, -30}, {-40, 44});
    auto* barImage = bar->AddComponent<Image>();
    barImage->sprite = art.panel;
    barImage->imageType = ImageType::SLICED;
    hud = Label(bar, "Gold: 0", 24);

    for (int i = 0; i < 3; ++i) {  // lay out and warm the glyph caches
        Engine::Tick(1.0f / 60.0f);
        if (offscreen) floorbench::DrawFrame(*RenderSystem::instance());
    }
}

// A frame as the offscreen benchmarks measure it: the update, then the frame drawn.
void Frame() {
    Engine::Tick(1.0f / 60.0f);
    floorbench::DrawFrame(*RenderSystem::instance());
}

void Floor(benchmark::State& state, int sprites) {
    SetUp(sprites, true);
    const floorbench::RecordedFrame frame = floorbench::Record(*RenderSystem::instance());
    Engine::Shutdown();
    floorbench::RunFloor(state, frame);
}

void OverFloor(benchmark::State& state, int sprites) {
    SetUp(sprites, true);
    const floorbench::RecordedFrame frame = floorbench::Record(*RenderSystem::instance());
    Frame();
    floorbench::RunAgainstFloor(state, Frame, frame);
    Engine::Shutdown();
}

void Report(benchmark::State& state) {
    const auto& stats = RenderSystem::instance()->lastFrameStats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
}

// 500 sprites and the full canvas, rasterised.
void BM_SpritesAndUiOffscreen(benchmark::State& state) {
    SetUp(500, true);
    for (auto _ : state) Frame();
    Report(state);
    Engine::Shutdown();
}
BENCHMARK(BM_SpritesAndUiOffscreen)->Unit(benchmark::kMillisecond);

// The canvas alone, rasterised.
void BM_UiOffscreen(benchmark::State& state) {
    SetUp(0, true);
    for (auto _ : state) Frame();
    Report(state);
    Engine::Shutdown();
}
BENCHMARK(BM_UiOffscreen)->Unit(benchmark::kMillisecond);

// The floors: the coverage of those two frames drawn with plain SDL calls.
void BM_SpritesAndUiFloorPlainSdl(benchmark::State& state) { Floor(state, 500); }
BENCHMARK(BM_SpritesAndUiFloorPlainSdl)->Unit(benchmark::kMillisecond);

void BM_UiFloorPlainSdl(benchmark::State& state) { Floor(state, 0); }
BENCHMARK(BM_UiFloorPlainSdl)->Unit(benchmark::kMillisecond);

// Each frame and its floor in turns: "over_floor" is the frame's time over the floor's.
void BM_SpritesAndUiOverFloor(benchmark::State& state) { OverFloor(state, 500); }
BENCHMARK(BM_SpritesAndUiOverFloor)->Unit(benchmark::kMillisecond);

void BM_UiOverFloor(benchmark::State& state) { OverFloor(state, 0); }
BENCHMARK(BM_UiOverFloor)->Unit(benchmark::kMillisecond);

// The canvas with a HUD text that changes every frame (its layout is rebuilt each time).
void BM_UiWithChangingHudText(benchmark::State& state) {
    SetUp(0, true);
    int gold = 0;
    for (auto _ : state) {
        hud->SetText("Gold: " + std::to_string(++gold));
        Frame();
    }
    Report(state);
    Engine::Shutdown();
}
BENCHMARK(BM_UiWithChangingHudText)->Unit(benchmark::kMillisecond);

// The UI's own work per frame without a device: canvas updates, layout checks, hit tests.
void BM_UiUpdateOnly(benchmark::State& state) {
    SetUp(0, false);
    for (auto _ : state) Engine::Tick(1.0f / 60.0f);
    Engine::Shutdown();
}
BENCHMARK(BM_UiUpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
