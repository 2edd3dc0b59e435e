#include "engine/content/Resources.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/content/ObjectBuilder.hpp"
#include "engine/content/Template.hpp"
#include "engine/content/TextAsset.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/data/Json.hpp"

namespace engine {
namespace {

struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader loader = nullptr;
};

struct PendingLoad {
    std::shared_ptr<ResourceRequest> request;
    int frame;
};

struct State {
    std::unordered_map<std::type_index, LoaderEntry> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    std::filesystem::path root = VORNHAL_SOURCE_DIR "/content";
    std::vector<PendingLoad> pending;
    std::set<std::string> templatesBeingLoaded;
};

State& S() {
    static State state;
    return state;
}

// Content paths are relative and stay inside the content folder.
bool IsSafeContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    std::string_view rest = path;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part == ".." || part == ".") return false;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return true;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The extension by which `type` claims a file name, if it does. A file belongs to the type with
// the longest matching extension, so "Popup.anim.json" is not also read as a plain ".json" template.
std::optional<std::string> ClaimingExtension(std::type_index type, const std::string& fileName) {
    auto& loaders = S().loaders;
    auto it = loaders.find(type);
    if (it == loaders.end()) return std::nullopt;
    std::string best;
    for (const std::string& ext : it->second.extensions)
        if (EndsWith(fileName, ext) && ext.size() > best.size()) best = ext;
    if (best.empty()) return std::nullopt;
    for (auto& [other, entry] : loaders) {
        if (other == type) continue;
        for (const std::string& ext : entry.extensions)
            if (ext.size() > best.size() && EndsWith(fileName, ext)) return std::nullopt;
    }
    return best;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::shared_ptr<Asset> LoadTemplateFile(const std::filesystem::path& file, const std::string& contentPath) {
    auto text = ReadFile(file);
    if (!text) {
        Log::Error("Template " + contentPath + ": can't read " + file.string());
        return nullptr;
    }
    std::string error;
    auto doc = json::Parse(*text, &error);
    if (!doc) {
        Log::Error("Template " + contentPath + ": " + error);
        return nullptr;
    }
    auto& s = S();
    if (!s.templatesBeingLoaded.insert(contentPath).second) {
        Log::Error("Template " + contentPath + " contains itself");
        return nullptr;
    }
    GameObject* root = content::BuildPrototype(*doc, contentPath);
    s.templatesBeingLoaded.erase(contentPath);
    if (!root) return nullptr;
    auto tpl = std::make_shared<Template>();
    TemplateAccess::SetPrototype(*tpl, root);
    return tpl;
}

std::shared_ptr<Asset> LoadTextFile(const std::filesystem::path& file, const std::string& contentPath) {
    auto text = ReadFile(file);
    if (!text) {
        Log::Error("Text " + contentPath + ": can't read " + file.string());
        return nullptr;
    }
    return std::make_shared<TextAsset>(std::move(*text));
}

struct BuiltInLoaders {
    BuiltInLoaders() {
        Resources::RegisterLoader(typeid(Template), {".json"}, &LoadTemplateFile);
        Resources::RegisterLoader(typeid(TextAsset), {".txt", ".json", ".csv"}, &LoadTextFile);
    }
};
const BuiltInLoaders builtInLoaders;

}  // namespace

Template::~Template() {
    if (GameObject* r = prototype.Get()) GameObjectAccess::DestroyNow(r);
}

void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    S().loaders[type] = LoaderEntry{std::move(extensions), loader};
}

std::vector<std::type_index> Resources::RegisteredTypes() {
    std::vector<std::type_index> out;
    for (auto& [type, entry] : S().loaders) out.push_back(type);
    return out;
}

void Resources::SetContentRoot(std::filesystem::path root) {
    S().root = std::move(root);
    ClearCache();
}

const std::filesystem::path& Resources::contentRoot() { return S().root; }

void Resources::ClearCache() {
    auto& s = S();
    auto old = std::move(s.cache);
    s.cache.clear();
    old.clear();
    s.pending.clear();
}

std::optional<std::filesystem::path> Resources::Resolve(std::type_index type, std::string_view path) {
    auto& s = S();
    auto it = s.loaders.find(type);
    if (it == s.loaders.end() || !IsSafeContentPath(path)) return std::nullopt;
    for (const std::string& ext : it->second.extensions) {
        std::filesystem::path file = s.root / (std::string(path) + ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

std::shared_ptr<Template> Resources::Load(std::string_view path) {
    return std::dynamic_pointer_cast<Template>(LoadByType(typeid(Template), path));
}

std::shared_ptr<Asset> Resources::LoadByType(std::type_index type, std::string_view path, bool logMissing) {
    auto& s = S();
    auto key = std::make_pair(type, std::string(path));
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto loaderIt = s.loaders.find(type);
    if (loaderIt == s.loaders.end()) {
        Log::Error("Resources: no loader for the type asked for '" + std::string(path) + "'");
        return nullptr;
    }
    if (!IsSafeContentPath(path)) {
        Log::Error("Resources: '" + std::string(path) + "' is not a content path");
        return nullptr;
    }
    auto file = Resolve(type, path);
    if (!file) {
        if (logMissing) Log::Error("Resources: '" + std::string(path) + "' not found in the content folder");
        return nullptr;
    }
    std::shared_ptr<Asset> asset = loaderIt->second.loader(*file, std::string(path));
    if (!asset) return nullptr;
    asset->SetIdentity(std::string(path));
    s.cache.emplace(key, asset);
    return asset;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAllByType(std::type_index type, std::string_view folder) {
    auto& s = S();
    std::vector<std::shared_ptr<Asset>> out;
    auto loaderIt = s.loaders.find(type);
    if (loaderIt == s.loaders.end()) return out;
    if (!folder.empty() && !IsSafeContentPath(folder)) {
        Log::Error("Resources: '" + std::string(folder) + "' is not a content folder");
        return out;
    }
    std::filesystem::path dir = s.root / std::string(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    struct Entry {
        std::string name;
        std::string path;
    };
    std::vector<Entry> entries;
    std::set<std::string> seen;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        auto claimed = ClaimingExtension(type, it->path().filename().string());
        if (!claimed) continue;
        const std::string& ext = *claimed;
        std::string rel = std::filesystem::relative(it->path(), s.root).generic_string();
        rel = rel.substr(0, rel.size() - ext.size());
        if (!seen.insert(rel).second) continue;
        std::string fileName = it->path().filename().string();
        entries.push_back({fileName.substr(0, fileName.size() - ext.size()), rel});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.name != b.name ? a.name < b.name : a.path < b.path;
    });
    for (auto& e : entries)
        if (auto a = LoadByType(type, e.path)) out.push_back(std::move(a));
    return out;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path) {
    return LoadAsyncByType(typeid(Template), path);
}

std::shared_ptr<ResourceRequest> Resources::LoadAsyncByType(std::type_index type, std::string_view path) {
    auto request = std::make_shared<ResourceRequest>();
    request->type = type;
    request->path = std::string(path);
    S().pending.push_back({request, Time::frameCount()});
    return request;
}

void Resources::ProcessAsyncLoads() {
    auto& s = S();
    if (s.pending.empty()) return;
    const int frame = Time::frameCount();
    auto pending = std::move(s.pending);
    s.pending.clear();
    for (auto& p : pending) {
        if (p.frame >= frame) {
            // Asked for this frame: finish on a later one, never inside the call.
            s.pending.push_back(p);
            continue;
        }
        p.request->asset = LoadByType(p.request->type, p.request->path);
        p.request->done = true;
    }
}

}  // namespace engine
