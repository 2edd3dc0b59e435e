/*
 * Finds content files by path, loads them through the loader registered for the asked type and
 * caches the results. LoadByType is the centre: single, folder and queued loads all go through it,
 * and building a template can lead back into it for nested ones. Everything shared sits in one
 * State without a lock, including the stack of templates being built, so calls must not overlap on
 * several threads. Files are looked up and read through ContentFile, against the current root.
 */
#include "engine/content/Resources.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/content/ContentFile.hpp"
#include "engine/content/Template.hpp"
#include "engine/content/TextAsset.hpp"
#include "engine/content/internal/ObjectBuilder.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/internal/World.hpp"
#include "engine/data/Json.hpp"

namespace engine {
namespace {

struct LoaderEntry {
    // Order matters: ResolveFile tries these from first to last and takes the first file it finds.
    std::vector<std::string> extensions;
    Resources::Loader loader = nullptr;
};

struct PendingLoad {
    std::shared_ptr<ResourceRequest> request;
    // The frame of the request; ProcessAsyncLoads leaves the load alone until a later one.
    int frame;
};

struct State {
    std::unordered_map<std::type_index, LoaderEntry> loaders;
    std::unordered_map<std::type_index, Resources::PartLoader> partLoaders;
    // The type is part of the key because one path can serve several: "Data/A" may be both a
    // Template and a TextAsset, each read from A.json. Failed loads are not stored, so the next
    // request tries again.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    std::filesystem::path root = VORNHAL_SOURCE_DIR "/content";
    std::vector<PendingLoad> pending;
    // The templates being built right now, outermost first.
    std::vector<std::string> templatesBeingLoaded;
    // Only ever goes up. LoadTemplateFile compares it before and after a build to learn whether
    // anything below was cut.
    int depthCuts = 0;
    // Nested templates built without a part cut off by the depth limit: they are dropped from
    // the cache once the outermost load is over, so that a load of their own builds them whole.
    std::vector<std::string> cutShort;
};

// Built on first use, since loaders may be registered during static initialisation, when a plain
// global in this file might not be constructed yet.
State& S() {
    static State state;
    return state;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The length test must come first, or the subtraction would wrap round for a suffix longer
    // than the text.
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
    // Only a strictly longer extension takes the file away. "A.json" is claimed by Template and
    // TextAsset alike, as both register ".json".
    for (auto& [other, entry] : loaders) {
        if (other == type) continue;
        for (const std::string& ext : entry.extensions)
            if (ext.size() > best.size() && EndsWith(fileName, ext)) return std::nullopt;
    }
    return best;
}

// A loader's file is the content root joined with a content path: it is read back through that path
// so that the read is contained and capped. A file from elsewhere has no content path ("").
std::string ContentRelative(const std::filesystem::path& file) {
    const std::filesystem::path& root = S().root;
    // Works on the path's text alone and does not touch the disk. With root /c, /c/a/b.json gives
    // "a/b.json", while /c/../x.json gives "../x.json" and so counts as outside.
    std::filesystem::path rel = file.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") return {};
    return rel.generic_string();
}

std::string Named(const std::filesystem::path& file, const std::string& relative) {
    return relative.empty() ? file.generic_string() : relative;
}

std::optional<std::string> ReadContentFile(const std::filesystem::path& file, std::string* error) {
    return Resources::ReadText(file, error);
}

// The paths A and B with last C give "A > B > C", outermost first.
std::string Chain(const std::vector<std::string>& paths, const std::string& last) {
    std::string out;
    for (const std::string& p : paths) out += p + " > ";
    return out + last;
}

std::shared_ptr<Asset> LoadTemplateFile(const std::filesystem::path& file, const std::string& contentPath) {
    auto& s = S();
    auto& loading = s.templatesBeingLoaded;
    // A path still on the stack means this call came from its own build, as when A holds B and B
    // holds A. The cache cannot catch this, because an asset is stored only after its loader
    // returns.
    if (std::find(loading.begin(), loading.end(), contentPath) != loading.end()) {
        Log::Error("Template " + contentPath + " contains itself");
        return nullptr;
    }
    // The stack does not hold this template yet: with a limit of 3, three open templates make a
    // fourth fail.
    if (loading.size() >= static_cast<std::size_t>(content::MAX_TEMPLATE_DEPTH)) {
        Log::Error("Template " + contentPath + ": templates nest more than " +
                   std::to_string(content::MAX_TEMPLATE_DEPTH) + " deep (" + Chain(loading, contentPath) +
                   "); it is left out");
        ++s.depthCuts;
        return nullptr;
    }
    std::string error;
    auto text = ReadContentFile(file, &error);
    if (!text) {
        Log::Error("Template " + contentPath + ": " + error);
        return nullptr;
    }
    auto doc = json::Parse(*text, &error);
    if (!doc) {
        Log::Error("Template " + contentPath + ": " + error);
        return nullptr;
    }
    const int cutsBefore = s.depthCuts;
    // The path must be on the stack for the whole build, so that nested loads see it, and must
    // come off even when the build gives null.
    loading.push_back(contentPath);
    TreeSize size;
    GameObject* root = content::BuildPrototype(*doc, contentPath, &size);
    loading.pop_back();
    // An empty stack means this was the outermost load. It started at depth zero, so loading it
    // again would be cut at the same place, and it may stay cached. A path listed here whose build
    // failed does no harm, as erasing an absent key does nothing.
    if (s.depthCuts != cutsBefore && !loading.empty()) s.cutShort.push_back(contentPath);
    if (!root) return nullptr;
    auto tpl = std::make_shared<Template>();
    TemplateAccess::SetPrototype(*tpl, root, size);
    return tpl;
}

std::shared_ptr<Asset> LoadTextFile(const std::filesystem::path& file, const std::string& contentPath) {
    std::string error;
    auto text = ReadContentFile(file, &error);
    if (!text) {
        Log::Error("Text " + contentPath + ": " + error);
        return nullptr;
    }
    return std::make_shared<TextAsset>(std::move(*text));
}

// The file a normalised path names for a type. Null when there is none; `refusal` then says why
// when one exists but may not be read.
std::optional<std::filesystem::path> ResolveFile(std::type_index type, const std::string& path,
                                                 std::string* refusal) {
    // `refusal` keeps the first reason only and must come in empty. It can be set even when a
    // later extension finds a file, so it has meaning only with a null result.
    auto& s = S();
    auto it = s.loaders.find(type);
    if (it == s.loaders.end()) return std::nullopt;
    for (const std::string& ext : it->second.extensions) {
        std::string why;
        if (auto file = ContentFile::Find(s.root, path + ext, &why)) return file;
        if (!why.empty() && refusal && refusal->empty()) *refusal = why;
    }
    return std::nullopt;
}

// Exists for its constructor, which registers the two loaders during static initialisation. For a
// TextAsset, A.txt wins over A.json because ".txt" is listed first.
struct BuiltInLoaders {
    BuiltInLoaders() {
        Resources::RegisterLoader(typeid(Template), {".json"}, &LoadTemplateFile);
        Resources::RegisterLoader(typeid(TextAsset), {".txt", ".json", ".csv"}, &LoadTextFile);
    }
};
const BuiltInLoaders builtInLoaders;

}  // namespace

// The prototype goes with its template. The raw component pointers that LoadAll returns point into
// prototypes, so they last only as long as something, such as the cache, holds the template.
Template::~Template() {
    if (GameObject* r = prototype.Get()) GameObjectAccess::DestroyNow(r);
}

void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    // Registering a type again replaces its loader and its whole extension list; nothing is
    // merged.
    S().loaders[type] = LoaderEntry{std::move(extensions), loader};
}

void Resources::RegisterPartLoader(std::type_index type, PartLoader loader) {
    S().partLoaders[type] = loader;
}

std::optional<std::string> Resources::ReadText(const std::filesystem::path& file, std::string* error,
                                               std::size_t maxBytes) {
    // A full path is turned back into a content path and read from the root again, so a file
    // outside is refused before any read.
    const std::string relative = ContentRelative(file);
    if (relative.empty()) {
        if (error) *error = Named(file, relative) + " is not in the content folder";
        return std::nullopt;
    }
    return ContentFile::ReadText(S().root, relative, error, maxBytes);
}

std::optional<std::vector<std::uint8_t>> Resources::ReadBytes(const std::filesystem::path& file,
                                                              std::size_t maxBytes, std::string* error) {
    const std::string relative = ContentRelative(file);
    if (relative.empty()) {
        if (error) *error = Named(file, relative) + " is not in the content folder";
        return std::nullopt;
    }
    return ContentFile::ReadBytes(S().root, relative, maxBytes, error);
}

bool Resources::HasFile(const std::filesystem::path& file, std::string* error) {
    const std::string relative = ContentRelative(file);
    // Cleared first, so after false an empty `error` means the file is simply not there.
    if (error) error->clear();
    if (relative.empty()) {
        if (error) *error = Named(file, relative) + " is not in the content folder";
        return false;
    }
    return ContentFile::Find(S().root, relative, error).has_value();
}

// The order is that of a hash map, so sort the result where a stable order matters.
std::vector<std::type_index> Resources::RegisteredTypes() {
    std::vector<std::type_index> out;
    for (auto& [type, entry] : S().loaders) out.push_back(type);
    return out;
}

void Resources::SetContentRoot(std::filesystem::path root) {
    S().root = std::move(root);
    // Cached paths are relative to the root, so under a new root an old entry would stand for a
    // different file.
    ClearCache();
}

const std::filesystem::path& Resources::contentRoot() { return S().root; }

void Resources::ClearCache() {
    auto& s = S();
    // The cache is moved out before its assets are destroyed, because ~Template destroys game
    // objects and anything that calls back into Resources then must find a valid, empty map.
    // Assets that others still hold live on.
    auto old = std::move(s.cache);
    s.cache.clear();
    old.clear();
    s.pending.clear();
}

// Looks the file up without loading or logging. Null with an empty `refusal` means that no file
// was found or that the type has no loader.
std::optional<std::filesystem::path> Resources::Resolve(std::type_index type, std::string_view path,
                                                        std::string* refusal) {
    if (refusal) refusal->clear();
    auto normal = ContentFile::NormalizePath(path);
    if (!normal) {
        if (refusal) *refusal = "'" + std::string(path) + "' is not a content path";
        return std::nullopt;
    }
    return ResolveFile(type, *normal, refusal);
}

std::shared_ptr<Template> Resources::Load(std::string_view path) {
    return std::dynamic_pointer_cast<Template>(LoadByType(typeid(Template), path));
}

// `logMissing` silences only the plain "not found" message. A malformed path, a type without a
// loader and a refused file are logged regardless.
std::shared_ptr<Asset> Resources::LoadByType(std::type_index type, std::string_view path, bool logMissing) {
    auto& s = S();
    auto normal = ContentFile::NormalizePath(path);
    if (!normal) {
        Log::Error("Resources: '" + std::string(path) + "' is not a content path");
        return nullptr;
    }
    auto key = std::make_pair(type, *normal);
    // Asked before the file search, so a repeated load does not go to the disk.
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto loaderIt = s.loaders.find(type);
    if (loaderIt == s.loaders.end()) {
        Log::Error("Resources: no loader for the type asked for '" + std::string(path) + "'");
        return nullptr;
    }
    std::string refusal;
    auto file = ResolveFile(type, *normal, &refusal);
    if (!file) {
        if (!refusal.empty())
            Log::Error("Resources: " + refusal);
        else if (logMissing)
            Log::Error("Resources: '" + std::string(path) + "' not found in the content folder");
        return nullptr;
    }
    // The loader may come back into this function and add to the cache, so no cache iterator is
    // kept across the call.
    std::shared_ptr<Asset> asset = loaderIt->second.loader(*file, *normal);
    if (asset) {
        // Set before the asset is shared, since ObjectWriter writes an asset by its path and
        // treats one without a path as null.
        asset->SetIdentity(*normal);
        s.cache.emplace(key, asset);
    }
    // With a limit of 3 and A > B > C > D, loading A refuses D and lists C and B. Once A is done
    // those two are erased and A stays, so a later load of B starts at depth zero and includes D.
    // Until the stack is empty, the shortened ones are still served from the cache.
    if (s.templatesBeingLoaded.empty() && !s.cutShort.empty()) {
        for (const std::string& cut : s.cutShort) s.cache.erase({std::type_index(typeid(Template)), cut});
        s.cutShort.clear();
    }
    return asset;
}

std::shared_ptr<Asset> Resources::LoadPart(std::type_index type, std::string_view path, std::string_view part,
                                           std::string* error) {
    auto it = S().partLoaders.find(type);
    // The part loader is given a place for its reason even when the caller passed no `error`. The
    // result is not cached here, and the path is handed on as written.
    std::string why;
    std::shared_ptr<Asset> asset;
    if (it == S().partLoaders.end())
        why = "content of this field's type has no cuts; \"sprite\" names a cut of a sprite sheet";
    else
        asset = it->second(path, part, &why);
    if (!asset && error) *error = why;
    return asset;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAllByType(std::type_index type, std::string_view folder) {
    auto& s = S();
    std::vector<std::shared_ptr<Asset>> out;
    auto loaderIt = s.loaders.find(type);
    if (loaderIt == s.loaders.end()) return out;
    std::string refusal;
    auto dir = ContentFile::FindFolder(s.root, folder, &refusal);
    // A folder that is not there gives an empty list without a message; only a refusal is logged.
    if (!dir) {
        if (!refusal.empty()) Log::Error("Resources: " + refusal);
        return out;
    }
    // With an error code the walk ends at a failure instead of throwing, and what was found until
    // then is still loaded.
    std::error_code ec;
    struct Entry {
        std::string name;
        std::string path;
    };
    std::vector<Entry> entries;
    // A.txt and A.json both shorten to "A" for a TextAsset. Without this set the same cached asset
    // would be returned twice.
    std::set<std::string> seen;
    // Linked folders are not walked into; linked files are, and each must stay in the folder.
    for (auto it = std::filesystem::recursive_directory_iterator(*dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        auto claimed = ClaimingExtension(type, it->path().filename().string());
        if (!claimed) continue;
        const std::string& ext = *claimed;
        std::string rel = it->path().lexically_relative(s.root).generic_string();
        // "Levels/Level1.json" becomes "Levels/Level1", the form LoadByType expects.
        rel = rel.substr(0, rel.size() - ext.size());
        if (!seen.insert(rel).second) continue;
        std::string fileName = it->path().filename().string();
        entries.push_back({fileName.substr(0, fileName.size() - ext.size()), rel});
    }
    // The file system gives no fixed order. Names are compared before paths, so "B/Axe" comes
    // ahead of "A/Bow".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.name != b.name ? a.name < b.name : a.path < b.path;
    });
    // Loading waits until the walk is over. A file that fails to load is left out of the list.
    for (auto& e : entries)
        if (auto a = LoadByType(type, e.path)) out.push_back(std::move(a));
    return out;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path) {
    return LoadAsyncByType(typeid(Template), path);
}

// Neither path nor type is checked here; a wrong one shows up as a log line and a null asset when
// the load runs.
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
    // The queue is taken out first, because a load may queue further requests, and growing the
    // vector during the loop would invalidate it. Those requests wait in the new queue.
    auto pending = std::move(s.pending);
    s.pending.clear();
    for (auto& p : pending) {
        // A request made in frame 10 is finished in frame 11 at the earliest.
        if (p.frame >= frame) {
            // Asked for this frame: finish on a later one, never inside the call.
            s.pending.push_back(p);
            continue;
        }
        // The load runs here in full, on the calling thread. `done` is set after the asset, and
        // also when the load gave null, so a waiting routine does not hang on a missing file.
        p.request->asset = LoadByType(p.request->type, p.request->path);
        p.request->done = true;
    }
}

}  // namespace engine
