#include "engine/content/SceneManager.hpp"

#include <nlohmann/json.hpp>

#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/content/ObjectBuilder.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/data/Json.hpp"

namespace engine {

struct SceneLoadAccess {
    static void SetName(SceneLoadOperation& op, std::string n) { op.name = std::move(n); }
    static void SetProgress(SceneLoadOperation& op, float p) { op.progressValue = p; }
    static void SetDone(SceneLoadOperation& op) {
        op.done = true;
        op.progressValue = 1.0f;
    }
};

namespace {

enum class Stage { READ, BUILD, READY };

struct Load {
    std::shared_ptr<SceneLoadOperation> op;
    Stage stage = Stage::READ;
    int lastFrame = -1;
    std::optional<Json> document;
    std::unique_ptr<Scene> scene;
};

struct State {
    std::deque<Load> loads;
    std::map<int, std::function<void(Scene&)>> listeners;
    int nextListener = 1;
    std::string firstScene;
};

State& S() {
    static State state;
    return state;
}

std::filesystem::path ScenePath(std::string_view name) {
    return Resources::contentRoot() / "scenes" / (std::string(name) + ".json");
}

bool ValidSceneName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '.') return false;
    return true;
}

std::optional<Json> ReadScene(std::string_view name) {
    std::ifstream in(ScenePath(name), std::ios::binary);
    if (!in) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be read");
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string error;
    auto doc = json::Parse(ss.str(), &error);
    if (!doc) Log::Error("Scene '" + std::string(name) + "': " + error);
    return doc;
}

// Builds the scene's objects; none is live yet.
std::unique_ptr<Scene> BuildScene(std::string_view name, const Json& doc, int* errors = nullptr) {
    auto scene = std::make_unique<Scene>(std::string(name));
    content::ObjectBuilder builder("scenes/" + std::string(name));
    auto& roots = SceneAccess::Roots(*scene);
    content::RefScope scope;
    scope.sceneRoots = &roots;
    if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array()) {
        for (const Json& node : *objects) {
            GameObject* go = builder.Build(node, nullptr, scope);
            if (!go) continue;
            roots.push_back(go);
            GameObjectAccess::SetScene(go, scene.get());
        }
    } else {
        Log::Error("Scene '" + std::string(name) + "' has no \"objects\" array");
    }
    builder.ResolveReferences();
    if (errors) *errors = builder.errorCount();
    return scene;
}

void Activate(std::unique_ptr<Scene> scene) {
    auto& w = detail::GetWorld();
    std::unique_ptr<Scene> old = std::move(w.activeScene);
    w.activeScene = std::move(scene);
    if (S().firstScene.empty()) S().firstScene = w.activeScene->name();
    // New objects come alive first, then the old scene goes.
    std::vector<Handle<GameObject>> roots(w.activeScene->GetRootGameObjects().begin(),
                                          w.activeScene->GetRootGameObjects().end());
    for (auto& r : roots)
        if (r) GameObjectAccess::MakeLive(r.Get());
    old.reset();
    Log::Info("Scene loaded: " + w.activeScene->name());
    TimeAccess::MarkLevelLoaded();
    auto listeners = S().listeners;
    for (auto& [id, fn] : listeners)
        detail::Guarded(nullptr, "sceneLoaded", [&] { fn(*w.activeScene); });
}

void Advance(Load& load, bool endOfFrame) {
    if (load.stage == Stage::READ && !endOfFrame && load.lastFrame < Time::frameCount()) {
        load.document = ReadScene(load.op->sceneName());
        if (!load.document) load.document = Json::object();
        load.stage = Stage::BUILD;
        load.lastFrame = Time::frameCount();
        SceneLoadAccess::SetProgress(*load.op, 0.45f);
    } else if (load.stage == Stage::BUILD && !endOfFrame && load.lastFrame < Time::frameCount()) {
        load.scene = BuildScene(load.op->sceneName(), *load.document);
        load.document.reset();
        load.stage = Stage::READY;
        load.lastFrame = Time::frameCount();
        SceneLoadAccess::SetProgress(*load.op, 0.9f);
    }
}

class SceneSystem : public EngineSystem {
public:
    explicit SceneSystem(const EngineOptions& options) {
        if (!options.contentDir.empty()) Resources::SetContentRoot(options.contentDir);
        S().firstScene.clear();
        S().listeners.clear();
    }
    ~SceneSystem() override {
        S().loads.clear();
        Resources::ClearCache();
    }

    void EarlyUpdate() override {
        Resources::ProcessAsyncLoads();
        if (!S().loads.empty()) Advance(S().loads.front(), false);
    }

    void EndOfFrame() override {
        auto& loads = S().loads;
        if (loads.empty()) return;
        Load& front = loads.front();
        if (front.stage != Stage::READY || !front.op->allowSceneActivation) return;
        std::unique_ptr<Scene> scene = std::move(front.scene);
        auto op = front.op;
        loads.pop_front();
        Activate(std::move(scene));
        SceneLoadAccess::SetDone(*op);
    }
};

ENGINE_REGISTER_SYSTEM(SceneSystem, SCENES);

}  // namespace

bool SceneManager::SceneExists(std::string_view name) {
    std::error_code ec;
    return ValidSceneName(name) && std::filesystem::is_regular_file(ScenePath(name), ec);
}

bool SceneManager::LoadScene(std::string_view name) {
    if (!SceneExists(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: there is no such scene");
        return false;
    }
    // A direct load reads and builds at once, then takes over at the end of this frame.
    auto doc = ReadScene(name);
    if (!doc) return false;
    Load load;
    load.op = std::make_shared<SceneLoadOperation>();
    SceneLoadAccess::SetName(*load.op, std::string(name));
    load.scene = BuildScene(name, *doc);
    load.stage = Stage::READY;
    SceneLoadAccess::SetProgress(*load.op, 0.9f);
    S().loads.push_front(std::move(load));
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    if (!SceneExists(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: there is no such scene");
        return nullptr;
    }
    Load load;
    load.op = std::make_shared<SceneLoadOperation>();
    SceneLoadAccess::SetName(*load.op, std::string(name));
    load.lastFrame = Time::frameCount();
    auto op = load.op;
    S().loads.push_back(std::move(load));
    return op;
}

int SceneManager::CheckScene(std::string_view name) {
    if (!SceneExists(name)) {
        Log::Error("Scene '" + std::string(name) + "' does not exist");
        return 1;
    }
    auto doc = ReadScene(name);
    if (!doc) return 1;
    int errors = 0;
    auto scene = BuildScene(name, *doc, &errors);
    scene.reset();  // objects that never went live go without callbacks
    return errors;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    if (!SceneExists(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: there is no such scene");
        return false;
    }
    auto doc = ReadScene(name);
    if (!doc) return false;
    Activate(BuildScene(name, *doc));
    return true;
}

Scene& SceneManager::GetActiveScene() { return *detail::GetWorld().activeScene; }

const std::string& SceneManager::firstSceneName() { return S().firstScene; }

int SceneManager::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
    int id = S().nextListener++;
    S().listeners.emplace(id, std::move(listener));
    return id;
}

void SceneManager::RemoveSceneLoadedListener(int id) { S().listeners.erase(id); }

}  // namespace engine
