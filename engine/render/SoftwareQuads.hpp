#pragma once
// Engine-internal, for the SDL backends only (it includes SDL): drawing the batch's quads on
// SDL's software renderer.
//
// SDL blits an upright textured rectangle, but one that is scaled, flipped or tinted costs it a
// temporary surface, a stretch and its slowest blitter on every draw. Here such a piece is made
// once, at the size it is drawn, already stretched (by SDL's own stretch), flipped and tinted,
// and blitted one to one from then on; a piece of one colour becomes a fill, an opaque one a
// plain copy. A piece is made the second time it is seen, so colours that change every frame
// never fill the cache. Pieces stay within a count and a byte budget (the least recently used
// go first) and are dropped with their texture, when its filter changes, and when the pixels
// they were made from change.
//
// Quads whose texture range is empty draw nothing (SDL would fill them with their colour);
// triangles that are not upright quads go to SDL as they are.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/RenderDevice.hpp"
#include "engine/render/RenderTypes.hpp"

namespace engine::detail {

class SoftwareQuads {
public:
    static constexpr int MAX_PIECES = RenderDevice::MAX_PIECES;
    static constexpr std::size_t MAX_BYTES = RenderDevice::MAX_PIECE_MEMORY;
    // Larger pieces (a big sprite seen through a small view) are drawn by SDL each time.
    static constexpr std::size_t LARGEST_PIECE_BYTES = std::size_t{8} << 20;

    explicit SoftwareQuads(SDL_Renderer* renderer);
    ~SoftwareQuads();
    SoftwareQuads(const SoftwareQuads&) = delete;
    SoftwareQuads& operator=(const SoftwareQuads&) = delete;

    // The texture's pixels as uploaded (ARGB8888 rows), kept to make pieces from.
    void Created(TextureHandle handle, int width, int height, const std::uint8_t* argb, int pitch,
                 FilterMode filter);
    void Updated(TextureHandle handle, const RectInt& area, const std::uint8_t* argb, int pitch);
    void FilterChanged(TextureHandle handle, FilterMode filter);
    void Destroyed(TextureHandle handle);
    void ReleaseAll();

    // Draws triangles whose corners are on whole pixels. `texture` is the handle's SDL texture
    // (null and 0 for untextured draws); `visible` is the part of the output draws can reach.
    void Draw(TextureHandle handle, SDL_Texture* texture, const RenderVertex* vertices, int vertexCount,
              const int* indices, int indexCount, BlendMode blend, const RectInt& visible);

    int pieceCount() const { return static_cast<int>(pieces.size()); }
    std::size_t pieceBytes() const { return bytes; }

private:
    struct Key {
        TextureHandle texture = 0;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        int dw = 0, dh = 0;
        std::uint32_t color = 0;  // RGBA
        std::uint8_t flips = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Piece {
        SDL_Texture* texture = nullptr;  // null: a flat piece, drawn as a fill of `flat`
        SDL_Color flat{};
        bool opaque = false;
        std::size_t bytes = 0;
        std::list<Key>::iterator use;
    };
    struct Source {
        SDL_Surface* pixels = nullptr;
        FilterMode filter = FilterMode::BILINEAR;
        int pieces = 0;
    };
    // An upright quad as a copy of a texture area (or a fill) into a device rectangle.
    struct Quad {
        SDL_Rect dst{};
        SDL_Rect src{};
        SDL_Color color{};
        std::uint8_t flips = 0;  // SDL_RendererFlip bits
        bool nothing = false;    // empty, clear or clipped away
    };

    Source* SourceOf(TextureHandle handle);
    bool Classify(const RenderVertex* v, const int (&corner)[4], bool textured, int texW, int texH,
                  const RectInt& visible, Quad& out) const;
    void DrawQuad(TextureHandle handle, SDL_Texture* texture, const Quad& q, BlendMode blend);
    const Piece* MakePiece(const Key& key, const Quad& q);
    void Drop(std::unordered_map<Key, Piece, KeyHash>::iterator it);
    void DropWhere(TextureHandle handle, const RectInt* area);
    void FlushTriangles(SDL_Texture* texture, const RenderVertex* vertices, int vertexCount, BlendMode blend);

    SDL_Renderer* renderer;
    std::vector<Source> sources;  // by handle - 1
    std::unordered_map<Key, Piece, KeyHash> pieces;
    std::list<Key> recent;  // most recently drawn first
    std::unordered_set<Key, KeyHash> seen;
    std::size_t bytes = 0;
    std::vector<int> pending;  // indices of triangles left to SDL
};

}  // namespace engine::detail
