#pragma once
// Content loaded by path, relative to the content folder and without extension:
// Resources::Load("Levels/Level1") gives a template, Resources::Load<Sprite>("Ui/Gem") a
// sprite. Loaded assets are cached for the run, one per file however its path is written
// ("Units//Miner" is "Units/Miner"). Files are read only from inside the content folder (see
// ContentFile). Loaders for each asset type register themselves with the extensions they read.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/content/Asset.hpp"
#include "engine/content/ContentFile.hpp"
#include "engine/core/AsyncOperation.hpp"
#include "engine/core/GameObject.hpp"

namespace engine {

class Template;

// A background content load; `asset` is set when done (null when nothing was found).
class ResourceRequest : public AsyncOperation {
public:
    bool isDone() const override { return done; }
    std::shared_ptr<Asset> asset;
    template <class T>
    std::shared_ptr<T> Get() const {
        return std::dynamic_pointer_cast<T>(asset);
    }

private:
    friend class Resources;
    friend struct ResourcesAccess;
    bool done = false;
    std::type_index type = typeid(void);
    std::string path;
};

class Resources {
public:
    using Loader = std::shared_ptr<Asset> (*)(const std::filesystem::path& file,
                                              const std::string& contentPath);
    // A named part of a file (a cut of a sprite sheet); null with the reason in `error`.
    using PartLoader = std::shared_ptr<Asset> (*)(std::string_view contentPath, std::string_view part,
                                                  std::string* error);

    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);
    static void RegisterPartLoader(std::type_index type, PartLoader loader);

    // A template; null (and a log line naming the path) when absent or unreadable.
    static std::shared_ptr<Template> Load(std::string_view path);

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        static_assert(std::is_base_of_v<Asset, T>, "Resources::Load<T> loads assets");
        return std::dynamic_pointer_cast<T>(LoadByType(typeid(T), path));
    }

    // Every asset of type T in a folder and its subfolders, sorted by name (then path).
    // For a component type: the component of every template in the folder that has one.
    template <class T>
    static auto LoadAll(std::string_view folder) {
        if constexpr (std::is_base_of_v<Component, T>) {
            std::vector<T*> out;
            for (auto& a : LoadAllByType(typeid(Template), folder))
                if (T* c = TemplateRootComponent<T>(a.get())) out.push_back(c);
            return out;
        } else {
            std::vector<std::shared_ptr<T>> out;
            for (auto& a : LoadAllByType(typeid(T), folder))
                if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
            return out;
        }
    }

    // Loads on a later frame; routines can await the request.
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path);
    template <class T>
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path) {
        return LoadAsyncByType(typeid(T), path);
    }

    static std::shared_ptr<Asset> LoadByType(std::type_index type, std::string_view path,
                                             bool logMissing = true);
    static std::vector<std::shared_ptr<Asset>> LoadAllByType(std::type_index type, std::string_view folder);
    static std::shared_ptr<ResourceRequest> LoadAsyncByType(std::type_index type, std::string_view path);
    // The part named `part` of the file at `path`, for a type with a part loader.
    static std::shared_ptr<Asset> LoadPart(std::type_index type, std::string_view path, std::string_view part,
                                           std::string* error = nullptr);

    // The file that a path names for a type, if one exists inside the content folder. When one is there
    // but refused (a link that leads outside), `refusal` says why.
    static std::optional<std::filesystem::path> Resolve(std::type_index type, std::string_view path,
                                                        std::string* refusal = nullptr);
    static bool Exists(std::type_index type, std::string_view path) {
        return Resolve(type, path).has_value();
    }

    // A file that a loader was handed, or one beside it (a sprite's sidecar, a skeleton's image), read
    // back through the content folder: contained and capped as ContentFile reads. Null, with the reason
    // naming the file in `error`, when it is missing, refused, too large or unreadable.
    static std::optional<std::string> ReadText(const std::filesystem::path& file,
                                               std::string* error = nullptr,
                                               std::size_t maxBytes = ContentFile::MAX_TEXT_BYTES);
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& file,
                                                              std::size_t maxBytes,
                                                              std::string* error = nullptr);
    // Whether such a file is there and may be read; when it is there but refused, `error` says why.
    static bool HasFile(const std::filesystem::path& file, std::string* error = nullptr);

    // Every asset type a loader was registered for.
    static std::vector<std::type_index> RegisteredTypes();

    static void SetContentRoot(std::filesystem::path root);
    static const std::filesystem::path& contentRoot();
    static void ClearCache();

private:
    friend struct ResourcesAccess;
    // Finishes queued background loads (the engine does this once a frame).
    static void ProcessAsyncLoads();

    template <class T>
    static T* TemplateRootComponent(Asset* a);
};

}  // namespace engine

#include "engine/content/Template.hpp"

namespace engine {
template <class T>
T* Resources::TemplateRootComponent(Asset* a) {
    auto* t = dynamic_cast<Template*>(a);
    return t && t->root() ? t->root()->GetComponent<T>() : nullptr;
}
}  // namespace engine
