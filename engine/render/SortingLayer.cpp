/*
 * Keeps one process-wide list of sorting layers and answers lookups by id or name from it. The
 * public lookups go through layers() or generation(), which first call EnsureLoaded, so the file
 * is read on first use and again when the content root differs from the one last read. Reload and
 * SetLayers both finish a new list the same way, adding Default if absent, numbering the values
 * and raising the generation. After SetLayers the file is ignored until Reload is called.
 */
#include "engine/render/SortingLayer.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/data/ContentValues.hpp"
#include "engine/data/Json.hpp"

namespace engine {
namespace {

struct State {
    std::vector<SortingLayerInfo> layers;
    std::filesystem::path loadedFrom;
    bool loaded = false;
    bool overridden = false;  // set in code; the file is not read again until Reload
    // Both ways of filling the list raise this before generation() can return it, so a caller that
    // starts from 0 sees a change on its first check.
    std::uint64_t generation = 1;
};

// Built on the first call, so it also works when called from another file's static initialisers.
State& S() {
    static State state;
    return state;
}

// Values count from Default, which is 0.
void Number(std::vector<SortingLayerInfo>& layers) {
    int defaultIndex = 0;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == SortingLayer::DEFAULT_ID) defaultIndex = static_cast<int>(i);
    // Position minus Default's position: for Back, Default, Front the values are -1, 0 and 1.
    // Callers run EnsureDefault first, so there is a Default to count from.
    for (std::size_t i = 0; i < layers.size(); ++i) layers[i].value = static_cast<int>(i) - defaultIndex;
}

// Gives an empty list when the file cannot be used and skips single bad entries, so one mistake
// does not cost the other layers. Reload adds Default afterwards.
std::vector<SortingLayerInfo> ReadLayers(const std::filesystem::path& file) {
    std::vector<SortingLayerInfo> out;
    const std::string where = "Sorting layers " + file.string();
    // Read through the content folder: contained and capped.
    std::string error;
    // Only a plain absence, with no error text, is a mere warning. A refused path carries a text
    // and goes on to ReadText, whose failure is logged as an error.
    if (!Resources::HasFile(file, &error) && error.empty()) {
        // A content folder without layers (test fixtures, tools) draws everything in Default.
        Log::Warning(where + " does not exist; only \"Default\" exists");
        return out;
    }
    auto text = Resources::ReadText(file, &error);
    if (!text) {
        Log::Error(where + ": " + error + "; only \"Default\" exists");
        return out;
    }
    auto doc = json::Parse(*text, &error);
    if (!doc || !doc->is_object() || !doc->contains("layers") || !(*doc)["layers"].is_array()) {
        Log::Error(where + ": " + (doc ? std::string("needs a \"layers\" array") : error) +
                   "; only \"Default\" exists");
        return out;
    }
    std::set<std::string> names;
    std::set<int> ids;
    for (const Json& e : (*doc)["layers"]) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
            e["name"].get<std::string>().empty() || !e.contains("id") || !e["id"].is_number()) {
            Log::Error(where + ": each layer needs a \"name\" and a whole-number \"id\"");
            continue;
        }
        SortingLayerInfo info;
        info.name = e["name"].get<std::string>();
        // Negative ids are refused, so no id from the file can equal the -1 that NameToID returns
        // for an unknown name.
        const values::Read<int> id = values::ReadInt(e["id"], {.min = 0, .max = 1000000});
        if (!id) {
            Log::Error(where + ": layer '" + info.name + "': id " + id.problem);
            continue;
        }
        info.id = *id;
        // A misnumbered Default is corrected and kept, while another layer claiming id 0 is
        // skipped; otherwise two layers would answer to the same id.
        if (info.name == "Default" && info.id != SortingLayer::DEFAULT_ID) {
            Log::Error(where + ": \"Default\" must have id 0");
            info.id = SortingLayer::DEFAULT_ID;
        } else if (info.name != "Default" && info.id == SortingLayer::DEFAULT_ID) {
            Log::Error(where + ": id 0 belongs to \"Default\", not '" + info.name + "'");
            continue;
        }
        // The first entry wins; a later one that repeats its name or its id is skipped.
        if (!names.insert(info.name).second || !ids.insert(info.id).second) {
            Log::Error(where + ": layer '" + info.name + "' (id " + std::to_string(info.id) +
                       ") is listed twice");
            continue;
        }
        out.push_back(std::move(info));
    }
    return out;
}

void EnsureDefault(std::vector<SortingLayerInfo>& layers) {
    for (auto& l : layers)
        if (l.id == SortingLayer::DEFAULT_ID) return;
    // Placed first, so every other layer gets a positive value and draws over it.
    layers.insert(layers.begin(), SortingLayerInfo{SortingLayer::DEFAULT_ID, "Default", 0});
}

void EnsureLoaded() {
    auto& s = S();
    if (s.overridden) return;
    // Compared as text: this runs for every renderer every frame and must not allocate.
    if (s.loaded && s.loadedFrom.native() == Resources::contentRoot().native()) return;
    SortingLayer::Reload();
}

}  // namespace

void SortingLayer::Reload() {
    auto& s = S();
    s.overridden = false;
    // Set whatever the read brings, so a missing file is logged once and not on every lookup.
    s.loaded = true;
    s.loadedFrom = Resources::contentRoot();
    const std::filesystem::path file = s.loadedFrom / "Settings" / "SortingLayers.json";
    std::vector<SortingLayerInfo> layers = ReadLayers(file);
    bool hadDefault = false;
    for (auto& l : layers) hadDefault |= l.id == DEFAULT_ID;
    // An empty list is passed over here, because a missing or broken file has already been logged.
    if (!hadDefault && !layers.empty())
        Log::Error("Sorting layers " + file.string() + ": \"Default\" is missing; added first");
    EnsureDefault(layers);
    Number(layers);
    s.layers = std::move(layers);
    ++s.generation;
}

// Ids are kept as given, but the values passed in are overwritten from the order of the list.
void SortingLayer::SetLayers(const std::vector<SortingLayerInfo>& layersInOrder) {
    auto& s = S();
    std::vector<SortingLayerInfo> layers = layersInOrder;
    EnsureDefault(layers);
    Number(layers);
    s.layers = std::move(layers);
    s.overridden = true;
    ++s.generation;
}

// The reference is to the shared list, whose contents the next Reload or SetLayers replaces; do
// not keep elements across those calls.
const std::vector<SortingLayerInfo>& SortingLayer::layers() {
    EnsureLoaded();
    return S().layers;
}

std::uint64_t SortingLayer::generation() {
    // Loading first lets a changed content root raise the number before it is returned.
    EnsureLoaded();
    return S().generation;
}

int SortingLayer::NameToID(std::string_view name) {
    for (const auto& l : layers())
        if (l.name == name) return l.id;
    return -1;
}

std::string SortingLayer::IDToName(int id) {
    for (const auto& l : layers())
        if (l.id == id) return l.name;
    return "";
}

bool SortingLayer::IsValid(int id) {
    for (const auto& l : layers())
        if (l.id == id) return true;
    return false;
}

// An unknown id gives the same 0 as Default; IsValid tells the two apart.
int SortingLayer::GetLayerValueFromID(int id) {
    for (const auto& l : layers())
        if (l.id == id) return l.value;
    return 0;
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
    for (const auto& l : layers())
        if (l.name == name) return l.value;
    return 0;
}

}  // namespace engine
