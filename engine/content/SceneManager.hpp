#pragma once
// Scenes are content files content/scenes/<Name>.json. One scene is active at a time;
// loading another replaces it at the end of a frame, keeping only the objects marked
// DontDestroyOnLoad. A background load reads and builds the scene over the next frames,
// then waits for allowSceneActivation before it takes over. The last request wins: a new one
// cancels any earlier load that has not taken over yet.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/AsyncOperation.hpp"
#include "engine/core/Scene.hpp"

namespace engine {

// Done once the scene took over, once a later request replaced it (cancelled) or once its file
// turned out unreadable (failed, the active scene untouched): whoever waits on it goes on.
class SceneLoadOperation : public AsyncOperation {
public:
    bool isDone() const override { return done; }
    // 0 to 0.9 while loading, held at 0.9 until activation is allowed, 1 when done.
    float progress() const override { return progressValue; }
    bool allowSceneActivation = true;
    int priority = 0;
    const std::string& sceneName() const { return name; }
    bool cancelled() const { return wasCancelled; }
    bool failed() const { return !failure.empty(); }
    // Why it failed ("" unless failed).
    const std::string& error() const { return failure; }

private:
    friend struct SceneLoadAccess;
    std::string name;
    bool done = false;
    bool wasCancelled = false;
    std::string failure;
    float progressValue = 0.0f;
};

class SceneManager {
public:
    // Replaces the active scene at the end of this frame. False (and a log line) when no
    // such scene exists or its file can't be read; earlier requests then still stand.
    static bool LoadScene(std::string_view name);
    // Loads in the background; null (and a log line) when no such scene exists. A file found
    // unreadable later fails the operation and leaves the active scene as it is.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    static Scene& GetActiveScene();
    static bool SceneExists(std::string_view name);
    // The name of the first scene loaded in this run.
    static const std::string& firstSceneName();

    // Called after a new scene became active (its objects awake, before their Start).
    static int AddSceneLoadedListener(std::function<void(Scene&)> listener);
    static void RemoveSceneLoadedListener(int id);

    // Builds a scene without making it live and throws it away: the number of problems found
    // (each logged). For the content checks.
    static int CheckScene(std::string_view name);

    // Loads a scene at once (program start, tests). False when it does not exist.
    static bool LoadSceneNow(std::string_view name);
};

}  // namespace engine
