#pragma once
// The loading overlay and the one way the game changes scene. LoadLevel shows the overlay, notes
// which scene the player came from, loads the next scene in the background with its activation
// held, and lets it activate once a minimum of real time has passed. The overlay is one object per
// process, made from the template "LoadingScreen" on first use and kept across scene loads; after
// every frame it holds the time scale at 1 while a load is pending (a paused battle still loads)
// and hides itself once none is. It can also be shown and hidden by hand (the battle does so while
// it loads the shop over itself).

#include <memory>
#include <optional>
#include <string>

#include "engine/content/SceneManager.hpp"
#include "engine/core/Core.hpp"

class LoadingScreen : public engine::Behaviour {
    ENGINE_TYPE(LoadingScreen, engine::Behaviour)

public:
    static constexpr const char* TEMPLATE_PATH = "LoadingScreen";
    // What every caller passes as the minimum time, in seconds of real time.
    static constexpr float MINIMUM_LOADING_TIME = 0.25f;

    static float timeStartedLoading;  // unscaled seconds at the start of the current or last load
    static engine::Handle<LoadingScreen> instance;
    // The scene that was active when the last accepted load began; none before the first load.
    static std::optional<std::string> previousLevel;
    // The current or last load; null before the first.
    static std::shared_ptr<engine::SceneLoadOperation> loadingAsyncOperation;
    // Shown by hand: stays up until hidden by hand.
    static bool isManualMode;

    // The scene change, as a routine the caller starts on one of its own components (so it ends
    // with the calling scene at the latest). The overlay shows whatever the caller passes as
    // `shouldShowLoadingImage`. A call while another load is pending ends at once and changes
    // nothing but the manual mode, which every call leaves.
    static engine::Routine LoadLevel(std::string levelName, bool shouldShowLoadingImage,
                                     float minimumLoadingTime);

    // Makes the overlay once and shows it.
    static void Init();
    static void ShowLoadingScreen();
    // Only in manual mode: leaves it and hides the overlay.
    static void HideLoadingScreen();
    // Whether a background load has been started and has not taken over yet.
    static bool IsLoadPending();

    static void ResetForTests();

    static void Reflect(engine::Reflector<LoadingScreen>& r);

protected:
    void LateUpdate() override;
};
