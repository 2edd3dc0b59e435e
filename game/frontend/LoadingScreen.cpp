/*
 * Changes scenes behind an overlay whose own state is all static, so it belongs to the process and
 * not to a scene. LoadLevel records the load in loadingAsyncOperation and watches it frame by
 * frame, while the overlay's LateUpdate reads the same operation to decide whether to stay up.
 * Manual mode takes the overlay out of LateUpdate's hands; HideLoadingScreen and LoadLevel both
 * end that mode.
 */
#include "game/frontend/LoadingScreen.hpp"

#include <stdexcept>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"

ENGINE_REGISTER(LoadingScreen);

float LoadingScreen::timeStartedLoading = 0.0f;
engine::Handle<LoadingScreen> LoadingScreen::instance;
std::optional<std::string> LoadingScreen::previousLevel;
std::shared_ptr<engine::SceneLoadOperation> LoadingScreen::loadingAsyncOperation;
bool LoadingScreen::isManualMode = false;

void LoadingScreen::ResetForTests() {
    timeStartedLoading = 0.0f;
    instance = nullptr;
    previousLevel.reset();
    loadingAsyncOperation.reset();
    isManualMode = false;
}

ENGINE_STATIC_RESET("game.LoadingScreen", [] { LoadingScreen::ResetForTests(); });

void LoadingScreen::Reflect(engine::Reflector<LoadingScreen>&) {}

bool LoadingScreen::IsLoadPending() { return loadingAsyncOperation && !loadingAsyncOperation->isDone(); }

void LoadingScreen::Init() {
    if (!instance) {
        auto overlayTemplate = engine::Resources::Load(TEMPLATE_PATH);
        if (!overlayTemplate)
            throw std::runtime_error(std::string("Missing content template: ") + TEMPLATE_PATH);
        engine::GameObject* object = engine::Instantiate(overlayTemplate);
        LoadingScreen* overlay = object->GetComponent<LoadingScreen>();
        if (!overlay) {
            engine::Object::Destroy(object);
            throw std::runtime_error(std::string("The template ") + TEMPLATE_PATH + " has no LoadingScreen");
        }
        // Stored only once the component is found, so a failed attempt leaves instance empty and
        // the next Init tries again.
        instance = overlay;
        engine::Object::DontDestroyOnLoad(object);
    }
    // The overlay outlives scenes but the main camera may change with them, so the camera is set
    // on every call.
    engine::GameObject* object = instance->gameObject();
    if (auto* canvas = object->GetComponentInChildren<engine::Canvas>(true))
        canvas->worldCamera = engine::Camera::main();
    object->SetActive(true);
}

void LoadingScreen::ShowLoadingScreen() {
    isManualMode = true;
    Init();
}

void LoadingScreen::HideLoadingScreen() {
    // A LoadLevel call has already ended manual mode, so a late hide cannot take the overlay from
    // a running load.
    if (!isManualMode) return;
    isManualMode = false;
    if (instance) instance->gameObject()->SetActive(false);
}

engine::Routine LoadingScreen::LoadLevel(std::string levelName, bool shouldShowLoadingImage,
                                         float minimumLoadingTime) {
    // The overlay always shows, whatever the caller asked for.
    shouldShowLoadingImage = true;
    isManualMode = false;
    if (IsLoadPending()) co_return;
    previousLevel = engine::SceneManager::GetActiveScene().name();
    if (shouldShowLoadingImage) Init();
    auto operation = engine::SceneManager::LoadSceneAsync(levelName);
    loadingAsyncOperation = operation;
    // With a null operation nothing is pending, so LateUpdate hides the overlay again.
    if (!operation) co_return;  // no such scene: the engine has said so
    timeStartedLoading = engine::Time::unscaledTime();
    operation->allowSceneActivation = false;
    operation->priority = 0;  // low: the frame goes first
    for (;;) {
        const float elapsed = engine::Time::unscaledTime() - timeStartedLoading;
        if (operation->isDone() && elapsed >= minimumLoadingTime) {
            engine::Time::SetTimeScale(1.0f);
            operation->allowSceneActivation = true;
            co_return;
        }
        // Counted in unscaled time, so a time scale of 0 cannot stall it. With a minimum of 0.25,
        // activation stays held at 0.20 s and is released at 0.27 s; the loop ends on a later pass
        // that finds the operation done.
        if (elapsed > minimumLoadingTime) operation->allowSceneActivation = true;
        co_await engine::NextFrame{};
    }
}

void LoadingScreen::LateUpdate() {
    if (isManualMode) return;
    if (IsLoadPending()) {
        // Whatever stopped time (a pause, the end of a battle), the load goes on.
        engine::Time::SetTimeScale(1.0f);
        return;
    }
    gameObject()->SetActive(false);
}
