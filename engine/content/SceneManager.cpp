/*
 * Turns scene files into object trees and swaps them in as the active scene. Requests wait in one
 * shared slot: a background load is read in one EarlyUpdate and built in that of a later frame,
 * while a direct load enters the slot already built. EndOfFrame takes over whatever is built and
 * allowed to activate. LoadSceneNow bypasses the slot and activates within the call. The slot, the
 * listeners and the first scene's name share one static state, which outlives the scene system.
 */
#include "engine/content/SceneManager.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

#include "engine/content/ContentFile.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/internal/ObjectBuilder.hpp"
#include "engine/content/internal/ResourcesAccess.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/internal/World.hpp"
#include "engine/data/Json.hpp"

namespace engine {

// Writes the private fields of an operation on behalf of the loader. Cancelling and failing both
// end in SetDone, so progress jumps to 1 in those cases too, and the outcome is recorded before
// the operation counts as done.
struct SceneLoadAccess {
    static void SetName(SceneLoadOperation& op, std::string n) { op.name = std::move(n); }
    static void SetProgress(SceneLoadOperation& op, float p) { op.progressValue = p; }
    static void SetDone(SceneLoadOperation& op) {
        op.done = true;
        op.progressValue = 1.0f;
    }
    static void SetCancelled(SceneLoadOperation& op) {
        op.wasCancelled = true;
        SetDone(op);
    }
    // The reason must not be empty: failed() only tests for a non-empty text, so an empty one
    // would read as success.
    static void SetFailed(SceneLoadOperation& op, std::string why) {
        op.failure = std::move(why);
        SetDone(op);
    }
};

namespace {

enum class Stage { READ, BUILD, READY };

// The document exists only between reading and building, the scene only from building until it
// takes over.
struct Load {
    std::shared_ptr<SceneLoadOperation> op;
    Stage stage = Stage::READ;
    // The frame of the last step. Advance wants a later frame for the next one: a request made in
    // frame 10 is read in frame 11 at the earliest and built in frame 12.
    int lastFrame = -1;
    std::optional<Json> document;
    std::unique_ptr<Scene> scene;
};

struct State {
    // The one request that has not taken over yet: a newer request replaces it.
    std::optional<Load> load;
    std::map<int, std::function<void(Scene&)>> listeners;
    int nextListener = 1;
    std::string firstScene;
};

State& S() {
    static State state;
    return state;
}

std::string SceneFile(std::string_view name) { return "scenes/" + std::string(name) + ".json"; }

// Keeps the name a single file name directly under scenes/: "Levels/One" and "Menu.json" are both
// refused.
bool ValidSceneName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '.') return false;
    return true;
}

// Whether the scene's file is there to be read; `why` says so when it is refused.
bool FindScene(std::string_view name, std::string* why) {
    // A malformed name stops before the lookup and leaves `why` untouched, so ReportMissing
    // supplies a general reason.
    return ValidSceneName(name) && ContentFile::Find(Resources::contentRoot(), SceneFile(name), why);
}

// The scene's document, or null with the reason (also logged).
std::optional<Json> ReadScene(std::string_view name, std::string* why = nullptr) {
    std::string error, message;
    std::optional<Json> doc;
    // Each step runs only if the one before it succeeded, and an empty message afterwards means
    // the document is good. A document that parses but is no object still ends as null.
    if (auto text = ContentFile::ReadText(Resources::contentRoot(), SceneFile(name), &error); !text)
        message = "Scene '" + std::string(name) + "' couldn't be read: " + error;
    else if (doc = json::Parse(*text, &error); !doc)
        message = "Scene '" + std::string(name) + "': " + error;
    else if (!doc->is_object())
        message = "Scene '" + std::string(name) + "' is not a JSON object";
    if (message.empty()) return doc;
    Log::Error(message);
    if (why) *why = message;
    return std::nullopt;
}

// Drops the request that has not taken over yet; whoever waits on it goes on.
void CancelPendingLoad() {
    auto& load = S().load;
    if (!load) return;
    // The slot is emptied next, so this copy keeps the operation alive long enough to be marked.
    auto op = load->op;
    load.reset();  // its objects never went live: they go without callbacks
    SceneLoadAccess::SetCancelled(*op);
}

// Builds the scene's objects; none is live yet.
std::unique_ptr<Scene> BuildScene(std::string_view name, const Json& doc, int* errors = nullptr) {
    auto scene = std::make_unique<Scene>(std::string(name));
    content::ObjectBuilder builder("scenes/" + std::string(name));
    auto& roots = SceneAccess::Roots(*scene);
    content::RefScope scope;
    // The scope points at the list itself, so roots added after a reference was read are still
    // found when it is resolved.
    scope.sceneRoots = &roots;
    if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array()) {
        for (const Json& node : *objects) {
            GameObject* go = builder.Build(node, nullptr, scope);
            // An unusable node is left out and the rest of the scene is still built.
            if (!go) continue;
            roots.push_back(go);
            GameObjectAccess::SetScene(go, scene.get());
        }
    } else {
        Log::Error("Scene '" + std::string(name) + "' has no \"objects\" array");
    }
    // This waits until all roots exist, so that an object can refer to one further down in the
    // file.
    builder.ResolveReferences();
    if (errors) *errors = builder.errorCount();
    return scene;
}

// Makes a built scene the active one. Callbacks run from inside, so it must be called with the
// request slot already free for a new request.
void Activate(std::unique_ptr<Scene> scene) {
    auto& w = detail::GetWorld();
    // The old scene stays alive in this local while the new objects wake up, although the world
    // already names the new one as active.
    std::unique_ptr<Scene> old = std::move(w.activeScene);
    w.activeScene = std::move(scene);
    // Only the first activation finds this empty; later scenes leave the name alone.
    if (S().firstScene.empty()) S().firstScene = w.activeScene->name();
    // New objects come alive first, then the old scene goes.
    std::vector<Handle<GameObject>> roots(w.activeScene->GetRootGameObjects().begin(),
                                          w.activeScene->GetRootGameObjects().end());
    // Waking an object can destroy another root or change the root list, hence the copied handles
    // and the check before each use.
    for (auto& r : roots)
        if (r) GameObjectAccess::MakeLive(r.Get());
    old.reset();
    Log::Info("Scene loaded: " + w.activeScene->name());
    TimeAccess::MarkLevelLoaded();
    // A copy, so that a listener may add or remove listeners while being called. Such a change
    // counts from the next scene on.
    auto listeners = S().listeners;
    for (auto& [id, fn] : listeners) detail::Guarded(nullptr, "sceneLoaded", [&] { fn(*w.activeScene); });
}

// Takes at most one step per call, reading or building, and does nothing for a load that is READY.
void Advance(Load& load) {
    if (load.stage == Stage::READ && load.lastFrame < Time::frameCount()) {
        std::string why;
        load.document = ReadScene(load.op->sceneName(), &why);
        if (!load.document) {
            // Refused like a direct load: the active scene stays, and the operation is over.
            auto op = load.op;
            // `load` refers into this slot and is gone after the reset; only the copied operation
            // may be used from here on.
            S().load.reset();
            SceneLoadAccess::SetFailed(*op, why);
            return;
        }
        load.stage = Stage::BUILD;
        load.lastFrame = Time::frameCount();
        SceneLoadAccess::SetProgress(*load.op, 0.45f);
    } else if (load.stage == Stage::BUILD && load.lastFrame < Time::frameCount()) {
        load.scene = BuildScene(load.op->sceneName(), *load.document);
        // Freed now, since a load held back by allowSceneActivation could otherwise keep it in
        // memory for long.
        load.document.reset();
        load.stage = Stage::READY;
        load.lastFrame = Time::frameCount();
        SceneLoadAccess::SetProgress(*load.op, 0.9f);
    }
}

class SceneSystem : public EngineSystem {
public:
    // The state is static, so names and listeners of an earlier engine run are cleared here. An
    // empty content directory leaves the current root as it is.
    explicit SceneSystem(const EngineOptions& options) {
        if (!options.contentDir.empty()) Resources::SetContentRoot(options.contentDir);
        S().firstScene.clear();
        S().listeners.clear();
    }
    ~SceneSystem() override {
        // The pending scene's objects go before the resource cache is cleared.
        CancelPendingLoad();
        Resources::ClearCache();
    }

    void EarlyUpdate() override {
        ResourcesAccess::ProcessAsyncLoads();
        if (S().load) Advance(*S().load);
    }

    void EndOfFrame() override {
        auto& load = S().load;
        // The permission is read again at each frame's end, so a finished scene can wait here at
        // 0.9 for as long as needed.
        if (!load || load->stage != Stage::READY || !load->op->allowSceneActivation) return;
        std::unique_ptr<Scene> scene = std::move(load->scene);
        auto op = load->op;
        load.reset();  // a request made while the scene comes alive is the next one
        Activate(std::move(scene));
        // Marked last, so whoever waits on the operation finds the new scene already active.
        SceneLoadAccess::SetDone(*op);
    }
};

ENGINE_REGISTER_SYSTEM(SceneSystem, SCENES);

}  // namespace

bool SceneManager::SceneExists(std::string_view name) { return FindScene(name, nullptr); }

namespace {

// True means the scene is missing and has been reported, so callers give up on true.
bool ReportMissing(std::string_view name, const char* what) {
    std::string why;
    if (FindScene(name, &why)) return false;
    Log::Error("Scene '" + std::string(name) + "' " + what + ": " +
               (why.empty() ? "there is no such scene" : why));
    return true;
}

}  // namespace

bool SceneManager::LoadScene(std::string_view name) {
    if (ReportMissing(name, "couldn't be loaded")) return false;
    // A direct load reads and builds at once, then takes over at the end of this frame.
    auto doc = ReadScene(name);
    if (!doc) return false;
    // Only a readable document cancels the earlier request; the failures above leave it standing.
    CancelPendingLoad();
    Load load;
    load.op = std::make_shared<SceneLoadOperation>();
    SceneLoadAccess::SetName(*load.op, std::string(name));
    load.scene = BuildScene(name, *doc);
    // Starting at READY skips Advance altogether, leaving only the takeover in EndOfFrame.
    load.stage = Stage::READY;
    SceneLoadAccess::SetProgress(*load.op, 0.9f);
    S().load = std::move(load);
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    if (ReportMissing(name, "couldn't be loaded")) return nullptr;
    // The earlier request is dropped as soon as the file is found, so it stays cancelled even if
    // this file later proves unreadable.
    CancelPendingLoad();
    Load load;
    load.op = std::make_shared<SceneLoadOperation>();
    SceneLoadAccess::SetName(*load.op, std::string(name));
    // Without this the default of -1 would allow the read within the current frame.
    load.lastFrame = Time::frameCount();
    auto op = load.op;
    S().load = std::move(load);
    return op;
}

int SceneManager::CheckScene(std::string_view name) {
    // A missing or unreadable scene counts as one problem. Neither the active scene nor a pending
    // request is touched by a check.
    if (ReportMissing(name, "does not exist")) return 1;
    auto doc = ReadScene(name);
    if (!doc) return 1;
    int errors = 0;
    auto scene = BuildScene(name, *doc, &errors);
    scene.reset();  // objects that never went live go without callbacks
    return errors;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    if (ReportMissing(name, "couldn't be loaded")) return false;
    auto doc = ReadScene(name);
    if (!doc) return false;
    CancelPendingLoad();
    // The new objects wake and the listeners run before this call returns.
    Activate(BuildScene(name, *doc));
    return true;
}

// Requires that a scene is already active.
Scene& SceneManager::GetActiveScene() { return *detail::GetWorld().activeScene; }

const std::string& SceneManager::firstSceneName() { return S().firstScene; }

int SceneManager::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
    // Ids start at 1 and keep counting when the listeners are cleared, so an old id does not match
    // a newer listener. The map's order makes listeners run in the order they were added.
    int id = S().nextListener++;
    S().listeners.emplace(id, std::move(listener));
    return id;
}

void SceneManager::RemoveSceneLoadedListener(int id) { S().listeners.erase(id); }

}  // namespace engine
