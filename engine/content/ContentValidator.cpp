#include "engine/content/ContentValidator.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "engine/content/ContentFile.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/content/Template.hpp"
#include "engine/content/TextAsset.hpp"
#include "engine/core/Log.hpp"
#include "engine/data/Json.hpp"

namespace engine {
namespace {

// A plain .json file is a template when it reads like an object entry; other plain .json
// files are data (settings, localisation, service configuration) checked where they are used.
bool LooksLikeTemplate(const Json& doc) {
    if (!doc.is_object()) return false;
    for (const char* key : {"components", "children", "template", "transform"})
        if (doc.contains(key)) return true;
    return false;
}

}  // namespace

ContentReport ValidateContent() {
    ContentReport report;
    LogCapture capture;
    const std::filesystem::path root = Resources::contentRoot();

    // Scenes.
    std::error_code ec;
    std::vector<std::string> scenes;
    for (auto& entry : std::filesystem::directory_iterator(root / "scenes", ec)) {
        if (entry.path().extension() == ".json") scenes.push_back(entry.path().stem().string());
    }
    std::sort(scenes.begin(), scenes.end());
    for (auto& name : scenes) {
        SceneManager::CheckScene(name);
        ++report.scenes;
    }

    // Templates: plain .json files outside scenes/ that read as object entries.
    std::vector<std::string> templates;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        std::string rel = it->path().lexically_relative(root).generic_string();
        if (rel.rfind("scenes/", 0) == 0) continue;
        std::string fileName = it->path().filename().string();
        // Only plain ".json": "x.anim.json", "x.skeleton.json" and the like belong to other loaders.
        if (fileName.size() < 6 || fileName.substr(fileName.size() - 5) != ".json") continue;
        if (fileName.substr(0, fileName.size() - 5).find('.') != std::string::npos) continue;
        std::string error;
        auto text = ContentFile::ReadText(root, rel, &error);
        if (!text) {
            report.problems.push_back(error);
            continue;
        }
        auto doc = json::Parse(*text, &error);
        if (!doc) {
            report.problems.push_back(rel + ": " + error);
            continue;
        }
        if (LooksLikeTemplate(*doc)) templates.push_back(rel.substr(0, rel.size() - 5));
    }
    std::sort(templates.begin(), templates.end());
    for (auto& path : templates) {
        Resources::LoadByType(typeid(Template), path);
        ++report.templates;
    }

    // Every other asset type with a loader.
    for (std::type_index type : Resources::RegisteredTypes()) {
        if (type == std::type_index(typeid(Template)) || type == std::type_index(typeid(TextAsset))) continue;
        report.assets += static_cast<int>(Resources::LoadAllByType(type, "").size());
    }

    for (const LogLine& line : capture.Lines())
        if (line.level == LogLevel::Error) report.problems.push_back(line.text);
    return report;
}

}  // namespace engine
