/*
 * Turns the optional JSON sidecar beside an image into a SpriteImportSettings. The sidecar path is
 * derived from the image path, the text is fetched through Resources and parsed, and the keys are
 * then checked one at a time by small readers. A reader fills its output once the whole value has
 * passed, so a rejected value leaves the default standing. Problems are logged and reading goes
 * on, so the caller gets usable settings either way, with `found` telling whether a JSON object
 * was read.
 */
#include "engine/render/SpriteImport.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/data/ContentValues.hpp"
#include "engine/data/Json.hpp"

namespace engine::detail {
namespace {

bool ReadFloat(const Json& v, float& out) {
    values::Read<float> f = values::ReadFloat(v);
    if (f) out = *f;
    return f.value.has_value();
}

bool ReadVector2(const Json& v, Vector2& out) {
    values::Read<Vector2> p = values::ReadVector2(v);
    if (p) out = *p;
    return p.value.has_value();
}

bool ReadRect(const Json& v, Rect& out) {
    values::Read<Rect> r = values::ReadRect(v);
    // The negated comparisons refuse a NaN size along with zero and negative ones.
    if (!r || !(r->width > 0.0f) || !(r->height > 0.0f)) return false;
    out = *r;
    return true;
}

bool ReadBorder(const Json& v, SpriteBorder& out) {
    if (!v.is_object()) return false;
    // Collected in a local so that a failure halfway leaves `out` untouched. Sides left out stay
    // 0: {"left": 4} gives 4, 0, 0, 0, while one unknown key or negative side rejects the whole
    // border.
    SpriteBorder b;
    for (auto& [key, value] : v.items()) {
        float f = 0.0f;
        if (!ReadFloat(value, f) || f < 0.0f) return false;
        if (key == "left")
            b.left = f;
        else if (key == "right")
            b.right = f;
        else if (key == "top")
            b.top = f;
        else if (key == "bottom")
            b.bottom = f;
        else
            return false;
    }
    out = b;
    return true;
}

}  // namespace

std::filesystem::path SpriteSidecarPath(const std::filesystem::path& image) {
    std::filesystem::path p = image;
    // Just the last extension is replaced: "Gem.png" gives "Gem.sprite.json", and so does
    // "Gem.svg", so two such images in one folder share a sidecar.
    p.replace_extension(".sprite.json");
    return p;
}

SpriteImportSettings ReadSpriteSidecar(const std::filesystem::path& image) {
    SpriteImportSettings s;
    const std::filesystem::path file = SpriteSidecarPath(image);
    const std::string where = "Sprite settings " + file.string();
    // Read through the content folder, as its image is: contained and capped.
    std::string error;
    // An empty error means there is no sidecar, which stays silent; a filled one is logged.
    if (!Resources::HasFile(file, &error)) {
        if (!error.empty()) Log::ErrorOnce(where + ": " + error);
        return s;
    }
    auto text = Resources::ReadText(file, &error);
    if (!text) {
        Log::ErrorOnce(where + ": " + error);
        return s;
    }
    auto doc = json::Parse(*text, &error);
    if (!doc || !doc->is_object()) {
        Log::ErrorOnce(where + ": " + (doc ? std::string("must be a JSON object") : error));
        return s;
    }
    // Set before the keys are checked, so a sidecar whose values are all rejected still counts as
    // found.
    s.found = true;
    auto bad = [&](const std::string& key, const char* expected) {
        Log::ErrorOnce(where + ": \"" + key + "\" must be " + expected);
    };
    for (auto& [key, value] : doc->items()) {
        if (key == "pixelsPerUnit") {
            float f = 0.0f;
            if (ReadFloat(value, f) && f > 0.0f)
                s.pixelsPerUnit = f;
            else
                bad(key, "a positive number");
        } else if (key == "pivot") {
            if (!ReadVector2(value, s.pivot)) bad(key, "[x, y]");
        } else if (key == "border") {
            if (!ReadBorder(value, s.border))
                bad(key, "{\"left\", \"right\", \"top\", \"bottom\"} of pixels, none negative");
        } else if (key == "filter") {
            if (value == "point")
                s.filter = FilterMode::POINT;
            else if (value == "bilinear")
                s.filter = FilterMode::BILINEAR;
            else
                bad(key, "\"point\" or \"bilinear\"");
        } else if (key == "scale") {
            float f = 0.0f;
            // 0 is refused and 16 accepted; after a bad value the scale stays 1.
            if (ReadFloat(value, f) && f > 0.0f && f <= 16.0f)
                s.scale = f;
            else
                bad(key, "a number above 0 and at most 16");
        } else if (key == "sprites") {
            if (!value.is_array()) {
                bad(key, "an array");
                continue;
            }
            std::set<std::string> names;
            for (std::size_t i = 0; i < value.size(); ++i) {
                const Json& e = value[i];
                const std::string at = "sprites[" + std::to_string(i) + "]";
                SpriteCut cut;
                // The order of tests matters: indexing a const JSON object with a missing key is
                // undefined, so contains() has to come first.
                if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
                    e["name"].get<std::string>().empty()) {
                    bad(at, "an object with a \"name\"");
                    continue;
                }
                cut.name = e["name"].get<std::string>();
                // The name is taken before the rect is checked, so an entry dropped for a bad rect
                // still blocks a later one of the same name.
                if (!names.insert(cut.name).second) {
                    Log::ErrorOnce(where + ": sprite name '" + cut.name + "' is used twice");
                    continue;
                }
                if (!e.contains("rect") || !ReadRect(e["rect"], cut.rect)) {
                    bad(at + ".rect", "[x, y, width, height] with a positive size");
                    continue;
                }
                // A bad pivot or border does not drop the cut, unlike a bad rect: the optional
                // stays empty.
                if (auto p = e.find("pivot"); p != e.end()) {
                    Vector2 pivot;
                    if (ReadVector2(*p, pivot))
                        cut.pivot = pivot;
                    else
                        bad(at + ".pivot", "[x, y]");
                }
                if (auto b = e.find("border"); b != e.end()) {
                    SpriteBorder border;
                    if (ReadBorder(*b, border))
                        cut.border = border;
                    else
                        bad(at + ".border",
                            "{\"left\", \"right\", \"top\", \"bottom\"} of pixels, none negative");
                }
                for (auto& [k, ignored] : e.items())
                    if (k != "name" && k != "rect" && k != "pivot" && k != "border")
                        Log::ErrorOnce(where + ": unknown key '" + k + "' in " + at);
                s.sprites.push_back(std::move(cut));
            }
        } else {
            Log::ErrorOnce(where + ": unknown key '" + key + "'");
        }
    }
    return s;
}

}  // namespace engine::detail
