/*
 * Turns images and their sidecar settings into sprites, and registers the loaders that do so at
 * start-up. Loading runs in layers: the sheet loader asks Resources for the texture and cuts it
 * up, while the loaders for a single sprite and a named cut ask Resources for the sheet and pick
 * from it. All sprites here are built by Sprite::Create, which forces rectangle, border and scale
 * into usable ranges, so the geometry methods can work without checking them again.
 */
#include "engine/render/Sprite.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/SpriteImport.hpp"

namespace engine {
namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

bool IsSvgFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // std::tolower is undefined for negative values, hence the unsigned char; a file ending in
    // .SVG counts too.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

// Sidecar numbers are in the image's own units, while an SVG may be rasterised larger or smaller,
// so rectangles, borders and pixels per unit are all multiplied by the same scale. At scale 2 a
// cut 32 wide covers 64 pixels and 100 pixels per unit become 200, so it stays 0.32 units wide.
std::shared_ptr<Asset> LoadSheetAsset(const std::filesystem::path& file, const std::string& contentPath) {
    auto texture =
        std::dynamic_pointer_cast<Texture>(Resources::LoadByType(typeid(Texture), contentPath, false));
    if (!texture) return nullptr;  // the texture loader said why
    detail::SpriteImportSettings s = detail::ReadSpriteSidecar(file);
    float scale = 1.0f;
    if (IsSvgFile(file)) {
        scale = texture->rasterScale();  // the sidecar's, or less where that was too large
    } else if (s.scale != 1.0f) {
        Log::ErrorOnce("Sprite " + contentPath + ": \"scale\" applies to SVG images only; ignored");
    }
    const float ppu = s.pixelsPerUnit * scale;
    auto scaled = [scale](SpriteBorder b) {
        return SpriteBorder{b.left * scale, b.bottom * scale, b.right * scale, b.top * scale};
    };
    std::vector<std::shared_ptr<Sprite>> sprites;
    // Without cuts the whole image is the one sprite. It gets no part identity, which is what
    // LoadSpriteAsset's path test relies on.
    if (s.sprites.empty()) {
        sprites.push_back(Sprite::Create(
            texture, Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
            s.pivot, ppu, scaled(s.border)));
    } else {
        for (const detail::SpriteCut& cut : s.sprites) {
            Rect r{cut.rect.x * scale, cut.rect.y * scale, cut.rect.width * scale, cut.rect.height * scale};
            // Only cuts wholly outside are skipped. One that hangs over an edge is trimmed by
            // Create: x = 60 with width 10 in a 64-pixel image keeps 4 pixels.
            if (r.x >= static_cast<float>(texture->width()) || r.y >= static_cast<float>(texture->height()) ||
                r.xMax() <= 0.0f || r.yMax() <= 0.0f) {
                Log::ErrorOnce("Sprite " + contentPath + ": sprite '" + cut.name +
                               "' lies outside the image");
                continue;
            }
            // A cut without a pivot takes the image's, but a cut without a border gets none, not
            // the image's.
            auto sprite = Sprite::Create(texture, r, cut.pivot.value_or(s.pivot), ppu,
                                         scaled(cut.border.value_or(SpriteBorder{})));
            sprite->SetPartIdentity(contentPath, cut.name);
            sprites.push_back(std::move(sprite));
        }
        // Fails the load, so that a sheet from this loader holds at least one sprite.
        if (sprites.empty()) {
            Log::Error("Sprite " + contentPath + ": no usable sprite in its sheet");
            return nullptr;
        }
    }
    return std::make_shared<SpriteSheet>(texture, std::move(sprites));
}

// Goes through Resources for the sheet instead of building one. When the first sprite is a cut, a
// new sprite with the same geometry is returned, so the one in the sheet keeps its own path and
// name.
std::shared_ptr<Asset> LoadSpriteAsset(const std::filesystem::path&, const std::string& contentPath) {
    auto sheet = std::dynamic_pointer_cast<SpriteSheet>(
        Resources::LoadByType(typeid(SpriteSheet), contentPath, false));
    if (!sheet || sheet->sprites().empty()) return nullptr;
    const std::shared_ptr<Sprite>& first = sheet->sprites().front();
    if (first->path().empty()) return first;  // the whole image
    // The first cut, under the image's own path; the cut keeps its name.
    return Sprite::Create(first->texture(), first->rect(), first->pivot(), first->pixelsPerUnit(),
                          first->border());
}

// Content names one cut of a sheet as {"asset": "Path/Sheet", "sprite": "gem"}.
std::shared_ptr<Asset> LoadSheetCut(std::string_view contentPath, std::string_view cut, std::string* error) {
    auto sheet = std::dynamic_pointer_cast<SpriteSheet>(
        Resources::LoadByType(typeid(SpriteSheet), contentPath, false));
    std::shared_ptr<Sprite> sprite = sheet ? sheet->Find(cut) : nullptr;
    // The caller may pass no error string. The text tells a missing sheet from a sheet that lacks
    // the cut.
    if (!sprite && error)
        *error = sheet ? "no sprite '" + std::string(cut) + "' in '" + std::string(contentPath) + "'"
                       : "sprite sheet '" + std::string(contentPath) + "' not found";
    return sprite;
}

struct SpriteLoaders {
    SpriteLoaders() {
        Resources::RegisterLoader(typeid(SpriteSheet), {".png", ".svg"}, &LoadSheetAsset);
        Resources::RegisterLoader(typeid(Sprite), {".png", ".svg"}, &LoadSpriteAsset);
        Resources::RegisterPartLoader(typeid(Sprite), &LoadSheetCut);
    }
};
// Its constructor runs during static initialisation, so the Register functions must be callable
// before main.
const SpriteLoaders spriteLoaders;

}  // namespace

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, SpriteBorder border) {
    auto s = std::make_shared<Sprite>();
    // Read before the texture is moved into the sprite below. With no texture both sizes are 0,
    // and the rectangle becomes empty.
    const float tw = texture ? static_cast<float>(texture->width()) : 0.0f;
    const float th = texture ? static_cast<float>(texture->height()) : 0.0f;
    float x0 = std::clamp(Finite(rect.x, 0.0f), 0.0f, tw);
    float y0 = std::clamp(Finite(rect.y, 0.0f), 0.0f, th);
    // The lower limit is x0, so the width cannot go negative. A right edge that is not finite
    // falls back to the image's own edge.
    float x1 = std::clamp(Finite(rect.xMax(), tw), x0, tw);
    float y1 = std::clamp(Finite(rect.yMax(), th), y0, th);
    s->tex = std::move(texture);
    s->pixelRect = Rect{x0, y0, x1 - x0, y1 - y0};
    // Not limited to 0..1: a pivot may lie outside the sprite, and only values that are not finite
    // become the centre.
    s->normalizedPivot = {Finite(pivot.x, 0.5f), Finite(pivot.y, 0.5f)};
    // Always ends up positive and finite, so it can be divided by.
    s->ppu = std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    auto clampBorder = [](float v, float limit) { return std::clamp(Finite(v, 0.0f), 0.0f, limit); };
    const float w = s->pixelRect.width, h = s->pixelRect.height;
    // Left and bottom are settled first and the opposite side gets what remains, so borders cannot
    // cross: with width 10, left 7 and right 6, right becomes 3.
    s->pixelBorder.left = clampBorder(border.left, w);
    s->pixelBorder.right = clampBorder(border.right, w - s->pixelBorder.left);
    s->pixelBorder.bottom = clampBorder(border.bottom, h);
    s->pixelBorder.top = clampBorder(border.top, h - s->pixelBorder.bottom);
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector2 pivot, float pixelsPerUnit) {
    // The size is taken in its own statement, before the move in the call below empties the
    // pointer.
    Rect r{0, 0, texture ? static_cast<float>(texture->width()) : 0.0f,
           texture ? static_cast<float>(texture->height()) : 0.0f};
    return Create(std::move(texture), r, pivot, pixelsPerUnit, {});
}

Rect Sprite::localRect() const {
    Vector2 s = size();
    // Puts the pivot at the origin: a 2 by 1 sprite with pivot (0.5, 0) spans -1 to 1 in x and 0
    // to 1 in y.
    return Rect{-normalizedPivot.x * s.x, -normalizedPivot.y * s.y, s.x, s.y};
}

Bounds Sprite::bounds() const {
    Rect r = localRect();
    return Bounds(Vector3(r.center().x, r.center().y, 0.0f), Vector3(r.width, r.height, 0.0f));
}

Rect Sprite::uvRect() const {
    if (!tex) return Rect{0, 0, 1, 1};
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // Pixels over texture size: x = 16 in a 64-pixel texture gives 0.25. Without a texture the
    // full 0..1 range is returned above, which also avoids dividing by nothing.
    return Rect{pixelRect.x / tw, pixelRect.y / th, pixelRect.width / tw, pixelRect.height / th};
}

SpriteSheet::SpriteSheet(std::shared_ptr<Texture> texture, std::vector<std::shared_ptr<Sprite>> sprites)
    : tex(std::move(texture)), all(std::move(sprites)) {}

// A linear search in sheet order; if two cuts share a name, the earlier one is returned.
std::shared_ptr<Sprite> SpriteSheet::Find(std::string_view spriteName) const {
    for (const auto& s : all)
        if (s->name() == spriteName) return s;
    return nullptr;
}

}  // namespace engine
